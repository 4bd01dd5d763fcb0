// The restraint file "ZEPT_Restraints.tpcr" (independent distances as tables
// and DFIX lines, angles as AFIX lines) and the CIF unit-cell block with the
// _geom_bond_ and _geom_angle_ loops, both written from the distance and
// angle table with uncertainties.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>

namespace zept::geometry_calc::detail {

namespace {

using crystallographic_symmetry::Space_Group_Type;

constexpr int max_restraint_lines = 500;
constexpr int max_bond_lines = 1500;
constexpr int max_angle_lines = 6000;
const std::string equals_line = "#=============================================================================#";

std::string_view label4(const atom_typedef::Atom_Type& at) { return at.label.view().substr(0, 4); }

std::string code_of(int op, const Vec3f& t) {
    Text<40> code;
    crystallographic_symmetry::write_symtrans_code(op, t, code);
    return std::string(code.trimmed());
}

Vec3f total_translation(const Space_Group_Type& spg, int op, const Vec3f& t) {
    const Vec3f& tr = spg.ops[static_cast<std::size_t>(op - 1)].tr;
    return {t[0] + tr[0], t[1] + tr[1], t[2] + tr[2]};
}

int itnum_of(const Restraint_Output& r, int op) {
    return op >= 1 && static_cast<std::size_t>(op) <= r.itnum.size() ? r.itnum[static_cast<std::size_t>(op - 1)] : 0;
}

// The text with `more` written right after its last non-blank character.
Text<132> appended(const Text<132>& text, std::string_view more) { return Text<132>(std::string(text.trimmed()) + std::string(more)); }

// Site code of the CIF loops: " j_klm" after the operator in three columns.
std::string site_code(int op, const Vec3f& t, std::string_view format) {
    const io::Format f(format);
    const auto digit = [](float x) { return static_cast<int>(std::lround(x + 5.0F)); };
    return io::format_line(f, " ", op, "_", digit(t[0]), digit(t[1]), digit(t[2]), " ?");
}

bool zero(const Vec3f& t) { return t[0] == 0.0F && t[1] == 0.0F && t[2] == 0.0F; }

void store_afix(Restraint_Output& r, const Text<132>& text) {
    const std::size_t under = text.view().find('_');
    const std::size_t key = under == std::string_view::npos ? text.len_trim() : under + 1;
    for (int m = r.na; m >= 1; --m)
        if (r.afix[static_cast<std::size_t>(m - 1)].view().substr(0, key) == text.view().substr(0, key)) return;
    if (r.na < max_restraint_lines) ++r.na;
    r.afix[static_cast<std::size_t>(r.na - 1)] = text;
}

}  // namespace

void restraints_open(Restraint_Output& r, int lun, const Space_Group_Type& spg) {
    static const io::Format f_a("(a)"), f_warn("(/,a)"), f_two("(a,/,a/)");
    r.lun = lun;
    io::open_file(lun, "ZEPT_Restraints.tpcr", io::Access::replace);
    for (const char* line : {" FILE with lines for soft distance and angle constraints (restraints).",
                             " It is intended to help editing PCR files with restraints by pasting, ",
                             " after correcting the values as wished, to the appropriate lines.  ",
                             " Lines with repeated identical distances have been excluded because symmetry ",
                             " already force a hard constraint.",
                             " Accidental coincidences have also been excluded, check that in list of distances! "})
        io::write_fmt(lun, f_a, line);
    io::write_fmt(lun, f_warn, " Warning! ");
    io::write_fmt(lun, f_two, " Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!");

    const int nops = std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_ops);
    r.itnum.assign(static_cast<std::size_t>(nops), 0);
    for (int j = 0; j < nops; ++j) {
        if (spg.hexagonal)
            crystallographic_symmetry::searchop(spg.ops[j].rot, 25, 36, r.itnum[static_cast<std::size_t>(j)]);
        else
            crystallographic_symmetry::searchop(spg.ops[j].rot, 1, 24, r.itnum[static_cast<std::size_t>(j)]);
    }
    r.dist.assign(max_restraint_lines, Text<132>{});
    r.dfix.assign(max_restraint_lines, Text<132>{});
    r.afix.assign(max_restraint_lines, Text<132>{});
    r.nr = 0;
    r.na = 0;
}

