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

using detail::fail;
using detail::loop_fault;
using detail::number_and_su;
using detail::u_to_b;

using detail::Cif_Block;
using detail::Cif_Loop;
using detail::Cif_Token;

// The columns of a loop that hold the names wanted (1-based among the
// loop's names; 0 when absent).  Names are matched whole, in either form.
std::vector<int> columns_of(const Cif_Block& block, const Cif_Loop& loop, std::span<const std::string_view> named) {
    std::vector<int> position(named.size(), 0);
    for (std::size_t i = loop.names; i < loop.values; ++i)
        for (std::size_t k = 0; k < named.size(); ++k)
            if (position[k] == 0 && detail::is_name(block[i].text, named[k]))
                position[k] = static_cast<int>(i - loop.names) + 1;
    return position;
}

// The first loop of the block (outside save frames) whose columns `fit`;
// its columns go to `position`.  nullptr when there is none.
template <class Fits>
const Cif_Loop* find_loop(const Cif_Block& block, std::span<const std::string_view> named, Fits fits,
                          std::vector<int>& position) {
    for (const Cif_Loop& loop : block.text->loops) {
        if (loop.framed || loop.names < block.begin || loop.names >= block.end) continue;
        position = columns_of(block, loop, named);
        if (fits(position)) return &loop;
    }
    return nullptr;
}

// One row of a loop: its values by 1-based column.
struct Row {
    const Cif_Block& block;
    std::size_t first;
    std::string_view at(int position) const {
        if (position < 1) return {};
        const Cif_Token& value = block[first + static_cast<std::size_t>(position) - 1];
        if (value.quote != ';') return value.text;
        // A text field of one word is that word.
        std::string_view word = value.text;
        const std::size_t b = word.find_first_not_of(" \t\n");
        if (b == std::string_view::npos) return {};
        word = word.substr(b, word.find_last_not_of(" \t\n") - b + 1);
        return word;
    }
    bool unknown(int position) const {
        return position >= 1 && detail::unknown(block[first + static_cast<std::size_t>(position) - 1]);
    }
    int line(int position) const { return block[first + static_cast<std::size_t>(std::max(position, 1)) - 1].line; }
};

// A value of a row that is known but no number, which would stand as 0 (a
// coordinate, or an occupancy that then fills its site): what it is, its
// text and its line.
struct Bad_Value {
    const char* what = nullptr;
    std::string_view text;
    int line = 0;
};

// What is wrong with a value that is no number in range, for a message.
std::string refusal(std::string_view value) {
    return std::string(su::detail::refusal(detail::value_kind(value)));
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

// One atom from the values of its row; `bad` is the first coordinate that is
// unknown or no number, or the first other value that is known but no
// number, if any.
Atom_Type site_atom(const Row& entry, const std::vector<int>& col, Bad_Value& bad) {
    const auto word = [&](Site s) { return entry.at(col[s]); };
    // The value of a column that is there, and known: a number.
    const auto number = [&](Site s, const char* what, float& v, float& sd) {
        if (!number_and_su(word(s), v, sd) && !entry.unknown(col[s]) && !bad.what)
            bad = {what, word(s), entry.line(col[s])};
    };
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
    for (std::size_t k = 0; k < 3; ++k) {
        const auto c = static_cast<Site>(fract_x + k);
        if ((!number_and_su(word(c), a.x[k], a.x_std[k]) || entry.unknown(col[c])) && !bad.what)
            bad = {"a coordinate", word(c), entry.line(col[c])};
    }
    a.occ = 1.0F;
    if (!word(occupancy).empty()) number(occupancy, "an occupancy", a.occ, a.occ_std);
    float s = 0.0F;
    if (!word(u_iso).empty()) {
        float u = 0.0F;
        number(u_iso, "a U iso", u, s);
        a.ueq = u;
        a.biso = u_to_b * u;
        a.biso_std = u_to_b * s;
    } else if (!word(b_iso).empty()) {
        // Files that give B (most database entries) and no U.
        number(b_iso, "a B iso", a.biso, s);
        a.biso_std = s;
        a.ueq = a.biso / u_to_b;
    }
    a.u_type = "u_ij";
    return a;
}

}  // namespace

