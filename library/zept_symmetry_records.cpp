// Module state of the symmetry routines, the error report and applyso.
#include "zept_math_3d.hpp"
#include "zept_symmetry.hpp"

namespace zept::crystallographic_symmetry {

bool err_symm = false;
Text<150> err_symm_mess;
bool hexa = false;

std::int32_t inlat = 0;
std::int32_t nlat = 0;
std::array<Vec3f, max_lattice_points> ltr{};
Text<1> lat_ch;

void init_err_symm() {
    err_symm = false;
    err_symm_mess.clear();
}

namespace detail {
void set_error(std::string_view message) {
    err_symm = true;
    set_message(err_symm_mess, message);
}
}  // namespace detail

Vec3f applyso(const Sym_Op_Type& op, const Vec3f& x) {
    // R x, then + t.
    Vec3f r = zept::math_3d::mat_vec(op.rot, x);
    for (int i = 0; i < 3; ++i) r[i] += op.tr[i];
    return r;
}

}  // namespace zept::crystallographic_symmetry
