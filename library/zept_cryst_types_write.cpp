// Printing of a unit cell: its constants, volumes, metric tensors,
// orthogonalisation and Busing-Levy matrices.
#include "zept_cryst_types.hpp"

#include "zept_io.hpp"

namespace zept::crystal_metrics {

// Without iunit the report goes to io::stdout_unit.
void write_crystal_cell(const Cell_Type& celda, std::optional<int> iunit) {
    using io::Format;
    using io::write_fmt;
    // The formats are built on the first call and reused after that. Field widths are 12
    // throughout. Decimals are 4 for lengths and the direct volume, 3 for angles, 6 for reciprocal
    // lengths and 8 for the reciprocal volume.
    static const Format f_blank_a("(/,a)"), f_a_blank("(a,/)"), f_a("(a)"), f_head("(/,a,/)");
    static const Format f_len("(3(a,f12.4))"), f_ang("(3(a,f12.3))"), f_rlen("(3(a,f12.6))");
    static const Format f_vol("(a,f12.4)"), f_rvol("(a,f12.8)");
    static const Format f_pair4_6("(3f12.4,a,3f12.6)"), f_pair6_4("(3f12.6,a,3f12.4)");
    const int lun = iunit.value_or(io::stdout_unit);
    const Vec3f& c = celda.cell;
    const Vec3f& w = celda.angles;
    const Vec3f& rc = celda.rec_cell;
    const Vec3f& rw = celda.rec_angles;
    // This blank string separates the left and right matrices printed on each row.
    constexpr std::string_view gap = "      ";

    write_fmt(lun, f_blank_a, "        Metric information:");
    write_fmt(lun, f_a_blank, "        -------------------");
    write_fmt(lun, f_a_blank, " => Direct cell parameters:");
    write_fmt(lun, f_len, "         a = ", c[0], "      b = ", c[1], "      c = ", c[2]);
    write_fmt(lun, f_ang, "     alpha = ", w[0], "   beta = ", w[1], "  gamma = ", w[2]);
    write_fmt(lun, f_vol, "                        Direct Cell Volume = ", celda.cell_volume);
    write_fmt(lun, f_head, " => Reciprocal cell parameters:");
    write_fmt(lun, f_rlen, "         a*= ", rc[0], "      b*= ", rc[1], "      c*= ", rc[2]);
    write_fmt(lun, f_ang, "     alpha*= ", rw[0], "   beta*= ", rw[1], "  gamma*= ", rw[2]);
    write_fmt(lun, f_rvol, "                    Reciprocal Cell Volume = ", celda.rec_cell_volume);
    write_fmt(lun, f_head, " => Direct and Reciprocal Metric Tensors:");
    write_fmt(lun, f_a, "                   GD                                       GR");
    // Row i of GD, to 4 decimals, is printed beside row i of GR, to 6 decimals.
    for (int i = 0; i < 3; ++i) write_fmt(lun, f_pair4_6, celda.GD[i], gap, celda.GR[i]);
    // Only a frame code of exactly "A" gets the x // a heading. Every other code, including a
    // lower-case one, is reported as z // c.
    if (celda.cart_frame == "A")
        write_fmt(lun, f_head, " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
    else
        write_fmt(lun, f_head, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
    write_fmt(lun, f_a, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
    write_fmt(lun, f_a, "              Cr_Orth_cel                               Orth_Cr_cel  ");
    for (int i = 0; i < 3; ++i) write_fmt(lun, f_pair4_6, celda.Cr_Orth_cel[i], gap, celda.Orth_Cr_cel[i]);
    write_fmt(lun, f_blank_a, "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
    write_fmt(lun, f_a, "                BL_M                                      BL_Minv  ");
    // f_pair6_4 reverses the precision, so BL_M gets 6 decimals and BL_Minv gets 4.
    for (int i = 0; i < 3; ++i) write_fmt(lun, f_pair6_4, celda.BL_M[i], gap, celda.BL_Minv[i]);
}

}  // namespace zept::crystal_metrics
