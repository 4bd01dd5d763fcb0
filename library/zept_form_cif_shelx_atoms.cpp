// Atom lines of SHELX-style instruction files: recognised by their number of
// words and which of them are numbers, with the continuation line of an
// anisotropic atom; then the conventions their values carry (fixed values
// plus 10, values tied to free variables, riding hydrogen atoms).
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;
using atom_typedef::Atom_List_Type;
using atom_typedef::Atom_Type;

namespace {

using detail::u_to_b;
constexpr std::size_t atom_columns = 80;

using Words = std::array<Text<30>, 15>;

// The instructions of SHELX-style files: a line whose first word begins with
// one of them is no atom, whatever numbers follow (FVAR, DFIX, SUMP ...).
constexpr std::array<std::string_view, 95> instructions = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS",
    "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "DSUL", "EADP", "EGEN", "END ", "EQIV",
    "ESEL", "EXTI", "EXYZ", "FEND", "FIND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE",
    "HTAB", "INIT", "ISOR", "L.S.", "LATT", "LAUE", "LIST", "LONE", "MERG", "MOLE", "MORE", "MOVE", "MPLA", "MUST",
    "NCSY", "NEUT", "NOTR", "OMIT", "PART", "PATT", "PHAN", "PLAN", "PRIG", "PSEE", "REM ", "RESI", "RIGU", "RTAB",
    "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "SPIN", "STIR", "SUMP", "SWAT", "SYMM", "TEMP", "TIME",
    "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT", "WIGL", "WPDB", "XNPD", "ZERR"};

bool is_instruction(std::string_view word) {
    return std::find(instructions.begin(), instructions.end(), detail::shelx_keyword(word)) != instructions.end();
}

