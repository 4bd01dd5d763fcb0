// QEX files: the structure builder of phase 1 with its job description
// through the dispatcher, which reads the file itself, and of phase 2 on the
// lines read; then each keyword reader and the atom-list reader over the
// whole file, and the points of the file in the cell its TRANS line gives.
#include "fuzz_structure.hpp"

namespace fz = zept::fuzz;
namespace ff = zept::io_formats;

ZEPT_FUZZ_TARGET_OF(false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fz::Structure s;
    ff::Job_Info_Type job;
    s.read_file(fz::as_text(data, size), std::nullopt, 1, &job);
    const fz::Lines lines = fz::lines_of(fz::as_text(data, size));
    const int n = static_cast<int>(lines.size());
    ff::readn_set_xtal_qex(lines, n, s.cell, s.spg, s.atoms, "A", 2, &job);

    ff::read_file_cellt(lines, 1, n, s.cell, "C");
    zept::Vec<float, 6> c{};
    ff::read_file_cellc(lines, 1, n, c);
    zept::Text<40> group;
    ff::read_file_spg(lines, 1, n, group);
    ff::read_file_spg(lines, 1, n, group, true);
    zept::Mat3f m{};
    zept::Vec3f o{};
    ff::read_file_transf(lines, 1, n, m, o);
    if (!ff::err_form) {
        // The points of the ATOM lines in the cell of the transformation,
        // into a short list, which ends the search once it is full.
        namespace gc = zept::geometry_calc;
        gc::Point_List_Type points, moved;
        int ier = 0, ifail = 0;
        gc::allocate_point_list(4, points, ier);
        gc::allocate_point_list(8, moved, ier);
        ff::read_file_pointlist(lines, 1, n, points);
        gc::get_transf_list(m, o, points, moved, ifail);
    }
    float a = 0.0F, b = 0.0F, r = 0.0F;
    ff::read_file_rngsintl(lines, 1, n, a, b);
    ff::read_file_lambda(lines, 1, n, a, b, r);
    zept::atom_typedef::Atom_List_Type list_atoms;
    ff::read_file_atomlist(lines, 1, n, list_atoms);
    return 0;
}
