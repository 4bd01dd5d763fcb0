// Laue class and point group: their symbols by catalogue index and back, and
// both derived from the rotations of a group without a catalogue row.
#include "zept_sym_table.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace zept::crystallographic_symmetry {

using namespace std::string_view_literals;

namespace tab = zept::symmetry_tables;

namespace {

// Counts of the rotation codes -6 .. 6 over the reduced set.
struct Codes {
    std::array<int, 13> n{};
    int& operator()(int code) { return n[code + 6]; }
};

// Whether an operator of the reduced set has the rotation code, and
// whether one such has its rotation among the given rows of the rotation
// catalogue (searched among rows first..last; minus row r counts as row
// r - 12 for the hexagonal rows and 24 + r for the cubic ones).  The axes of
// a point group are told apart by their whole class, not by the first
// operator that happens to stand in the record.
struct Rows {
    bool any = false;
    bool among = false;
};

Rows rows_of_code(const Space_Group_Type& spg, int code, int first, int last, std::initializer_list<int> wanted) {
    Rows r;
    for (int k = 0; k < std::min(spg.num_reduced_ops, max_ops); ++k) {
        const Mat3i& rot = spg.ops[k].rot;
        if (axes_rotation(rot) != code) continue;
        r.any = true;
        int row = 0;
        searchop(rot, first, last, row);
        if (row < 0) row = -row > 24 ? -row - 12 : 24 - row;
        if (std::find(wanted.begin(), wanted.end(), row) != wanted.end()) r.among = true;
    }
    // A rotation outside the rows searched lies along another axis: the
    // lookup's miss is no failure of the derivation.
    init_err_symm();
    return r;
}

template <std::size_t N>
int row_of_symbol(std::string_view symbol, const std::array<Text<5>, N>& table) {
    std::string_view v = symbol;
    v = trim_left(v);
    const Text<5> key = v;
    for (std::size_t k = 0; k < N; ++k)
        if (table[k].view() == key.view()) return static_cast<int>(k) + 1;
    return 0;
}

}  // namespace

void get_laue_str(int num, TextRef symbol) {
    init_err_symm();
    if (num < 1 || num > static_cast<int>(tab::laue_class.size())) {
        detail::set_error(" Laue Number Incorrect");
        return;
    }
    symbol = tab::laue_class[num - 1];
}

void get_pointgroup_str(int num, TextRef symbol) {
    init_err_symm();
    if (num < 1 || num > static_cast<int>(tab::point_group.size())) {
        detail::set_error(" Point Group Number Incorrect");
        return;
    }
    symbol = tab::point_group[num - 1];
}

int get_laue_num(std::string_view symbol) {
    const int row = row_of_symbol(symbol, tab::laue_class);
    return row == 15 ? 13 : row == 16 ? 14 : row;
}

int get_pointgroup_num(std::string_view symbol) { return row_of_symbol(symbol, tab::point_group); }