void restraints_bond(Restraint_Output& r, const Space_Group_Type& spg, const Bond_Item& b) {
    static const io::Format f_dist("(a4,tr2,a4,i5,3f10.5,tr5,2f7.4)");
    static const io::Format f_dfix("(a,2f9.5,a)");
    const Text<132> line = io::format_line(f_dist, label4(*b.atom_i), label4(*b.atom_k), itnum_of(r, b.op),
                                           total_translation(spg, b.op, b.t), b.d, b.s);
    const std::string_view l = line.view();
    for (int m = r.nr; m >= 1; --m) {
        const std::string_view o = r.dist[static_cast<std::size_t>(m - 1)].view();
        const bool same = l.substr(0, 4) == o.substr(0, 4) && l.substr(6, 4) == o.substr(6, 4);
        const bool swapped = l.substr(0, 4) == o.substr(6, 4) && l.substr(6, 4) == o.substr(0, 4);
        if ((same || swapped) && l.substr(50) == o.substr(50)) return;
    }
    if (r.nr < max_restraint_lines) ++r.nr;
    const std::size_t m = static_cast<std::size_t>(r.nr - 1);
    r.dist[m] = line;
    const std::string tail = "  " + std::string(b.atom_i->label.trimmed()) + "  " + std::string(b.atom_k->label.trimmed());
    r.dfix[m] = appended(Text<132>(io::format_line(f_dfix, "DFIX ", b.d, b.s, tail)), code_of(b.op, b.t));
}

void restraints_atom(const Restraint_Output& r, const atom_typedef::Atom_Type& atom_i) {
    static const io::Format f("(a,a)");
    io::write_fmt(r.lun, f, "=> Help for possible angle restraints around atom ", atom_i.label);
}

void restraints_angle(Restraint_Output& r, const Space_Group_Type& spg, const Angle_Item& g) {
    static const io::Format f_pair("(3(a4,tr1),i3,i4,tr1,3f8.4,tr1,3f8.4,2f7.2)");
    static const io::Format f_afix("(a,2f9.3,a)");
    const int it_p = itnum_of(r, g.op_p), it_q = itnum_of(r, g.op_q);
    const Vec3f u_p = total_translation(spg, g.op_p, g.t_p), u_q = total_translation(spg, g.op_q, g.t_q);
    const std::string_view l4 = label4(*g.atom_i);
    io::write_fmt(r.lun, f_pair, l4, g.name1.substr(0, 4), g.name2.substr(0, 4), it_p, it_q, u_p, u_q, g.ang_1, g.sig_1);
    io::write_fmt(r.lun, f_pair, l4, g.name2.substr(0, 4), g.name1.substr(0, 4), it_q, it_p, u_q, u_p, g.ang_2, g.sig_2);

    const std::string label_i(g.atom_i->label.trimmed());
    const std::string n1(trim_right(g.name1)), n2(trim_right(g.name2));
    const std::string code_p = code_of(g.op_p, g.t_p), code_q = code_of(g.op_q, g.t_q);
    const Text<132> a = appended(Text<132>(io::format_line(f_afix, "AFIX ", g.ang_1, g.sig_1, "  " + label_i + " " + n1)),
                                 code_p + " " + n2 + code_q);
    const Text<132> b = appended(Text<132>(io::format_line(f_afix, "AFIX ", g.ang_2, g.sig_2, "  " + label_i + " " + n2)),
                                 code_q + " " + n1 + code_p);
    if (r.na == 0) {
        r.afix[0] = a;
        r.afix[1] = b;
        r.na = 2;
        return;
    }
    store_afix(r, a);
    store_afix(r, b);
}

