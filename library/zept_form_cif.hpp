// Crystallographic file formats: readers of CIF items and loops, of SHELX-
// style instruction files, PCR control files and QEX files; the builders that
// assemble a unit cell, a space group and atoms from each, and the dispatcher
// that picks one for a file; the job description of QEX files; writers of
// SHELX-style and CIF templates.  One error state serves the whole module.
//
// The readers work on a file held as a line array (`filevar`, lines numbered
// from 1); the CIF readers read it by the CIF grammar.  They search lines n_ini to n_end (an end beyond the array counts
// as its last line) and leave n_ini on the line where they found their item,
// so a caller that reads several items from one range sets n_ini back before
// each call.  An item that is absent or cannot be read leaves its default; the
// CIF item readers never set or clear the error state.
//
// A word "written as a number that is none", wherever this header says so,
// is any word a reader cannot read as the number it writes: a malformed one
// ("1.2.3", "1e"; a plus sign or an s.u. where the format writes none), an
// infinity or a NaN ("inf", "-Infinity", "NaN", any case), and a number
// beyond single precision ("1e39", "-3.5e38"), whose refusal says so
// ("'1e39' on line 7 is beyond single precision").  A number below the
// least of single precision is a zero.  (su::detail::number_word decides.)
#pragma once

#include "zept_atom_mod.hpp"
#include "zept_core.hpp"
#include "zept_cryst_types.hpp"
#include "zept_geom_calc.hpp"
#include "zept_molecules.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zept::io_formats {

// ---------------------------------------------------------------------------
// Error state of the module

extern bool err_form;
extern Text<150> err_form_mess;

void init_err_form();

