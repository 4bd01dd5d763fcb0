// Structure builders: a unit cell, a space group and an atom list from the
// lines of a CIF, a SHELX-style instruction file or a QEX file.
#include "zept_form_cif.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;
namespace cm = crystal_metrics;
namespace cs = crystallographic_symmetry;
using atom_typedef::Atom_List_Type;
using atom_typedef::Atom_Type;

namespace detail {

Phase_Table::Phase_Table(int n) : nlines(n) {
    std::fill(entry.begin(), entry.end(), n);
    entry[0] = 1;
}

void Phase_Table::range(std::optional<int> phase, int& first, int& last) const {
    const int n = phase.value_or(1);
    // A phase number outside the table selects what a phase beyond the last
    // one found selects: the last line alone.
    if (n < 1 || n > max_phases) {
        first = last = nlines;
        return;
    }
    first = entry[static_cast<std::size_t>(n) - 1];
    last = entry[static_cast<std::size_t>(n)];
}

void site_multiplicities(const cs::Space_Group_Type& spg, Atom_List_Type& atoms, Occupancy_Rule rule) {
    // A group that could not be built has no operators to count sites with:
    // multiplicities and occupancies stay as read.
    if (spg.multiplicity < 1) return;
    const float general = static_cast<float>(spg.multiplicity);
    for (std::size_t k = 0; k < atom_typedef::held_atoms(atoms); ++k) {
        Atom_Type& a = atoms.atoms[k];
        a.mult = cs::get_multip_pos(a.x, spg);
        const float site = static_cast<float>(a.mult) / general;
        if (rule == Occupancy_Rule::keep) continue;
        // The uncertainty scales with its occupancy, so that it stays the
        // uncertainty of what occ holds.
        if (rule == Occupancy_Rule::scale) {
            a.occ = a.occ * static_cast<float>(a.mult) / general;
            a.occ_std = a.occ_std * static_cast<float>(a.mult) / general;
        }
        // No occupancy (or none above 0) is a full site.
        if (a.occ < 0.00001F) a.occ = site;
    }
}

void betas_of(const cm::Cell_Type& celda, Atom_Type& a) {
    // Each beta_ij is U_ij (or B_ij) times a positive factor of the cell, so
    // the same conversion carries the uncertainties: u_std stays those of u.
    if (a.u_type == "u_ij") {
        a.u = cm::convert_u_betas(a.u, celda);
        a.u_std = cm::convert_u_betas(a.u_std, celda);
    } else if (a.u_type == "b_ij") {
        a.u = cm::convert_b_betas(a.u, celda);
        a.u_std = cm::convert_b_betas(a.u_std, celda);
    }
    a.u_type = "beta";
}

bool atoms_in_range(std::span<const Atom_Type> atoms) {
    for (const Atom_Type& a : atoms) {
        const char* what = !all_finite(a.x) || !all_finite(a.x_std)       ? "a coordinate"
                           : !all_finite(a.occ) || !all_finite(a.occ_std) ? "its occupancy"
                           : !all_finite(a.biso) || !all_finite(a.biso_std) ? "its B iso"
                           : !all_finite(a.ueq)                            ? "its U eq"
                           : !all_finite(a.u) || !all_finite(a.u_std)     ? "an anisotropic value"
                                                                           : nullptr;
        if (what) {
            fail(" => Atom " + std::string(a.label.trimmed()) + ": " + what, " is beyond single precision");
            return false;
        }
    }
    return true;
}

bool atoms_in_range(const Atom_List_Type& atoms) {
    return atoms_in_range(std::span(atoms.atoms.data(), atom_typedef::held_atoms(atoms)));
}

bool cell_closes(const Vec<float, 6>& constants) {
    const bool finite = all_finite(constants);
    // The volume is a b c sqrt(q), q = 1 - cos^2 alpha - cos^2 beta -
    // cos^2 gamma + 2 cos alpha cos beta cos gamma.
    double q = 0.0;
    if (finite) {
        double c[3];
        for (int i = 0; i < 3; ++i) c[i] = std::cos(static_cast<double>(constants[3 + i]) * (std::numbers::pi / 180.0));
        q = 1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2];
    }
    // A length or an angle of zero or below, or an angle of 180 or more,
    // gives a flat cell or the mirror image of the one meant.  A cell the
    // cell module refuses otherwise (a volume beyond single precision) closes
    // no lattice either.
    const bool positive = std::all_of(constants.begin(), constants.end(), [](float v) { return v > 0.0F; });
    const bool below_180 = std::all_of(constants.begin() + 3, constants.end(), [](float v) { return v < 180.0F; });
    if (finite && positive && below_180 && q > 0.0 && !cm::err_crys) return true;
    char text[120];
    std::snprintf(text, sizeof text, "%g %g %g %g %g %g", constants[0], constants[1], constants[2], constants[3],
                  constants[4], constants[5]);
    // Angles that close a flat cell (alpha + beta + gamma = 360, as 120 120
    // 120) leave q at the rounding of the cosines, of either sign.
    const bool flat = q <= 1e-12;
    fail(" => Impossible cell: ", std::string(text) + (!finite    ? " is not finite"
                                                     : !positive ? " has a length or an angle of zero or below"
                                                     : !below_180 ? " has an angle of 180 or more"
                                                     : flat      ? " gives no positive volume"
                                                                 : " has no volume in single precision"));
    return false;
}