void detail::cif_atom(const Cif_Block& block, int& line, int& n_atom, Atom_List_Type& atm_list) {
    atm_list = Atom_List_Type{};
    n_atom = 0;
    std::vector<Atom_Type> atoms;

    // The site loop holds the coordinates and a label or type for them; a
    // loop of coordinates alone serves when no loop has both.
    const auto coordinates = [](const std::vector<int>& p) { return p[fract_x] > 0 && p[fract_y] > 0 && p[fract_z] > 0; };
    const auto named_sites = [&](const std::vector<int>& p) {
        return coordinates(p) && (p[label] > 0 || p[type_symbol] > 0);
    };
    std::vector<int> site;
    const Cif_Loop* sites = find_loop(block, site_names, named_sites, site);
    if (!sites) sites = find_loop(block, site_names, coordinates, site);
    if (!sites) return fail(" Error reading atoms: no loop of _atom_site_fract_x, _y and _z");
    if (const std::string fault = loop_fault(*block.text, *sites); !fault.empty())
        return fail(" Error reading atoms: ", fault);
    atoms.reserve(sites->count() / sites->columns());
    for (std::size_t r = sites->values; r < sites->end; r += sites->columns()) {
        // A row of unknown coordinates (the empty row of a submission form) places no atom.
        const Row row{block, r};
        if (row.unknown(site[fract_x]) && row.unknown(site[fract_y]) && row.unknown(site[fract_z])) continue;
        // Any other coordinate that is no number would place the atom at 0.
        Bad_Value bad;
        atoms.push_back(site_atom(row, site, bad));
        if (bad.what)
            return fail(" Error reading atoms: ", "the site " + std::string(row.at(site[label])) + " on line " +
                                                      std::to_string(bad.line) + " has " + bad.what + " '" +
                                                      std::string(bad.text) + "' that " + refusal(bad.text));
    }
    line = sites->end < block.end ? block[sites->end].line : block.end > 0 ? block[block.end - 1].line : line;

    // The anisotropic loop, before or after the site loop: its label and the
    // six values of one kind, the first kind whose six columns are all there.
    const auto kind_of = [](const std::vector<int>& p) {
        std::size_t kind = 0;
        while (kind < aniso_kinds.size() &&
               !std::all_of(p.begin() + 1 + 6 * static_cast<std::ptrdiff_t>(kind),
                            p.begin() + 7 + 6 * static_cast<std::ptrdiff_t>(kind), [](int q) { return q > 0; }))
            ++kind;
        return kind;
    };
    std::vector<int> aniso;
    const auto readable = [&](const std::vector<int>& p) { return p[0] > 0 && kind_of(p) < aniso_kinds.size(); };
    if (const Cif_Loop* loop = find_loop(block, aniso_names, readable, aniso)) {
        if (const std::string fault = loop_fault(*block.text, *loop); !fault.empty())
            return fail(" Error reading atoms: ", fault);
        const std::size_t kind = kind_of(aniso);
        const int* column = &aniso[1 + 6 * kind];
        // The sites by label, each label's in file order: where a file repeats
        // a label (species sharing a site), the k-th row of a label is its
        // k-th site.  `taken` counts the rows of a label at its first site.
        struct Site_Of {
            std::string_view label;
            std::size_t atom;
        };
        std::vector<Site_Of> by_label(atoms.size());
        for (std::size_t k = 0; k < atoms.size(); ++k) by_label[k] = {atoms[k].label.trimmed(), k};
        const auto before = [](const Site_Of& a, const Site_Of& b) {
            return a.label < b.label || (a.label == b.label && a.atom < b.atom);
        };
        std::sort(by_label.begin(), by_label.end(), before);
        std::vector<std::size_t> taken(by_label.size(), 0);
        for (std::size_t r = loop->values; r < loop->end; r += loop->columns()) {
            const Row row{block, r};
            // The whole label: "Cl101" and "Cl103" are different atoms.
            const Text<10> key = row.at(aniso[0]);
            const auto first = std::lower_bound(by_label.begin(), by_label.end(), Site_Of{key.trimmed(), 0}, before);
            if (first == by_label.end() || first->label != key.trimmed()) continue;
            const std::size_t k = taken[static_cast<std::size_t>(first - by_label.begin())]++;
            if (k >= by_label.size() - static_cast<std::size_t>(first - by_label.begin()) ||
                first[static_cast<std::ptrdiff_t>(k)].label != key.trimmed())
                continue;
            // Unknown values leave the atom as the site loop made it.
            if (std::any_of(column, column + 6, [&](int c) { return row.unknown(c); })) continue;
            Atom_Type& atom = atoms[first[static_cast<std::ptrdiff_t>(k)].atom];
            for (std::size_t q = 0; q < 6; ++q)
                if (!number_and_su(row.at(column[q]), atom.u[q], atom.u_std[q]))
                    return fail(" Error reading atoms: ", "the anisotropic values of " + std::string(key.trimmed()) +
                                                              " on line " + std::to_string(row.line(column[q])) +
                                                              " hold '" + std::string(row.at(column[q])) + "', which " +
                                                              refusal(row.at(column[q])));
            atom.u_type = aniso_kinds[kind];
            atom.thermal_type = "aniso";
            atom.biso = 0.0F;
            atom.biso_std = 0.0F;
        }
        if (loop->end > loop->values) line = block[loop->end - 1].line;
    }

    if (atoms.empty() || !detail::atoms_in_range(atoms)) return;
    atm_list.natoms = static_cast<std::int32_t>(atoms.size());
    atm_list.atoms = std::move(atoms);
    n_atom = atm_list.natoms;
}

void read_cif_atom(CTextSpan filevar, int& n_ini, int n_end, int& n_atom, Atom_List_Type& atm_list) {
    const detail::Cif_Text text(filevar, n_ini, n_end);
    detail::cif_atom(Cif_Block(text), n_ini, n_atom, atm_list);
}

}  // namespace zept::io_formats
