// Free atoms of an ATOM block read from a unit.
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

using Record = Text<80>;

// The next record, cut to 80 characters, a TAB read as the blank that
// separates words; false at the end or on an error.
bool next_record(int lun, std::string& buffer, Record& rec) {
    if (io::try_read_record(lun, buffer) != io::iostat_ok) return false;
    std::replace(buffer.begin(), buffer.end(), '\t', blank);
    rec = buffer;
    return true;
}

// The numbers of a text: the values read hold five.
struct Five_Numbers {
    std::array<float, 5> v{};
    std::array<int, 5> iv{};
    int n = 0;
    explicit Five_Numbers(std::string_view text) { su::getnum(text, v, iv, n); }
};

// Whether a word of the numbers `text` of `record` is written as a number
// that is none (the parser reads "1.2.3" as 1.23; "+0.5", which these
// blocks do not write, not at all) or beyond single precision: the failure
// then names it and quotes the record, as a unit has no line numbers.
bool refused(std::string_view text, std::string_view record) {
    const su::detail::Refused_Word bad = su::detail::refused_number(text);
    if (bad.empty()) return false;
    fail("Error reading free atoms: '" + std::string(bad.word) + "' in '" + std::string(trim_right(record)) + "' " +
         std::string(su::detail::refusal(bad.kind)));
    return true;
}

}  // namespace

void read_free_atoms(int lun, std::span<atom_typedef::Atom_Type> atoms, int& natoms) {
    constexpr std::string_view msg_codes = "Error reading the refinement codes of free atoms";
    init_err_molec();
    natoms = 0;

    std::string buffer;
    Record rec;
    do {
        if (!next_record(lun, buffer, rec)) {
            fail("Atoms Information not found in file!");
            return;
        }
        rec = trim_left(rec.view());
    } while (su::u_case(rec.view().substr(0, 4)) != "ATOM");

    su::cutst(rec);
    if (refused(rec.view(), buffer)) return;
    const Five_Numbers count(rec);
    if (count.n != 1) {
        fail("Number of Free atoms not found in file!");
        return;
    }
    natoms = count.iv[0];

    for (int i = 0; i < natoms; ++i) {
        if (!next_record(lun, buffer, rec)) {
            fail("Free atoms Information was incomplete");
            return;
        }
        Text<6> label;
        Text<4> symbol;
        su::cutst(rec, nullptr, TextRef(label));
        su::cutst(rec, nullptr, TextRef(symbol));
        std::string rest = su::u_case(rec.view());
        const std::size_t vary = rest.find("VARY");
        if (vary != std::string::npos) rest.resize(vary);

        // Fewer than three numbers leave the atom at the origin; numbers
        // beyond the fifth are not used.
        if (refused(rest, buffer)) return;
        const Five_Numbers num(rest);
        atom_typedef::Atom_Type dummy;
        atom_typedef::Atom_Type& a = static_cast<std::size_t>(i) < atoms.size() ? atoms[static_cast<std::size_t>(i)] : dummy;
        a.label = label;
        a.chem_symbol = symbol.view().substr(0, 2);
        a.x = num.n >= 3 ? Vec3f{num.v[0], num.v[1], num.v[2]} : Vec3f{};
        a.biso = num.n >= 4 ? num.v[3] : 0.0F;
        a.occ = num.n >= 5 ? num.v[4] : 1.0F;
        if (vary == std::string::npos) continue;

        do {
            if (!next_record(lun, buffer, rec)) {
                fail(msg_codes);
                return;
            }
            rec = trim_left(rec.view());
        } while (rec[0] == '!');
        if (refused(rec.view(), buffer)) return;
        const Five_Numbers codes(rec);
        if (codes.n != 3 && codes.n != 5) {
            fail(msg_codes);
            return;
        }
        a.x_code = {codes.v[0], codes.v[1], codes.v[2]};
        if (codes.n == 5) {
            a.biso_code = codes.v[3];
            a.occ_code = codes.v[4];
        }
    }
}

}  // namespace zept::molecular_crystals