// A difference-map peak: Q followed by its number (Q1, Q12).
bool is_peak(std::string_view word) {
    return word.size() >= 2 && (word[0] == 'Q' || word[0] == 'q') &&
           word.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

using su::detail::Number_Word;

// How a word stands as a number; its number when it is one whole number.
Number_Word number_word(std::string_view word, float& value, int& int_part) {
    const Number_Word kind = su::detail::number_word(word);
    if (kind != Number_Word::whole) return kind;
    std::array<float, 1> v{};
    std::array<int, 1> iv{};
    int n = 0;
    su::getnum(word, v, iv, n);
    value = v[0];
    int_part = iv[0];
    return kind;
}

// Numbers of words 2 to `last` (1-based): whole when every one of them
// reads; otherwise how the first that does not stands.  A word written as
// a number that is none (a plus sign or an s.u. included, which these files
// do not write), an infinity or a NaN, or one beyond single precision is
// refused, with the atom's label and line i: an atom line that holds it is
// no line to pass over.
Number_Word numbers_of(const Words& words, int last, int i, std::array<float, 15>& v, int& sfac) {
    for (int k = 2; k <= last; ++k) {
        int ip = 0;
        const std::string_view word = words[static_cast<std::size_t>(k) - 1].trimmed();
        const Number_Word kind = number_word(word, v[static_cast<std::size_t>(k) - 1], ip);
        if (su::detail::refused(kind))
            detail::fail_no_number("Atom " + std::string(words[0].trimmed()), {word, kind}, i);
        if (kind != Number_Word::whole) return kind;
        if (k == 2) sfac = ip;
    }
    return Number_Word::whole;
}

// The continuation of an anisotropic atom written without "=": exactly four
// numbers, or four words among which one that the atom then refuses.
bool continuation(std::string_view line) {
    std::array<float, 4> u{};
    std::array<int, 4> iu{};
    int n = 0;
    su::getnum(line, u, iu, n);
    if (n == 4) return true;
    int words = 0;
    su::detail::for_each_word(line, [&](std::string_view) { return ++words <= 4; });
    return words == 4 && !su::detail::refused_number(line).empty();
}

// A parameter in the SHELX-style convention: 10 + p is p fixed (10.0 itself
// a fixed 0, as Olex2 writes the U13 and U23 of atoms on special positions),
// -(10 + p) for p below 5 a fixed 0, as SHELXL reads it; a code +-(10 m + p)
// ties it to free variable m: p fv(m), or p (1 - fv(m)) for a negative code.
// Values that fit none stay.  A code whose free variable is not among the
// n_fvar read is missing, with m in `m_named` (0 when too large to name); one
// whose product single precision cannot hold is beyond, with its m.
enum class Code : unsigned char { read, missing, beyond };
Code decoded(float& value, int n_fvar, std::span<const float> fvar, long& m_named) {
    const float q = std::fabs(value);
    if (!(q >= 20.0F)) {
        if (value >= 10.0F) value -= 10.0F;
        else if (value <= -10.0F && value > -15.0F) value = 0.0F;
        return Code::read;
    }
    const int count = std::min(n_fvar, static_cast<int>(fvar.size()));
    const double m = std::floor(static_cast<double>(q) / 10.0);
    if (m > count) {
        m_named = m < 1.0e6 ? static_cast<long>(m) : 0;
        return Code::missing;
    }
    const float lo = 10.0F * static_cast<float>(m);
    if (lo < q) {
        const float fv = fvar[static_cast<std::size_t>(m) - 1];
        value = value > 0.0F ? (q - lo) * fv : (q - lo) * (1.0F - fv);
    }
    m_named = static_cast<long>(m);
    return std::isfinite(value) ? Code::read : Code::beyond;
}

// Every parameter of an atom decoded; false, with the error state set, when
// one of them names a free variable that FVAR does not give, or gives a
// value beyond single precision.
bool decode_atom(Atom_Type& a, int n_fvar, std::span<const float> fvar) {
    long m = 0;
    Code code = Code::read;
    const auto decode = [&](float& v) {
        if (code == Code::read) code = decoded(v, n_fvar, fvar, m);
    };
    for (float& x : a.x) decode(x);
    decode(a.occ);
    if (a.thermal_type == "aniso")
        for (float& u : a.u) decode(u);
    else
        decode(a.ueq);
    if (code == Code::read) return true;
    const std::string atom = " => Atom " + std::string(a.label.trimmed()) + ": ";
    if (code == Code::beyond)
        detail::fail(atom + "a value tied to free variable " + std::to_string(m), " is beyond single precision");
    else if (m > 0)
        detail::fail(atom + "free variable " + std::to_string(m), " is not on the FVAR line");
    else
        detail::fail(atom + "a code names a free variable", " that is not on the FVAR line");
    return false;
}

}  // namespace

