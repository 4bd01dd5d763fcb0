// Reduces a unit cell to its Niggli cell and prints the reduced constants and
// the transformation to them.  Usage: niggli [a b c alpha beta gamma]
#include <zept/zept_cryst_types.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace cm = zept::crystal_metrics;

int main(int argc, char** argv) {
    // A cell whose first edge is a + b of a 3 x 4 x 5 rectangular cell.
    float p[6] = {5.0F, 4.0F, 5.0F, 90.0F, 90.0F, 36.8699F};
    if (argc == 7)
        for (int i = 0; i < 6; ++i) p[i] = std::strtof(argv[i + 1], nullptr);

    cm::Cell_Type cell;
    cm::init_err_crys();
    cm::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
    if (cm::err_crys) {
        std::printf("Not a cell\n%s\n", std::string(cm::err_crys_mess.trimmed()).c_str());
        return 1;
    }

    cm::Cell_Type reduced;
    zept::Mat3f trans{};  // row i: reduced vector i on the given vectors
    cm::niggli_cell_type(cell, nullptr, &reduced, &trans);
    if (cm::err_crys) {
        std::printf("No Niggli cell\n%s\n", std::string(cm::err_crys_mess.trimmed()).c_str());
        return 1;
    }

    std::printf("Given cell   %8.4f %8.4f %8.4f %8.3f %8.3f %8.3f  V = %.3f\n", cell.cell[0], cell.cell[1],
                cell.cell[2], cell.angles[0], cell.angles[1], cell.angles[2], cell.cell_volume);
    std::printf("Niggli cell  %8.4f %8.4f %8.4f %8.3f %8.3f %8.3f  V = %.3f\n", reduced.cell[0], reduced.cell[1],
                reduced.cell[2], reduced.angles[0], reduced.angles[1], reduced.angles[2], reduced.cell_volume);
    const char* names[3] = {"a'", "b'", "c'"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %s = %2ld a %+ld b %+ld c\n", names[i], std::lround(trans[i][0]), std::lround(trans[i][1]),
                    std::lround(trans[i][2]));
    return 0;
}
