// Writers of atom lists: the listing with the analysis of the displacement
// tensors, and the atom, cell and space-group records of QEX files.
#include "zept_atom_mod.hpp"

#include "zept_io.hpp"
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>

namespace zept::atom_typedef {

namespace cm = crystal_metrics;
using io::Format;
using io::write_fmt;

namespace {

constexpr long double pi_l = 3.141592653589793238462643383279502884L;

// The value alone in its shortest text, without a plus sign (QEX numbers
// carry none, not even in an exponent), its leading blank included.
std::string shortest(float value) {
    std::string free = string_utilities::pack_string(io::format_free(value));
    std::erase(free, '+');
    return free[0] == '-' ? free : " " + free;
}

// `value` / 10^e with `decimals` decimals, then "e" and the exponent, as in
// "-1.083e-5": no plus sign and no leading zeros in the exponent.
std::string scaled_text(double value, int e, int decimals) {
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value / std::pow(10.0, e), std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr) + "e" + std::to_string(e);
}

// Whether the mantissa of such a text was rounded up to 10, so that the
// value takes the next exponent.
bool rounded_to_ten(std::string_view text) {
    return std::min(text.find('.'), text.find('e')) - (text[0] == '-' ? 1 : 0) > 1;
}

// A value whose s.u. is below 1e-7, which setnum_std writes with five
// decimals and without its s.u.: the mantissa carries the decimals the s.u.
// asks for, by the rule of setnum_std (two digits of s.u. when its first is
// 1, else one), and the s.u. follows the exponent in units of the
// mantissa's last digit, as CIF writes it: 1.0834e-5 with s.u. 4.4e-8 is
// "1.083e-5(4)".  Beyond nine significant digits single precision holds
// none: the value is then written alone.
std::string exponent_with_std(float value, float std_) {
    const double v = value;
    const double s = std::fabs(static_cast<double>(std_));
    int e = static_cast<int>(std::floor(std::log10(std::max(std::fabs(v), s))));
    for (int pass = 0; pass < 2; ++pass) {
        double digits = s / std::pow(10.0, e);
        int decimals = 0;
        for (; digits < 2.0; ++decimals) digits *= 10.0;
        if (decimals > 8) break;
        const std::string text = scaled_text(v, e, decimals);
        if (rounded_to_ten(text)) {
            ++e;
            continue;
        }
        const std::string with = text + "(" + std::to_string(std::lround(digits)) + ")";
        return with[0] == '-' ? with : " " + with;
    }
    return shortest(value);
}

// The fields of the QEX records: the cell constants, the other values of an
// atom record, and displacement values (Biso, beta, U).
enum class Field : unsigned char { cell, atom, displacement };

// A value with its standard uncertainty, as the QEX records write it (its
// leading blank included): setnum_std's text, whose value is within half a
// unit of the s.u.'s last digit.  In an atom's records an s.u. below 1e-7,
// which that text drops, gives the exponent form above, which the atom
// reader reads; a displacement value without an s.u. keeps five
// significant digits however small: a beta of a long cell (1.0834e-5) would
// otherwise keep one.  A value or s.u. that no fixed text holds (beyond
// 10^17, an s.u. beyond 10^8) is written alone, in its shortest text, since
// the readers would take asterisks for no number.
std::string with_std(float value, float std_, Field field) {
    const float su = std::fabs(std_);
    if (field != Field::cell && std::isfinite(su) && su > 0.0F && su < 1.0e-7F && std::isfinite(value))
        return exponent_with_std(value, std_);
    if (field == Field::displacement && !(su >= 1.0e-7F) && value != 0.0F && std::fabs(value) < 0.1F) {
        const int e = static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(value)))));
        std::string t = scaled_text(value, e, 4);
        if (rounded_to_ten(t)) t = scaled_text(value, e + 1, 4);
        return t[0] == '-' ? t : " " + t;
    }
    Text<30> t;
    string_utilities::setnum_std(value, std_, t);
    if (t.view().find('*') == std::string_view::npos) return std::string(t.trimmed());
    return shortest(value);
}

// A record of texts of values with their s.u., `width` columns each from
// `column`, after its keyword, into `r`.
void value_record(std::string& r, std::string_view keyword, std::size_t column, std::size_t width,
                  std::span<const std::string> texts) {
    r.assign(keyword);
    for (const std::string& t : texts) {
        io::put_left(r, column, width, t);
        column += width;
    }
}

// The record of six anisotropic values, written to unit u: the texts start
// in column `column`.
void write_six(int u, std::string& r, std::string_view keyword, std::size_t column, const Adp6& values,
               const Adp6& stds) {
    std::array<std::string, 6> t;
    for (std::size_t i = 0; i < 6; ++i) t[i] = with_std(values[i], stds[i], Field::displacement);
    value_record(r, keyword, column, 14, t);
    io::write_record(u, r);
}

// The trimmed comment of a listed atom, after two blanks.
std::string listed_info(const Atom_Type& at) {
    return at.info.is_blank() ? std::string() : "  " + std::string(at.info.trimmed());
}