void drop_group_on_failure(cs::Space_Group_Type& spgr) {
    if (!err_form) return;
    static const cs::Space_Group_Type defaults{};
    spgr = defaults;
}

void fail_symbol(int line, std::string_view why) {
    fail(" => No space group from line " + std::to_string(line) + ":", why);
}

}  // namespace detail

namespace {

using detail::begins_lower;
using detail::fail;

using detail::u_to_b;

// Whether every operator of the list is one of the group's, translations
// compared modulo whole cells.
bool holds_all(const cs::Space_Group_Type& spg, const std::vector<cs::Sym_Op_Type>& listed) {
    const int n = std::min(spg.multiplicity, cs::max_ops);
    return std::all_of(listed.begin(), listed.end(), [&](const cs::Sym_Op_Type& op) {
        return std::any_of(spg.ops.begin(), spg.ops.begin() + n,
                           [&](const cs::Sym_Op_Type& g) { return cs::equiv_symop(op, g, "P"); });
    });
}

// How many of the listed operators differ modulo whole cells, or, given
// the group, modulo its lattice translations.
int distinct(const std::vector<cs::Sym_Op_Type>& listed, const cs::Space_Group_Type* lattice_of = nullptr) {
    const int points = lattice_of ? std::clamp(lattice_of->num_lattice_points, 1, cs::max_lattice_points) : 1;
    auto same = [&](const cs::Sym_Op_Type& a, const cs::Sym_Op_Type& b) {
        for (int c = 0; c < points; ++c) {
            const Vec3f& v = lattice_of ? lattice_of->centring_vectors[static_cast<std::size_t>(c)] : Vec3f{};
            if (cs::equiv_symop(a, cs::Sym_Op_Type{b.rot, {b.tr[0] + v[0], b.tr[1] + v[1], b.tr[2] + v[2]}}, "P"))
                return true;
        }
        return false;
    };
    int n = 0;
    for (auto op = listed.begin(); op != listed.end(); ++op)
        if (std::none_of(listed.begin(), op, [&](const cs::Sym_Op_Type& g) { return same(*op, g); })) ++n;
    return n;
}

// Whether the listed operators are the group's, each once modulo whole
// cells: all of them, or (as database files write a centred group) one of
// each coset of the lattice translations with no centring among them, the
// lattice a conventional one that the symbol, if any, names.  Products that
// bring an unconventional lattice show a wrong operator instead.
bool lists_the_group(const cs::Space_Group_Type& spg, const std::vector<cs::Sym_Op_Type>& listed,
                     std::string_view symbol) {
    const int n = distinct(listed);
    if (n == spg.multiplicity) return true;
    const char letter = spg.lattice_letter[0];
    if (std::string_view("ABCIRF").find(letter) == std::string_view::npos) return false;
    const std::size_t first = symbol.find_first_not_of(" -");
    if (first != std::string_view::npos && ascii_upper(symbol[first]) != letter)
        return false;
    const int cosets = spg.multiplicity / std::max(spg.num_lattice_points, 1);
    return n == cosets && distinct(listed, &spg) == cosets;
}

void cif_structure(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                   Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase) {
    atm_list = Atom_List_Type{};
    nlines = std::min(nlines, static_cast<int>(file_dat.size()));
    // The file is read once by the CIF grammar; a block opens at a "data_"
    // word (not one inside a text field or a quoted value) and runs to the next.
    const detail::Cif_Text text(file_dat, 1, nlines);
    if (!text.fault.empty()) return fail(" => ", text.fault);
    std::vector<std::size_t> opens;
    for (std::size_t i = 0; i < text.tokens.size(); ++i) {
        const detail::Cif_Token& t = text.tokens[i];
        if (t.kind != detail::Cif_Kind::block || (opens.empty() && begins_lower(t.text, "data_global"))) continue;
        if (opens.size() == detail::Phase_Table::max_phases) return fail(" => Too many phases in this file ");
        opens.push_back(i);
    }
    // Without blocks the file is one; a phase beyond the blocks reads nothing.
    const std::size_t phase = static_cast<std::size_t>(std::max(nphase.value_or(1), 0));
    detail::Cif_Block block(text, text.tokens.size(), text.tokens.size());
    if (opens.empty() && phase == 1) block = detail::Cif_Block(text);
    else if (phase >= 1 && phase <= opens.size())
        block = detail::Cif_Block(text, opens[phase - 1], phase < opens.size() ? opens[phase] : text.tokens.size());

    int line = 0;
    Vec<float, 6> cell{};
    Vec<float, 6> su_cell{};
    detail::Cell_Items items;
    detail::cif_cell(block, line, cell, su_cell, items);
    if (err_form) return;
    // A constant that is missing or no number would build a cell of 1 A or
    // 90 degrees that the file never gave.
    if (const std::string fault = items.fault(); !fault.empty()) return fail(" => No unit cell: ", fault);
    const Vec3f su_len{su_cell[0], su_cell[1], su_cell[2]};
    const Vec3f su_ang{su_cell[3], su_cell[4], su_cell[5]};
    cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, celda, ctype.value_or("A"), &su_len,
                         &su_ang);
    if (!detail::cell_closes(cell)) return;

