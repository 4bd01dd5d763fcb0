// Normal scores of the Bijvoet pairs and the re-weighting of the pairs that
// stand out from the robust line through them.
#include "dovuredo.hpp"

#include "zept_io.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace zept::dovuredo {
namespace {

namespace io = zept::io;
namespace su = zept::string_utilities;

bool positive_weight(const Ref_Data_Type& r) { return r.weight > 0.0F && std::isfinite(r.weight); }

// The threshold; an empty answer gives 1.  An answer that is no number ends
// the run; an infinity, a NaN or a value beyond single precision would
// compare with no score as meant, and is asked again.
float ask_threshold() {
    for (;;) {
        io::write_partial(io::stdout_unit,
                          "  Please enter nscore threshold value for applying dovuredoing (default = 1) => ");
        std::string answer;
        io::read_record(io::stdin_unit, answer);
        const Text<80> line(answer);
        float threshold = 1.0F;
        if (line.is_blank()) return threshold;
        const auto kind = su::detail::number_word(zelmor::first_entry(line.view()), {.plus = true});
        if (kind != su::detail::Number_Word::not_finite && kind != su::detail::Number_Word::beyond) {
            if (kind == su::detail::Number_Word::malformed ||
                io::read_text_free(line.view(), threshold) != io::iostat_ok)
                io::fatal_io_error("the threshold '" + std::string(line.trimmed()) + "' is not a number");
            // "1d39" is read as an infinity.
            if (std::isfinite(threshold)) return threshold;
        }
        io::write_record(io::stdout_unit, "");
        io::write_record(io::stdout_unit, "  Error: the threshold '" + std::string(line.trimmed()) +
                                              "' is not a finite number in single precision.");
    }
}

}  // namespace

void renorm(int nref, std::span<Ref_Data_Type> reflections,
            std::span<const std::array<std::size_t, 2>> matched) {
    static const io::Format summary(
        "('  Number of Bijvoet pairs dovuredoed = ', i6, ' out of ', i6, ' using theshold = ', f6.2)");
    static const io::Format left_out_summary(
        "('  Bijvoet pairs left out, a member having no positive weight: ', i6)");
    static const io::Format left_out_line("(6i4, '  left out: a member has no positive weight')");
    static const io::Format kept_summary(
        "('  Bijvoet pairs that keep their weights, the factor making them infinite: ', i6)");
    static const io::Format kept_line("(6i4, '  keeps its weights: the factor makes them infinite')");
    const float threshold = ask_threshold();

    // The table holds the pairs actually found.  A pair with a member whose
    // weight is not positive has no finite s.u.: it is kept out of the
    // analysis and its weights stay as read.
    number_of_bijvoet_pairs(nref, reflections);
    std::vector<Bijvoet_Pair_Type> pairs;
    std::vector<std::string> notes;
    int left_out = 0;
    for (const auto& [i, j] : matched) {
        const Ref_Data_Type& ri = reflections[i];
        const Ref_Data_Type& rj = reflections[j];
        if (!positive_weight(ri) || !positive_weight(rj)) {
            notes.push_back(io::format_line(left_out_line, zelmor::row_indices(ri), zelmor::row_indices(rj)));
            ++left_out;
            continue;
        }
        Bijvoet_Pair_Type p;
        p.first_row = static_cast<float>(i + 1);
        p.mate_row = static_cast<float>(j + 1);
        float bo = 0.0F, bc = 0.0F;
        pair_differences(ri, rj, bo, bc, p.sig12, p.d_sig);
        p.bo_minus_bc = bo - bc;
        pairs.push_back(p);
    }
    const int npairs = static_cast<int>(pairs.size());

    std::vector<float> keys(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) keys[k] = pairs[k].d_sig;
    std::vector<int> order(pairs.size());
    math_general::sort_r(keys, npairs, order);
    for (std::size_t rank = 1; rank <= pairs.size(); ++rank) {
        Bijvoet_Pair_Type& p = pairs[static_cast<std::size_t>(order[rank - 1] - 1)];
        p.plot_position = static_cast<float>((static_cast<long double>(rank) - 0.5L) / npairs);
        p.nscore = invnorm(p.plot_position);
    }

    // A line needs three pairs at least (its scale divides by npairs - 2).
    bool fitted = false;
    if (npairs >= 3) {
        fitted = fit(npairs, pairs);
        if (!fitted) notes.emplace_back("  No straight line could be fitted: no pair is dovuredoed.");
    } else {
        // No line, so no fitted points: junk.dat is left empty.
        io::write_record(io::stdout_unit, "");
        io::open_file(junk_unit, "junk.dat", io::Access::replace);
        io::close_unit(junk_unit);
        notes.emplace_back("  Too few Bijvoet pairs for a straight line (3 or more needed): no pair is dovuredoed.");
    }
    if (!fitted) io::write_record(io::stdout_unit, notes.back());

    int reweighted = 0;
    int kept = 0;
    for (auto& p : pairs) {
        p.f = 1.0F;
        if (!fitted || !(std::abs(p.nscore) > threshold)) continue;
        float f = p.bo_minus_bc / (p.sig12 * p.ideal);
        // 0/0: the pair lies on the line at zero, its weights are right.
        if (std::isnan(f)) f = 1.0F;
        Ref_Data_Type& first = reflections[static_cast<std::size_t>(zelmor::nint(p.first_row) - 1)];
        Ref_Data_Type& mate = reflections[static_cast<std::size_t>(zelmor::nint(p.mate_row) - 1)];
        const float w1 = first.weight / (f * f);
        const float w2 = mate.weight / (f * f);
        // A factor of 0 (a pair without a difference where the line expects
        // one), or one so small that the weights overflow, would make them
        // infinite: the pair keeps its weights.
        if (!std::isfinite(w1) || !std::isfinite(w2)) {
            notes.push_back(io::format_line(kept_line, zelmor::row_indices(first), zelmor::row_indices(mate)));
            ++kept;
            continue;
        }
        p.f = f;
        first.weight = w1;
        mate.weight = w2;
        ++reweighted;
    }
    io::write_fmt(io::stdout_unit, summary, reweighted, npairs, threshold);
    if (left_out > 0) io::write_fmt(io::stdout_unit, left_out_summary, left_out);
    if (kept > 0) io::write_fmt(io::stdout_unit, kept_summary, kept);

    std::vector<std::string_view> note_views(notes.begin(), notes.end());
    write_dovuredoing_info(npairs, pairs, reflections, note_views);
}

}  // namespace zept::dovuredo