bool is_aniso(const Atom_Type& at) { return at.thermal_type == "aniso"; }

// Principal axes of a beta tensor in the orthonormal frame of the cell.
void write_tensor_analysis(int lun, const cm::Cell_Type& cell, const Adp6& beta) {
    static const Format f_head("(a)");
    static const Format f_neg("((t16,f10.5,a,3(tr1,f10.5),a))");
    static const Format f_pos("((t16,f10.5,a,3(tr1,f10.5),a,f14.5))");
    static const Format f_ueq("(a,f8.4)");
    static const Format f_beq("(a,f8.4,/)");

    const auto u_of = [](float b) { return static_cast<float>(static_cast<long double>(b) * 0.5L / pi_l / pi_l); };
    const Mat3f m{{{u_of(beta[0]), u_of(beta[3]), u_of(beta[4])},
                   {u_of(beta[3]), u_of(beta[1]), u_of(beta[5])},
                   {u_of(beta[4]), u_of(beta[5]), u_of(beta[2])}}};
    const Mat3f uc =
        math_3d::mat_mul(math_3d::mat_mul(cell.Cr_Orth_cel, m), math_3d::transposed(cell.Cr_Orth_cel));
    Vec3f values{};
    Mat3f vectors{};
    math_3d::matrix_diageigen(uc, values, vectors);

    write_fmt(lun, f_head,
              "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
    for (std::size_t k = 0; k < 3; ++k) {
        const Vec3f v{vectors[0][k], vectors[1][k], vectors[2][k]};
        if (values[k] < 0.0F)
            write_fmt(lun, f_neg, values[k], "          --- ", v, "   -> Matrix U non-positive definite!");
        else
            write_fmt(lun, f_pos, values[k], "          ---(", v, ")", std::sqrt(values[k]));
    }
    const float uequiv = (values[0] + values[1] + values[2]) / 3.0F;
    const float pi_f = static_cast<float>(pi_l);
    write_fmt(lun, f_ueq, "               Isotropic temperature factor Uequiv(A**2): ", uequiv);
    write_fmt(lun, f_beq, "               Isotropic temperature factor Bequiv(A**2): ", uequiv * 8.0F * pi_f * pi_f);
}

// The anisotropic records of one atom in the listing.
void list_aniso_atom(int lun, const Atom_Type& at, const cm::Cell_Type* cell) {
    static const Format f_values("(T5,a,t16,a,6f12.6)");
    static const Format f_beta_conv("(T16,a,6f12.6)");
    static const Format f_conv("(T16,a,6f12.6,a)");

    Adp6 beta{};
    if (at.u_type == "beta") {
        write_fmt(lun, f_values, at.label, at.u_type, at.u);
        if (!cell) return;
        write_fmt(lun, f_beta_conv, "U_ij", cm::convert_betas_u(at.u, *cell));
        write_fmt(lun, f_beta_conv, "B_ij", cm::convert_betas_b(at.u, *cell));
        beta = at.u;
    } else if (at.u_type == "u_ij") {
        write_fmt(lun, f_values, at.label, at.u_type, at.u);
        write_fmt(lun, f_conv, "B_ij", cm::convert_u_b(at.u));
        if (!cell) return;
        beta = cm::convert_u_betas(at.u, *cell);
        write_fmt(lun, f_conv, "Beta", beta);
    } else if (at.u_type == "b_ij") {
        write_fmt(lun, f_values, at.label, at.u_type, at.u);
        write_fmt(lun, f_conv, "U_ij", cm::convert_b_u(at.u));
        if (!cell) return;
        beta = cm::convert_b_betas(at.u, *cell);
        write_fmt(lun, f_conv, "Beta", beta);
    } else {
        return;  // values of no known kind: nothing to list or analyse
    }
    write_tensor_analysis(lun, *cell, beta);
}

}  // namespace