void get_laue_pg(const Space_Group_Type& spg, TextRef laue, TextRef point_group) {
    laue.clear();
    point_group.clear();
    init_err_symm();
    if (spg.num_reduced_ops == 0) {
        detail::set_error(" No symmetry operators are given");
        return;
    }
    Codes n;
    const int count = std::min(spg.num_reduced_ops, max_ops);
    for (int k = 0; k < count; ++k) {
        const int code = axes_rotation(spg.ops[k].rot);
        if (code == 0) {
            detail::set_error(" Rotation Not Determined");
            return;
        }
        ++n(code);
    }
    const int total = std::max(count, 0);
    const int n2 = n(2) + n(-2), n3 = n(3) + n(-3), n4 = n(4) + n(-4), n6 = n(6) + n(-6);
    const bool acentric = spg.centre_code == 1;
    auto set = [&](std::string_view pg, std::string_view lc) {
        point_group = pg;
        laue = lc;
    };

    if (n3 == 8) {
        if (total == 12) set(acentric ? "23"sv : "m-3"sv, "m-3"sv);
        else if (total == 24) {
            laue = "m-3m"sv;
            if (!acentric) point_group = "m-3m"sv;
            else if (n(4) == 6) point_group = "432"sv;
            else if (n(-4) == 6) point_group = "-43m"sv;
        }
    } else if (n6 == 2) {
        if (total == 6) {
            laue = "6/m"sv;
            if (!acentric) point_group = "6/m"sv;
            else if (n(6) == 2) point_group = "6"sv;
            else if (n(-6) == 2) point_group = "-6"sv;
        } else if (total == 12) {
            laue = "6/mmm"sv;
            if (!acentric) {
                point_group = "6/mmm"sv;
            } else {
                if (n(-6) == 2) {
                    // Two-folds along a, b and a+b, or along a-b and its kind.
                    const Rows r = rows_of_code(spg, 2, 25, 36, {31, 32, 33});
                    if (r.any) point_group = r.among ? "-62m"sv : "-6m2"sv;
                }
                if (n(6) == 2) {
                    if (n(2) == 7) point_group = "622"sv;
                    else if (n(-2) == 6) point_group = "6mm"sv;
                }
            }
        }
    } else if (n3 != 2 && n4 == 2) {
        if (total == 4) {
            laue = "4/m"sv;
            if (!acentric) point_group = "4/m"sv;
            else if (n(4) == 2) point_group = "4"sv;
            else if (n(-4) == 2) point_group = "-4"sv;
        } else if (total == 8) {
            laue = "4/mmm"sv;
            if (!acentric) {
                point_group = "4/mmm"sv;
            } else {
                if (n(-4) == 2) {
                    // Mirrors normal to a and b, or to the diagonals.
                    const Rows r = rows_of_code(spg, -2, 1, 24, {27, 28});
                    if (r.any) point_group = r.among ? "-4m2"sv : "-42m"sv;
                }
                if (n(4) == 2) {
                    if (n(2) == 5) point_group = "422"sv;
                    else if (n(-2) == 4) point_group = "4mm"sv;
                }
            }
        }
    } else if (n3 != 2 && n2 == 3) {
        laue = "mmm"sv;
        if (!acentric) {
            point_group = "mmm"sv;
        } else {
            if (n(2) == 3) point_group = "222"sv;
            if (n(-2) == 2) {
                // The one two-fold: along b, a or c.
                point_group = rows_of_code(spg, 2, 1, 24, {3}).among   ? "m2m"sv
                              : rows_of_code(spg, 2, 1, 24, {4}).among ? "2mm"sv
                                                                       : "mm2"sv;
            }
        }
    } else if (n3 != 2 && n2 == 1) {
        laue = "2/m"sv;
        if (!acentric) point_group = "2/m"sv;
        else if (n(2) == 1) point_group = "2"sv;
        else if (n(-2) == 1) point_group = "m"sv;
    } else if (n3 != 2 && total == 1) {
        set(acentric ? "1"sv : "-1"sv, "-1"sv);
    } else if (n3 == 2 && total == 3) {
        set(acentric ? "3"sv : "-3"sv, "-3"sv);
    } else if (n3 == 2 && total == 6) {
        if (!spg.hexagonal) {
            laue = "-3m"sv;
            if (!acentric) point_group = "-3m"sv;
            else if (n(2) == 3) point_group = "32"sv;
            else if (n(-2) == 3) point_group = "3m"sv;
        } else if (acentric) {
            // Two-folds along a-b and its kind (312), mirrors normal to them
            // (31m).
            if (n(2) == 3) {
                if (rows_of_code(spg, 2, 25, 36, {34, 35, 36}).among) set("312"sv, "-31m"sv);
                else set("32"sv, "-3m"sv);
                if (n(-2) != 3) return;
            }
            if (n(-2) == 3) {
                const Rows r = rows_of_code(spg, -2, 25, 36, {22, 23, 24});
                if (r.any) {
                    if (r.among) set("31m"sv, "-31m"sv);
                    else set("3m"sv, "-3m"sv);
                }
            }
        } else {
            const Rows r = rows_of_code(spg, -2, 25, 36, {22, 23, 24});
            if (r.any) {
                if (r.among) set("-31m"sv, "-31m"sv);
                else set("-3m"sv, "-3m"sv);
            }
        }
    }
}

}  // namespace zept::crystallographic_symmetry