    int natoms = 0;
    detail::cif_atom(block, line, natoms, atm_list);
    if (err_form) return;

    // As wide as the record's Hall symbol: a change of basis makes one long.
    decltype(cs::Space_Group_Type::hall_symbol) symbol;
    int symbol_line = 0;
    detail::cif_hm(block, symbol_line, symbol);
    // A Hall symbol is read as one: "P 2" is P 1 1 2 as a Hall symbol, P 1 2 1
    // as a Hermann-Mauguin one.
    const bool hall = symbol.is_blank();
    if (hall) detail::cif_hall(block, symbol_line, symbol);
    std::array<Text<60>, cs::max_ops> ops;
    int nops = 0;
    std::string fault;
    detail::cif_symm(block, line, nops, ops, &fault);
    if (!fault.empty()) return fail(" => Symmetry operators: ", fault);
    std::vector<cs::Sym_Op_Type> listed(static_cast<std::size_t>(nops));
    for (int k = 0; k < nops; ++k) {
        cs::read_xsym(ops[k], 1, listed[k].rot, &listed[k].tr);
        if (cs::err_symm) return fail(" => Symmetry operator not understood: ", ops[k].trimmed());
    }
    if (symbol.is_blank() && nops == 0) return fail(" => No Space Group/No Symmetry information in this file ");

    // The operators the file lists hold: the symbol's group serves when it
    // holds every one of them (a list may leave out the centring the symbol
    // names); otherwise, as in files that give the operators of another
    // origin or setting than the symbol's, the group is built from the list.
    bool built = false;
    if (!symbol.is_blank()) {
        if (hall) cs::set_spacegroup(detail::adjusted(symbol), spgr, std::nullopt, std::nullopt, "HAL");
        else cs::set_spacegroup(detail::adjusted(symbol), spgr);
        built = !cs::err_symm && spgr.multiplicity > 0 && holds_all(spgr, listed);
        if (!built && nops == 0) return detail::fail_symbol(symbol_line, cs::err_symm_mess.trimmed());
    }
    if (!built) {
        cs::set_spacegroup("", spgr, CTextSpan(ops), nops, "GEN");
        if (cs::err_symm || spgr.multiplicity < 1)
            return fail(" => The symmetry operators give no space group:", cs::err_symm_mess.trimmed());
        // A list of every operator of a group is closed: one whose products
        // give further operators holds a wrong or a missing operator, unless
        // they are only the centrings that a list of one operator of each
        // coset leaves out.
        if (!lists_the_group(spgr, listed, symbol.view()))
            return fail(" => The symmetry operators listed are not a group: their products give ",
                        std::to_string(spgr.multiplicity) + " operators");
    }

