// Molecule blocks (MOLE and MOLEX) read from a line array or from a unit.
#include "zept_io.hpp"
#include "zept_molecules.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace zept::molecular_crystals {

namespace su = string_utilities;
using detail::fail;

namespace {

using Line = Text<150>;
using Words = std::array<Text<20>, 10>;

constexpr std::string_view msg_info = "Error reading Molecule information! ";

// A TAB separates words as a blank does: blocks written by other programs
// or edited by hand may use either.
std::string untabbed(std::string_view text) {
    std::string s(text);
    std::replace(s.begin(), s.end(), '\t', blank);
    return s;
}
constexpr std::string_view msg_position = "Error reading the position and angles of the molecule: ";

// True when the first characters of the line, upper-cased, are `key`.
bool begins_with(const Line& line, std::string_view key) {
    return su::u_case(line.view().substr(0, key.size())) == key;
}

// Lines of a block from a line array: the header is looked for from n_ini
// on, and every further line is the one after n_ini.
struct Array_Lines {
    static constexpr std::string_view not_found = "Not found Molecule";
    static constexpr std::string_view bad_header =
        "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ";
    CTextSpan lines;
    int& n_ini;
    int n_end;

    Array_Lines(CTextSpan l, int& ini, int end)
        : lines(l), n_ini(ini), n_end(std::min(end, static_cast<int>(l.size()))) {}

    // Adjusted to the left at the width of the array, then cut to 150.
    Line at(int i) const { return Line(trim_left(untabbed(lines[static_cast<std::size_t>(i) - 1]))); }
    bool header(Line& line) {
        if (n_ini < 1) n_ini = 1;
        for (; n_ini <= n_end; ++n_ini) {
            line = at(n_ini);
            if (begins_with(line, "MOLE")) return true;
        }
        return false;
    }
    bool next(Line& line) {
        if (++n_ini > n_end) return false;
        line = at(n_ini);
        return true;
    }
    // Where the line given last stands, for a message.
    std::string place() const { return " on line " + std::to_string(n_ini); }
};

// Lines of a block from a unit, read from where it stands.
struct Unit_Lines {
    static constexpr std::string_view not_found = "Molecule not found in file! ";
    static constexpr std::string_view bad_header =
        "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ";
    int lun;
    std::string record;

