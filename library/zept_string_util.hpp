// Text scanning: case, words and blanks, number parsing with and without
// standard uncertainties, whole text files as line arrays with keyword
// lookup, fraction texts, and the free-format line checker.
//
// Only the space character is a blank: tabs and other control characters are
// ordinary characters everywhere here.  Line indices (n_ini, n_end) and
// character positions are 1-based values.
//
// Arrays the routines fill are spans; a routine never writes past them.  A
// number parser whose line holds more numbers than its arrays have elements
// still counts them all but stores only those that fit, so that its count and
// its error state are what they would be with room enough.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zept::string_utilities {

// ---------------------------------------------------------------------------
// Error state of the module, set by getword, getnum, getnum_std, the readers
// of whole files and numcol_from_numfmt.

extern bool err_string;
extern Text<150> err_string_mess;

void init_err_string();

// ---------------------------------------------------------------------------
// Case, words and blanks

// A copy of `text` with the ASCII letters in upper (lower) case.
std::string u_case(std::string_view text);
std::string l_case(std::string_view text);
void ucase(TextRef text);
void lcase(TextRef text);

// Cuts the first blank-separated word off `line1`: the word goes to `line2`
// (cut to its length) with its full length in `nlong2`; `line1` keeps the
// rest, left-adjusted, with its trimmed length in `nlong1`.
void cutst(TextRef line1, int* nlong1 = nullptr, std::optional<TextRef> line2 = std::nullopt, int* nlong2 = nullptr);

// The words of `line` into dire[0..ic-1].  More words than `dire` holds sets
// the error state with ic = dire.size() + 1.
void getword(std::string_view line, TextSpan dire, int& ic);

namespace detail {
// Calls f on each blank-separated word of `line`, in order, until f returns
// false: the walk that getword and the number parsers share.
template <class F>
void for_each_word(std::string_view line, F f) {
    const std::size_t n = line.size();
    for (std::size_t i = 0;;) {
        while (i < n && line[i] == blank) ++i;
        if (i == n) return;
        std::size_t j = i;
        while (j < n && line[j] != blank) ++j;
        if (!f(line.substr(i, j - i))) return;
        i = j;
    }
}
}  // namespace detail

// The non-blank characters of `string`, in a text of its trimmed length.
std::string pack_string(std::string_view string);
// `string` (of its trimmed length) cut before the last occurrence of
// `to_strip`.
std::string strip_string(std::string_view string, std::string_view to_strip);

// The 1-based positions of `car` in `line` outside double-quoted stretches;
// ncar counts them all, pos receives those it has room for.
void get_separator_pos(std::string_view line, char car, std::span<int> pos, int& ncar);

// The part of `filename` before its last backslash (the whole name without one).
void get_dirname(std::string_view filename, TextRef directory);
// The part of `filename` before the last occurrence of `separator`.
void get_basename(std::string_view filename, std::string_view separator, TextRef basename);

// True when the first n_text1 texts of text1 and the first n_text2 of text2
// form equal sets (each of the first found among the second).  Counts that
// exceed their arrays give false.
bool equal_sets_text(CTextSpan text1, int n_text1, CTextSpan text2, int n_text2);

// ---------------------------------------------------------------------------
// Number parsing

// Every blank-separated number of `line`: values in vet, the signed digits
// before the point in ivet, their count in iv.  Stops at the first word that
// is not a number, with the error state set.
void getnum(std::string_view line, std::span<float> vet, std::span<int> ivet, int& iv);

// Numbers written with a standard uncertainty in parentheses, 5.4309(3)
// meaning 5.4309 with s.u. 0.0003; a plain number has s.u. 0.
void getnum_std(std::string_view line, std::span<float> value, std::span<float> std_, int& ic);

// `value` with its s.u. `std_` in the same convention, as text.
void setnum_std(float value, float std_, TextRef line);
// The same of a value and s.u. formed in double precision, whose digits the
// text then carries where single precision would not hold them.
void setnum_std_dp(double value, double std_, TextRef line);

