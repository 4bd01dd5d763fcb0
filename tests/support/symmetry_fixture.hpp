// Readers of the symmetry fixtures written by tools/gen_symmetry_fixtures.py,
// and of operator texts; groups built from their symbols.
#pragma once

#include "zept_core.hpp"
#include "zept_symmetry.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace symmetry_fixture {

// The tab-separated fields of every line of a fixture, comment lines skipped.
inline std::vector<std::vector<std::string>> rows(const std::string& name) {
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/" + name);
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '\t')) f.push_back(field);
        out.push_back(f);
    }
    return out;
}

inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep)) out.push_back(item);
    return out;
}

// "a,b,c,d,e,f,g,h,i": the rows of a rotation.
inline zept::Mat3i rotation(const std::string& s) {
    const auto v = split(s, ',');
    zept::Mat3i m{};
    for (int k = 0; k < 9; ++k) m[k / 3][k % 3] = std::stoi(v[k]);
    return m;
}

// "1/4", "-1/8" or "2" as a number.
inline float fraction(const std::string& s) {
    const auto slash = s.find('/');
    if (slash == std::string::npos) return std::stof(s);
    return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

// "n1,n2,n3/d": a translation as exact fractions, rounded once to single precision.
inline zept::Vec3d translation_exact(const std::string& s) {
    const auto slash = s.find('/');
    const auto v = split(s.substr(0, slash), ',');
    const double d = std::stod(s.substr(slash + 1));
    return {std::stod(v[0]) / d, std::stod(v[1]) / d, std::stod(v[2]) / d};
}

inline zept::Vec3f translation(const std::string& s) {
    const auto t = translation_exact(s);
    return {static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])};
}

// The first n operators as their Jones symbols, joined by "; ".
inline std::string op_list(std::span<const zept::Mat3i> rots, std::span<const zept::Vec3f> trs, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) {
        zept::Text<40> t;
        zept::crystallographic_symmetry::get_symsymbi(rots[k], trs[k], t);
        if (k > 0) out += "; ";
        out += t.trimmed();
    }
    return out;
}

inline std::string op_list(const zept::crystallographic_symmetry::Space_Group_Type& g, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) {
        if (k > 0) out += "; ";
        out += g.op_symbols[k].trimmed();
    }
    return out;
}

// The rotation of an operator text.
inline zept::Mat3i rot(std::string_view text) {
    zept::Mat3i r;
    zept::crystallographic_symmetry::read_xsym(text, 1, r);
    return r;
}

// The operator of a text.
inline zept::crystallographic_symmetry::Sym_Op_Type op(std::string_view text) {
    zept::crystallographic_symmetry::Sym_Op_Type o;
    zept::crystallographic_symmetry::read_xsym(text, 1, o.rot, &o.tr);
    return o;
}

// The operators of a record modulo its centring translations, in the code
// of tools/gen_spacegroup_fixtures.py: the nine rotation entries as "-",
// "0", "+", then the translation in twelfths as base-12 digits, the
// smallest over the centrings.
inline std::set<std::string> ops_mod_centring(const zept::crystallographic_symmetry::Space_Group_Type& g) {
    namespace cs = zept::crystallographic_symmetry;
    static constexpr char digits[] = "0123456789ab";
    auto twelfths = [](float t) { return ((cs::detail::nint12(t) % 12) + 12) % 12; };
    std::set<std::string> out;
    for (int k = 0; k < g.multiplicity; ++k) {
        std::string best;
        for (int c = 0; c < g.num_lattice_points; ++c) {
            std::string code;
            for (const auto& row : g.ops[k].rot)
                for (int e : row) code += e < 0 ? '-' : e == 0 ? '0' : '+';
            for (int i = 0; i < 3; ++i)
                code += digits[(twelfths(g.ops[k].tr[i]) + twelfths(g.centring_vectors[c][i])) % 12];
            if (best.empty() || code < best) best = code;
        }
        out.insert(best);
    }
    return out;
}

// The operators of a record modulo whole cells, in the code of
// tools/gen_group_transform_fixtures.py: the nine rotation entries and the
// translation in 24ths, as integers separated by ",".
inline std::set<std::string> ops_mod_cell(const zept::crystallographic_symmetry::Space_Group_Type& g) {
    std::set<std::string> out;
    for (int k = 0; k < g.multiplicity; ++k) {
        std::string c;
        for (const auto& row : g.ops[k].rot)
            for (int e : row) c += std::to_string(e) + ",";
        for (int i = 0; i < 3; ++i) {
            const long t = std::lround(24.0 * g.ops[k].tr[i]);
            c += std::to_string(((t % 24) + 24) % 24) + (i < 2 ? "," : "");
        }
        out.insert(c);
    }
    return out;
}

