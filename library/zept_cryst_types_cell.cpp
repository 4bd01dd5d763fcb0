// The unit-cell record: reciprocal cell, metric tensors, orthogonalisation
// and Busing-Levy matrices, and the whole construction.
#include "zept_cryst_types.hpp"

#include "zept_math_3d.hpp"
#include "zept_math_gen.hpp"

#include <algorithm>
#include <cmath>

namespace zept::crystal_metrics {

using math_general::acosd_sp;
using math_general::cosd_sp;
using math_general::sind_sp;
using math_3d::transposed;

bool err_crys = false;
Text<150> err_crys_mess;

void init_err_crys() {
    err_crys = false;
    err_crys_mess.clear();
}

namespace {

// A record that failed holds no tensors that could pass for a cell's.
void clear_tensors(Cell_Type& celda) {
    celda.GD = {};
    celda.GR = {};
    celda.BL_M = {};
    celda.BL_Minv = {};
}

void fail_bad_cell() {
    err_crys = true;
    err_crys_mess = " Bad cell parameters ";
}

// Sines and cosines of three angles, computed once per construction.
struct Trig {
    float ca, cb, cg, sa, sb, sg;
    explicit Trig(const Vec3f& w)
        : ca(cosd_sp(w[0])), cb(cosd_sp(w[1])), cg(cosd_sp(w[2])),
          sa(sind_sp(w[0])), sb(sind_sp(w[1])), sg(sind_sp(w[2])) {}
};

void recip_from(const Vec3f& a, const Trig& t, Vec3f& ar, Vec3f& angr, float& vol, float& volr) {
    // The absolute value keeps an impossible triple of angles from giving a
    // not-a-number volume; set_crystal_cell rejects such a cell elsewhere.
    const float s = std::fabs(1.0F - t.ca * t.ca - t.cb * t.cb - t.cg * t.cg + 2.0F * t.ca * t.cb * t.cg);
    vol = std::sqrt(s) * a[0] * a[1] * a[2];
    volr = 1.0F / vol;
    ar[0] = a[1] * a[2] * t.sa / vol;
    ar[1] = a[2] * a[0] * t.sb / vol;
    ar[2] = a[0] * a[1] * t.sg / vol;
    angr[0] = acosd_sp((t.cb * t.cg - t.ca) / (t.sb * t.sg));
    angr[1] = acosd_sp((t.cg * t.ca - t.cb) / (t.sg * t.sa));
    angr[2] = acosd_sp((t.ca * t.cb - t.cg) / (t.sa * t.sb));
}

Mat3f metrics_from(const Vec3f& a, float ca, float cb, float cg) {
    Mat3f g;
    g[0][0] = a[0] * a[0];
    g[1][1] = a[1] * a[1];
    g[2][2] = a[2] * a[2];
    g[0][1] = g[1][0] = a[0] * a[1] * cg;
    g[0][2] = g[2][0] = a[0] * a[2] * cb;
    g[1][2] = g[2][1] = a[1] * a[2] * ca;
    return g;
}

Mat3f orthog_from(const Vec3f& l, const Trig& t, bool along_a) {
    if (along_a) {
        const float cas = (t.cb * t.cg - t.ca) / (t.sb * t.sg);  // cos alpha*
        const float sas = std::sqrt(1.0F - cas * cas);
        return {{{l[0], l[1] * t.cg, l[2] * t.cb},
                 {0.0F, l[1] * t.sg, -l[2] * t.sb * cas},
                 {0.0F, 0.0F, l[2] * t.sb * sas}}};
    }
    const float cgs = (t.ca * t.cb - t.cg) / (t.sa * t.sb);  // cos gamma*
    const float sgs = std::sqrt(1.0F - cgs * cgs);
    return {{{l[0] * t.sb * sgs, 0.0F, 0.0F},
             {-l[0] * t.sb * cgs, l[1] * t.sa, 0.0F},
             {l[0] * t.cb, l[1] * t.ca, l[2]}}};
}

}  // namespace

void recip(const Vec3f& a, const Vec3f& ang, Vec3f& ar, Vec3f& angr, float& vol, float& volr) {
    recip_from(a, Trig(ang), ar, angr, vol, volr);
}

Mat3f metrics(const Vec3f& a, const Vec3f& ang) {
    return metrics_from(a, cosd_sp(ang[0]), cosd_sp(ang[1]), cosd_sp(ang[2]));
}

void get_cryst_orthog_matrix(const Vec3f& cellv, const Vec3f& ang, Mat3f& crystort,
                             std::optional<std::string_view> cartype) {
    crystort = orthog_from(cellv, Trig(ang), detail::frame_x_along_a(cartype));
}

void set_crystal_cell(const Vec3f& cellv, const Vec3f& ang, Cell_Type& celda,
                      std::optional<std::string_view> cartype, const Vec3f* scell, const Vec3f* sang) {
    init_err_crys();
    if (scell && sang) {
        celda.cell_std = *scell;
        celda.angles_std = *sang;
    } else {
        celda.cell_std = {};
        celda.angles_std = {};
    }
    celda.cell = cellv;
    celda.angles = ang;
    for (float& w : celda.angles)
        if (w < 0.00001F) w = 90.0F;

    // Everything below works from the angles as given, not the stored ones.
    const Trig t(ang);
    recip_from(cellv, t, celda.rec_cell, celda.rec_angles, celda.cell_volume, celda.rec_cell_volume);
    celda.Cr_Orth_cel = orthog_from(cellv, t, detail::frame_x_along_a(cartype));
    celda.cart_frame = cartype ? cartype->substr(0, 1) : std::string_view("C");

    int ifail = 0;
    math_3d::matrix_inverse(celda.Cr_Orth_cel, celda.Orth_Cr_cel, ifail);
    if (ifail == 0) {
        celda.GD = metrics_from(cellv, t.ca, t.cb, t.cg);
        celda.GR = metrics(celda.rec_cell, celda.rec_angles);
    }
    // A zero edge, an angle of 0 or 180 or a triple of angles that closes no
    // cell gives a singular or not-finite matrix; a negative length, or an
    // angle below 0 or beyond 180, gives a cell that looks sound but is the
    // mirror image of the one meant.  Such a record never passes for a cell,
    // and its tensors are cleared rather than left stale.
    const bool in_range = cellv[0] > 0.0F && cellv[1] > 0.0F && cellv[2] > 0.0F &&
                          std::all_of(ang.begin(), ang.end(), [](float w) { return w > 0.0F && w < 180.0F; });
    if (!in_range || ifail != 0 || !all_finite(celda.Cr_Orth_cel) || !all_finite(celda.Orth_Cr_cel) ||
        !all_finite(celda.GD) || !all_finite(celda.GR) || !std::isfinite(celda.rec_cell_volume)) {
        clear_tensors(celda);
        fail_bad_cell();
        return;
    }
    // An uncertainty that is not finite would be carried into every
    // uncertainty derived from the cell.
    if (scell && sang && (!all_finite(*scell) || !all_finite(*sang))) {
        clear_tensors(celda);
        err_crys = true;
        err_crys_mess = " Bad standard uncertainties of the cell parameters ";
        return;
    }

    if (celda.cart_frame.c[0] == 'C') {
        celda.BL_M = transposed(celda.Orth_Cr_cel);
        celda.BL_Minv = transposed(celda.Cr_Orth_cel);
        return;
    }
    const Vec3f& rc = celda.rec_cell;
    const Vec3f& ra = celda.rec_angles;
    celda.BL_M = {{{rc[0], rc[1] * cosd_sp(ra[2]), rc[2] * cosd_sp(ra[1])},
                   {0.0F, rc[1] * sind_sp(ra[2]), -rc[2] * sind_sp(ra[1]) * cosd_sp(celda.angles[0])},
                   {0.0F, 0.0F, 1.0F / celda.cell[2]}}};
    math_3d::matrix_inverse(celda.BL_M, celda.BL_Minv, ifail);
    if (ifail != 0 || !all_finite(celda.BL_M) || !all_finite(celda.BL_Minv)) fail_bad_cell();
}

}  // namespace zept::crystal_metrics