// Small text helpers shared by the readers of the module.
namespace detail {
// B = 8 pi^2 U.
inline constexpr float u_to_b = 78.95683F;
// `s` without its leading and trailing blanks.
std::string_view adjusted(std::string_view s);
// Line i (1-based) of the array; empty outside it.
std::string_view line_at(CTextSpan filevar, int i);
// True when `line`, left-adjusted, begins with `key` (written in lower case),
// compared without regard to case.
bool begins_lower(std::string_view line, std::string_view key);
// The tokens of a CIF, read by its grammar: comments run from a "#" that
// begins a word to the end of the line; a value quoted with ' or " closes at
// the same quote followed by a blank or the end of the line; a line beginning
// with ";" opens a text field that the next such line closes; an unquoted
// word beginning with "_" is a data name, "loop_", "data_...", "save_...",
// "global_" and "stop_" (any case) are the reserved words, and any other
// unquoted word ends at white space.  A data name outside a loop owns the
// value that follows it; the names after "loop_" are its columns, and every
// value up to the next data name, reserved word or the end is one of its
// rows.  The tokens from "save_name" to the "save_" that closes its frame
// are marked as the frame's.  Text that breaks the grammar (a quote or a
// text field or a save frame that is never closed, a data name without a
// value, a value that belongs to no name ("a stray", kept in place), a frame
// that opens inside another or a "save_" that closes none) sets `fault`,
// for the first such place.
enum class Cif_Kind : std::uint8_t { name, value, loop, block, save, global, stop };
struct Cif_Token {
    std::string_view text;  // a quoted value without its quotes; a text field without its ";" lines
    int line = 0;           // the line it begins on
    Cif_Kind kind = Cif_Kind::value;
    char quote = 0;         // ', " or ; (text field); 0 for a bare word
    bool framed = false;    // within a save frame: none of the block's items
    int loop = -1;          // names and values of a loop: its index; an item's value: -1; a stray: -2
};
// A loop: its names are tokens [names, values), its values [values, end).
struct Cif_Loop {
    std::size_t names = 0, values = 0, end = 0;
    bool framed = false;
    std::size_t columns() const { return values - names; }
    std::size_t count() const { return end - values; }
};
class Cif_Text {
public:
    // Lines first to last of the array (an end beyond it counts as its last line).
    Cif_Text(CTextSpan filevar, int first, int last);
    Cif_Text(const Cif_Text&) = delete;
    Cif_Text& operator=(const Cif_Text&) = delete;
    std::vector<Cif_Token> tokens;
    std::vector<Cif_Loop> loops;
    // Where the text first breaks the grammar, and how ("A data name has no
    // value: _cell_length_b on line 5"); empty when it keeps it.
    std::string fault;
private:
    std::deque<std::string> fields_;  // the text fields joined, which the tokens view
};
// Tokens [begin, end) of a text: a data block, or the whole of it.
struct Cif_Block {
    const Cif_Text* text = nullptr;
    std::size_t begin = 0, end = 0;
    explicit Cif_Block(const Cif_Text& t) : text(&t), end(t.tokens.size()) {}
    Cif_Block(const Cif_Text& t, std::size_t b, std::size_t e) : text(&t), begin(b), end(e) {}
    const Cif_Token& operator[](std::size_t i) const { return text->tokens[i]; }
};
// Whether a data name is `name` (written with "_" only): compared without
// regard to case, a "." of the token standing for a "_" of the name, so
// that the dotted names of the current dictionary ("_cell.length_a") are
// the names they replace.
bool is_name(std::string_view token, std::string_view name);
// The first data name `name` of the block outside loops: the index of its
// token, or npos.
std::size_t find_item(const Cif_Block& block, std::string_view name);
// The values after the name at `at`: its own and the strays that follow it,
// all of them or (`same_line`) those on the line of its own; empty when the
// name has no value.
std::vector<const Cif_Token*> item_values(const Cif_Block& block, std::size_t at, bool same_line);
// The value of the name at `at`, however it is written; nullptr when it has
// none, or when values that belong to no name follow it on its line.
const Cif_Token* item_value(const Cif_Block& block, std::size_t at);
// The text of a value: a quoted value without its quotes, a text field's
// lines left-adjusted and joined by a blank, a bare word as it stands.
std::string value_text(const Cif_Token& value);
// Values as the rest of a line reads: a quoted value without its quotes,
// values joined by a blank.
std::string joined(const std::vector<const Cif_Token*>& values);
// The first loop of the block with a column named `name`: the loop's index,
// or -1; `column` is the column's (0-based).
int find_column(const Cif_Block& block, std::string_view name, std::size_t& column);
// Whether a bare value is unknown or inapplicable ("?" or ".").
bool unknown(const Cif_Token& value);
// A value as the number parsers are to read it: a number written with an
// empty s.u. ("94.1300()", as database tools and Olex2 write it) is the
// number alone, and a plus sign, which the grammar allows ("+4.0",
// "1.5E+3") and the parsers do not read, is dropped.  A value that is not
// one whole number with its s.u. in range (by su::detail::number_word: "-",
// "E", "1.2.3", "1e", which the parsers would read as 0, 1.23 and 1, and
// "1e39", "nan") gives an empty text: no number.  The text is a part of
// `value`, or of `spare` when a sign is dropped.
std::string_view number_text(std::string_view value, std::string& spare);
// How the word of a value that number_text reads stands as a number
// (su::detail::number_word): what a refusal of it says.
string_utilities::detail::Number_Word value_kind(std::string_view value);
// The words that refuse a word written as a number that the readers cannot
// read as written: "'1.2.3' on line 7 is no number", "'1e39' on line 7 is
// beyond single precision"; without "on line 7" for line 0 (a line read
// alone or from a unit, whose number is not known).
std::string no_number(const string_utilities::detail::Refused_Word& bad, int line);
// Sets the error state for such a word of `what` (an instruction, an atom):
// " => CELL: '+4.0' on line 2 is no number".
void fail_no_number(std::string_view what, const string_utilities::detail::Refused_Word& bad, int line);
// Where a value that says something stands, for a message: " on line 7";
// empty for no value, "?" and ".".
std::string known_line(const Cif_Token* value);
// The number of a value and its s.u. ("5.43(2)" 5.43 and 0.02, "6.1e0(2)"
// 6.1 and 0.2: the s.u. by su::detail::su_of_word); false, with 0 and 0,
// when the value is not exactly one number in range.
bool number_and_su(std::string_view value, float& number, float& su);
// The message for a loop whose values are not a whole number of rows; empty
// when they are.
std::string loop_fault(const Cif_Text& text, const Cif_Loop& loop);
// The instruction keyword of a SHELX-style word: its first four
// characters, upper case, padded with blanks.
std::string shelx_keyword(std::string_view word);
// Line i of a SHELX-style file, to its first `columns` characters, with the
// lines that continue it: a line ending in "=" goes on in the next one (also
// beyond a range); a "!" begins a comment.  `last` becomes the last line
// taken; false when a line ends in "=" and no line follows it.
bool shelx_line(CTextSpan filevar, int i, std::string& text, int& last, std::size_t columns = std::string::npos);
// True when `text` reads as exactly one number, and a finite one.
bool one_number(std::string_view text, float& value);
// Sets the error state with `message` followed by `detail` (cut to 150).
void fail(std::string_view message, std::string_view detail = {});
}  // namespace detail

// ---------------------------------------------------------------------------
// CIF items
//
// The CIF readers read lines n_ini to n_end by the CIF grammar (the tokens of
// detail::Cif_Text): an item is the first data name of the range that stands
// as a name outside a loop and a save frame, matched whole, in any case and
// in either form ("_cell_length_a" or "_cell.length_a"), with its value,
// which may stand on a later line and be written bare, quoted or as a text
// field.  A bare value ends at white space: a value followed on its line by
// words that no name owns ("P 21/c" unquoted) is not read.  A number item
// takes a value that reads as exactly one number, as detail::number_text
// gives it ("94.1300()" is 94.13); "?" and "." are none.
// n_ini moves to the line of the name found.  These readers never set the
// error state; the builders refuse what the grammar does not allow.

// Formula units per cell (_cell_formula_units_Z); 0 when not read.
void read_cif_z(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_cell);

// Wavelength in angstroms (_diffrn_radiation_wavelength); 0.71073 when not read.
void read_cif_lambda(CTextSpan filevar, int& n_ini, int n_end, float& lambda);