    detail::site_multiplicities(spgr, atm_list, detail::Occupancy_Rule::scale);
    for (std::size_t k = 0; k < atom_typedef::held_atoms(atm_list); ++k) {
        Atom_Type& a = atm_list.atoms[k];
        if (a.thermal_type == "aniso") {
            detail::betas_of(celda, a);
        } else {
            a.biso = u_to_b * a.ueq;
            a.thermal_type = "isotr";
        }
    }
    if (!detail::atoms_in_range(atm_list)) atm_list = Atom_List_Type{};
}

void shx_structure(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                   Atom_List_Type& atm_list, std::optional<std::string_view> ctype) {
    atm_list = Atom_List_Type{};
    int start = 1;
    const int last = nlines;

    Vec<float, 6> cell{};
    Vec<float, 6> su_cell{};
    read_shx_cell(file_dat, start, last, cell, &su_cell);
    if (err_form) return;
    const Vec3f su_len{su_cell[0], su_cell[1], su_cell[2]};
    const Vec3f su_ang{su_cell[3], su_cell[4], su_cell[5]};
    cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, celda, ctype.value_or("A"), &su_len,
                         &su_ang);
    // Without a cell no atom has a position or a displacement in angstroms.
    if (cell == Vec<float, 6>{})
        return fail(" => No unit cell: no CELL instruction with the wavelength and six constants");
    if (!detail::cell_closes(cell)) return;

    int latt = 1;
    read_shx_latt(file_dat, start, last, latt);
    if (err_form) return;
    // Each SYMM text whole, however long, and the generators LATT adds.
    std::vector<detail::Shx_Symm> symm;
    if (!detail::shx_symm_texts(file_dat, start, last, symm)) return;
    if (symm.size() > static_cast<std::size_t>(cs::max_ops))
        return fail(" => More SYMM operators than a group holds: at most ", std::to_string(cs::max_ops));
    std::vector<std::string> gen;
    gen.reserve(symm.size() + 4);
    for (detail::Shx_Symm& s : symm) gen.push_back(std::move(s.text));
    const auto add = [&](std::string_view g) { gen.emplace_back(g); };
    if (latt > 0) add("-X,-Y,-Z");
    switch (std::abs(latt)) {
    case 2: add("X+1/2,Y+1/2,Z+1/2"); break;
    case 3: add("X+2/3,Y+1/3,Z+1/3"); add("X+1/3,Y+2/3,Z+2/3"); break;
    case 4: add("X,Y+1/2,Z+1/2"); add("X+1/2,Y,Z+1/2"); add("X+1/2,Y+1/2,Z"); break;
    case 5: add("X,Y+1/2,Z+1/2"); break;
    case 6: add("X+1/2,Y,Z+1/2"); break;
    case 7: add("X+1/2,Y+1/2,Z"); break;
    default: break;
    }
    // The group construction reads each text of its list whole: a list as
    // wide as the longest text cuts none.
    std::size_t width = 1;
    for (const std::string& g : gen) width = std::max(width, g.size());
    string_utilities::Line_Array list;
    list.assign(gen.size(), width);
    for (std::size_t k = 0; k < gen.size(); ++k) list[k] = gen[k];
    cs::set_spacegroup("", spgr, list, static_cast<int>(gen.size()), "gen");
    // As from a CIF: the atoms are read, and left as read.
    const bool no_group = cs::err_symm || spgr.multiplicity < 1;
    const Text<150> why = cs::err_symm_mess;

    std::array<Text<2>, max_sfac_types> sfac;
    int nsfac = 0;
    read_shx_cont(file_dat, start, last, nsfac, sfac);
    if (err_form) return;
    // Room for every free variable a code 10 m + p can name.
    std::array<float, 99> fvar{};
    int nfvar = 0;
    read_shx_fvar(file_dat, start, last, nfvar, fvar);
    if (err_form) return;
    read_shx_atom(file_dat, start, last, nfvar, fvar, sfac, celda, atm_list);
    if (err_form) return;
    if (no_group) return fail(" => The symmetry operators give no space group:", why.trimmed());

    detail::site_multiplicities(spgr, atm_list, detail::Occupancy_Rule::keep);
    for (std::size_t k = 0; k < atom_typedef::held_atoms(atm_list); ++k) {
        Atom_Type& a = atm_list.atoms[k];
        if (a.thermal_type == "aniso") {
            a.ueq = cm::u_equiv(celda, a.u);
            a.biso = u_to_b * a.ueq;
            detail::betas_of(celda, a);
        } else if (a.thermal_type == "isotr") {
            a.biso = u_to_b * a.ueq;
        }
    }
    if (!detail::atoms_in_range(atm_list)) atm_list = Atom_List_Type{};
}