void write_atom_list(const Atom_List_Type& a, std::optional<int> level, std::optional<int> lun,
                     const cm::Cell_Type* cell) {
    static const Format f_none("(/,a,/)");
    static const Format f_title("(/,a)");
    static const Format f_rule("(a,/)");
    static const Format f_t5("(T5,a)");
    static const Format f_atom0("(T5,a,T16,a,T21,5f10.4,i9,a)");
    static const Format f_atom1("(T5,a,T16,a,T21,7f10.4,T96,a,t97,i9,a)");
    static const Format f_aniso_head("(/,/,T5,a)");

    const int lv = level.value_or(0);
    const int u = lun.value_or(io::stdout_unit);
    if (a.natoms == 0) {
        write_fmt(u, f_none, "  => No atoms provided!");
        return;
    }
    write_fmt(u, f_title, "        Atoms information:");
    write_fmt(u, f_rule, "        ------------------");
    if (lv == 0) {
        write_fmt(u, f_t5, "Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
        write_fmt(u, f_t5, std::string(75, '='));
    } else if (lv == 1) {
        write_fmt(u, f_t5,
                  "Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
        write_fmt(u, f_t5, std::string(102, '='));
    }

    const std::size_t n = held_atoms(a);
    bool any_aniso = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type& at = a.atoms[i];
        any_aniso = any_aniso || is_aniso(at);
        if (lv == 0)
            write_fmt(u, f_atom0, at.label, at.chem_symbol, at.x, at.biso, at.occ, at.mult, listed_info(at));
        else if (lv == 1)
            write_fmt(u, f_atom1, at.label, at.chem_symbol, at.x, at.biso, at.occ, at.moment, at.charge,
                      at.active ? " " : "-", at.mult, listed_info(at));
    }
    if (!any_aniso) return;

    write_fmt(u, f_aniso_head,
              "Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
    write_fmt(u, f_t5, std::string(85, '='));
    for (std::size_t i = 0; i < n; ++i)
        if (is_aniso(a.atoms[i])) list_aniso_atom(u, a.atoms[i], cell);
}

void write_atoms_qex(const Atom_List_Type& a, std::optional<int> lun, const cm::Cell_Type* cell) {
    static const Format f_a("(a)");

    const int u = lun.value_or(io::stdout_unit);
    if (a.natoms == 0) {
        write_fmt(u, f_a, "!  No atoms ...");
        return;
    }
    write_fmt(u, f_a,
              "!      Atom    Type         x/a           y/b           z/c           Biso          Occ          "
              "Spin    Charge    Info");
    const std::size_t n = held_atoms(a);
    std::string r;
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type& at = a.atoms[i];
        // Columns: label 8-17, symbol 18-19, the five values from 25 in 14
        // columns each, moment 95-102, charge 103-110, the comment from 114.
        // A label of 10 characters keeps a blank before the symbol.
        r.assign("Atom   ");
        io::put_left(r, 8, 10, at.label.trimmed());
        io::put_left(r, 18, 2, at.chem_symbol.view());
        const std::array<std::string, 5> values{
            with_std(at.x[0], at.x_std[0], Field::atom), with_std(at.x[1], at.x_std[1], Field::atom),
            with_std(at.x[2], at.x_std[2], Field::atom), with_std(at.biso, at.biso_std, Field::displacement),
            with_std(at.occ, at.occ_std, Field::atom)};
        for (std::size_t k = 0; k < values.size(); ++k) io::put_left(r, 25 + 14 * k, 14, values[k]);
        io::put_fixed(r, 95, 8, 2, at.moment);
        io::put_fixed(r, 103, 8, 2, at.charge);
        io::put_left(r, 114, 2, "# ");
        r.append(at.info.view());
        io::write_record(u, r);
        if (!is_aniso(at)) continue;
        if (at.u_type == "beta") {
            write_six(u, r, "Beta  ", 8, at.u, at.u_std);
            if (cell)
                write_six(u, r, "!U_ij  ", 8, cm::convert_betas_u(at.u, *cell), cm::convert_betas_u(at.u_std, *cell));
        } else if (at.u_type == "u_ij") {
            write_six(u, r, "U_ij  ", 7, at.u, at.u_std);
            if (cell)
                write_six(u, r, "!Beta  ", 8, cm::convert_u_betas(at.u, *cell), cm::convert_u_betas(at.u_std, *cell));
        }
    }
}

void write_qex(int lun, const cm::Cell_Type& cell, const crystallographic_symmetry::Space_Group_Type& spg,
               const Atom_List_Type& a, std::optional<std::string_view> title) {
    static const Format f_a("(a)");
    static const Format f_spgr("(a,a)");

    if (title) write_fmt(lun, f_a, "TITLE " + std::string(trim_right(*title)));
    write_fmt(lun, f_a, "!  Automatically generated QEX file (Write_QEX)");
    write_fmt(lun, f_a, "!  ");
    // The six constants in 12 columns each from column 6.
    const auto constant = [](float v, float s) { return with_std(v, s, Field::cell); };
    const std::array<std::string, 6> constants{
        constant(cell.cell[0], cell.cell_std[0]),     constant(cell.cell[1], cell.cell_std[1]),
        constant(cell.cell[2], cell.cell_std[2]),     constant(cell.angles[0], cell.angles_std[0]),
        constant(cell.angles[1], cell.angles_std[1]), constant(cell.angles[2], cell.angles_std[2])};
    std::string r;
    value_record(r, "Cell ", 6, 12, constants);
    io::write_record(lun, r);
    // A setting outside the catalogue has no Hermann-Mauguin symbol: its
    // Hall symbol, with the change of basis, builds it.  One without a
    // change of basis gets "(x,y,z)", so that it is never read as the
    // Hermann-Mauguin symbol it may spell ("C 2").
    const std::string_view hall = spg.hall_symbol.trimmed();
    if (spg.hm_symbol == "unknown" && !hall.empty() && hall != "unknown") {
        std::string r("Spgr  ");
        r.append(hall);
        if (hall.find('(') == std::string_view::npos) r.append(" (x,y,z)");
        io::write_record(lun, r);
    } else {
        write_fmt(lun, f_spgr, "Spgr  ", spg.hm_symbol);
    }
    write_atoms_qex(a, lun, &cell);
}

}  // namespace zept::atom_typedef
