// The restraint file "ZEPT_Restraints.tpcr" (independent distances as tables
// and DFIX lines, angles as AFIX lines) and the CIF unit-cell block with the
// _geom_bond_ and _geom_angle_ loops, both written from the distance and
// angle table with uncertainties.  Every line found is written, with its
// labels, values and site codes whole: columns keep their widths where
// these fit and widen where they do not.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>

namespace zept::geometry_calc::detail {

namespace {

using crystallographic_symmetry::Space_Group_Type;

const std::string equals_line = "#=============================================================================#";

// The label of an atom, whole, in at least `width` columns.
std::string label_field(const atom_typedef::Atom_Type& at, std::size_t width) {
    return padded_whole(at.label.trimmed(), width);
}

// A shifted name (leading blanks kept), whole, in at least `width` columns.
std::string name_field(std::string_view shifted, std::size_t width) { return padded_whole(trim_right(shifted), width); }

// T + 5 of each whole translation, the digits of a site code.
Vec3i shifted_translation(const Vec3f& t) {
    return {static_cast<int>(std::lround(t[0] + 5.0F)), static_cast<int>(std::lround(t[1] + 5.0F)),
            static_cast<int>(std::lround(t[2] + 5.0F))};
}
bool single_digits(const Vec3i& k) {
    return std::all_of(k.begin(), k.end(), [](int v) { return v >= 0 && v <= 9; });
}
// "klm", or "k_l_m" when a translation needs more than one digit (beyond
// four cells either way), so that every translation reads back unambiguous.
std::string translation_digits(const Vec3i& k) {
    if (single_digits(k)) return std::to_string(k[0]) + std::to_string(k[1]) + std::to_string(k[2]);
    return std::to_string(k[0]) + "_" + std::to_string(k[1]) + "_" + std::to_string(k[2]);
}

// The code after a label in the DFIX and AFIX lines: "_2.655" for operator
// 2 and translation (1, 0, 0), nothing for operator 1 without one.
std::string code_of(int op, const Vec3f& t) {
    const Vec3i k = shifted_translation(t);
    if (!single_digits(k)) {
        std::string code = "_";  // appended, not "_" + ...: g++ 12 warns falsely on that at -O2
        code += std::to_string(op);
        code += '.';
        code += translation_digits(k);
        return code;
    }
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

// A value in the fixed field of `field`, or, where it does not fit, whole
// in as many columns as `wide` gives it after one blank.
std::string fixed_field(double v, const io::Format& field, const io::Format& wide) {
    const std::string text = io::format_line(field, v);
    if (text.find('*') == std::string::npos) return text;
    std::string whole = " ";
    whole += trim_left(io::format_line(wide, v));
    return whole;
}
// The distance and its s.u. in the columns of the distance table (F7.4) and
// of a DFIX line (F9.5).
std::string table_field(double v) {
    static const io::Format field("(f7.4)"), wide("(f40.4)");
    return fixed_field(v, field, wide);
}
std::string dfix_field(double v) {
    static const io::Format field("(f9.5)"), wide("(f40.5)");
    return fixed_field(v, field, wide);
}

// A site code of the CIF loops: " j_klm" after the operator in three
// columns, or blanks and "." for operator 1 without translation.
std::string site_code(int op, const Vec3f& t, std::string_view identity) {
    const bool zero = t[0] == 0.0F && t[1] == 0.0F && t[2] == 0.0F;
    if (zero && op == 1) return std::string(identity);
    static const io::Format f("(a,i3,a)");
    return io::format_line(f, " ", op, "_") + translation_digits(shifted_translation(t));
}

// A label as one CIF value: quoted where it holds a blank or begins as no
// bare value may.
std::string cif_word(std::string_view label) {
    static constexpr std::string_view reserved[] = {"data_", "loop_", "save_", "global_", "stop_"};
    bool quote = label.empty() || label.find_first_of(" \t") != std::string_view::npos ||
                 std::string_view("_#$'\"[];").find(label[0]) != std::string_view::npos;
    for (std::string_view w : reserved) {
        std::string head(label.substr(0, w.size()));
        for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        quote = quote || head == w;
    }
    if (!quote) return std::string(label);
    const char q = label.find("' ") == std::string_view::npos && (label.empty() || label.back() != '\'') ? '\'' : '"';
    return q + std::string(label) + q;
}

// The CIF name of an atom, moved right as the listing's names are.
std::string cif_shifted(const atom_typedef::Atom_Type& at) { return shifted(cif_word(at.label.trimmed())); }

// Whether an AFIX text repeats a stored one: a stored line begins with its
// key (the text up to its first "_", or all of it).
bool afix_repeat(const std::set<std::string>& stored, const std::string& text) {
    const std::size_t under = text.find('_');
    const std::string key = under == std::string::npos ? text : text.substr(0, under + 1);
    const auto it = stored.lower_bound(key);
    return it != stored.end() && it->compare(0, key.size(), key) == 0;
}

void store_afix(Restraint_Output& r, const std::string& text) {
    if (afix_repeat(r.afix_keys, text)) return;
    r.afix.push_back(text);
    r.afix_keys.insert(text);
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
    r.dist.clear();
    r.dfix.clear();
    r.afix.clear();
    r.distances.clear();
    r.afix_keys.clear();
}

void restraints_bond(Restraint_Output& r, const Space_Group_Type& spg, const Bond_Item& b) {
    static const io::Format f_dist("(a,tr2,a,i5,3f10.5,tr5,a)");
    static const io::Format f_dfix("(a,2a,a)");
    const std::string label_i(b.atom_i->label.trimmed()), label_k(b.atom_k->label.trimmed());
    // A repeat: the same two labels, in either order, with the same distance
    // and uncertainty as printed.
    const std::string printed = table_field(b.d) + table_field(b.s);
    std::string key = std::min(label_i, label_k) + '\n' + std::max(label_i, label_k) + '\n' + printed;
    if (!r.distances.insert(std::move(key)).second) return;
    r.dist.push_back(padded_whole(io::format_line(f_dist, padded_whole(label_i, 4), padded_whole(label_k, 4),
                                                  itnum_of(r, b.op), total_translation(spg, b.op, b.t), printed),
                                  132));
    const std::string tail = "  " + label_i + "  " + label_k;
    r.dfix.push_back(
        padded_whole(io::format_line(f_dfix, "DFIX ", dfix_field(b.d), dfix_field(b.s), tail) + code_of(b.op, b.t),
                     132));
}

void restraints_atom(const Restraint_Output& r, const atom_typedef::Atom_Type& atom_i) {
    static const io::Format f("(a,a)");
    io::write_fmt(r.lun, f, "=> Help for possible angle restraints around atom ", atom_i.label);
}

void restraints_angle(Restraint_Output& r, const Space_Group_Type& spg, const Angle_Item& g) {
    static const io::Format f_pair("(3(a,tr1),i3,i4,tr1,3f8.4,tr1,3f8.4,2f7.2)");
    static const io::Format f_afix("(a,2f9.3,a)");
    const int it_p = itnum_of(r, g.op_p), it_q = itnum_of(r, g.op_q);
    const Vec3f u_p = total_translation(spg, g.op_p, g.t_p), u_q = total_translation(spg, g.op_q, g.t_q);
    const std::string l_i = label_field(*g.atom_i, 4), n1 = name_field(g.name1, 4), n2 = name_field(g.name2, 4);
    io::write_fmt(r.lun, f_pair, l_i, n1, n2, it_p, it_q, u_p, u_q, g.ang_1, g.sig_1);
    io::write_fmt(r.lun, f_pair, l_i, n2, n1, it_q, it_p, u_q, u_p, g.ang_2, g.sig_2);

    const std::string label_i(g.atom_i->label.trimmed());
    const std::string t1(trim_right(g.name1)), t2(trim_right(g.name2));
    const std::string code_p = code_of(g.op_p, g.t_p), code_q = code_of(g.op_q, g.t_q);
    const std::string a = std::string(trim_right(io::format_line(f_afix, "AFIX ", g.ang_1, g.sig_1, "  " + label_i + " " + t1))) +
                          code_p + " " + t2 + code_q;
    const std::string b = std::string(trim_right(io::format_line(f_afix, "AFIX ", g.ang_2, g.sig_2, "  " + label_i + " " + t2))) +
                          code_q + " " + t1 + code_p;
    if (r.afix.empty()) {
        // The first triangle's two lines are both kept.
        for (const std::string* s : {&a, &b}) {
            r.afix.push_back(*s);
            r.afix_keys.insert(*s);
        }
        return;
    }
    store_afix(r, a);
    store_afix(r, b);
}

void restraints_close(const Restraint_Output& r) {
    static const io::Format f_total("(/,a,i5)"), f_list("(a,/)"), f_a("(a)"), f_line("(2x,a)"), f_sep("(/,a)"),
        f_count("(/a,i5)");
    const int nr = static_cast<int>(r.dist.size()), na = static_cast<int>(r.afix.size());
    io::write_fmt(r.lun, f_total, "=> Total number of independent distances: ", nr);
    io::write_fmt(r.lun, f_list, "   List of possible restraints: ");
    io::write_fmt(r.lun, f_a, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
    for (const std::string& line : r.dist) io::write_fmt(r.lun, f_line, line);
    io::write_fmt(r.lun, f_sep, "   ========================================= ");
    io::write_fmt(r.lun, f_a, "   List of possible restraints in QEX format ");
    io::write_fmt(r.lun, f_list, "   ========================================= ");
    io::write_fmt(r.lun, f_count, "=> Total number of independent distance restraints: ", nr);
    for (const std::string& line : r.dfix) io::write_fmt(r.lun, f_a, line);
    io::write_fmt(r.lun, f_count, "=> Total number of possible angle restraints: ", na);
    for (const std::string& line : r.afix) io::write_fmt(r.lun, f_a, padded_whole(line, 132));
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
    // The symbols whole, without the padding of their fields.
    io::write_fmt(lun, f, std::string("_symmetry_space_group_name_H-M       '").append(spg.hm_symbol.trimmed()).append("'"));
    io::write_fmt(lun, f, std::string("_symmetry_space_group_name_Hall      '").append(spg.hall_symbol.trimmed()).append("'"));
    io::write_fmt(lun, f, " ");
    io::write_fmt(lun, f, "loop_");
    io::write_fmt(lun, f, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int j = 0; j < std::clamp(spg.multiplicity, 0, crystallographic_symmetry::max_ops); ++j)
        io::write_fmt(lun, f, std::string("'").append(spg.op_symbols[static_cast<std::size_t>(j)].trimmed()).append("'"));
    io::write_fmt(lun, f, " ");
    io::write_fmt(lun, f, equals_line);
    io::write_fmt(lun, f, "#                       MOLECULAR GEOMETRY                                    #");
    io::write_fmt(lun, f, equals_line);
    c.bonds.clear();
    c.angles.clear();
}

void cif_bond(Cif_Output& c, const Bond_Item& b) {
    c.bonds.push_back(padded_whole(cif_word(b.atom_i->label.trimmed()), 4) + "  " +
                      padded_whole(cif_word(b.atom_k->label.trimmed()), 4) + " " +
                      padded_whole(value_text(b.d, b.s), 12) + site_code(b.op, b.t, "       .") + " ?");
}

void cif_angle(Cif_Output& c, const Angle_Item& g) {
    c.angles.push_back(padded_whole(cif_shifted(*g.atom_p), 4) + " " + padded_whole(cif_shifted(*g.atom_i), 4) + " " +
                       padded_whole(cif_shifted(*g.atom_q), 5) + padded_whole(value_text(g.ang_i, g.sig_i), 12) + " " +
                       site_code(g.op_p, g.t_p, "       .") + " " +
                       (g.op_q == 1 && g.t_q == Vec3f{} ? std::string("  .  ?") : site_code(g.op_q, g.t_q, "") + " ?"));
}

void cif_close(const Cif_Output& c) {
    static const io::Format f("(a)");
    if (!c.bonds.empty()) {
        for (const char* line : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                                 "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
            io::write_fmt(c.lun, f, line);
        for (const std::string& line : c.bonds) io::write_fmt(c.lun, f, trim_right(line));
    }
    if (!c.angles.empty()) {
        for (const char* line : {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                                 "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                                 "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
            io::write_fmt(c.lun, f, line);
        for (const std::string& line : c.angles) io::write_fmt(c.lun, f, trim_right(line));
    }
}

}  // namespace zept::geometry_calc::detail
