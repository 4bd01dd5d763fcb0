// Builds space groups from each form that names one, and carries groups into
// other settings.  Usage: settings
#include <zept/zept_symmetry.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace symm = zept::crystallographic_symmetry;

// One line per group: what it is, and its first Wyckoff position, which
// shows where its origin lies.
void show(const std::string& form, const symm::Space_Group_Type& spg) {
    std::cout << form << "\n    " << spg.number << "  " << spg.hm_symbol.trimmed() << "  (Hall "
              << spg.hall_symbol.trimmed() << "), " << spg.multiplicity << " operators, "
              << spg.wyckoff.num_positions << " special positions";
    if (spg.wyckoff.num_positions > 0)
        std::cout << ", " << spg.wyckoff.positions[0].multiplicity << "a at "
                  << spg.wyckoff.positions[0].orbit[0].trimmed();
    std::cout << '\n';
}

symm::Space_Group_Type built(const std::string& text, std::optional<std::string_view> mode = std::nullopt) {
    symm::Space_Group_Type spg;
    symm::set_spacegroup(text, spg, std::nullopt, std::nullopt, mode);
    if (symm::err_symm) std::cout << text << ": " << symm::err_symm_mess.trimmed() << '\n';
    return spg;
}

int main() {
    std::cout << "One group, many names:\n";
    for (const char* text : {"227", "F d -3 m", "F d -3 m:1", "F d -3 m:2", "Fd-3m:1", "-F 4vw 2vw 3"})
        show(text, built(text));
    show("227 by its tabulated generators (mode ITC)", built("227", "ITC"));

    // The operator list of a file: the record is the setting they are.
    const symm::Space_Group_Type origin1 = built("F d -3 m:1");
    std::vector<zept::Text<40>> ops(origin1.op_symbols.begin(), origin1.op_symbols.begin() + origin1.multiplicity);
    symm::Space_Group_Type from_ops;
    symm::set_spacegroup("", from_ops, zept::CTextSpan(ops), static_cast<int>(ops.size()), "GEN");
    show("the 192 operators of F d -3 m:1", from_ops);

    for (const char* text : {"166", "R -3 m", "R-3m:H", "R -3 m:R"}) show(text, built(text));

    // Changes of setting: the rows of the matrix are the new basis vectors.
    std::cout << "\nOther settings:\n";
    struct Change {
        const char* from;
        const char* what;
        zept::Mat3f rows;
        zept::Vec3f origin;
    };
    const std::vector<Change> changes = {
        {"P 21/c", "P 21/c, c' = a + c", {{{1, 0, 0}, {0, 1, 0}, {1, 0, 1}}}, {0, 0, 0}},
        {"P 21/c", "P 21/c, unique axis c", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0, 0, 0}},
        {"C 2/c", "C 2/c, a' = -c, c' = a + c", {{{0, 0, -1}, {0, 1, 0}, {1, 0, 1}}}, {0, 0, 0}},
        {"F m -3 m", "F m -3 m, primitive cell", {{{0, 0.5F, 0.5F}, {0.5F, 0, 0.5F}, {0.5F, 0.5F, 0}}}, {0, 0, 0}},
        {"P 21/c", "P 21/c, origin at (0,1/4,1/4)", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0.25F, 0.25F}},
    };
    for (const Change& c : changes) {
        symm::Space_Group_Type moved;
        symm::similar_transf_sg(c.rows, c.origin, built(c.from), moved);
        if (symm::err_symm) std::cout << c.what << ": " << symm::err_symm_mess.trimmed() << '\n';
        else show(c.what, moved);
    }

    // Any setting: its type, a Hall symbol that spells it, and the positions
    // of the type carried into it.
    std::cout << "\nSettings the catalogue lacks:\n";
    show("-P 2ybc (x+1/8,y,z+1/4)", built("-P 2ybc (x+1/8,y,z+1/4)"));
    const std::vector<zept::Text<40>> screw = {"x,y,z", "z,y+1/4,-x", "-x,y+1/2,-z", "-z,y+3/4,x"};
    symm::Space_Group_Type along_b;
    symm::set_spacegroup("", along_b, zept::CTextSpan(screw), static_cast<int>(screw.size()), "GEN");
    show("x,y,z; z,y+1/4,-x; -x,y+1/2,-z; -z,y+3/4,x (a 4-fold screw along b)", along_b);
    return 0;
}
