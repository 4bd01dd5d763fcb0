// Molecular crystals from structure files: cell, space group and free atoms
// from the builder of the file's kind, molecules from the blocks of a QEX
// file placed by their XYZ_FRAME lines.
#include "zept_form_cif.hpp"
#include "zept_geom_calc.hpp"
#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace mc = molecular_crystals;
namespace su = string_utilities;

namespace {

// A line that may open a block: not blank, no comment, "MOLE" anywhere.
bool block_line(std::string_view line) {
    const std::string s = su::u_case(trim_left(line));
    return !is_blank(s) && s[0] != '!' && s.find("MOLE") != std::string::npos;
}

bool begins_with(std::string_view line, std::string_view key) {
    return su::u_case(line.substr(0, std::min(key.size(), line.size()))) == key;
}

// Places molecule m from the three points of an XYZ_FRAME line.
void place(mc::Molecule_Type& m, const Vec3f& x1, const Vec3f& x2, const Vec3f& xo, const crystal_metrics::Cell_Type& cell) {
    float phi = 0.0F, theta = 0.0F, chi = 0.0F;
    Mat3f frame;
    geometry_calc::get_euler_from_fract(x1, x2, xo, cell.Cr_Orth_cel, phi, theta, chi, &frame, "D");
    m.orientation = {phi, theta, chi};
    m.centre_xyz = xo;
    mc::set_euler_matrix(m.rotation_type, phi, theta, chi, m.euler_matrix);
    m.euler_set = true;
    m.in_crystal = true;
}

// Blanks the lines of every molecule block, so that the structure builder
// does not take an atom line of a molecule (labelled Atom1, say, or Cell2) for
// one of its own keyword lines.  A block that does not read ends the search:
// the molecule reader reports it.
void hide_blocks(su::Line_Array& lines) {
    const int n = static_cast<int>(lines.size());
    mc::Molecule_Type block;
    for (int p = 1; p <= n; ++p) {
        if (!begins_with(trim_left(lines[static_cast<std::size_t>(p) - 1]), "MOLE")) continue;
        const int first = p;
        mc::read_molecule_in_var(lines, p, n, block);
        if (mc::err_molec) return;
        for (int i = first; i <= p; ++i) lines[static_cast<std::size_t>(i) - 1].clear();
    }
}

}  // namespace

void readn_set_xtal_qex_molec(CTextSpan file_dat, int nlines, mc::Molecular_Crystal_Type& molcrys) {
    const int n = std::min(nlines, static_cast<int>(file_dat.size()));
    auto line = [&file_dat](int i) { return file_dat[static_cast<std::size_t>(i) - 1]; };
    int count = 0;
    for (int i = 1; i <= n; ++i)
        if (block_line(line(i))) ++count;
    if (count == 0) return;

    molcrys.molecules.assign(static_cast<std::size_t>(count), mc::Molecule_Type{});
    molcrys.num_molecules = count;
    int p = 1;
    for (int k = 1; k <= count; ++k) {
        mc::Molecule_Type& m = molcrys.molecules[static_cast<std::size_t>(k) - 1];
        bool found = false;
        for (int i = p; i <= n && !found; ++i) found = block_line(line(i));
        if (found) {
            mc::read_molecule_in_var(file_dat, p, n, m);
            err_form = mc::err_molec;
            err_form_mess = mc::err_molec_mess;
            if (err_form) {
                molcrys.num_molecules = k - 1;
                return;
            }
        }
        // The frame line of this block, before the next line starting with MOLE.
        for (; p <= n; ++p) {
            const std::string_view l = trim_left(line(p));
            if (begins_with(l, "XYZ_FRAME")) {
                std::array<Vec3f, 3> pts{};
                const std::string_view numbers = l.substr(std::min<std::size_t>(9, l.size()));
                // A frame that does not read is passed over, but one with a
                // word written as a number that is none, or one the free
                // reader reads as an infinity or a NaN ("1e39", "nan"), is
                // no frame to leave unsaid.
                const bool read = io::read_text_free(numbers, pts) == io::iostat_ok;
                const bool finite = read && all_finite(pts);
                su::detail::Refused_Word bad;
                if (!finite) bad = su::detail::refused_number(numbers, {.plus = true});
                // Words the free reader splits otherwise ("0,0,1e39"): the text.
                if (read && !finite && bad.empty()) {
                    const bool nan = std::any_of(pts.begin(), pts.end(), [](const Vec3f& v) {
                        return std::any_of(v.begin(), v.end(), [](float x) { return std::isnan(x); });
                    });
                    bad = {detail::adjusted(numbers), nan ? su::detail::Number_Word::not_finite
                                                          : su::detail::Number_Word::beyond};
                }
                if (!bad.empty()) {
                    detail::fail_no_number("XYZ_FRAME", bad, p);
                    molcrys.num_molecules = k - 1;
                    return;
                }
                if (finite) place(m, pts[0], pts[1], pts[2], molcrys.crystal_cell);
                ++p;
                break;
            }
            if (begins_with(l, "MOLE")) break;
        }
    }
}

void readn_set_xtal_structure_molcr(std::string_view filename, mc::Molecular_Crystal_Type& molcrys,
                                    std::optional<std::string_view> mode, std::optional<int> iphase,
                                    Job_Info_Type* job_info, File_List_Type* file_list,
                                    std::optional<std::string_view> cartype) {
    molcrys = mc::Molecular_Crystal_Type{};
    File_List_Type own;
    File_List_Type& lines = file_list ? *file_list : own;
    atom_typedef::Atom_List_Type atoms;
    const bool qex = detail::file_kind(mode) == "qex";
    detail::read_structure(filename, molcrys.crystal_cell, molcrys.space_group, atoms, mode, iphase, job_info, &lines,
                           cartype, qex ? hide_blocks : nullptr);
    // The blocks are read whatever the builder reported, but a failure of the
    // builder is not lost when they then read without error.
    const bool built = !err_form;
    const Text<150> builder_mess = err_form_mess;
    if (lines.nlines > 0 && qex) {
        readn_set_xtal_qex_molec(lines.line, lines.nlines, molcrys);
        if (!built && !err_form) {
            err_form = true;
            err_form_mess = builder_mess;
        }
    }
    if (err_form) return;

    molcrys.num_free_atoms = atoms.natoms;
    molcrys.free_atoms.assign(atoms.atoms.begin(), atoms.atoms.begin() + static_cast<std::ptrdiff_t>(atom_typedef::held_atoms(atoms)));
    const Vec3f& abc = molcrys.crystal_cell.cell;
    if (abc[0] > 0.0F && abc[1] > 0.0F && abc[2] > 0.0F)
        for (std::size_t k = 0; k < mc::held_molecules(molcrys); ++k) molcrys.molecules[k].in_crystal = true;
}

}  // namespace zept::io_formats
