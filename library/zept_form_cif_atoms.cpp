// The atom-site and anisotropic loops of a CIF data block.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;
using atom_typedef::Atom_List_Type;
using atom_typedef::Atom_Type;

namespace {

using detail::u_to_b;

// A loop header: the position of each named column among the data names of
// the loop (1-based; 0 when absent), and how many columns the loop has.
struct Header {
    std::vector<int> position;
    std::size_t columns = 0;
    int first_entry = 0;  // the first line after the data names
};

// Reads the column names of the loop that holds line `from`.  A name is
// recognised when the left-adjusted line begins with it, in any letter case
// (CIF data names are case-insensitive); `named` are the columns wanted.
// Every data name of the loop is a column, also the names before `from` and
// those of no column wanted.
Header read_header(CTextSpan filevar, int from, int last, std::span<const std::string_view> named) {
    Header h;
    h.position.assign(named.size(), 0);
    const detail::Loop_Names names = detail::loop_names(filevar, from, last);
    for (int i = names.first; i <= names.last; ++i) {
        const std::string_view line = detail::adjusted(detail::line_at(filevar, i));
        ++h.columns;
        const auto hit = std::find_if(named.begin(), named.end(),
                                      [&](std::string_view n) { return detail::begins_lower(line, su::l_case(n)); });
        if (hit != named.end()) {
            int& p = h.position[static_cast<std::size_t>(hit - named.begin())];
            if (p == 0) p = static_cast<int>(h.columns);
        }
    }
    h.first_entry = names.last + 1;
    return h;
}

// The first line from `from` to `last` that names an item of `family` and
// whose loop `fits`, with that loop's header; line 0 when there is none.
// Lines inside a text field (from a line beginning with ";" to the next)
// and comments are text: a change log that quotes a data name names no
// loop.  The loop is found wherever it stands, so an anisotropic loop
// written before the site loop is no obstacle.
template <class Fits>
int find_loop(CTextSpan filevar, int from, int last, std::string_view family,
              std::span<const std::string_view> named, Fits fits, Header& header) {
    bool text_field = false;
    for (int i = std::max(from, 1); i <= last; ++i) {
        const std::string_view raw = detail::line_at(filevar, i);
        if (raw.starts_with(';')) {
            text_field = !text_field;
            continue;
        }
        const std::string_view line = detail::adjusted(raw);
        if (text_field || !line.starts_with('_') || !detail::holds_name(line, family)) continue;
        header = read_header(filevar, i, last, named);
        if (fits(header)) return i;
        i = std::max(i, header.first_entry - 1);
    }
    return 0;
}

// The values of one loop entry, gathered from one or more lines until the
// entry holds a value for every column of the loop: a row may go on in the
// lines after its first.  Values are split as CIF values are (quoted texts,
// comments); the values after the last column on the row's last line are
// dropped.
struct Entry {
    std::vector<std::string> values;
    std::size_t columns;
    explicit Entry(std::size_t n) : columns(n) {}

    // Takes line i of the loop; false when the line ends the loop: a blank
    // line, a data name, a new loop or data block.  A comment line is passed
    // over, also inside an entry; so is a line that would begin an entry
    // with an unknown value.  A text field is one value, whatever its lines
    // hold; i moves to the line that closes it.
    bool take(CTextSpan filevar, int& i, int last) {
        const std::string_view raw = detail::line_at(filevar, i);
        if (raw.starts_with(';')) {
            std::string text(detail::adjusted(raw.substr(1)));
            while (i < last && !detail::line_at(filevar, i + 1).starts_with(';')) {
                text += ' ';
                text += detail::adjusted(detail::line_at(filevar, ++i));
            }
            ++i;
            values.emplace_back(detail::adjusted(text));
            return true;
        }
        const std::string_view line = detail::adjusted(raw);
        if (line.empty() || line.starts_with('_') || detail::begins_lower(line, "loop_") ||
            detail::begins_lower(line, "data_"))
            return false;
        const std::vector<std::string> v = detail::cif_values(line);
        if (v.empty() || (values.empty() && v[0].starts_with('?'))) return true;
        values.insert(values.end(), v.begin(), v.end());
        return true;
    }
    bool complete() const { return values.size() >= columns; }

