// Equality of space groups by their operator texts, and the subgroups that
// keep every lattice translation of a group (translationengleiche
// subgroups).
#include "zept_string_util.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>
#include <vector>

namespace zept::crystallographic_symmetry {

namespace {

constexpr int max_texts = 15;

// The work list of generator texts: the centrings, then one or two
// operators, then the inversion.
struct Generators {
    std::array<Text<30>, max_texts> text;

    void set(int k, std::string_view op) {
        if (k >= 1 && k <= max_texts) text[k - 1] = op;
    }

    // The operators the first g texts close into, modulo whole cells and
    // sorted; empty when one is no operator or the group outgrows a record.
    std::vector<detail::Seitz> closure(int g) const {
        std::vector<detail::Seitz> given(static_cast<std::size_t>(g)), group;
        for (int k = 0; k < g; ++k) {
            Vec3f t;
            read_xsym(text[k], 1, given[k].r, &t);
            if (err_symm) return {};
            for (int i = 0; i < 3; ++i) given[k].t[i] = detail::nint12(t[i]);
        }
        if (!detail::close_group(given, group)) return {};
        std::sort(group.begin(), group.end(), [](const detail::Seitz& a, const detail::Seitz& b) {
            return std::tie(a.r, a.t) < std::tie(b.r, b.t);
        });
        return group;
    }
};

}  // namespace

bool spgr_equal(const Space_Group_Type& group1, const Space_Group_Type& group2) {
    const int n = group1.multiplicity;
    if (n <= 0 || n != group2.multiplicity || n > max_ops) return false;
    return zept::string_utilities::equal_sets_text(group1.op_symbols, n, group2.op_symbols, n);
}

void get_t_subgroups(const Space_Group_Type& spg, std::span<Space_Group_Type> subgroups, int& num_subgroups) {
    num_subgroups = 0;
    const int nc = spg.centre_code == 1 ? spg.num_reduced_ops : 2 * spg.num_reduced_ops;
    const int m = static_cast<int>(subgroups.size());
    const bool centric = spg.centre_code != 1;
    // Room for the centrings, two operators and the inversion.
    const int p = std::clamp(spg.num_lattice_points - 1, 0, max_texts - 3);
    if (nc <= 1 || nc > max_ops || (p + 1) * nc > max_ops) return;

    Generators gen;
    for (int k = 1; k <= p; ++k) gen.set(k, spg.op_symbols[k * nc].view());
    const std::string_view inversion =
        spg.num_reduced_ops < max_ops ? spg.op_symbols[spg.num_reduced_ops].view() : std::string_view();

    int n = 0;
    bool full = false;
    // The operators of the subgroups kept: a candidate that gives one of
    // them again is passed over before its construction, which identifies it.
    std::vector<std::vector<detail::Seitz>> kept;
    // One candidate from the first g texts; true when it was kept.
    auto candidate = [&](int g) {
        if (++n > m) {
            full = true;
            n = m;
            return false;
        }
        std::vector<detail::Seitz> ops = gen.closure(g);
        if (!ops.empty() && std::find(kept.begin(), kept.end(), ops) != kept.end()) {
            --n;
            return false;
        }
        Space_Group_Type& sub = subgroups[n - 1];
        set_spacegroup(" ", sub, CTextSpan(gen.text), g, "gen");
        // Operators that build no group give no entry.
        const bool built = !err_symm && sub.multiplicity > 0;
        bool duplicate = false;
        for (int k = 0; k < n - 1 && built && !duplicate; ++k) duplicate = spgr_equal(sub, subgroups[k]);
        if (!built || duplicate) {
            if (!built) init_err_symm();
            --n;
            return false;
        }
        get_hallsymb_from_gener(sub);
        kept.push_back(std::move(ops));
        return true;
    };
    auto candidate_and_extension = [&](int g) {
        if (!candidate(g) || full || !centric) return;
        gen.set(g + 1, inversion);
        candidate(g + 1);
    };

    for (int i = 2; i <= nc && !full; ++i) {
        gen.set(p + 1, spg.op_symbols[i - 1].view());
        candidate_and_extension(p + 1);
    }
    for (int i = 2; i <= nc - 1 && nc >= 3 && !full; ++i)
        for (int j = i + 1; j <= nc && !full; ++j) {
            gen.set(p + 1, spg.op_symbols[i - 1].view());
            gen.set(p + 2, spg.op_symbols[j - 1].view());
            candidate_and_extension(p + 2);
        }
    num_subgroups = n;
}

}  // namespace zept::crystallographic_symmetry