// The 64-bit FNV-1a hash of operator codes, sorted and joined by ";", as
// the fixtures of cctbx's groups give it.
inline std::string fnv1a64(const std::set<std::string>& codes) {
    std::string joined;
    for (const auto& c : codes) joined += (joined.empty() ? "" : ";") + c;
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char ch : joined) {
        h ^= ch;
        h *= 0x100000001b3ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// The count of a group's codes modulo whole cells and their hash.
inline std::pair<std::string, std::string> count_and_hash(
    const zept::crystallographic_symmetry::Space_Group_Type& g) {
    const auto codes = ops_mod_cell(g);
    return {std::to_string(codes.size()), fnv1a64(codes)};
}

// The group of a symbol, built by set_spacegroup.
inline zept::crystallographic_symmetry::Space_Group_Type built(std::string_view symbol) {
    zept::crystallographic_symmetry::Space_Group_Type g;
    zept::crystallographic_symmetry::set_spacegroup(symbol, g);
    return g;
}

// The group of a Hall symbol, built by set_spacegroup in mode HAL.
inline zept::crystallographic_symmetry::Space_Group_Type from_hall(std::string_view hall) {
    zept::crystallographic_symmetry::Space_Group_Type g;
    zept::crystallographic_symmetry::set_spacegroup(hall, g, std::nullopt, std::nullopt, "HAL");
    return g;
}

// A point of general position on the locus of a Wyckoff representative
// ("x,-x+1/2,1/4").
inline std::array<double, 3> point_on(std::string_view representative) {
    const zept::crystallographic_symmetry::detail::Representative rep =
        zept::crystallographic_symmetry::detail::read_representative(representative);
    const std::array<double, 3> u{0.1237, 0.3119, 0.4271};
    std::array<double, 3> p{};
    for (int i = 0; i < 3; ++i) {
        p[i] = rep.c24[i] / 24.0;
        for (int j = 0; j < 3; ++j) p[i] += rep.w[i][j] * u[j];
    }
    return p;
}

// Whether point p lies on the locus of a representative, modulo whole cells:
// p - c - n = W u for some u and a nearby cell n.
inline bool on_locus(const zept::crystallographic_symmetry::detail::Representative& rep,
                     const std::array<double, 3>& p) {
    std::vector<std::array<double, 3>> columns;  // the free directions
    for (int j = 0; j < 3; ++j)
        if (rep.w[0][j] != 0 || rep.w[1][j] != 0 || rep.w[2][j] != 0)
            columns.push_back({double(rep.w[0][j]), double(rep.w[1][j]), double(rep.w[2][j])});
    auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    for (int n = 0; n < 125; ++n) {
        std::array<double, 3> d{};
        for (int i = 0; i < 3; ++i) d[i] = p[i] - rep.c24[i] / 24.0 - (n / (i == 0 ? 1 : i == 1 ? 5 : 25) % 5 - 2);
        // Least squares over the columns (at most two: the general
        // position is no special one), then the residual.
        std::array<double, 3> fit{};
        if (columns.size() == 1) {
            const double u = dot(columns[0], d) / dot(columns[0], columns[0]);
            for (int i = 0; i < 3; ++i) fit[i] = u * columns[0][i];
        } else if (columns.size() == 2) {
            const double a = dot(columns[0], columns[0]), b = dot(columns[0], columns[1]),
                         c = dot(columns[1], columns[1]), e = dot(columns[0], d), f = dot(columns[1], d);
            const double det = a * c - b * b;
            const double u = (c * e - b * f) / det, v = (a * f - b * e) / det;
            for (int i = 0; i < 3; ++i) fit[i] = u * columns[0][i] + v * columns[1][i];
        }
        if (std::fabs(d[0] - fit[0]) + std::fabs(d[1] - fit[1]) + std::fabs(d[2] - fit[2]) < 1.0e-6) return true;
    }
    return false;
}

// Whether a special operator of cctbx's (a projection onto the locus of a
// Wyckoff position: rotation rows, then translation) fixes point p moved by
// some nearby whole cell.
inline bool fixed_in_some_cell(const std::array<double, 12>& op, const std::array<double, 3>& p) {
    for (int n = 0; n < 125; ++n) {
        const std::array<double, 3> q{p[0] + n % 5 - 2, p[1] + n / 5 % 5 - 2, p[2] + n / 25 - 2};
        bool fixed = true;
        for (int i = 0; i < 3 && fixed; ++i) {
            double s = op[9 + i];
            for (int j = 0; j < 3; ++j) s += op[3 * i + j] * q[j];
            fixed = std::fabs(s - q[i]) < 1.0e-5;
        }
        if (fixed) return true;
    }
    return false;
}

// Whether a point lies on a Wyckoff position of a group: one of its images
// lies on the locus of the position's representative.
inline bool in_position(const zept::crystallographic_symmetry::Space_Group_Type& g, const std::array<double, 3>& p,
                        std::string_view representative) {
    const auto rep = zept::crystallographic_symmetry::detail::read_representative(representative);
    for (int k = 0; k < g.multiplicity; ++k) {
        std::array<double, 3> q{};
        for (int i = 0; i < 3; ++i) {
            q[i] = g.ops[k].tr[i];
            for (int j = 0; j < 3; ++j) q[i] += g.ops[k].rot[i][j] * p[j];
        }
        if (on_locus(rep, q)) return true;
    }
    return false;
}

// Whether two representatives name one Wyckoff position of a group.
inline bool same_position(const zept::crystallographic_symmetry::Space_Group_Type& g, std::string_view a,
                          std::string_view b) {
    return in_position(g, point_on(a), b);
}

}  // namespace symmetry_fixture
