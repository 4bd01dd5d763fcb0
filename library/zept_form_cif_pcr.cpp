// The crystal structure of one phase of a PCR control file: the few lines it
// needs are found by fixed marker texts, case as written.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zept::io_formats {

namespace su = string_utilities;
namespace cm = crystal_metrics;
namespace cs = crystallographic_symmetry;
using atom_typedef::Atom_List_Type;
using atom_typedef::Atom_Type;

namespace {

using detail::fail;

// The lines of one phase, left-adjusted.
struct Block {
    CTextSpan file;
    int first;
    int last;

    std::string_view at(int i) const { return detail::adjusted(detail::line_at(file, i)); }
    static bool content(std::string_view l) { return !l.empty() && l[0] != '!'; }

    // The first line from `from` on for which `test` holds; 0 when none.
    template <class F>
    int find(int from, F test) const {
        for (int i = from; i <= last; ++i)
            if (test(i)) return i;
        return 0;
    }
    // The first line after `i` that is neither blank nor a comment; 0 when none.
    int next_content(int i) const {
        return find(i + 1, [&](int k) { return content(at(k)); });
    }
};

// A line cut before a "#" that is not its first character.
std::string_view before_hash(std::string_view l) {
    const std::size_t h = l.find('#', 1);
    return h == std::string_view::npos ? l : l.substr(0, h);
}

// The numbers of a text of line i (at most 10 stored); their count.  -1,
// with the error state naming it, when a word is written as a number that
// is none ("1.2.3", which the parser reads as 1.23, or "+0.5": these files
// write no plus sign) or is beyond single precision.
int numbers_of(std::string_view text, int i, std::array<float, 10>& v, std::array<int, 10>& iv) {
    if (const su::detail::Refused_Word bad = su::detail::refused_number(text); !bad.empty()) {
        detail::fail_no_number("Problems reading the PCR file", bad, i);
        return -1;
    }
    int n = 0;
    su::getnum(text, v, iv, n);
    return n;
}

// The atoms of a phase, their site multiplicities in the group when it
// was built.
void pcr_atoms(const Block& b, const cs::Space_Group_Type& spgr, Atom_List_Type& atm_list) {
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int natoms = 0;
    const int nat_header = b.find(b.first, [&](int i) { return b.at(i).starts_with("!Nat"); });
    if (const int line = nat_header ? b.next_content(nat_header) : 0) {
        const int n = numbers_of(b.at(line).substr(0, 5), line, v, iv);
        if (n < 0) return;
        if (n >= 1) natoms = iv[0];
    }
    if (natoms <= 0) return;

    atom_typedef::allocate_atom_list(natoms, atm_list);
    const int atom_header = b.find(b.first, [&](int i) {
        const std::string_view l = b.at(i);
        return l.find("!Atom") != std::string_view::npos && l.find("Typ") != std::string_view::npos;
    });
    if (atom_header == 0) return;

    // Each atom line is followed by its codes line; an anisotropic atom also
    // by its betas and their codes.
    int skip = 0;
    int n = 0;
    for (int i = atom_header + 1; i <= b.last && n < static_cast<int>(atm_list.atoms.size()); ++i) {
        if (!Block::content(b.at(i))) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        std::string line(before_hash(b.at(i)));
        Atom_Type& a = atm_list.atoms[static_cast<std::size_t>(n++)];
        Text<20> label;
        Text<20> type;
        su::cutst(line, nullptr, label);
        su::cutst(line, nullptr, type);
        a.label = label;
        a.chem_symbol = type;
        const int nv = numbers_of(line, i, v, iv);
        if (nv < 0) return;
        if (nv <= 4) return fail(" => Problems reading Atoms on PCR file ");
        a.x = {v[0], v[1], v[2]};
        if (spgr.multiplicity >= 1) a.mult = cs::get_multip_pos(a.x, spgr);
        a.biso = v[3];
        a.occ = v[4];
        a.u_type = "beta";
        skip = 1;
        if (nv >= 8 && iv[7] == 2) {
            a.thermal_type = "aniso";
            std::array<float, 10> beta{};
            if (numbers_of(detail::line_at(b.file, i + 2), i + 2, beta, iv) < 0) return;
            std::copy_n(beta.begin(), 6, a.u.begin());
            skip = 3;
        }
    }
}

void pcr_structure(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                   Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase) {
    atm_list = Atom_List_Type{};
    nlines = std::min(nlines, static_cast<int>(file_dat.size()));
    if (nlines <= 0) return fail(" => No Phase information was found! ");
    detail::Phase_Table phases(nlines);
    int count = 0;
    for (int i = 1; i <= nlines; ++i) {
        if (detail::adjusted(detail::line_at(file_dat, i)).find("PHASE number:") == std::string_view::npos) continue;
        if (++count > detail::Phase_Table::max_phases) return fail(" => Too many phases in this file ");
        phases.entry[static_cast<std::size_t>(count) - 1] = i;
    }
    if (count == 0) return fail(" => No Phase information was found! ");
    Block b{file_dat, 0, 0};
    phases.range(nphase, b.first, b.last);

    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    const int header = b.find(b.first, [&](int i) {
        const std::string_view raw = detail::line_at(file_dat, i);
        return raw.find("alpha") != std::string_view::npos && raw.find("gamma") != std::string_view::npos;
    });
    const int cell_line = header ? b.next_content(header) : 0;
    // Without its cell a phase's atoms have no lengths to stand in.
    if (!cell_line) return fail(" => No unit cell: no line of a, b, c, alpha, beta, gamma in the phase");
    const int n = numbers_of(before_hash(b.at(cell_line)), cell_line, v, iv);
    if (n < 0) return;
    if (n != 6) return fail(" => Problems reading Cell Parameters on PCR file ");
    cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, celda, ctype);
    if (!detail::cell_closes({v[0], v[1], v[2], v[3], v[4], v[5]})) return;

    bool no_group = false;
    Text<150> why;
    int symbol_line = 0;
    if (const int line = b.find(b.first, [&](int i) {
            return Block::content(b.at(i)) && b.at(i).find("<--Space") != std::string_view::npos;
        })) {
        const std::string_view text = b.at(line);
        // Whole, as long as it is: a symbol is not cut to a part that reads.
        const std::string symbol(detail::adjusted(text.substr(0, text.find("<--Space"))));
        if (symbol.empty()) return fail(" => Problems reading Space group on PCR file ");
        cs::set_spacegroup(symbol, spgr);
        symbol_line = line;
        no_group = cs::err_symm;
        why = cs::err_symm_mess;
    }
    // As from a SHELX file, the atoms are read when the symbol names no
    // group, without site multiplicities.
    pcr_atoms(b, spgr, atm_list);
    if (no_group && !err_form) detail::fail_symbol(symbol_line, why.trimmed());
}

}  // namespace

void readn_set_xtal_pcr(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                        Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase) {
    pcr_structure(file_dat, nlines, celda, spgr, atm_list, ctype, nphase);
    detail::drop_group_on_failure(spgr);
}

}  // namespace zept::io_formats