    // The value at a 1-based column position, blank when the entry has none.
    std::string_view at(int position) const {
        if (position < 1 || static_cast<std::size_t>(position) > std::min(values.size(), columns)) return {};
        return values[static_cast<std::size_t>(position) - 1];
    }
};

// Value and s.u. of a number word; 0 and 0 for a word that does not read.
void number_of(std::string_view word, float& value, float& su_value) {
    std::array<float, 1> v{};
    std::array<float, 1> s{};
    int n = 0;
    su::getnum_std(word, v, s, n);
    value = v[0];
    su_value = s[0];
}

// The chemical symbol of a type or label word: its first character when the
// second is a digit or a sign ("O2-", "C12"), else its first two.
Text<2> chemical_symbol(std::string_view word) {
    const bool one = word.size() < 2 || std::string_view("1234567890+-").find(word[1]) != std::string_view::npos;
    return word.substr(0, one ? 1 : 2);
}

enum Site { label, type_symbol, fract_x, fract_y, fract_z, occupancy, u_iso, b_iso };
constexpr std::array<std::string_view, 8> site_names = {
    "_atom_site_label",   "_atom_site_type_symbol", "_atom_site_fract_x",        "_atom_site_fract_y",
    "_atom_site_fract_z", "_atom_site_occupancy",   "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv"};

// The label, then the six values 11 22 33 12 13 23 as U, as B and as beta;
// the first kind whose six columns are all present is read.
constexpr std::array<std::string_view, 19> aniso_names = {
    "_atom_site_aniso_label",
    "_atom_site_aniso_U_11",    "_atom_site_aniso_U_22",    "_atom_site_aniso_U_33",
    "_atom_site_aniso_U_12",    "_atom_site_aniso_U_13",    "_atom_site_aniso_U_23",
    "_atom_site_aniso_B_11",    "_atom_site_aniso_B_22",    "_atom_site_aniso_B_33",
    "_atom_site_aniso_B_12",    "_atom_site_aniso_B_13",    "_atom_site_aniso_B_23",
    "_atom_site_aniso_beta_11", "_atom_site_aniso_beta_22", "_atom_site_aniso_beta_33",
    "_atom_site_aniso_beta_12", "_atom_site_aniso_beta_13", "_atom_site_aniso_beta_23"};
constexpr std::array<std::string_view, 3> aniso_kinds = {"u_ij", "b_ij", "beta"};

// One atom from the values of its entry.
Atom_Type site_atom(const Entry& entry, const std::vector<int>& col) {
    const auto word = [&](Site s) { return entry.at(col[s]); };
    Atom_Type a;
    a.label = word(label).substr(0, 10);
    const std::string_view type = word(type_symbol);
    if (!type.empty()) {
        a.sfac_symbol = type.substr(0, 4);
        a.chem_symbol = chemical_symbol(type);
    } else {
        a.chem_symbol = chemical_symbol(word(label));
        a.sfac_symbol = a.chem_symbol;
    }
    for (std::size_t k = 0; k < 3; ++k) number_of(word(static_cast<Site>(fract_x + k)), a.x[k], a.x_std[k]);
    a.occ = 1.0F;
    if (!word(occupancy).empty()) number_of(word(occupancy), a.occ, a.occ_std);
    float s = 0.0F;
    if (!word(u_iso).empty()) {
        float u = 0.0F;
        number_of(word(u_iso), u, s);
        a.ueq = u;
        a.biso = u_to_b * u;
        a.biso_std = u_to_b * s;
    } else if (!word(b_iso).empty()) {
        // Files that give B (most database entries) and no U.
        number_of(word(b_iso), a.biso, s);
        a.biso_std = s;
        a.ueq = a.biso / u_to_b;
    }
    a.u_type = "u_ij";
    return a;
}

}  // namespace

void read_cif_atom(CTextSpan filevar, int& n_ini, int n_end, int& n_atom, Atom_List_Type& atm_list) {
    atm_list = Atom_List_Type{};
    n_atom = 0;
    const int last = std::min(n_end, static_cast<int>(filevar.size()));
    const int from = n_ini;
    std::vector<Atom_Type> atoms;

    // The site loop holds the coordinates and a label or type for them; a
    // loop of coordinates alone serves when no loop has both.
    Header site;
    const auto coordinates = [](const Header& h) {
        return h.position[fract_x] > 0 && h.position[fract_y] > 0 && h.position[fract_z] > 0;
    };
    const auto named_sites = [&](const Header& h) {
        return coordinates(h) && (h.position[label] > 0 || h.position[type_symbol] > 0);
    };
    if (find_loop(filevar, from, last, "_atom_site_", site_names, named_sites, site) == 0 &&
        find_loop(filevar, from, last, "_atom_site_", site_names, coordinates, site) == 0) {
        std::string found(filevar.width, blank);
        su::read_key_strval(filevar, n_ini, last, "_atom_site_", found);
        detail::fail(" Error reading atoms");
        return;
    }
    Entry entry(site.columns);
    int i = site.first_entry;
    for (; i <= last; ++i) {
        if (!entry.take(filevar, i, last)) break;
        if (!entry.complete()) continue;
        atoms.push_back(site_atom(entry, site.position));
        entry.values.clear();
    }
    n_ini = std::min(i, last + 1);

    // The anisotropic loop, before or after the site loop: its label and the
    // six values of one kind, the first kind whose six columns are all there.
    const auto kind_of = [](const Header& h) {
        std::size_t kind = 0;
        while (kind < aniso_kinds.size() &&
               !std::all_of(h.position.begin() + 1 + 6 * kind, h.position.begin() + 7 + 6 * kind,
                            [](int p) { return p > 0; }))
            ++kind;
        return kind;
    };
    Header aniso;
    const auto readable = [&](const Header& h) { return h.position[0] > 0 && kind_of(h) < aniso_kinds.size(); };
    if (find_loop(filevar, from, last, "_atom_site_aniso_", aniso_names, readable, aniso) > 0) {
        const std::size_t kind = kind_of(aniso);
        const int* column = &aniso.position[1 + 6 * kind];
        Entry row(aniso.columns);
        for (i = aniso.first_entry; i <= last; ++i) {
            if (!row.take(filevar, i, last)) break;
            if (!row.complete()) continue;
            // The whole label: "Cl101" and "Cl103" are different atoms.
            const Text<10> key = row.at(aniso.position[0]);
            const auto atom = std::find_if(atoms.begin(), atoms.end(),
                                           [&](const Atom_Type& a) { return a.label == key; });
            if (atom != atoms.end()) {
                for (std::size_t k = 0; k < 6; ++k) number_of(row.at(column[k]), atom->u[k], atom->u_std[k]);
                atom->u_type = aniso_kinds[kind];
                atom->thermal_type = "aniso";
                atom->biso = 0.0F;
                atom->biso_std = 0.0F;
            }
            row.values.clear();
            n_ini = i;
        }
    }

    if (atoms.empty()) return;
    atm_list.natoms = static_cast<std::int32_t>(atoms.size());
    atm_list.atoms = std::move(atoms);
    n_atom = atm_list.natoms;
}

}  // namespace zept::io_formats