namespace detail {
// The form of a number word, which the file readers check before the
// parsers see a word: the parsers read what they can of a word ("1.2.3" as
// 1.23, "1e" as 1, "-" as 0), which no file means as that number, and give
// an infinity for one beyond single precision.
struct Number_Form {
    bool plus = false;  // a sign may be "+", before the number and its exponent (CIF)
    bool su = false;    // an s.u. of digits in parentheses may follow ("5.43(2)")
};
// How a word stands as a number of a form: one whole number (a sign, digits
// with at most one point and at least one digit, an exponent letter E or e
// with a sign and digits, the s.u.) that the parsers read as a finite value
// with a finite s.u. (by su_of_word); written only with the characters of
// numbers (digits, point, signs, E, e, parentheses) but no whole number of
// the form ("1.2.3", "1..2", "1e", "0.1e-", "1-2", "+4.0" without `plus`,
// "5.43(2)" without `su`): malformed; an infinity or a NaN ("inf",
// "-Infinity", "NaN" in any case): not finite; a whole number whose value
// or s.u. single precision cannot hold ("1e39", "-3.5e38"; one that
// underflows is a zero): beyond; or holding any other character (where the
// number parsers stop reading a text).
enum class Number_Word : unsigned char { whole, malformed, not_finite, beyond, other };
Number_Word number_word(std::string_view word, Number_Form form = {});
// The kinds a reader refuses: a word written as a number that it cannot
// read as the number written.
constexpr bool refused(Number_Word kind) {
    return kind == Number_Word::malformed || kind == Number_Word::not_finite || kind == Number_Word::beyond;
}
// What is wrong with a refused word, as the readers' messages say it after
// the word: "is beyond single precision", else "is no number".
std::string_view refusal(Number_Word kind);
// A whole number word of a form as the number parsers are to read it:
// without its plus signs, which they do not read and which say nothing
// ("+4.0" is 4.0, "1.5E+2" 150); a part of `word`, or of `spare` when a sign
// stands inside it.  Empty when the word is no whole number.
std::string_view parsed_text(std::string_view word, Number_Form form, std::string& spare);
// The first refused word of `text` before its first word of other
// characters (the words the parsers read), and its kind; an empty word when
// there is none.
struct Refused_Word {
    std::string_view word;
    Number_Word kind = Number_Word::whole;
    bool empty() const { return word.empty(); }
};
Refused_Word refused_number(std::string_view text, Number_Form form = {});
// The s.u. of a whole number word as CIF means it: its digits count in
// units of the last digit of the mantissa, scaled by the exponent
// ("6.1e0(2)" and "61e-1(2)" 0.2, "5.4309(3)" 0.0003); 0 without an s.u.
// (getnum_std counts every character after the point, the exponent's too.)
float su_of_word(std::string_view word);
}  // namespace detail

// ---------------------------------------------------------------------------
// Line files and keyword readers

// The lowest unit from 1 to 499 that is not connected, or -1.
void get_logunit(int& lun);

// The readers of whole files below set the error state when a file cannot
// be read, with a message that names it and says why: "The file NAME does
// not exist", "The file NAME is a directory" or "The file NAME cannot be
// read: " and the system's reason (an empty file is read as one without
// records).  readable_file checks that alone.
bool readable_file(std::string_view filename);

// The number of records of a text file; 0 for an empty file or one that
// cannot be read.  The error state is not cleared first.
void number_lines(std::string_view filename, int& n);

// Records 1 to n of a text file into lines[0..n-1], cut or blank-padded; at
// most lines.size() records are read.  The error state is cleared first.
void reading_lines(std::string_view filename, int n, TextSpan lines);

// The lines of a text file, each held whole: every line of the array is as
// wide as the longest one (at least 132 characters), blank-padded, so that
// the readers of line arrays take it as they take an array of Text<132>.
class Line_Array {
public:
    static constexpr std::size_t min_width = 132;
    // CIF lines run to 2048 characters; a longer line is refused rather than
    // cut, and the width bounds the memory a file of many lines takes.
    static constexpr std::size_t max_width = 2048;

    Line_Array() = default;
    // `count` blank lines of `width` characters.
    void assign(std::size_t count, std::size_t width = min_width);
    void resize(std::size_t count);
    std::size_t size() const noexcept { return width_ ? text_.size() / width_ : 0; }
    bool empty() const noexcept { return text_.empty(); }
    std::size_t width() const noexcept { return width_; }
    TextRef operator[](std::size_t i) noexcept { return TextRef(text_.data() + i * width_, width_); }
    std::string_view operator[](std::size_t i) const noexcept { return {text_.data() + i * width_, width_}; }
    operator CTextSpan() const noexcept { return CTextSpan(text_.data(), width_, size()); }  // NOLINT
    operator TextSpan() noexcept { return TextSpan(text_.data(), width_, size()); }        // NOLINT

private:
    std::size_t width_ = min_width;
    std::vector<char> text_;
};

