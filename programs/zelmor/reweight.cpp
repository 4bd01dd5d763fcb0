// Weight modifiers from t, and the files that carry them: the re-weighted
// reflections zelmor.dat and the table of Friedel pairs friedels.dat.
#include "zelmor.hpp"

#include "zept_io.hpp"
#include "zept_string_util.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace zept::zelmor {
namespace {

namespace io = zept::io;

// The answer to the equalisation question, upper-cased and left-adjusted:
// 1 equalise, 0 do not, -1 neither (asked again).
int equalise_answer(Text<80> answer) {
    if (answer.is_blank()) return 1;
    string_utilities::ucase(answer);
    const std::string_view a = adjusted(answer);
    if (a == "Y") return 1;
    if (a == "N") return 0;
    return -1;
}

// The exponent a and the scale b; an empty answer gives 1.0 and 0.1.
void ask_exponent_and_scale(float& a, float& b) {
    say("");
    say("  Please enter exponent (a) and scale (b) for converting T to a weight modifier [1.0, 0.1]: ");
    const Text<80> ab = ask_line();
    a = 1.0F;
    b = 0.1F;
    if (!ab.is_blank() && io::read_text_free(ab.view(), a, b) != io::iostat_ok)
        io::fatal_io_error("the answer '" + std::string(ab.trimmed()) + "' does not give the exponent and the scale");
}

// The modifiers b t2^(a/2), at least 1, of rows 1..n; returns their sum.
float fill_modifiers(std::size_t n, const Two_Column_Table& T, std::span<Ref_Data_Type> reflections, float a, float b,
                     bool equalise) {
    const float half_a = a / 2.0F;
    for (std::size_t i = 0; i < n; ++i) {
        float t2 = T[i][1];
        if (equalise) {
            const int m = nint(reflections[i].friedel_mate);
            if (m >= 1 && static_cast<std::size_t>(m) <= n) t2 = (T[i][1] + T[static_cast<std::size_t>(m - 1)][1]) / 2.0F;
        }
        // The power of the single-precision operands, rounded once: exact,
        // where the single-precision library power may be off by an ulp.
        const auto power = static_cast<float>(std::pow(static_cast<double>(t2), static_cast<double>(half_a)));
        const float modifier = b * power;
        // Below 1, and not a number, leave the weight as it is.
        reflections[i].weight_modifier = modifier >= 1.0F ? modifier : 1.0F;
    }

    float sum = 0.0F;
    for (std::size_t i = 0; i < n; ++i) sum = sum + reflections[i].weight_modifier;
    return sum;
}

}  // namespace

float modified_sqrtw(const Ref_Data_Type& r) noexcept { return std::sqrt(r.weight) * r.weight_modifier; }

void make_weight_modifiers(int nref, const Two_Column_Table& T, std::span<Ref_Data_Type> reflections, float goof,
                           int pair_mode) {
    static const io::Format mean_line("('  Mean re-weighting factor before normalisation is: ',f8.4)");
    float a = 1.0F;
    float b = 0.1F;
    ask_exponent_and_scale(a, b);

    bool equalise = false;
    if (pair_mode == 1) {
        say("");
        int answer = -1;
        while (answer < 0) {
            say("  Equalise Friedel weights [Y/N, default = Y]: ");
            answer = equalise_answer(ask_line());
        }
        equalise = answer == 1;
    }

    const std::size_t n = count_of(nref);
    float sum = fill_modifiers(n, T, reflections, a, b, equalise);
    // An infinite modifier, or sum, would leave weights in zelmor.dat that are
    // infinite or no numbers: such values are refused and asked again.
    while (!std::isfinite(sum)) {
        say("");
        say("  Error: with these values a weight modifier is infinite.");
        ask_exponent_and_scale(a, b);
        sum = fill_modifiers(n, T, reflections, a, b, equalise);
    }
    const float mean = sum / static_cast<float>(nref);
    say("");
    io::write_fmt(io::stdout_unit, mean_line, mean);
    const float norm = goof * mean;
    for (std::size_t i = 0; i < n; ++i) reflections[i].weight_modifier = reflections[i].weight_modifier / norm;
}

void write_dovuredoed_data(std::span<const Ref_Data_Type> reflections, int nref) {
    const std::size_t n = count_of(nref);
    std::vector<float> sqrtw(n);
    for (std::size_t i = 0; i < n; ++i) sqrtw[i] = modified_sqrtw(reflections[i]);
    static constexpr std::string_view screen[] = {
        "  File zelmor.dat contains dovuredoed data in Crystals format.",
        "  Restart Crystals type \\use zelmor.dat.",
        "  If necessary use the Crystals dovuredo facility to get a GooF near 1.",
    };
    write_list6_file("zelmor.dat", reflections, nref, sqrtw, true, screen);
}

void write_friedels_dot_dat(std::span<const Ref_Data_Type> reflections, int nref, const Two_Column_Table& T) {
    static const io::Format pair_line("(6i4,6f12.2,3G12.4)");
    io::open_file(friedels_unit, "friedels.dat", io::Access::replace);
    io::write_record(friedels_unit,
                     fsq_flag() == 1
                         ? "  h1  k1  l1  h2  k2  l2        Fc21        Fc22       sig12        T1          T2         "
                           "<|T|>  sqrtw1      sqrtw2     <sqrtw>"
                         : "  h1  k1  l1  h2  k2  l2        Fc1         Fc2        sig12        T1          T2         "
                           "<|T|>  sqrtw1      sqrtw2     <sqrtw>");
    const auto pairs = friedel_pairs(nref, reflections);
    write_rows(friedels_unit, pair_line, pairs.size(), [&](std::size_t p, std::vector<io::OutValue>& v) {
        const auto [i, j] = pairs[p];
        const Ref_Data_Type& ri = reflections[i];
        const Ref_Data_Type& rj = reflections[j];
        const auto sig12 = static_cast<float>(
            std::sqrt(static_cast<long double>(ri.sigma) * ri.sigma + static_cast<long double>(rj.sigma) * rj.sigma));
        const float ti = T[i][0];
        const float tj = T[j][0];
        const float sw1 = modified_sqrtw(ri);
        const float sw2 = modified_sqrtw(rj);
        io::detail::collect_out(v, row_indices(ri), row_indices(rj), ri.fc, rj.fc, sig12, ti, tj,
                                (std::abs(ti) + std::abs(tj)) / 2.0F, sw1, sw2, (sw1 + sw2) / 2.0F);
    });
    io::close_unit(friedels_unit);
    say("  File friedels.dat contains information of Friedel pairs (15 columns).");
}

}  // namespace zept::zelmor