// a, b, c (angstroms) and alpha, beta, gamma (degrees) with their standard
// uncertainties; each constant not read stays 1 or 90, with s.u. 0.  n_ini
// moves to the line of _cell_angle_gamma when it is read.
void read_cif_cell(CTextSpan filevar, int& n_ini, int n_end, Vec<float, 6>& celda, Vec<float, 6>* stdceld = nullptr);

// The Hermann-Mauguin symbol (_symmetry_space_group_name_H-M, else
// _space_group_name_H-M_alt), its setting suffix rewritten in the form the
// space-group construction reads ("R -3 R" gives "R -3 :R"); blank when
// absent or unknown.  A symbol written without blanks ("P21/c", "Fm-3m") is
// the compact symbol the construction reads.
void read_cif_hm(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_hm);

// The Hall symbol (_symmetry_space_group_name_Hall, else
// _space_group_name_Hall); blank when absent or unknown.  A symbol written
// without the blank after its lattice symbol ("-P2ybc") gets it.
void read_cif_hall(CTextSpan filevar, int& n_ini, int n_end, TextRef spgr_ha);

// The title of the paper: a quoted value, the lines of a text field joined by
// blanks, or the words of its line; blank when absent or unknown.
void read_cif_title(CTextSpan filevar, int& n_ini, int n_end, TextRef title);

// The common chemical name, else (absent or unknown) the systematic one, read
// as the title; blank when neither is known.
void read_cif_chemicalname(CTextSpan filevar, int& n_ini, int n_end, TextRef chemname);

// The element symbols of the formula sum and their numbers ("C12 H10
// Cl2 O" gives C 12, H 10, Cl 2, O 1).  At most 15 words of the formula are
// read, and never more than the arrays hold; the count says how many.
inline constexpr int max_formula_words = 15;
void read_cif_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem = std::nullopt);

// The operators of the symmetry list (_symmetry_equiv_pos_as_xyz, else
// _space_group_symop_operation_xyz), as written in the file, quoted or not:
// the values of the name's column of its loop, or the values that follow the
// name outside a loop; the bare words of one line that hold two commas
// between them ("x, y, z" unquoted) are one operator in a list of one
// column, and a text field is one operator.  The list ends at the next data
// name or reserved word, where n_ini is left; unknown values ("?", ".") are
// passed over.
// Operators beyond the size of `oper_symm` are dropped; the count never
// exceeds it.
void read_cif_symm(CTextSpan filevar, int& n_ini, int n_end, int& n_oper, TextSpan oper_symm);

// ---------------------------------------------------------------------------
// CIF atom loops

// The atoms of the atom-site loop ("_atom_site_" names: label, type symbol,
// fractional coordinates, occupancy, U iso or equiv (else B iso or equiv),
// with their s.u.; columns in any order), then their anisotropic U, B or beta
// from the "_atom_site_aniso_" loop, each entry matched to its atom by the
// whole label (the k-th row of a label to the k-th site of that label, where
// a file repeats it); a row whose six values are not all known leaves its
// atom isotropic.  Names may be in either form ("_atom_site.fract_x").
// Every data name of a loop is a column, and its values run over any lines.
// Each loop is found by its data names wherever it stands in the range: the
// site loop is the one with the three coordinates and a label or type
// symbol.  A row of three unknown coordinates places no atom.  The list is
// emptied first and holds exactly the atoms read; n_ini moves to the line
// of the last row read.  No loop of the three coordinates, a loop whose
// values are no whole number of rows, a coordinate that is unknown or no
// number, and an occupancy, U or B iso or anisotropic value that is known
// ("?" and "." are not) but no number set the error state (" Error reading
// atoms: " and what is wrong, naming the value and its line).
void read_cif_atom(CTextSpan filevar, int& n_ini, int n_end, int& n_atom, atom_typedef::Atom_List_Type& atm_list);

