// ATOM lines of QEX files, the anisotropic lines that may follow them, and
// the atom list of a range of lines.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace zept::io_formats {

namespace su = string_utilities;
using atom_typedef::Atom_List_Type;
using atom_typedef::Atom_Type;

namespace {

using detail::fail;

constexpr std::size_t max_atom_numbers = 10;

// A character read as a one-column integer field: a digit, or a blank (0).
bool digit_of(char c, int& d) {
    if (c == blank) d = 0;
    else if (c >= '0' && c <= '9') d = c - '0';
    else return false;
    return true;
}

// The charge written in a scattering type: Fe3+, Fe+3 give 3; O2-, O-2 give -2.
float charge_of_type(const Text<5>& type) {
    std::size_t k = type.view().find('+');
    float sign = 1.0F;
    if (k == std::string_view::npos) {
        k = type.view().find('-');
        sign = -1.0F;
    }
    int d = 0;
    switch (k + 1) {  // 1-based position of the sign
    case 2: if (!digit_of(type[2], d)) d = 0; break;
    case 3: if (!digit_of(type[1], d) && !digit_of(type[3], d)) d = 0; break;
    case 4: if (!digit_of(type[2], d)) d = 0; break;
    default: d = 0; break;
    }
    return sign * static_cast<float>(d);
}

// The numbers (with s.u.) of a text, as many as fit; their count, at most
// the size of the buffers.  The s.u. of a number written with an exponent
// counts in units of the mantissa's last digit, scaled by the exponent, as
// in CIF and as the QEX writer writes it ("1.083e-5(4)" is 4e-8).
int numbers_std(std::string_view text, std::span<float> v, std::span<float> s) {
    int n = 0;
    su::getnum_std(text, v, s, n);
    n = std::min(n, static_cast<int>(v.size()));
    if (text.find_first_of("eE") == std::string_view::npos) return n;
    std::size_t k = 0;
    su::detail::for_each_word(text, [&](std::string_view w) {
        if (k >= static_cast<std::size_t>(n)) return false;
        if (w.find_first_of("eE") != std::string_view::npos && w.find('(') != std::string_view::npos)
            s[k] = su::detail::su_of_word(w);
        ++k;
        return true;
    });
    return n;
}

// A word of the numbers of an atom written as a number that is none, or
// beyond single precision: the parsers would read "1.2.3" as 1.23 and
// "1e39" as an infinity.
su::detail::Refused_Word refused(std::string_view numbers) {
    return su::detail::refused_number(numbers, {.su = true});
}

// The refusal of such a word, on line i of a file (0: not known).
void refuse(std::string_view what, const Atom_Type& atomo, const su::detail::Refused_Word& bad, int i) {
    fail(std::string(what) + ' ' + std::string(atomo.label.trimmed()) + ": ", detail::no_number(bad, i));
}

}  // namespace

void read_atom(TextRef line, Atom_Type& atomo) { detail::file_atom(line, 0, atomo); }

bool detail::file_atom(TextRef line, int i, Atom_Type& atomo) {
    init_err_form();
    atomo = Atom_Type{};
    const std::size_t hash = line.view().find('#');
    if (hash != std::string_view::npos) atomo.info = line.view().substr(hash + 1);

    std::string word(4, blank);
    su::cutst(line, nullptr, word);
    if (su::u_case(word) != "ATOM") {
        fail(" Error reading the ATOM keyword");
        return true;
    }
    // The label keeps the 10 characters of the atom record, as the writer writes it.
    su::cutst(line, nullptr, atomo.label);
    Text<5> type;
    su::cutst(line, nullptr, type);
    const bool one = std::string_view("0123456789+-").find(type[1]) != std::string_view::npos;
    atomo.chem_symbol = type.view().substr(0, one ? 1 : 2);
    atomo.sfac_symbol = type;

    if (const su::detail::Refused_Word bad = refused(line.view()); !bad.empty()) {
        refuse("Error reading parameters of atom:", atomo, bad, i);
        return false;
    }
    std::array<float, max_atom_numbers> v{};
    std::array<float, max_atom_numbers> s{};
    const int n = numbers_std(line.view(), v, s);
    if (n == 0) {
        fail("Error reading parameters of atom:", atomo.label.view());
        return true;
    }
    if (n < 3) {
        fail("Error reading Coordinates of atom:", atomo.label.view());
        return true;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        atomo.x[k] = v[k];
        atomo.x_std[k] = s[k];
    }
    if (n >= 4) {
        atomo.biso = v[3];
        atomo.biso_std = s[3];
    }
    if (n >= 5) {
        atomo.occ = v[4];
        atomo.occ_std = s[4];
    }
    if (n >= 6) atomo.moment = v[5];
    if (n >= 7) atomo.charge = v[6];
    if (std::fabs(atomo.charge) < 0.00001F) atomo.charge = charge_of_type(type);
    return true;
}

void read_uvals(std::string_view line, Atom_Type& atomo, std::string_view ulabel) {
    detail::file_uvals(line, 0, atomo, ulabel);
}

bool detail::file_uvals(std::string_view line, int i, Atom_Type& atomo, std::string_view ulabel) {
    init_err_form();
    atomo.u_type = ulabel;
    std::string rest(line);
    su::cutst(rest);
    if (const su::detail::Refused_Word bad = refused(rest); !bad.empty()) {
        refuse("  Error reading the anisotropic thermal parameters of atom:", atomo, bad, i);
        return false;
    }
    std::array<float, 7> v{};
    std::array<float, 7> s{};
    // Exactly six values: a seventh number makes the line unreadable too.
    if (numbers_std(rest, v, s) != 6) {
        fail("  Error reading the anisotropic thermal parameters of atom:", atomo.label.view());
        return true;
    }
    std::copy_n(v.begin(), 6, atomo.u.begin());
    std::copy_n(s.begin(), 6, atomo.u_std.begin());
    atomo.thermal_type = "aniso";
    return true;
}

void read_file_atomlist(CTextSpan file_dat, int n_ini, int n_end, Atom_List_Type& atm_list) {
    const int nlines = static_cast<int>(file_dat.size());
    const int last = std::min(n_end, nlines);
    std::size_t n = 0;
    for (int i = std::max(n_ini, 1); i <= last; ++i) {
        const std::string_view raw = detail::line_at(file_dat, i);
        if (su::u_case(raw.substr(0, 4)) != "ATOM") continue;
        std::string line(detail::adjusted(raw));
        Atom_Type atom;
        // A word written as a number that is none ends the list: the line
        // is no line to pass over.
        bool read = detail::file_atom(line, i, atom);
        if (read && err_form) continue;
        if (read && i < nlines) {
            const std::string_view next = detail::adjusted(detail::line_at(file_dat, i + 1));
            const std::string key = su::u_case(next.substr(0, std::min<std::size_t>(4, next.size())));
            const char* kind = key == "U_IJ" ? "u_ij" : key == "B_IJ" ? "b_ij" : key == "BETA" ? "beta" : nullptr;
            if (kind) {
                read = detail::file_uvals(next, i + 1, atom, kind);
                if (read && err_form) continue;
            }
        }
        if (!read) break;
        // A list without room for every ATOM line of the range grows.
        if (n >= atm_list.atoms.size()) atm_list.atoms.resize(n + 1);
        atm_list.atoms[n++] = atom;
    }
    atm_list.natoms = static_cast<std::int32_t>(n);
}

}  // namespace zept::io_formats