    // Cut to 150, then adjusted to the left.
    bool next(Line& line) {
        if (io::try_read_record(lun, record) != io::iostat_ok) return false;
        line = trim_left(untabbed(Line(record).view()));
        return true;
    }
    // A unit has no line numbers: the record given last is quoted.
    std::string place() const { return " in '" + std::string(trim_right(record)) + "'"; }
    bool header(Line& line) {
        while (next(line))
            if (begins_with(line, "MOLE")) return true;
        return false;
    }
};

void drop_comment(Line& line) {
    const std::size_t p = line.view().find('!');
    if (p != std::string_view::npos) std::fill(line.c + p, line.c + Line::size(), blank);
}

// The next line that is not a comment line, without its comment tail.
template <class Source>
bool take(Source& src, Line& line) {
    do {
        if (!src.next(line)) return false;
    } while (line[0] == '!');
    drop_comment(line);
    return true;
}

struct Numbers {
    std::array<float, 10> v{};
    std::array<int, 10> iv{};
    int n = 0;
    explicit Numbers(std::string_view text) { su::getnum(text, v, iv, n); }
};

// Whether a word of the numbers `text` of the line the source gave last is
// written as a number that is none (the parser reads "1.2.3" as 1.23;
// "+0.5", which these blocks do not write, not at all) or beyond single
// precision: the failure then names it and where it stands.
template <class Source>
bool refused(const Source& src, const Molecule_Type& mol, std::string_view text) {
    const su::detail::Refused_Word bad = su::detail::refused_number(text);
    if (bad.empty()) return false;
    fail("Error reading the molecule " + std::string(mol.name.trimmed()) + ": '" + std::string(bad.word) + "'" +
         src.place() + " " + std::string(su::detail::refusal(bad.kind)));
    return true;
}

// The next line as exactly out.size() numbers; the failure `message`, or the
// general one when no line is left.
template <class Source>
bool numbers_line(Source& src, const Molecule_Type& mol, std::span<float> out, std::string_view message) {
    Line line;
    if (!take(src, line)) {
        fail(msg_info);
        return false;
    }
    if (refused(src, mol, line)) return false;
    const Numbers num(line);
    if (num.n != static_cast<int>(out.size())) {
        fail(message, mol.name.trimmed());
        return false;
    }
    std::copy_n(num.v.begin(), out.size(), out.begin());
    return true;
}

// The nine values of a line, row after row, into a 3x3 matrix.
template <class Source>
bool matrix_line(Source& src, const Molecule_Type& mol, Mat3f& m, std::string_view message) {
    std::array<float, 9> v{};
    if (!numbers_line(src, mol, v, message)) return false;
    for (std::size_t i = 0; i < 9; ++i) m[i / 3][i % 3] = v[i];
    return true;
}

// Three of the words of a position line as numbers.
bool three_numbers(const Words& w, std::size_t first, Vec3f& out) {
    const std::string joined =
        std::string(w[first].view()) + "   " + std::string(w[first + 1].view()) + "   " +
        std::string(w[first + 2].view());
    const Numbers num(joined);
    if (num.n != 3) return false;
    out = {num.v[0], num.v[1], num.v[2]};
    return true;
}

// The lines of a MOLEX block between its header and its atoms.
template <class Source>
bool read_placement(Source& src, Molecule_Type& mol) {
    Line line;
    if (!take(src, line)) {
        fail(msg_info);
        return false;
    }
    Words w;
    int nw = 0;
    su::getword(line, w, nw);
    // The six numbers; the two words after them are letters.
    for (std::size_t k = 0; k < 6 && nw == 8; ++k)
        if (refused(src, mol, w[k].view())) return false;
    if (nw != 8 || !three_numbers(w, 0, mol.centre_xyz) || !three_numbers(w, 3, mol.orientation)) {
        fail(msg_position, mol.name.trimmed());
        return false;
    }
    mol.rotation_type = su::u_case(w[6].view().substr(0, 1));
    mol.thermal_flags = su::u_case(w[7].view().substr(0, 3));

    std::array<float, 6> codes{};
    if (!numbers_line(src, mol, codes, msg_position)) return false;
    mol.centre_xyz_code = {codes[0], codes[1], codes[2]};
    mol.orientation_code = {codes[3], codes[4], codes[5]};

    mol.in_crystal = true;
    if (mol.rotation_type != "E") mol.rotation_type = "P";
    set_euler_matrix(mol.rotation_type, mol.orientation[0], mol.orientation[1], mol.orientation[2],
                     mol.euler_matrix);
    mol.euler_set = true;

    if (mol.thermal_flags[0] == 'T' &&
        (!numbers_line(src, mol, mol.t_tensor, "Error reading the tensor T of the molecule: ") ||
         !numbers_line(src, mol, mol.t_tensor_code, "Error reading the codes of tensor T of the molecule: ")))
        return false;
    if (mol.thermal_flags[1] == 'L' &&
        (!numbers_line(src, mol, mol.l_tensor, "Error reading the tensor L of the molecule: ") ||
         !numbers_line(src, mol, mol.l_tensor_code, "Error reading the codes of the tensor L of the molecule: ")))
        return false;
    if (mol.thermal_flags[2] == 'S' &&
        (!matrix_line(src, mol, mol.s_tensor, "Error reading the tensor S of the molecule: ") ||
         !matrix_line(src, mol, mol.s_tensor_code, "Error reading the code of tensor S of the molecule: ")))
        return false;
    return true;
}

// Whether N1 N2 N3 of atom k break the Z-matrix rule: every reference atom
// below k, atom 3 with two of them and later atoms with three.
bool connectivity_wrong(const Vec3i& c, int k) {
    for (int n : c)
        if (n >= k || (k >= 4 && n == 0)) return true;
    return k == 3 && (c[0] == 0 || c[1] == 0);
}

// Atom k (0-based) of the block.
template <class Source>
bool read_atom_line(Source& src, Molecule_Type& mol, std::size_t k) {
    constexpr std::string_view msg_codes = "Error reading the refinement codes of atoms in the molecule: ";
    Line line;
    if (!take(src, line)) {
        fail(msg_info);
        return false;
    }
    su::cutst(line, nullptr, TextRef(mol.atom_labels[k]));
    su::cutst(line, nullptr, TextRef(mol.atom_symbols[k]));

    // A last word VARY announces a line of refinement codes.
    Words w;
    int nw = 0;
    su::getword(line, w, nw);
    const bool vary = nw >= 1 && nw <= 10 && su::u_case(w[static_cast<std::size_t>(nw) - 1].view().substr(0, 4)) == "VARY";
    if (vary) {
        const std::size_t cut = line.trimmed().rfind(blank);
        if (cut == std::string_view::npos) {
            fail("Error reading Molecule information (II)! ");
            return false;
        }
        std::fill(line.c + cut, line.c + Line::size(), blank);
    }

    if (refused(src, mol, line)) return false;
    const Numbers num(line);
    if (num.n > 8) {
        fail("Error reading the atoms in the molecule: ", mol.name.trimmed());
        return false;
    }
    mol.coords[k] = {num.v[0], num.v[1], num.v[2]};
    mol.connectivity[k] = {num.iv[3], num.iv[4], num.iv[5]};
    mol.biso[k] = num.n >= 7 ? num.v[6] : 0.5F;
    mol.occ[k] = num.n >= 8 ? num.v[7] : 1.0F;

    const int atom = static_cast<int>(k) + 1;
    Vec3i& c = mol.connectivity[k];
    const bool zmatrix = mol.coordinates_type == "Z";
    if (zmatrix && atom == 2 && c == Vec3i{0, 0, 0}) c[0] = 1;  // atom 2 hangs on atom 1
    if (connectivity_wrong(c, atom)) {
        if (zmatrix) {
            fail("The Z-matrix connectivity is wrong: ", line.trimmed());
            return false;
        }
        mol.connectivity_ok = false;
    }

    if (!vary) return true;
    if (!take(src, line)) {
        fail(msg_codes, mol.name.trimmed());
        return false;
    }
    if (refused(src, mol, line)) return false;
    const Numbers codes(line);
    if (codes.n != 3 && codes.n != 5) {
        fail(msg_codes, mol.name.trimmed());
        return false;
    }
    mol.coords_code[k] = {codes.v[0], codes.v[1], codes.v[2]};
    if (codes.n == 5) {
        mol.biso_code[k] = codes.v[3];
        mol.occ_code[k] = codes.v[4];
    }
    return true;
}

template <class Source>
void read_block(Source& src, Molecule_Type& mol) {
    mol = Molecule_Type{};
    init_err_molec();

    Line line;
    if (!src.header(line)) {
        fail(Source::not_found);
        return;
    }
    const bool molex = begins_with(line, "MOLEX");
    drop_comment(line);
    Words w;
    int nw = 0;
    su::getword(line, w, nw);
    if (nw != 4) {
        fail(Source::bad_header);
        return;
    }
    std::int32_t n = 0;
    if (io::read_text_free(w[1].view(), n) != io::iostat_ok || n < 1) {
        fail("Error reading the number of atoms in a molecule: ", line.trimmed());
        return;
    }

    // The record is sized for the atoms announced, but at first for no more
    // than a batch, and then for at most twice the atoms read: a count that
    // no input holds must not allocate before its lines come.
    constexpr std::int32_t sized_ahead = 1024;
    init_molecule(mol, std::min(n, sized_ahead));
    mol.name = w[2];
    const std::string type = su::u_case(w[3].view().substr(0, 1));
    if (std::string_view("CFSZ").find(type[0]) == std::string_view::npos) {
        fail("Coordinates Type for Molecule Unknown! ");
        return;
    }
    mol.coordinates_type = type;

    if (molex && !read_placement(src, mol)) return;
    mol.connectivity_ok = true;
    for (std::int32_t k = 0; k < n; ++k) {
        if (k == mol.natoms) {
            mol.natoms += std::min(mol.natoms, n - mol.natoms);  // twice, up to n
            for_each_atom_array(mol, [&mol](auto& v) { v.resize(static_cast<std::size_t>(mol.natoms)); });
        }
        if (!read_atom_line(src, mol, static_cast<std::size_t>(k))) return;
    }
}

}  // namespace

void read_molecule_in_var(CTextSpan lines, int& n_ini, int n_end, Molecule_Type& molecule) {
    Array_Lines src(lines, n_ini, n_end);
    read_block(src, molecule);
}

void read_molecule_in_file(int lun, Molecule_Type& molecule) {
    Unit_Lines src{lun, {}};
    read_block(src, molecule);
}

}  // namespace zept::molecular_crystals
