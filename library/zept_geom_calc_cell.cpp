// Neighbours of all atoms of the unit cell among the lattice translates of
// the cell's atoms, the list of distinct pair distances and the neighbouring
// matrix.
#include "zept_geom_calc.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zept::geometry_calc {

namespace {

constexpr std::string_view columns_cell =
    " Orig. extr.                    Distance     tx   ty   tz       x_ext   y_ext   z_ext";

// Neighbours allowed per atom: three times the atoms of close packing
// (density 0.74048) within dmax, in spheres of diameter 1.1 angstrom.
long long neighbour_limit(float dmax) {
    const long double q = static_cast<long double>(dmax) / 1.1L;
    const float e = static_cast<float>(0.74048L * (q * q * q));
    if (!(e >= 0.0F)) return 0;
    if (e >= 1.0e9F) return 3000000000LL;
    return 3LL * std::lround(e);
}

// The distinct pairs found so far, looked up by their distance in steps of
// 0.001: a pair within 0.001 of a listed one lies at most two steps away.
struct Pair_Index {
    std::unordered_map<long long, std::vector<int>> by_step;
    static long long step(float d) { return static_cast<long long>(std::floor(static_cast<double>(d) * 1000.0)); }
};

// Whether a pair of these two labels within 0.001 of d is listed already.
bool listed_pair(const Pair_Index& pairs, const atom_typedef::Atoms_Cell_Type& ac, float d, std::string_view name_i,
                 std::string_view name_k) {
    const long long st = Pair_Index::step(d);
    for (long long b = st - 2; b <= st + 2; ++b) {
        const auto it = pairs.by_step.find(b);
        if (it == pairs.by_step.end()) continue;
        for (int q : it->second)
            if (std::fabs(d - ac.pair_distances[static_cast<std::size_t>(q)]) <= 0.001F &&
                atom_typedef::equiv_atm(name_i, name_k, ac.pair_labels[static_cast<std::size_t>(q)]))
                return true;
    }
    return false;
}

}  // namespace

void p1_dist(float dmax, const crystal_metrics::Cell_Type& cell, const crystallographic_symmetry::Space_Group_Type& spg,
             atom_typedef::Atoms_Cell_Type& ac, std::optional<int> lun) {
    static const io::Format f_record(R"((" ",2I4,"   (",a,")-(",a,"):",f10.4,"   ",a,"  ",3F8.4))");
    const bool print = lun && *lun > 0;
    init_err_geom();
    const long long limit = neighbour_limit(dmax);
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(ac.natoms, 0)), ac.labels.size(), ac.xyz.size()});
    const long long room = std::min<long long>(limit, ac.allocated ? ac.max_neighbours : 0);
    const std::size_t pair_room = ac.pair_distances.size();

    // A refused search leaves the record without neighbours or pairs.
    auto name = [&](std::size_t k) { return ac.labels[k].view().substr(0, 6); };
    auto refused = [&] {
        std::fill_n(ac.neighbour_count.begin(), std::min(n, ac.neighbour_count.size()), 0);
        ac.num_pairs = 0;
    };
    if (detail::refused_search_input(dmax, cell, n, [&](std::size_t k) -> const Vec3f& { return ac.xyz[k]; }, name))
        return refused();
    const Vec3i range = detail::ranges_rounded(dmax, cell, 3.0F);
    const int nlat = std::clamp(spg.num_lattice_points, 1, crystallographic_symmetry::max_lattice_points);
    detail::Search_Work& work = detail::search_work();
    detail::Box_Search& s = work.search;
    s.base.assign(ac.xyz.begin(), ac.xyz.begin() + static_cast<std::ptrdiff_t>(n));
    detail::setup_box_search(s, cell.Cr_Orth_cel, detail::plane_spacings(cell), dmax, range, 1,
                             std::span<const Vec3f>(spg.centring_vectors.data(), static_cast<std::size_t>(nlat)));
    if (detail::refused(s, name)) return refused();

    Pair_Index pairs;
    int m = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f xo = ac.xyz[i];
        const std::string_view name_i = ac.labels[i].view().substr(0, 6);
        if (print) detail::write_atom_heading(*lun, dmax, name_i, xo, columns_cell);
        long long c = 0;
        bool failed = false;
        for (const detail::Trial& t : detail::box_search_neighbours(work, xo, detail::Limits::extended)) {
            const std::size_t k = static_cast<std::size_t>(t.k - 1);
            const std::string_view name_k = ac.labels[k].view().substr(0, 6);
            const float d = t.d;
            if (print) {
                Text<16> tt;
                string_utilities::frac_trans_1dig(t.t, tt);
                io::write_fmt(*lun, f_record, static_cast<int>(i) + 1, t.k, name_i, name_k, d, tt, t.xr);
            }
            ++c;
            if (c > limit || c > room) {
                failed = true;
                break;
            }
            const std::size_t e = ac.nb(i, static_cast<std::size_t>(c - 1));
            ac.neighbour_index[e] = t.k;
            ac.neighbour_distance[e] = d;
            ac.neighbour_translation[e] = t.t;
            if (!listed_pair(pairs, ac, d, name_i, name_k)) {
                if (static_cast<std::size_t>(m) == pair_room) {
                    failed = true;
                    break;
                }
                ac.pair_distances[static_cast<std::size_t>(m)] = d;
                ac.pair_labels[static_cast<std::size_t>(m)] = atom_typedef::wrt_lab(name_i, name_k);
                pairs.by_step[Pair_Index::step(d)].push_back(m);
                ++m;
            }
        }
        if (failed) {
            err_geom = true;
            err_geom_mess = "Too many connected atoms! in sub. P1_dist";
            return;
        }
        ac.neighbour_count[i] = static_cast<std::int32_t>(c);
    }
    ac.num_pairs = m;
    if (!print) return;

    static const io::Format f_rule("(/,/,a)"), f_a("(a)"), f_build("(a,i4,a)");
    io::write_fmt(*lun, f_rule, " -------------------");
    io::write_fmt(*lun, f_a, " Neighbouring matrix");
    io::write_fmt(*lun, f_a, " -------------------");
    io::write_record(*lun, "");
    const int nn = static_cast<int>(n);
    const io::Format f_head(nn > 0 ? io::format_line(f_build, "(a,", nn, "i3)") : "(a)");
    std::vector<int> columns(n);
    for (std::size_t k = 0; k < n; ++k) columns[k] = static_cast<int>(k) + 1;
    io::write_fmt(*lun, f_head, "     ", columns);
    io::write_record(*lun, "");
    const io::Format f_row(io::format_line(f_build, "(i3,a,", nn, "i3)"));
    // Row i of the matrix counts the neighbours of atom i by the atom they
    // come from: every neighbour found is in the record, since none overflowed.
    std::vector<int> row(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(row.begin(), row.end(), 0);
        for (int c = 0; c < ac.neighbour_count[i]; ++c)
            ++row[static_cast<std::size_t>(ac.neighbour_index[ac.nb(i, static_cast<std::size_t>(c))] - 1)];
        io::write_fmt(*lun, f_row, static_cast<int>(i) + 1, "  ", row);
    }
    io::write_record(*lun, "");
}

}  // namespace zept::geometry_calc