// Every record of a text file into `lines`, each whole.  A file that cannot
// be read leaves no lines.  A record longer than Line_Array::max_width, or
// one the system fails to read, sets the error state with a message that
// names its line ("Line 3 is longer than 2048 characters"; no lines are
// kept); the state is not cleared first.
void read_line_array(std::string_view filename, Line_Array& lines);

// Keyword readers: search lines n_ini to n_end of `filevar` for the first line
// whose lower-cased text holds the lower-cased keyword, and read what follows
// the word that holds it.  n_ini moves to the line found when it parsed
// (always, for the text readers).  An n_ini below 1 searches from line 1.
void read_key_value(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> vet,
                    std::span<int> ivet, int& iv);
void read_key_valuestd(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, std::span<float> vet,
                       std::span<float> vet_std, int& iv);
void read_key_str(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, TextRef string);
// With all three of vet, ivet and iv given, `string` keeps only the first
// word of the text found and the numbers after it are read.
void read_key_strval(CTextSpan filevar, int& n_ini, int n_end, std::string_view keyword, TextRef string,
                     std::optional<std::span<float>> vet = std::nullopt,
                     std::optional<std::span<int>> ivet = std::nullopt, int* iv = nullptr);

// ---------------------------------------------------------------------------
// Fraction texts
//
// A real as a signed integer or a signed fraction n/d, found within the
// general tolerance: "+1/2", "-3/4", "+1", " 0".  Values that no fraction
// fits give asterisks.  Texts are cut to the length of the output.

// Numerators 1 to 9, denominators 2 to 9; at most 4 characters.
void get_fraction_1dig(float v, TextRef fracc);
// Numerators and denominators up to 24; at most 6 characters.
void get_fraction_2dig(float v, TextRef fracc);
// A translation as "( 1/2, 0  ,-1/4)": 16 characters.
void frac_trans_1dig(const Vec3f& t, TextRef text);
// A translation as "(1/2,0,-1/4)", without blanks.
void frac_trans_2dig(const Vec3f& t, TextRef text);

// ---------------------------------------------------------------------------
// Free-format line checker
//
// findfmt checks the blank-separated fields of one line against a pattern of
// one letter per field ("I" an integer, "F" a real, "1" to "9" and "A" to "E"
// a text of at most 1 to 14 characters) and builds the record format that
// reads them from their fixed columns.  The outcome is ierr_fmt (0 when the
// line fits); a failure leaves a diagnostic in mess_findfmt.

struct Message_Lines_Type {
    int nlines = 0;
    std::array<Text<132>, 5> line;
};

extern int ierr_fmt;
extern int line_nb;
extern Message_Lines_Type mess_findfmt;
// Messages of the result codes -2 to 12: message[code + 2].
extern const std::array<Text<48>, 15> message;

// With lun < 1 the line checked is `aline`; otherwise the next line of unit
// `lun` that is neither blank nor a comment ("!" or "#" in column 1) is read
// into it, and echoed to unit *idebug when that is given and positive.
void findfmt(int lun, TextRef aline, std::string_view fmtfields, TextRef fmtstring,
             std::optional<int> idebug = std::nullopt);
void init_findfmt(std::optional<int> nline = std::nullopt);
void inc_linenum(int n_inc);

// The steps of findfmt.
void findfmt_err(std::string_view aline, int ipos);
void sgetftmfield(int& code, std::string_view fmtfields, int& ifld_pos, int lenfmt);
void treatnumerfield(int code, TextRef aline, int lenline, int& ipos, int& nwidth);
void treatmcharfield(int& code, std::string_view aline, int lenline, int& ipos, int& nblanks);
void buildfmt(int code, int& nwidth, int& ifmt, TextRef fmtstring);

// The number of columns a numeric record format such as "(3F8.3,2X,I5)"
// describes; 0 with the error state set when it describes none.
void numcol_from_numfmt(std::string_view numfmt, int& n_col);

}  // namespace zept::string_utilities