namespace detail {
// The CIF readers above on the tokens of one data block, which a builder
// reads once; `line` receives what they leave in n_ini.  cif_cell says what
// it found of each constant; cif_symm gives the fault of the loop it read
// (empty when its values are whole rows and its operators fit the list,
// each whole in the width of its text).
struct Cell_Items {
    std::array<const Cif_Token*, 6> name{};  // the data name as the block writes it; nullptr when absent
    std::array<const Cif_Token*, 6> value{};  // its value
    std::array<bool, 6> read{};              // the value read as one number
    // Value k as the file writes it (its first 40 characters); empty when
    // the name has none.
    std::string shown(std::size_t k) const;
    // The first constant that is missing or no number, as a refusal says it
    // ("no _cell_angle_beta in the data block", "_cell_length_a is '?' on
    // line 7, not a number", "_cell_length_a is '1e39' on line 7, beyond
    // single precision"); empty when all six read.
    std::string fault() const;
};
inline constexpr std::array<std::string_view, 6> cell_names = {
    "_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
void cif_cell(const Cif_Block& block, int& line, Vec<float, 6>& celda, Vec<float, 6>& stdceld, Cell_Items& items);
void cif_hm(const Cif_Block& block, int& line, TextRef spgr_hm);
void cif_hall(const Cif_Block& block, int& line, TextRef spgr_ha);
void cif_symm(const Cif_Block& block, int& line, int& n_oper, TextSpan oper_symm, std::string* fault = nullptr);
void cif_atom(const Cif_Block& block, int& line, int& n_atom, atom_typedef::Atom_List_Type& atm_list);
}  // namespace detail

// ---------------------------------------------------------------------------
// SHELX-style instruction files: keyword readers
//
// An instruction is a line whose first word begins with its keyword, in any
// case (a title or a remark that holds the word is none); its values are the
// rest of the line after that word, with the lines that continue it ("="),
// up to a comment ("!").
// The readers move n_ini to the line of their instruction (read_shx_symm to
// the line after the last SYMM and the lines that continue it), so that
// readers called in turn with one start line find the instructions only in
// that order.  An instruction that is absent, malformed or larger than its
// buffer leaves the defaults (SYMM sets the error state as it says).  A
// word of CELL, ZERR, LATT, FVAR, UNIT or of the scattering factors of SFAC
// that is written as a number but is none ("1.2.3", "1e", "0.1e-", and
// "+4.0": these files write no plus sign) also sets the error state, which
// names the instruction, the word and its line (" => CELL: '+4.0' on line 3
// is no number"); the instruction is then not read.  The readers never
// clear the error state.

// The text of TITL; blank when absent.
void read_shx_titl(CTextSpan filevar, int& n_ini, int n_end, TextRef title);

// CELL (wavelength, a, b, c, alpha, beta, gamma) and ZERR (Z and the six
// s.u.), each taken only with exactly 7 numbers; zeros otherwise.
void read_shx_cell(CTextSpan filevar, int& n_ini, int n_end, Vec<float, 6>& celda, Vec<float, 6>* stdceld = nullptr,
                   float* lambda = nullptr, int* z = nullptr);

// The lattice code N of LATT; 1 when absent.
void read_shx_latt(CTextSpan filevar, int& n_ini, int n_end, int& latt);

// Every SYMM operator of the range, in file order, each read whole with the
// lines that continue it.  Operators beyond the size of `oper_symm` are not
// taken.  A SYMM without an operator, one whose last line ends in "=" with
// no line after it, and one whose text is wider than the elements of
// `oper_symm`, set the error state (which is not cleared first) with a
// message that names its line; nothing is then taken, and n_ini is left on
// that line.
void read_shx_symm(CTextSpan filevar, int& n_ini, int n_end, int& n_oper, TextSpan oper_symm);
namespace detail {
// The text of one SYMM instruction, left-adjusted, and its first line.
struct Shx_Symm {
    std::string text;
    int line = 0;
};
// The SYMM texts of read_shx_symm, each whole however long; n_ini moves past
// the last line of the last one.  False, with the error state set, as
// read_shx_symm refuses one (the texts before it are kept).
bool shx_symm_texts(CTextSpan filevar, int& n_ini, int n_end, std::vector<Shx_Symm>& symm);
}  // namespace detail

// The free variables of FVAR and of the FVAR lines that follow it (at most 15
// a line); count 1 and all 1.0 when absent.  The count is the number read;
// `fvar` receives as many as it holds.
void read_shx_fvar(CTextSpan filevar, int& n_ini, int n_end, int& n_fvar, std::span<float> fvar);

// The type names of SFAC and of the SFAC instructions after it up to UNIT
// (of one that gives its type's scattering factors, the name alone) and,
// when `n_elem` is given, the numbers of UNIT (searched after SFAC).  More
// names than `elem_type` holds are not taken.
void read_shx_cont(CTextSpan filevar, int& n_ini, int n_end, int& n_elem_type, TextSpan elem_type,
                   std::optional<std::span<float>> n_elem = std::nullopt);

// The atom lines of lines n_ini to n_end, recognised by their words:
//   label sfac x y z [occ [Uiso [any]]]   or
//   label sfac x y z occ U11 U22 U33 U23 U13 U12
// A line ending in "=" goes on in the next one, in any split (also beyond
// n_end); a "!" begins a comment.  Instructions (FVAR, AFIX, DFIX ...),
// difference-map peaks (Q1, Q2 ...) and the fragment coordinates between
// FRAG and FEND are no atoms, whatever numbers follow them; the atoms end at
// HKLF or END.  The label keeps 4 characters, the chemical symbol is the SFAC
// name of the atom's type.  A line without occupancy takes 11 (fixed full
// occupancy), one without U a Uiso of 0.05; the occupancy code of PART n sof
// (sof not 0) replaces that of every atom up to the next PART.  Coordinates,
// occupancies and U values from 10 to below 20 are fixed values plus 10
// (10.0 a fixed 0), and from -10 to above -15 a fixed 0, as SHELXL reads
// them; one of +-(10 m + p) (20 and beyond) is p fv(m), or p (1 - fv(m))
// when negative; a Uiso of -0.5 to -5 rides on the Ueq of the atom before it
// that is no hydrogen.  Anisotropic atoms get their Ueq and Biso.  A code
// whose free variable m is beyond the n_fvar read, one whose value is beyond
// single precision (" => Atom C1: a value tied to free variable 2 is beyond
// single precision"), a FRAG without FEND, and a number of an atom line or
// of PART written as a number but none (as the keyword readers say it:
// " => Atom C1: '1.2.3' on line 12 is no number"; "0.2345(3)" too) set the
// error state and leave the list empty.
void read_shx_atom(CTextSpan filevar, int n_ini, int n_end, int n_fvar, std::span<const float> fvar,
                   CTextSpan elem_type, const crystal_metrics::Cell_Type& celda,
                   atom_typedef::Atom_List_Type& atm_list);

// ---------------------------------------------------------------------------
// QEX files: keyword readers
//
// Each reader clears the error state first and searches lines n_ini to n_end
// (which it leaves as they are).  Keywords are found in any case, anywhere in
// a line; the cell and number readers pass over lines starting with "!".
// A word of their numbers written as a number that is none ("1.2.3", "1e",
// "+4.0": these files write no plus sign) is refused before any is read:
// the error state says what failed and names the word and its line
// (" Bad Cell Parameters: '1.2.3' on line 4 is no number"), and the reader
// leaves what it leaves on any failure (the range and the wavelengths their
// values for no keyword).

// The cell record of the six constants of `cell`, which may carry their s.u.;
// the frame code is "A" when absent.  Constants that close no lattice are a
// failure.  Untouched on failure.
void read_file_cellt(CTextSpan filevar, int n_ini, int n_end, crystal_metrics::Cell_Type& celda,
                     std::optional<std::string_view> cartype = std::nullopt);

// The six cell constants of `cell`, without uncertainties; unchanged on failure.
void read_file_cellc(CTextSpan filevar, int n_ini, int n_end, Vec<float, 6>& celda);

// The six constants of a line starting with CELL; `line` loses its first word.
void read_cell(TextRef line, Vec<float, 6>& celda);

// The space-group text after `spgr` (`subg` for a subgroup), else after `spaceg`.
void read_file_spg(CTextSpan filevar, int n_ini, int n_end, TextRef spg, bool subgroup = false);
namespace detail {
// read_file_spg, giving the line the text stands on (0 when there is none).
int file_spg(CTextSpan filevar, int n_ini, int n_end, TextRef spg, bool subgroup = false);
}  // namespace detail

// A 3x3 matrix, row by row, and an origin shift: the 12 numbers of `trans`,
// all finite.  Unchanged on failure.
void read_file_transf(CTextSpan filevar, int n_ini, int n_end, Mat3f& matrix, Vec3f& origin);

// The sin(theta)/lambda range of `rngsl`; 0 to 1 when absent.
void read_file_rngsintl(CTextSpan filevar, int n_ini, int n_end, float& stlmin, float& stlmax);

// The wavelengths and their intensity ratio of `wave`; 1.54056, 1.54056, 0
// when absent.
void read_file_lambda(CTextSpan filevar, int n_ini, int n_end, float& lambda1, float& lambda2, float& ratio);

// ---------------------------------------------------------------------------
// QEX files: atom lines
//
//   ATOM label type x y z [Biso [Occ [moment [charge]]]] [# comment]
// (the label keeps 10 characters, as the atom record holds them),
// optionally followed by a line "U_IJ", "B_IJ" or "BETA" and six values in the
// order 11 22 33 12 13 23; every number may carry its s.u. in parentheses,
// in units of its last digit, or with an exponent in units of the
// mantissa's last digit scaled by the exponent, as in CIF ("1.083e-5(4)" is
// 1.083e-5 with s.u. 4e-8), the form the QEX writer gives a small s.u.

// One ATOM line into `atomo`; the line loses its first three words.  The
// charge, when not given, comes from the type (Fe3+ gives 3).  A word of
// its numbers written as a number that is none ("1.2.3", "1e", "+0.5":
// these files write no plus sign) fails the line, naming the word.
void read_atom(TextRef line, atom_typedef::Atom_Type& atomo);

namespace detail {
// read_atom and read_uvals of line i of a file: false, with the error
// naming the word and the line, when a word of its numbers is written as a
// number that is none; the readers of the file then stop, where they pass
// over a line that fails otherwise.
bool file_atom(TextRef line, int i, atom_typedef::Atom_Type& atomo);
bool file_uvals(std::string_view line, int i, atom_typedef::Atom_Type& atomo, std::string_view ulabel);
}  // namespace detail

// The points of the ATOM lines (keyword in columns 1 to 4, any case) of
// lines n_ini to n_end: each line that read_atom reads gives the next point
// (label and coordinates); the others are skipped, err_form keeping
// read_atom's report.  np = the points read.  A list without room for a
// point, and a word written as a number that is none, stop the reading with
// err_form set.
void read_file_pointlist(CTextSpan filevar, int n_ini, int n_end, geometry_calc::Point_List_Type& pl);

// The anisotropic line of an atom; `ulabel` is the kind, "u_ij", "b_ij" or "beta".
void read_uvals(std::string_view line, atom_typedef::Atom_Type& atomo, std::string_view ulabel);

// The atoms of the ATOM lines (keyword in columns 1 to 4) of lines n_ini to
// n_end, with their anisotropic lines.  Lines that do not read are left out;
// the error state is that of the last ATOM line, except that a word written
// as a number that is none ends the list with the error naming it and its
// line.  The atoms are stored from
// the first of the list on (it grows when it has no room) and counted.
void read_file_atomlist(CTextSpan file_dat, int n_ini, int n_end, atom_typedef::Atom_List_Type& atm_list);

// ---------------------------------------------------------------------------
// QEX files: the job description

struct Range_Type {
    float min = 0.0F;
    float max = 0.0F;
};

// What is to be done with a structure: title, phases, diffraction patterns
// with their radiation and measured ranges (converted into sin(theta)/lambda,
// Q and d ranges), command lines.  One entry per pattern in each per-pattern
// list; fields a pattern type does not use are 0.
struct Job_Info_Type {
    Text<120> title;
    std::int32_t num_phases = 0;
    std::int32_t num_patterns = 0;
    std::int32_t num_commands = 0;
    std::vector<Text<16>> pattern_type;  // XRAY_2THE, NEUT_2THE, XRAY_SXTA, NEUT_SXTA, NEUT_TOF, XRAY_ENER
    std::vector<Text<128>> phase_name;
    std::vector<Text<128>> command;
    std::vector<Range_Type> range_stl;     // sin(theta)/lambda, 1/angstrom
    std::vector<Range_Type> range_q;       // 4 pi sin(theta)/lambda
    std::vector<Range_Type> range_d;       // d-spacing, angstrom
    std::vector<Range_Type> range_2theta;  // degrees
    std::vector<Range_Type> range_energy;
    std::vector<Range_Type> range_tof;
    std::vector<Range_Type> lambda;        // first and second wavelength
    std::vector<float> ratio;              // intensity of the second wavelength to the first
    std::vector<float> d_conv_1;           // tof = d_conv_1 d + d_conv_2 d^2; energy = d_conv_1 / d
    std::vector<float> d_conv_2;
};

// The job lines (TITLE, NPATT, PHASE_, CMDL, PATT_) of lines i_ini to i_end.
// A pattern line that the free-format line checker rejects, or whose
// fields it passes but the record formatter cannot read as finite numbers
// ("1e", "1e39", "nan"), ends the reading.
void get_job_info(CTextSpan file_dat, int i_ini, int i_end, Job_Info_Type& job_info);

// ---------------------------------------------------------------------------
// Structure builders
//
// Each builds a unit cell, a space group and an atom list (emptied first)
// from the lines 1 to nlines of a file and reports a failure only through the
// error state, which it does not clear: the caller clears it before and
// tests it after.  Without a frame code the cell has x along a.  A cell that
// closes no lattice (a constant not finite, a length or an angle of zero or
// below, an angle of 180 or more, or angles that give no positive volume) is
// an error that names its constants.  A space group that cannot be built
// keeps the defaults of a failed construction; the atoms then keep
// multiplicity 1 and their occupancies as read.  Every uncertainty is that
// of the value beside it: a U or B turned into betas takes its s.u. with
// it, and an occupancy scaled to the site takes its s.u. with it.  A value
// derived from the file's numbers that single precision cannot hold (a B or
// a beta of a huge U) is an error, as detail::atoms_in_range says it, and
// the list is left empty.

inline constexpr int max_sfac_types = 15;

// One data block of a CIF (phase 1 by default; at most 20 blocks, a block
// running to the "data_" word that opens the next; a data_global block
// before the first is passed over).  A file that breaks the CIF grammar (a
// quote, text field or save frame never closed, a data name without a value,
// a value without a name outside a loop) is an error that names the line of
// the first break.  Items and loops of save frames are not the block's.  A
// block whose six cell constants are not all there as numbers, or without a
// site loop or without symmetry, is an error that says which, as is a
// symmetry loop whose values are no whole rows.  The group comes from the
// Hermann-Mauguin symbol, else the Hall symbol (read as one), when it holds
// every operator the file lists; otherwise from the listed operators, which
// must be a whole group.  Symmetry that gives no group is an error.
// Occupancies are scaled by site over general multiplicity; anisotropic U
// become betas, isotropic atoms get their Biso.
void readn_set_xtal_cif(CTextSpan file_dat, int nlines, crystal_metrics::Cell_Type& celda,
                        crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                        std::optional<std::string_view> ctype = std::nullopt, std::optional<int> nphase = std::nullopt);

// A SHELX-style instruction file: CELL, ZERR, LATT, SYMM, SFAC, FVAR and the
// atom lines, found only in this order.  The group is generated from the
// SYMM operators and the inversion and centrings LATT implies.  A file
// without a CELL instruction that reads is an error (no atoms are read).
void readn_set_xtal_shx(CTextSpan file_dat, int nlines, crystal_metrics::Cell_Type& celda,
                        crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                        std::optional<std::string_view> ctype = std::nullopt);

// One phase of a PCR control file (phase 1 by default).  Without a frame code
// the cell has z along c.  A phase without its cell line is an error, as is
// a symbol that names no group (its atoms are read all the same), and a
// number of the cell, the atom count, an atom or its betas written as a
// number that is none (" => Problems reading the PCR file: '1.2.3' on line
// 9 is no number"; these files write no plus sign).
void readn_set_xtal_pcr(CTextSpan file_dat, int nlines, crystal_metrics::Cell_Type& celda,
                        crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                        std::optional<std::string_view> ctype = std::nullopt, std::optional<int> nphase = std::nullopt);

// One phase of a QEX file (phase 1 by default; phases start at PHASE_ lines),
// and its job description when asked for.  Atoms without an occupancy get
// that of a full site.  A symbol that names no group is an error (its atoms
// are read all the same).
//
// Each of the four builders leaves the space group at its defaults when it
// fails (err_form set), whatever it built before the failure.
void readn_set_xtal_qex(CTextSpan file_dat, int nlines, crystal_metrics::Cell_Type& celda,
                        crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                        std::optional<std::string_view> ctype = std::nullopt, std::optional<int> nphase = std::nullopt,
                        Job_Info_Type* job_info = nullptr);

namespace detail {
// The kind of structure file a mode names: "cif", "pcr", "shx" (its first
// three characters, in any case), or "qex" for any other mode or none.
std::string_view file_kind(std::optional<std::string_view> mode);
// Line numbers that open the phases (or data blocks) of a file: entry k
// (0-based) opens phase k+1, which runs to the line of entry k+1.
struct Phase_Table {
    static constexpr int max_phases = 20;
    std::array<int, max_phases + 1> entry{};
    int nlines = 0;
    explicit Phase_Table(int n);
    void range(std::optional<int> phase, int& first, int& last) const;
};
// What becomes of the occupancies when the site multiplicities are set.
enum class Occupancy_Rule : std::uint8_t { scale, default_only, keep };
void site_multiplicities(const crystallographic_symmetry::Space_Group_Type& spg, atom_typedef::Atom_List_Type& atoms,
                         Occupancy_Rule rule);
// U or B values of an anisotropic atom, and their uncertainties, as betas.
void betas_of(const crystal_metrics::Cell_Type& celda, atom_typedef::Atom_Type& a);
// Whether every value of the atoms held is finite; false, with the error
// set naming the first atom and value that is not (" => Atom C1: its B iso
// is beyond single precision").  Values derived from those of a file (a B
// from a U, a beta from a U and the cell, a value tied to a free variable)
// may leave single precision where the file's own numbers do not; the
// readers and builders then hand back no atoms.
bool atoms_in_range(const atom_typedef::Atom_List_Type& atoms);
bool atoms_in_range(std::span<const atom_typedef::Atom_Type> atoms);
// The end of a structure builder: after a failure (err_form set) the space
// group is back at its defaults, number 0 and symbols "unknown", whatever
// was built before the failure.
void drop_group_on_failure(crystallographic_symmetry::Space_Group_Type& spgr);
// The failure of the space-group symbol on line `line` of a file, which
// builds no group, with the reason the symmetry module gives (`why`).
void fail_symbol(int line, std::string_view why);
// Called just after set_crystal_cell of the six constants (a, b, c, alpha,
// beta, gamma): false, with the error set and the constants named, when
// they close no lattice (a constant not finite, a length or an angle of zero
// or below, an angle of 180 or more, angles that give no positive volume, or
// a cell the cell module refused).
bool cell_closes(const Vec<float, 6>& constants);
}  // namespace detail

// ---------------------------------------------------------------------------
// Whole files

// A text file held as lines, each whole (at least 132 characters wide).  The
// structure-file readers below read each TAB of a file as a blank.
struct File_List_Type {
    std::int32_t nlines = 0;
    string_utilities::Line_Array line;
};

// Reads a structure file and builds its cell, space group and atoms with the
// builder of its kind: `mode` "cif", "pcr" or "shx" (its first three
// characters, in any case), any other or none a QEX file.  The error state is
// cleared first; a file that cannot be read sets it with the reason ("The
// file ... does not exist", "... is a directory", "... cannot be read: " and
// the system's words), an empty file sets it ("The file ... contains
// nothing"), and so does a line longer than 2048 characters (named by its
// number; no line is cut).  The lines of the file go to `file_list` when
// given, the job description of a QEX file to `job_info`.
void readn_set_xtal_structure_split(std::string_view filename, crystal_metrics::Cell_Type& celda,
                                    crystallographic_symmetry::Space_Group_Type& spgr,
                                    atom_typedef::Atom_List_Type& atm_list,
                                    std::optional<std::string_view> mode = std::nullopt,
                                    std::optional<int> iphase = std::nullopt, Job_Info_Type* job_info = nullptr,
                                    File_List_Type* file_list = nullptr,
                                    std::optional<std::string_view> ctype = std::nullopt);

namespace detail {
// readn_set_xtal_structure_split with the builder given the lines after
// `hide` has changed them (when given); file_list keeps them as read.
void read_structure(std::string_view filename, crystal_metrics::Cell_Type& celda,
                    crystallographic_symmetry::Space_Group_Type& spgr, atom_typedef::Atom_List_Type& atm_list,
                    std::optional<std::string_view> mode, std::optional<int> iphase, Job_Info_Type* job_info,
                    File_List_Type* file_list, std::optional<std::string_view> ctype,
                    void (*hide)(string_utilities::Line_Array& lines));
}  // namespace detail

// A molecular crystal from a structure file, read as by
// readn_set_xtal_structure_split: the cell, the space group and the atoms,
// which become the free atoms; a QEX file also gives the molecules of its
// blocks (readn_set_xtal_qex_molec), whose lines its structure builder does
// not see.  With a cell of positive lengths every
// molecule is placed in the crystal.  After a failure the crystal keeps no
// free atoms; the blocks of a QEX file are read also when its structure
// failed, and that failure is then still reported.
void readn_set_xtal_structure_molcr(std::string_view filename, molecular_crystals::Molecular_Crystal_Type& molcrys,
                                    std::optional<std::string_view> mode = std::nullopt,
                                    std::optional<int> iphase = std::nullopt, Job_Info_Type* job_info = nullptr,
                                    File_List_Type* file_list = nullptr,
                                    std::optional<std::string_view> cartype = std::nullopt);

// The molecule blocks of lines 1 to nlines of a QEX file into the molecules
// of the crystal, one per line that holds "MOLE" in any case and is neither
// blank nor a comment.  A line
//   XYZ_FRAME x1 y1 z1 x2 y2 z2 xo yo zo
// after a block (before the next line starting with MOLE) places that
// molecule: centre xo, z axis towards x1, x2 in its xz plane (fractional
// points of the crystal's cell); a frame that does not read is passed over,
// but one with a word written as a number that is none (" => XYZ_FRAME:
// '1.2.3' on line 9 is no number") fails as a block does.  The molecule
// reader's error state is copied into this module's after each block; a
// failed block ends the reading, num_molecules counting the blocks before
// it.
void readn_set_xtal_qex_molec(CTextSpan file_dat, int nlines, molecular_crystals::Molecular_Crystal_Type& molcrys);

// Reads the file into `file_list` (emptied first), TABs as blanks, every line
// whole.  A file that cannot be read or is empty sets the error state, as
// for readn_set_xtal_structure_split, and so does a line longer than 2048
// characters (the message names it); the state is not cleared first.
void file_to_filelist(std::string_view filename, File_List_Type& file_list);

// ---------------------------------------------------------------------------
// Templates

// A SHELX-style instruction file for the structure: TITL, CELL, ZERR, LATT,
// SYMM, SFAC and UNIT without values, then by `code` the commands of a
// Patterson search (0), a direct-methods search (1) or a refinement with the
// atoms (2), and HKLF 4, END.  LATT names the centring by the group's
// centring vectors (R the obverse one); it is positive when the inversion at
// the origin is one of the group's operators, and SYMM then lists the
// operators after the identity that neither the lattice nor that inversion
// gives; otherwise it is negative and SYMM lists one operator of each coset
// of the lattice translations after the identity, the inversion off the
// origin included.  SHELX and the SHELX builder read back the group's
// operators.  A group the format cannot hold (a lattice LATT cannot name,
// such as a reverse R, or a record without operators) sets the error state,
// which the writer clears first, and leaves the file empty and closed.
// Every number is written whole after at least one blank (a length of 100 A
// or an angle of 100 degrees widens its record).  The file is left open on
// its unit (61, or the unit it was open on).
void write_shx_template(std::string_view filename, int code, std::string_view title, float lambda, int z,
                        const crystal_metrics::Cell_Type& celda,
                        const crystallographic_symmetry::Space_Group_Type& spg,
                        const atom_typedef::Atom_List_Type& atoms);

// An empty CIF submission form for a molecular-structure report: study_type
// 0 for a single-crystal study, 1 for a powder study, any other value only
// the records both share.  The structure's block is "data_" and block_code
// (without its trailing blanks), or "data_?" for a blank code.  The file is
// written from its start and closed.
void write_cif_template(std::string_view filename, int study_type, std::string_view block_code);

// An empty CIF block for a powder-pattern profile; block_id 0 writes "?" as
// the block identifier, any other is written whole.  The file is written from
// its start and closed.
void write_cif_powder_profile(std::string_view filename, int block_id);

namespace detail {
// The records of the submission form, each tagged with the studies it
// belongs to; the data_block record is written by the writer.
enum class Form_Part : std::uint8_t { all, single_crystal, powder, data_block };
struct Form_Record {
    Form_Part part;
    std::string_view text;
};
std::span<const Form_Record> cif_form_records();
// The records of the profile block.
std::span<const std::string_view> powder_profile_records();

// Connects `filename` for writing from its start: on the unit it is open on
// (closed and reopened), else on unit 61.  Returns the unit.
int open_template(std::string_view filename);
}  // namespace detail

}  // namespace zept::io_formats