void restraints_close(const Restraint_Output& r) {
    static const io::Format f_total("(/,a,i5)"), f_list("(a,/)"), f_a("(a)"), f_line("(2x,a)"), f_sep("(/,a)"),
        f_count("(/a,i5)");
    io::write_fmt(r.lun, f_total, "=> Total number of independent distances: ", r.nr);
    io::write_fmt(r.lun, f_list, "   List of possible restraints: ");
    io::write_fmt(r.lun, f_a, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
    for (int m = 0; m < r.nr; ++m) io::write_fmt(r.lun, f_line, r.dist[static_cast<std::size_t>(m)]);
    io::write_fmt(r.lun, f_sep, "   ========================================= ");
    io::write_fmt(r.lun, f_a, "   List of possible restraints in QEX format ");
    io::write_fmt(r.lun, f_list, "   ========================================= ");
    io::write_fmt(r.lun, f_count, "=> Total number of independent distance restraints: ", r.nr);
    for (int m = 0; m < r.nr; ++m) io::write_fmt(r.lun, f_a, r.dfix[static_cast<std::size_t>(m)]);
    io::write_fmt(r.lun, f_count, "=> Total number of possible angle restraints: ", r.na);
    for (int m = 0; m < r.na; ++m) io::write_fmt(r.lun, f_a, r.afix[static_cast<std::size_t>(m)]);
    io::close_unit(r.lun);
}

void cif_open(Cif_Output& c, int lun, const Space_Group_Type& spg) {
    static const io::Format f("(a)");
    c.lun = lun;
    io::write_fmt(lun, f, " ");
    io::write_fmt(lun, f, equals_line);
    io::write_fmt(lun, f, "#                      UNIT CELL INFORMATION                                  #");
    io::write_fmt(lun, f, equals_line);
    io::write_fmt(lun, f, std::string("_symmetry_cell_setting                ").append(spg.crystal_system.view()));
    io::write_fmt(lun, f, std::string("_symmetry_space_group_name_H-M       '").append(spg.hm_symbol.view()).append("'"));
    // Catalogue symbols keep the 16 columns the item has always had.
    std::string hall(spg.hall_symbol.trimmed());
    hall.resize(std::max<std::size_t>(hall.size(), 16), ' ');
    io::write_fmt(lun, f, std::string("_symmetry_space_group_name_Hall      '").append(hall).append("'"));
    io::write_fmt(lun, f, " ");
    io::write_fmt(lun, f, "loop_");
    io::write_fmt(lun, f, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int j = 0; j < std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_ops); ++j)
        io::write_fmt(lun, f, std::string("'").append(spg.op_symbols[static_cast<std::size_t>(j)].trimmed()).append("'"));
    io::write_fmt(lun, f, " ");
    io::write_fmt(lun, f, equals_line);
    io::write_fmt(lun, f, "#                       MOLECULAR GEOMETRY                                    #");
    io::write_fmt(lun, f, equals_line);
    c.bonds.assign(max_bond_lines, Text<132>{});
    c.angles.assign(max_angle_lines, Text<132>{});
    c.nb = 0;
    c.nc = 0;
}

void cif_bond(Cif_Output& c, const Bond_Item& b) {
    if (c.nb >= max_bond_lines) return;
    const std::string code = (!zero(b.t) || b.op != 1) ? site_code(b.op, b.t, "(a,i3, a, 3i1,a)") : "       . ?";
    c.bonds[static_cast<std::size_t>(c.nb++)] = std::string(label4(*b.atom_i)) + "  " + std::string(label4(*b.atom_k)) +
                                               " " + value_text(b.d, b.s).substr(0, 12) + Text<12>(code).str();
}

void cif_angle(Cif_Output& c, const Angle_Item& g) {
    if (c.nc >= max_angle_lines) return;
    const Text<12> code1((!zero(g.t_p) || g.op_p != 1) ? site_code(g.op_p, g.t_p, "(a,i3, a, 3I1)") : "       .");
    const Text<12> code3((!zero(g.t_q) || g.op_q != 1) ? site_code(g.op_q, g.t_q, "(a,i3, a, 3I1,a)") : "  .  ?");
    c.angles[static_cast<std::size_t>(c.nc++)] = std::string(g.name1.substr(0, 4)) + " " + std::string(g.name_i.substr(0, 4)) +
                                                " " + std::string(g.name2.substr(0, 5)) +
                                                value_text(g.ang_i, g.sig_i).substr(0, 12) + " " +
                                                std::string(code1.trimmed()) + " " + std::string(code3.trimmed());
}

void cif_close(const Cif_Output& c) {
    static const io::Format f("(a)");
    if (c.nb > 0) {
        for (const char* line : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                                 "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
            io::write_fmt(c.lun, f, line);
        for (int m = 0; m < c.nb; ++m) io::write_fmt(c.lun, f, c.bonds[static_cast<std::size_t>(m)].trimmed());
    }
    if (c.nc > 0) {
        for (const char* line : {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                                 "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                                 "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
            io::write_fmt(c.lun, f, line);
        for (int m = 0; m < c.nc; ++m) io::write_fmt(c.lun, f, c.angles[static_cast<std::size_t>(m)].trimmed());
    }
}

}  // namespace zept::geometry_calc::detail