void read_shx_atom(CTextSpan filevar, int n_ini, int n_end, int n_fvar, std::span<const float> fvar,
                   CTextSpan elem_type, const crystal_metrics::Cell_Type& celda, Atom_List_Type& atm_list) {
    atm_list = Atom_List_Type{};
    const int nlines = static_cast<int>(filevar.size());
    std::vector<Atom_Type> atoms;
    Words words;
    std::string line;
    // The occupancy code of PART n sof, which stands for that of every atom
    // up to the next PART (0: the atoms keep their own).
    float part_sof = 0.0F;
    int fragment = 0;  // the FRAG line whose FEND is still to come
    for (int i = std::max(n_ini, 1); i <= std::min(n_end, nlines); ++i) {
        // Continuation lines, also beyond the range, belong to this line.
        int last = i;
        const bool whole = detail::shelx_line(filevar, i, line, last, atom_columns);
        const int first = i;
        i = last;
        if (is_blank(line)) continue;
        for (auto& w : words) w.clear();
        int nw = 0;
        su::getword(line, words, nw);
        const std::string_view head = words[0].trimmed();
        // The atoms end with the reflection data; instructions and the
        // difference-map peaks are no atoms.
        const std::string key = detail::shelx_keyword(head);
        if (key == "HKLF" || key == "END ") break;
        // A fragment's coordinates are Cartesian, in the cell of its FRAG
        // line: no atoms of the structure.
        if (fragment > 0) {
            if (key == "FEND") fragment = 0;
            continue;
        }
        if (key == "FRAG") {
            fragment = first;
            continue;
        }
        if (key == "PART") {
            int ip = 0;
            const Number_Word kind = nw < 3 ? Number_Word::other : number_word(words[2].trimmed(), part_sof, ip);
            if (su::detail::refused(kind)) return detail::fail_no_number("PART", {words[2].trimmed(), kind}, first);
            if (kind != Number_Word::whole) part_sof = 0.0F;
        }
        if (!whole || is_instruction(head) || is_peak(head)) continue;
        // The old form of an anisotropic atom: eight values and a mark, the
        // four others on the next line.
        if (nw == 9 && last == first && first < nlines && continuation(detail::line_at(filevar, first + 1))) {
            line = std::string(trim_right(line));
            line.resize(line.size() - words[8].trimmed().size());
            line += ' ';
            line += detail::line_at(filevar, ++i).substr(0, atom_columns);
            for (auto& w : words) w.clear();
            su::getword(line, words, nw);
        }
        if (nw < 5 || (nw > 8 && nw != 12)) continue;
        std::array<float, 15> v{};
        int sfac = 0;
        const Number_Word read = numbers_of(words, nw == 8 ? 7 : nw, first, v, sfac);
        if (su::detail::refused(read)) return;
        if (read != Number_Word::whole) continue;

        Atom_Type a;
        a.label = words[0].view().substr(0, 4);
        if (sfac >= 1 && static_cast<std::size_t>(sfac) <= elem_type.size())
            a.chem_symbol = elem_type[static_cast<std::size_t>(sfac) - 1].substr(0, 2);
        a.x = {v[2], v[3], v[4]};
        // A line that stops after z or after the occupancy: a fixed full
        // occupancy and a Uiso of 0.05, as the refinement program takes them.
        a.occ = nw >= 6 ? v[5] : 11.0F;
        if (part_sof != 0.0F) a.occ = part_sof;
        a.u_type = "u_ij";
        if (nw <= 6) {
            a.ueq = 0.05F;
        } else if (nw == 7 || nw == 8) {
            a.ueq = v[6];
        } else if (nw == 12) {
            // The file gives U11 U22 U33 U23 U13 U12; the record keeps 12, 13, 23.
            a.u = {v[6], v[7], v[8], v[11], v[10], v[9]};
            a.thermal_type = "aniso";
        }
        atoms.push_back(a);
    }
    if (fragment > 0)
        return detail::fail(" => FRAG on line " + std::to_string(fragment), " has no FEND: its fragment has no end");

    for (std::size_t k = 0; k < atoms.size(); ++k) {
        Atom_Type& a = atoms[k];
        // Coordinates, occupancies and displacement parameters alike may be
        // fixed or tied to a free variable.
        if (!decode_atom(a, n_fvar, fvar)) return;
        if (a.thermal_type == "aniso") {
            a.ueq = crystal_metrics::u_equiv(celda, a.u);
            a.biso = u_to_b * a.ueq;
            continue;
        }
        const float f = -a.ueq;
        if (f < 0.5F || f > 5.0F) continue;
        // A riding atom takes f times the Ueq of the nearest atom before it
        // that is no hydrogen (its Uiso when it is isotropic).
        for (std::size_t j = k; j-- > 0;) {
            const Atom_Type& parent = atoms[j];
            if (parent.chem_symbol == "H" || parent.chem_symbol == "h") continue;
            a.ueq = f * parent.ueq;
            a.biso = u_to_b * a.ueq;
            break;
        }
    }
    if (!detail::atoms_in_range(atoms)) return;
    atm_list.natoms = static_cast<std::int32_t>(atoms.size());
    atm_list.atoms = std::move(atoms);
}

}  // namespace zept::io_formats
