// The Hermann-Mauguin symbol interpreter: the reduced set of a group read
// from the characters of its symbol by fixed rules for each crystal system,
// centrosymmetric groups with the inversion centre at the origin.
#include "zept_math_3d.hpp"
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace zept::crystallographic_symmetry {

namespace {

constexpr std::string_view lattice_letters = "PABCFIR";
constexpr int max_ops_hm = 48;

// Fractions of the c edge that the screw axes 61..65, 31 and 32 translate by, used in
// build_hexagonal_family.
constexpr float sixth = 1.0F / 6.0F;
constexpr float third = 1.0F / 3.0F;
constexpr float two_thirds = 2.0F / 3.0F;
constexpr float five_sixths = 5.0F / 6.0F;
// Tolerance for comparing float translations, for example when testing whether a summed component
// is 0 or 1.
constexpr float tol = 0.0002F;

// The values start at 1, so System{} (0) means "not decided yet" while the system is being read.
// Each value also indexes the family string " amothhc".
enum System { triclinic = 1, monoclinic, orthorhombic, tetragonal, trigonal, hexagonal, cubic };

// The working state of one interpretation: the parts of the symbol and the
// operators built from them (operator k at [k-1]).
struct Hm {
    Hm_Parts part{};  // part[d][p]: direction d, position p (0-based)
    // Number of symbol parts read, from 0 up to 3, because extra parts are written over part 3.
    int nparts = 0;
    char lattice = ' ';
    // Starts at 1 and is cleared by '/', by a leading "-3" or bar-1, or by group rules. mod_trans
    // turns it into the centre code.
    int acentric = 1;
    // Count of valid operators. Operator 1 is the identity, stored by get_so_from_hms before any
    // builder runs.
    int nops = 1;
    std::array<Mat3i, max_ops_hm> r{};
    std::array<Vec3f, max_ops_hm> t{};

    // Directions and positions are 1-based here, matching the symbol's reading order. part itself
    // is 0-based.
    char at(int d, int p) const { return part[d - 1][p - 1]; }  // 1-based
    bool starts(int d, char ch) const { return part[d - 1][0] == ch; }
    bool holds(int d, char ch) const {
        const auto& row = part[d - 1];
        return std::find(row.begin(), row.end(), ch) != row.end();
    }
    Mat3i& rot(int k) { return r[k - 1]; }
    Vec3f& tr(int k) { return t[k - 1]; }
};

constexpr Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Mat3i diagonal(int a, int b, int c) { return Mat3i{{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// True when the two values lie within tol of each other.
bool near(float a, float b) { return std::fabs(a - b) < tol; }

// {M | g} times {R_k | t_k} for k = 1..n into operators n+1..2n.
void extend(Hm& h, const Mat3i& m, const Vec3f& g, int n) {
    for (int k = 1; k <= n; ++k) {
        const Mat3i p = zept::math_3d::mat_mul(m, h.rot(k));
        Vec3f v;
        for (int i = 0; i < 3; ++i) {
            v[i] = g[i];
            for (int j = 0; j < 3; ++j) v[i] += static_cast<float>(m[i][j]) * h.tr(k)[j];
        }
        h.rot(n + k) = p;
        h.tr(n + k) = v;
    }
}

// ---------------------------------------------------------------------------
// Orthorhombic

void build_orthorhombic(Hm& h) {
    // Operator 1 is the identity, and operators 2 to 4 hold one element for each of the three
    // directions.
    h.nops = 4;
    const bool no_twofold = !h.starts(1, '2') && !h.starts(2, '2') && !h.starts(3, '2');
    // With no part starting with '2', the group is taken as centrosymmetric. f = -1 then turns
    // every operator into a twofold rotation, and the mirrors come from the inversion.
    const int f = no_twofold ? -1 : 1;
    if (no_twofold) h.acentric = 0;
    bool has_d = false;
    for (int d = 1; d <= 3; ++d) {
        const int s = h.starts(d, '2') ? -1 : 1;
        // With f = 1, a part starting with '2' gives diag(-1,-1,-1) with +1 at d (a twofold axis
        // along d), and a plane gives a mirror normal to d. Example: "2" on b gives diag(-1,1,-1).
        Mat3i m = diagonal(s * f, s * f, s * f);
        m[d - 1][d - 1] = -m[d - 1][d - 1];
        h.rot(d + 1) = m;
        Vec3f& t = h.tr(d + 1);
        // A 21 screw translates by half along its own direction.
        if (h.at(d, 1) == '2' && h.at(d, 2) == '1') t[d - 1] = 0.5F;
        for (int p = h.starts(d, '2') ? 2 : 1; p <= 4; ++p) {
            const char ch = h.at(d, p);
            if (ch == 'A' || ch == 'B' || ch == 'C') {
                // An a, b or c glide translates by half along the axis named by the letter ('A' -
                // 'A' = 0 for x).
                t[ch - 'A'] = 0.5F;
            } else if (ch == 'N') {
                for (int i = 0; i < 3; ++i)
                    if (i != d - 1) t[i] = 0.5F;
            } else if (ch == 'D') {
                has_d = true;
                // A d glide translates by a quarter along the other two axes. In acentric groups
                // it also translates by a quarter along d.
                for (int i = 0; i < 3; ++i)
                    if (h.acentric == 1 || i != d - 1) t[i] = 0.25F;
            }
        }
    }
    // Translations from d glides are final; the origin rules below are skipped.
    if (has_d) return;

    // Product of the diagonal, which is +1 for a twofold rotation and -1 for a mirror.
    auto diag_product = [&](int k) { return h.rot(k)[0][0] * h.rot(k)[1][1] * h.rot(k)[2][2]; };
    if (h.acentric == 1) {
        const bool mm2 = diag_product(2) == -1 || diag_product(3) == -1 || diag_product(4) == -1;
        if (mm2) {
            int x = 0;  // direction of the two-fold axis
            for (int d = 1; d <= 3; ++d)
                if (diag_product(d + 1) == 1) x = d;
            const bool mn = (h.starts(1, 'M') && h.starts(2, 'N')) || (h.starts(2, 'M') && h.starts(3, 'N')) ||
                            (h.starts(3, 'M') && h.starts(1, 'N'));
            // Checks the i-th component summed over operators 2 to 4; a sum of 0 or 1 is kept as
            // is. Example "P M A 2": the x sum is 0.5 and x = 3, so operator 2 gets x = 0.5 and
            // operator 3 keeps its 0.5, giving a sum of 1.
            for (int i = 1; i <= 3; ++i) {
                float s = h.tr(2)[i - 1];
                s += h.tr(3)[i - 1];
                s += h.tr(4)[i - 1];
                if (std::fabs(s) < tol || std::fabs(s - 1.0F) < tol) continue;
                if (mn) {
                    h.tr(i == 1 ? 4 : i)[i - 1] = 0.5F;
                } else {
                    for (int d = 1; d <= 3; ++d)
                        if (d != x && !near(h.tr(d + 1)[i - 1], 0.5F)) h.tr(d + 1)[i - 1] = 0.5F;
                }
            }
        } else {
            // s sums each rotation's screw component along its own axis. Example "P 21 21 21": s =
            // 1.5 > 1, so operators 2, 3 and 4 become (.5,.5,0), (0,.5,.5) and (.5,0,.5).
            float s = h.tr(2)[0];
            s += h.tr(3)[1];
            s += h.tr(4)[2];
            if (std::fabs(s) >= tol) {
                for (int i = 1; i <= 3; ++i) {
                    const int j = i % 3 + 1, k = j % 3 + 1;
                    if (s > 0.5F && s <= 1.0F) {
                        if (std::fabs(h.tr(i + 1)[i - 1]) < 1.0e-6F) {
                            h.tr(j + 1)[k - 1] = 0.5F;
                            h.tr(k + 1)[j - 1] = 0.5F;
                        }
                    } else if (s > 1.0F) {
                        h.tr(i + 1)[j - 1] = 0.5F;
                    } else if (std::fabs(h.tr(i + 1)[i - 1]) >= tol) {
                        h.tr(i == 1 ? 4 : i)[i - 1] = 0.5F;
                    }
                }
            }
        }
        return;
    }

    // Centrosymmetric.
    for (int i = 1; i <= 3; ++i) {
        const int j = i % 3 + 1, k = j % 3 + 1;
        // In the centrosymmetric case each rotation's own-axis component is replaced by the sum of
        // the other two rotations' components on that axis, and a sum of 1 becomes 0.
        const float s = h.tr(j + 1)[i - 1] + h.tr(k + 1)[i - 1];
        h.tr(i + 1)[i - 1] = std::fabs(s - 1.0F) < tol ? 0.0F : s;
    }
    const int centring_axis = h.lattice == 'A' ? 1 : h.lattice == 'B' ? 2 : h.lattice == 'C' ? 3 : 0;
    if (centring_axis == 0 && h.lattice != 'I') return;
    bool marked[3];
    int marks = 0;
    for (int d = 1; d <= 3; ++d) {
        marked[d - 1] = h.holds(d, 'M');
        marks += marked[d - 1] ? 1 : 0;
    }
    Vec3f w{0.25F, 0.25F, 0.25F};
    if (!(h.lattice == 'I' && marks == 2)) {
        if (marks == 0 || marks == 3 || h.lattice == 'I' || marked[centring_axis - 1]) return;
        w[centring_axis - 1] = 0.0F;
    }
    // Origin shift by w: {R | t + (I - R) w}, each component then reduced once.
    for (int k = 1; k <= 4; ++k) {
        for (int i = 0; i < 3; ++i) {
            float c = h.tr(k)[i];
            for (int j = 0; j < 3; ++j) c += static_cast<float>((i == j ? 1 : 0) - h.rot(k)[i][j]) * w[j];
            if (c > 1.0F) c -= 1.0F;
            else if (c < 0.0F) c += 1.0F;
            h.tr(k)[i] = c;
        }
    }
}

// ---------------------------------------------------------------------------
// Tetragonal

void build_tetragonal(Hm& h) {
    // Three parts give eight operators. Operators 5 to 8 come from the generator built from parts
    // 2 and 3.
    h.nops = h.nparts == 3 ? 8 : 4;
    const bool centric = h.acentric == 0;
    // Fourfold rotation about z; a leading '-' negates it into bar-4.
    h.rot(2) = Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    Vec3f& t = h.tr(2);
    if (h.starts(1, '-')) {
        h.rot(2) = detail::rot_negated(h.rot(2));
    } else {
        // The screw digit (41, 42, 43) sets the z translation to 1/4, 1/2 or 3/4.
        const char s2 = h.at(1, 2);
        if (s2 == '1') t[2] = 0.25F;
        else if (s2 == '2') t[2] = 0.5F;
        else if (s2 == '3') t[2] = 0.75F;

        // The stages run in order, and each one may jump ahead. A step that is skipped leaves t as
        // the earlier stages set it.
        enum Step { ii, iii, iv, done };
        Step step = ii;
        if (h.at(1, 3) == 'N') {
            t[0] = 0.5F;
        } else if (h.at(1, 4) == 'N') {
            if (h.nparts == 3) {
                t[0] = 0.5F;
            } else if (h.nparts == 1) {
                t[1] = 0.5F;
                step = s2 == '1' ? iii : iv;
            }
        }
        if (step == ii) {
            if (s2 == '1') {
                if (!centric) {
                    if (h.lattice == 'I') t[1] = 0.5F;
                    step = iv;
                } else {
                    step = iii;
                }
            } else {
                step = iv;
            }
        }
        if (step == iii) {
            if (centric && h.lattice == 'I') {
                t[0] = h.nparts == 1 ? 0.75F : 0.25F;
                t[1] = h.nparts == 1 ? 0.25F : 0.75F;
                step = done;
            } else {
                step = iv;
            }
        }
        if (step == iv) {
            if (h.at(2, 2) == '1' || (h.at(1, 4) != 'N' && h.starts(2, 'N') && h.starts(3, 'M'))) {
                t[0] = 0.5F;
                t[1] = 0.5F;
            }
        }
    }
    const Mat3i& r2 = h.rot(2);
    h.rot(3) = Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    // Operator 3 is operator 2 squared, a twofold rotation about z for both 4 and bar-4. Its
    // translation t + R2·t uses only R2's nonzero entries. Example "P 42/N": (-0.5, 0.5, 1.0),
    // which mod_trans reduces later.
    h.tr(3) = {t[0] + static_cast<float>(r2[0][1]) * t[1], t[1] + static_cast<float>(r2[1][0]) * t[0],
               t[2] + static_cast<float>(r2[2][2]) * t[2]};
    // Operator 4 is operator 2 times operator 3.
    const Mat3i r4 = zept::math_3d::mat_mul(r2, h.rot(3));
    Vec3f t4;
    for (int i = 0; i < 3; ++i) {
        t4[i] = t[i];
        for (int j = 0; j < 3; ++j) t4[i] += static_cast<float>(r2[i][j]) * h.tr(3)[j];
    }
    h.rot(4) = r4;
    h.tr(4) = t4;
    if (h.nparts == 1) return;

    // One generator built from parts 2 and 3 doubles the four operators through extend.
    const char c2 = h.at(2, 1), c3 = h.at(3, 1);
    Mat3i m;
    Vec3f g{0.0F, 0.0F, 0.0F};
    if (centric) {
        // Centric groups use the mirror normal to x, with glide translations from part 2 and an
        // extra half along x for the n glide of part 1.
        m = diagonal(-1, 1, 1);
        if (c2 == 'C' || c2 == 'N') g[2] = 0.5F;
        if (c2 == 'B' || c2 == 'N') g[0] = g[1] = 0.5F;
        if (h.at(1, 3) == 'N' || h.at(1, 4) == 'N') g[0] += 0.5F;
    } else if (c2 != '2') {
        m = diagonal(-1, 1, 1);
        if (c2 == 'C') g = {0.0F, 0.0F, 0.5F};
        else if (c2 == 'N') g = {0.5F, 0.5F, 0.5F};
        else if (c2 == 'B') g = {0.5F, 0.5F, 0.0F};
    } else if (c3 != '2') {
        // With a twofold axis along x in part 2, part 3 supplies c or d translations, and a 21 in
        // part 2 adds half along x and y.
        m = diagonal(1, -1, -1);
        if (c3 == 'C') g[2] = 0.5F;
        if (c3 == 'D') {
            g[2] = 0.25F;
            g[1] = 0.5F;
        }
        if (h.at(2, 2) == '1') g[0] = g[1] = 0.5F;
    } else {
        // Twofold axis along [110] with z negated. When part 2 is not a screw and the lattice is
        // not I, its z translation follows the 4-fold screw: 41 gives 3/4, 42 gives 1/2 and 43
        // gives 1/4.
        m = Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
        const char s2 = h.at(1, 2);
        if (h.at(2, 2) == ' ' && h.lattice != 'I' && s2 != ' ') {
            if (s2 == '1') g[2] = 0.75F;
            else if (s2 == '2') g[2] = 0.5F;
            else if (s2 == '3') g[2] = 0.25F;
        }
    }
    extend(h, m, g, 4);
}

// ---------------------------------------------------------------------------
// Trigonal and hexagonal

void build_hexagonal_family(Hm& h) {
    h.nops = 3;
    // True only when part 1 is exactly "-3".
    const bool part1_minus3 = h.at(1, 1) == '-' && h.at(1, 2) == '3' && h.at(1, 3) == ' ' && h.at(1, 4) == ' ';
    // Number of existing operators that the last generator doubles: 3 when part 1 starts with '3'
    // or is "-3", else 6.
    const int ext = (h.starts(1, '3') || part1_minus3) ? 3 : 6;
    float c_screw = 0.0F;  // c-translation of operator 2
    if (h.starts(1, '6')) {
        h.nops = 6;
        h.rot(2) = Mat3i{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
        static constexpr float screws[] = {sixth, third, 0.5F, two_thirds, five_sixths};
        const char s2 = h.at(1, 2);
        // Index s2 - '1' picks the screw fraction, so 61 gives 1/6 and 65 gives 5/6.
        if (s2 >= '1' && s2 <= '5') h.tr(2)[2] = screws[s2 - '1'];
        c_screw = h.tr(2)[2];
        // Operator k is operator 2 times operator k-1. The running component is reduced each time
        // it exceeds 1. Example 65: operator 3 has z = 5/6 + 5/6 = 5/3, which becomes 2/3.
        for (int k = 3; k <= 6; ++k) {
            h.rot(k) = zept::math_3d::mat_mul(h.rot(2), h.rot(k - 1));
            for (int i = 0; i < 3; ++i) {
                float v = h.tr(2)[i];
                for (int j = 0; j < 3; ++j) {
                    v += static_cast<float>(h.rot(2)[i][j]) * h.tr(k - 1)[j];
                    if (v > 1.0F) v -= 1.0F;
                }
                h.tr(k)[i] = v;
            }
        }
        if (h.nparts == 1) return;
    } else {
        if (part1_minus3) h.acentric = 0;
        h.rot(2) = Mat3i{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
        h.rot(3) = Mat3i{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
        const char s2 = h.at(1, 2);
        if (s2 == '1') h.tr(2)[2] = third;
        else if (s2 == '2') h.tr(2)[2] = two_thirds;
        c_screw = h.tr(2)[2];
        // The squared threefold rotation doubles the screw. Example 32: 4/3 becomes 1/3.
        float t3 = 2.0F * c_screw;
        if (t3 >= 1.0F) t3 -= 1.0F;
        h.tr(3)[2] = t3;
        // A '6' at position 2 reads the part as bar-6. Operators 4 to 6 copy 1 to 3 with the z row
        // negated, which adds the mirror normal to c, with no translation.
        if (s2 == '6') {
            h.nops = 6;
            for (int k = 1; k <= 3; ++k) {
                h.rot(k + 3) = h.rot(k);
                h.rot(k + 3)[2][2] = -1;
                h.tr(k + 3) = {0.0F, 0.0F, 0.0F};
            }
        }
        if (h.nparts == 1) return;
        if (h.starts(2, 'C') || h.starts(3, 'C'))
            for (int k = 4; k <= 6; ++k) h.tr(k)[2] = 0.5F;
    }

    h.nops *= 2;
    const char c2 = h.at(2, 1), c3 = h.at(3, 1);
    Mat3i m;
    Vec3f g{0.0F, 0.0F, 0.0F};
    // Pattern "3 1 2": twofold axis with z negated, translated by twice the screw along c, reduced
    // once. Example "P 31 1 2" gives g = (0,0,2/3).
    if (c2 == '1' && c3 == '2') {
        m = Mat3i{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
        g[2] = 2.0F * c_screw;
        if (g[2] > 1.0F) g[2] -= 1.0F;
    } else if (c2 == '1') {
        m = Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
        if (c3 == 'C') g[2] = 0.5F;
    } else if (c2 == '2') {
        // Pattern "x 2 y": twofold axis on the swapped diagonal. Example "P 61 2 2": g z = 1/3.
        // With 31 or 32 in part 1, the translation stays 0.
        m = Mat3i{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
        const char s2 = h.at(1, 2);
        g[2] = (h.starts(1, '3') && (s2 == '1' || s2 == '2')) ? 0.0F : 2.0F * c_screw;
    } else {
        m = Mat3i{{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
        if (c2 == 'C') g[2] = 0.5F;
    }
    extend(h, m, g, ext);
}

// ---------------------------------------------------------------------------
// Cubic

void build_cubic(Hm& h) {
    h.nops = h.nparts == 3 ? 24 : 12;
    // Part 1 starting with a plane letter (as in "P M -3 M") makes the group centrosymmetric.
    if (!h.starts(1, '2') && !h.starts(1, '4') && !h.starts(1, '-')) h.acentric = 0;
    for (int a = 1; a <= 3; ++a) {
        // Operators 2 to 4 are twofold rotations about x, y and z. An n or d glide in part 1
        // translates each of them by 1/2 or 1/4 on its two other axes.
        Mat3i m = diagonal(-1, -1, -1);
        m[a - 1][a - 1] = 1;
        h.rot(a + 1) = m;
        const float glide = h.starts(1, 'N') ? 0.5F : h.starts(1, 'D') ? 0.25F : 0.0F;
        if (glide != 0.0F)
            for (int i = 0; i < 3; ++i)
                if (i != a - 1) h.tr(a + 1)[i] = glide;
    }
    const char s = h.at(1, 2);
    // Outside F, an a glide, a d in part 3, or a 41 or 43 screw sets the (.5,.5,0), (0,.5,.5) and
    // (.5,0,.5) pattern on the twofold axes. Only those two components are assigned.
    if (h.lattice != 'F' && (h.starts(1, 'A') || h.starts(3, 'D') || s == '3' || s == '1')) {
        h.tr(2)[0] = h.tr(2)[1] = 0.5F;
        h.tr(3)[1] = h.tr(3)[2] = 0.5F;
        h.tr(4)[2] = h.tr(4)[0] = 0.5F;
    }
    // Permuting rows multiplies by the threefold rotation taking (x,y,z) to (y,z,x). Operators 5
    // to 8 get it once and 9 to 12 twice, so operator 5 is that rotation itself.
    for (int k = 1; k <= 4; ++k) {
        for (int i = 0; i < 3; ++i) {
            h.rot(k + 4)[i] = h.rot(k)[(i + 1) % 3];
            h.tr(k + 4)[i] = h.tr(k)[(i + 1) % 3];
            h.rot(k + 8)[i] = h.rot(k)[(i + 2) % 3];
            h.tr(k + 8)[i] = h.tr(k)[(i + 2) % 3];
        }
    }
    if (h.nparts < 3) return;

    const char c3 = h.at(3, 1);
    // Swapping x and y gives the mirror normal to [1-10]. Negating z turns it into a twofold axis
    // along [110].
    Mat3i m{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    Vec3f g{0.0F, 0.0F, 0.0F};
    // From the screw digit: 42 gives half on each axis, and 41 or 43 give a quarter.
    auto rule_from_s = [&] {
        if (s == '2') g = {0.5F, 0.5F, 0.5F};
        else if (s == '1' || s == '3') g = {0.25F, 0.25F, 0.25F};
    };
    if (c3 == '2') {
        m[2][2] = -1;
        rule_from_s();
    } else if (c3 == 'C') {
        g[2] = 0.5F;
        rule_from_s();
    } else if (c3 == 'N') {
        const float v = (s == '1' || s == '3') ? 0.25F : 0.5F;
        g = {v, v, v};
    } else if (c3 == 'D') {
        g = {0.25F, 0.25F, 0.25F};
    } else {
        rule_from_s();
    }
    if (s == '1') {
        if (h.lattice == 'P') g[0] = 0.75F;
        if (h.lattice == 'I') g[1] = g[2] = 0.75F;
    } else if (s == '3' && h.lattice == 'P') {
        g[1] = g[2] = 0.75F;
    }
    // Operators 13 to 24 are the generator times operators 1 to 12.
    extend(h, m, g, 12);
}

void fail_with(std::string_view text) { detail::set_error(text); }

bool axis_char(char c) { return c >= '1' && c <= '6'; }
// Accepts a single glide or mirror letter.
bool plane_char(char c) { return c != '\0' && std::string_view("ABCDMN").find(c) != std::string_view::npos; }

}  // namespace

// True only when the right-trimmed text is one character from '1' to '6'.
bool is_axis(std::string_view c) {
    const auto t = trim_right(c);
    return t.size() == 1 && axis_char(t[0]);
}

bool is_plane(std::string_view c) {
    const auto t = trim_right(c);
    return t.size() == 1 && plane_char(t[0]);
}

// Searches for c as a substring of the ten digits in order.
bool is_digit(std::string_view c) { return std::string_view("0123456789").find(c) != std::string_view::npos; }

void check_symbol_hm(const Hm_Parts& parts) {
    init_err_symm();
    // Every character of every part must come from this set. A '5' is also refused at the first
    // position.
    constexpr std::string_view allowed = "123456ABCDMNP/- ";
    for (const auto& part : parts) {
        for (std::size_t p = 0; p < 4; ++p) {
            const char ch = part[p];
            if (allowed.find(ch) == std::string_view::npos) {
                fail_with(std::string(" The symbol: ") + ch + " is not allowed");
                return;
            }
            if (p == 0 && ch == '5') {
                fail_with(" The fivefold axis is not allowed");
                return;
            }
        }
    }
    const std::string within = std::string(1, '\r') + " within the same symmetry direction";
    for (const auto& part : parts) {
        // p stops before the last position because part[p + 1] is read.
        for (std::size_t p = 0; p < 3; ++p) {
            const char ch = part[p];
            if (ch == ' ') continue;
            // A non-blank character may appear only once within one direction.
            if (std::find(part.begin() + static_cast<std::ptrdiff_t>(p) + 1, part.end(), ch) != part.end()) {
                fail_with(std::string(" The symbol: ") + ch + " has been repeated within the same symmetry direction");
                return;
            }
            if (axis_char(ch) && plane_char(part[p + 1])) {
                fail_with(" A rotation axis cannot be immediately followed by a plane" + within);
                return;
            }
            if (plane_char(ch) && axis_char(part[p + 1])) {
                fail_with(" A mirror plane cannot be immediately followed by a rotation axis" + within);
                return;
            }
        }
    }
    for (const auto& part : parts) {
        int planes = 0, digits = 0;
        for (char ch : part) {
            if (plane_char(ch)) ++planes;
            if (ch >= '1' && ch <= '6') ++digits;
        }
        if (planes > 1) {
            fail_with(" There is more than one plane within the same symmetry direction");
            return;
        }
        // A blank counts as smaller than every character.
        auto code = [](char ch) { return ch == ' ' ? -1 : static_cast<unsigned char>(ch); };
        // With two or more digits in one part, the first must not sort below the second. Example:
        // "21" passes and "34" is refused.
        if (digits >= 2 && code(part[0]) < code(part[1])) {
            fail_with(std::string(" Screw axis: ") + part[0] + " " + part[1] + " not allowed");
            return;
        }
    }
}

void get_so_from_hms(int& system, int& centre, int& lattice, int& nops, std::span<Mat3i> rots,
                     std::span<Vec3f> trs, TextRef lattice_symbol, std::string_view symbol) {
    Hm h;
    h.r[0] = identity;
    for (auto& row : h.part) row.fill(' ');
    lattice = 0;
    nops = 1;
    init_err_symm();
    // Runs on every exit, so the caller always receives nops and operator data. The first 24 slots
    // are zeroed, then h.nops operators are copied, bounded by both span sizes.
    auto copy_out = [&] {
        nops = h.nops;
        const std::size_t zeroed = std::min({std::size_t{24}, rots.size(), trs.size()});
        std::fill_n(rots.begin(), zeroed, Mat3i{});
        std::fill_n(trs.begin(), zeroed, Vec3f{});
        const std::size_t out = std::min({static_cast<std::size_t>(h.nops), rots.size(), trs.size()});
        std::copy_n(h.r.begin(), out, rots.begin());
        std::copy_n(h.t.begin(), out, trs.begin());
    };

    // Left-adjusted, cut to 20 characters, upper case.
    std::string_view v = symbol;
    v = trim_left(v);
    // Text<20> cuts the symbol to 20 characters before upper-casing.
    Text<20> work = v;
    zept::string_utilities::ucase(work);

    const std::size_t n = work.len_trim();
    if (n == 0) {
        copy_out();
        fail_with(std::string(" Wrong space-group symbol: ") + std::string(symbol));
        return;
    }
    int d = 0, p = 0;
    bool new_part = true;
    // The first character is the lattice letter. Blanks separate parts, and repeated blanks are
    // harmless because a part opens only at the next non-blank.
    for (std::size_t i = 0; i < n; ++i) {
        const char ch = work[i];
        if (i == 0) {
            const auto k = lattice_letters.find(ch);
            if (k == std::string_view::npos) {
                copy_out();
                fail_with(std::string(" Wrong space-group symbol: ") + std::string(symbol));
                return;
            }
            h.lattice = ch;
            lattice = ch == 'F' ? 7 : ch == 'I' ? 5 : ch == 'R' ? 6 : static_cast<int>(k) + 1;
            continue;
        }
        if (ch == ' ') {
            p = 0;
            new_part = true;
            continue;
        }
        if (new_part) {
            d = std::min(d + 1, 3);
            p = 0;
            new_part = false;
        }
        // Positions are capped at 4, so a fifth character overwrites position 4.
        p = std::min(p + 1, 4);
        h.part[d - 1][p - 1] = ch;
        if (ch == '/') h.acentric = 0;
    }
    // Zero when the symbol holds only the lattice letter.
    h.nparts = d;

    // Crystal system from where 3, 4 and 6 stand.
    System sys = System{};
    // Positions are scanned left to right, and at each position a 3 in part 2 (cubic) is checked
    // before part 1. Example: "F M -3 M" has '3' at position 2 of part 2, so it is cubic.
    for (int q = 1; q <= 4 && sys == System{}; ++q) {
        if (h.at(2, q) == '3') sys = cubic;
        else if (h.at(1, q) == '3') sys = trigonal;
        else if (h.at(1, q) == '6') sys = hexagonal;
        else if (h.at(1, q) == '4') sys = tetragonal;
    }
    if (sys == System{}) {
        if (h.nparts <= 1) {
            if (h.nparts == 0 || h.starts(1, '1') || h.starts(1, '-')) {
                sys = triclinic;
            } else {
                // The b-unique full form: "P 21/C" is read as "P 1 21/C 1".
                sys = monoclinic;
                h.part[1] = h.part[0];
                h.part[0] = {'1', ' ', ' ', ' '};
                h.part[2] = {'1', ' ', ' ', ' '};
                h.nparts = 3;
            }
        } else {
            // Two or more parts without 3, 4 or 6 are monoclinic when part 1 or part 2 starts with
            // '1', otherwise orthorhombic.
            sys = (h.starts(1, '1') || h.starts(2, '1')) ? monoclinic : orthorhombic;
        }
    }
    system = sys;
    static constexpr char family[] = " amothhc";
    // Hexagonal groups report lattice P. Trigonal groups keep their letter, so R stays R.
    const char sym[2] = {family[sys], sys == hexagonal ? 'P' : h.lattice};
    lattice_symbol = std::string_view(sym, 2);

    check_symbol_hm(h.part);
    // On a rejected symbol h.nops is still 1, so only the identity is returned.
    if (err_symm) {
        copy_out();
        return;
    }
    latsym(std::string_view(&h.lattice, 1));

    switch (sys) {
        case triclinic:
            if (h.starts(1, '-')) h.acentric = 0;
            break;
        case monoclinic: {
            h.nops = 2;
            // Unique direction: the last part not starting with '1'. Example: "P 1 21/C 1" gives q
            // = 2.
            const int q = !h.starts(3, '1') ? 3 : !h.starts(2, '1') ? 2 : h.starts(1, '1') ? 2 : 1;
            Mat3i m = h.starts(q, '2') ? diagonal(-1, -1, -1) : diagonal(1, 1, 1);
            m[q - 1][q - 1] = -m[q - 1][q - 1];
            h.rot(2) = m;
            for (int dd = 1; dd <= 3; ++dd) {
                // Translations are collected from all three parts. Example: "P 1 21/C 1" gives
                // operator 2 the rotation about y with t = (0, .5, .5).
                if (h.at(dd, 1) == '2' && h.at(dd, 2) == '1') h.tr(2)[dd - 1] = 0.5F;
                for (int pp = 1; pp <= 4; ++pp) {
                    const char ch = h.at(dd, pp);
                    if (ch == 'A' || ch == 'B' || ch == 'C') {
                        h.tr(2)[ch - 'A'] = 0.5F;
                    } else if (ch == 'N') {
                        for (int i = 0; i < 3; ++i)
                            if (i != dd - 1) h.tr(2)[i] = 0.5F;
                    }
                }
            }
            break;
        }
        case orthorhombic: build_orthorhombic(h); break;
        case tetragonal: build_tetragonal(h); break;
        case trigonal:
        case hexagonal: build_hexagonal_family(h); break;
        case cubic: build_cubic(h); break;
    }

    // Translations into [0, 1); the centre code follows the acentric flag.
    mod_trans(h.nops, h.acentric, h.t, &centre);
    copy_out();
}

}  // namespace zept::crystallographic_symmetry