void qex_structure(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                   Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase,
                   Job_Info_Type* job_info) {
    atm_list = Atom_List_Type{};
    if (job_info) *job_info = Job_Info_Type{};
    nlines = std::min(nlines, static_cast<int>(file_dat.size()));
    detail::Phase_Table phases(nlines);
    int natoms = 0;
    int nphases = 0;
    for (int i = 1; i <= nlines; ++i) {
        const std::string_view line = detail::line_at(file_dat, i);
        if (begins_lower(line, "atom")) ++natoms;
        // Only the first PHASE_ lines the table has room for delimit phases.
        if (begins_lower(line, "phase_") && nphases <= detail::Phase_Table::max_phases)
            phases.entry[static_cast<std::size_t>(nphases++)] = i;
    }
    if (natoms > 0) atom_typedef::allocate_atom_list(natoms, atm_list);
    int first = 0;
    int last = 0;
    phases.range(nphase, first, last);
    if (job_info) get_job_info(file_dat, first, last, *job_info);

    read_file_cellt(file_dat, first, last, celda, ctype);
    if (err_form) return;
    decltype(cs::Space_Group_Type::hall_symbol) symbol;  // a Hall symbol may be long
    const int symbol_line = detail::file_spg(file_dat, first, last, symbol);
    if (err_form) return;
    cs::set_spacegroup(detail::adjusted(symbol), spgr);
    // As from a SHELX file, the atoms are read when the symbol names no
    // group, without site multiplicities.
    const bool no_group = cs::err_symm;
    const Text<150> why = cs::err_symm_mess;
    if (natoms > 0) {
        read_file_atomlist(file_dat, first, last, atm_list);
        if (err_form) return;
        detail::site_multiplicities(spgr, atm_list, detail::Occupancy_Rule::default_only);
        for (std::size_t k = 0; k < atom_typedef::held_atoms(atm_list); ++k) {
            Atom_Type& a = atm_list.atoms[k];
            if (a.thermal_type == "aniso") detail::betas_of(celda, a);
        }
        if (!detail::atoms_in_range(atm_list)) {
            atm_list = Atom_List_Type{};
            return;
        }
    }
    if (no_group) detail::fail_symbol(symbol_line, why.trimmed());
}

}  // namespace

void readn_set_xtal_cif(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                        Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase) {
    cif_structure(file_dat, nlines, celda, spgr, atm_list, ctype, nphase);
    detail::drop_group_on_failure(spgr);
}

void readn_set_xtal_shx(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                        Atom_List_Type& atm_list, std::optional<std::string_view> ctype) {
    shx_structure(file_dat, nlines, celda, spgr, atm_list, ctype);
    detail::drop_group_on_failure(spgr);
}

void readn_set_xtal_qex(CTextSpan file_dat, int nlines, cm::Cell_Type& celda, cs::Space_Group_Type& spgr,
                        Atom_List_Type& atm_list, std::optional<std::string_view> ctype, std::optional<int> nphase,
                        Job_Info_Type* job_info) {
    qex_structure(file_dat, nlines, celda, spgr, atm_list, ctype, nphase, job_info);
    detail::drop_group_on_failure(spgr);
}

}  // namespace zept::io_formats
