// Molecule records: emptying and sizing, the orientation matrix, the error
// state of the module.
#include "zept_math_gen.hpp"
#include "zept_molecules.hpp"

namespace zept::molecular_crystals {

bool err_molec = false;
Text<150> err_molec_mess;

void init_err_molec() {
    err_molec = false;
    err_molec_mess.clear();
}

namespace detail {
void fail(std::string_view message, std::string_view detail) {
    err_molec = true;
    std::string m(message);
    m.append(detail);
    set_message(err_molec_mess, m);
}
}  // namespace detail

void init_molecule(Molecule_Type& molecule, std::optional<int> n) {
    molecule = Molecule_Type{};
    if (!n || *n <= 0) return;
    molecule.natoms = *n;
    const auto size = static_cast<std::size_t>(*n);
    for_each_atom_array(molecule, [size](auto& v) { v.resize(size); });
}

void set_euler_matrix(std::string_view rotation_type, float phi, float theta, float chi, Mat3f& euler) {
    // Euler angles (alp, bet, gam) are the polar angles (alp+90, bet, gam-90).
    const bool euler_angles = trim_right(rotation_type) == "E";
    const float p = euler_angles ? phi + 90.0F : phi;
    const float c = euler_angles ? chi - 90.0F : chi;
    using math_general::cosd_sp;
    using math_general::sind_sp;
    const float cp = cosd_sp(p), sp = sind_sp(p);
    const float ct = cosd_sp(theta), st = sind_sp(theta);
    const float cc = cosd_sp(c), sc = sind_sp(c);
    euler[0] = {cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st};
    euler[1] = {sp * ct * cc + cp * sc, cp * cc - sp * ct * sc, sp * st};
    euler[2] = {-st * cc, st * sc, ct};
}

}  // namespace zept::molecular_crystals
