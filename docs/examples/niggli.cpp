// Reduces a unit cell to its Niggli cell and prints the reduced constants and
// the transformation to them.  Usage: niggli [a b c alpha beta gamma]
#include <zept/zept_cryst_types.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace cm = zept::crystal_metrics;

// True when the whole of text is a finite number, which goes to value.
bool number(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

int main(int argc, char** argv) {
    // A cell whose first edge is a + b of a 3 x 4 x 5 rectangular cell.
    float p[6] = {5.0F, 4.0F, 5.0F, 90.0F, 90.0F, 36.8699F};
    bool ok = argc == 1 || argc == 7;
    for (int i = 1; ok && i < argc; ++i) ok = number(argv[i], p[i - 1]);
    if (!ok) {
        std::cerr << "Usage: niggli [a b c alpha beta gamma]\n";
        return 2;
    }

    cm::Cell_Type cell;
    cm::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);  // clears err_crys first
    if (cm::err_crys) {
        std::cout << "Not a cell\n" << cm::err_crys_mess.trimmed() << '\n';
        return 1;
    }

    cm::Cell_Type reduced;
    zept::Mat3f trans{};  // row i: reduced vector i on the given vectors
    cm::niggli_cell_type(cell, nullptr, &reduced, &trans);  // clears err_crys first
    if (cm::err_crys) {
        std::cout << "No Niggli cell\n" << cm::err_crys_mess.trimmed() << '\n';
        return 1;
    }

    for (const auto* c : {&cell, &reduced})
        std::printf("%-12s %8.4f %8.4f %8.4f %8.3f %8.3f %8.3f  V = %.3f\n", c == &cell ? "Given cell" : "Niggli cell",
                    c->cell[0], c->cell[1], c->cell[2], c->angles[0], c->angles[1], c->angles[2], c->cell_volume);
    const char* names[3] = {"a'", "b'", "c'"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %s = %2ld a %+ld b %+ld c\n", names[i], std::lround(trans[i][0]), std::lround(trans[i][1]),
                    std::lround(trans[i][2]));
    return 0;
}
