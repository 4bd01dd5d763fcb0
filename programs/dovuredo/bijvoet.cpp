// The wR2 check, the Bijvoet differences of the matched pairs (fcf.dat), the
// inverse normal distribution and the count of pairs.
#include "dovuredo.hpp"

#include "zept_io.hpp"

#include <cmath>
#include <vector>

namespace zept::dovuredo {
namespace {

namespace io = zept::io;

using zelmor::nint;
using zelmor::row_indices;

// Acklam's rational approximation, coefficients as single-precision values.
constexpr float a[] = {-39.69683F, 220.9461F, -275.9285F, 138.35776F, -30.664799F, 2.5066283F};
// b holds five coefficients, and the constant term 1 is added in invnorm, so the central region's
// denominator has the same degree as its numerator.
constexpr float b[] = {-54.476097F, 161.58583F, -155.69897F, 66.801315F, -13.280682F};
constexpr float c[] = {-0.007784894F, -0.32239646F, -2.4007583F, -2.5497324F, 4.3746643F, 2.938164F};
constexpr float d[] = {0.007784696F, 0.32246712F, 2.4451342F, 3.7544086F};

// Evaluates the c-over-d rational function in extended precision at q, where invnorm passes q =
// sqrt(-2 ln p) for the lower tail. invnorm negates the result for the upper tail.
long double tail(float q) {
    const long double x = q;
    return (((((c[0] * x + c[1]) * x + c[2]) * x + c[3]) * x + c[4]) * x + c[5]) /
           ((((d[0] * x + d[1]) * x + d[2]) * x + d[3]) * x + 1.0L);
}

}  // namespace

// Sums w(Fo-Fc)^2 and w Fo^2 over the first count_rows rows. Each term is formed in long double
// and added in float. With no rows both sums are 0, and the printed root is NaN.
void calc_wr2(std::span<const Ref_Data_Type> reflections, int nref) {
    static const io::Format wr2_line("('  Check: The wR2 factor is :', f8.5,'%')");
    float residual = 0.0F;
    float observed = 0.0F;
    for (std::size_t i = 0; i < zelmor::count_rows(nref, reflections.size()); ++i) {
        const Ref_Data_Type& r = reflections[i];
        const long double delta = static_cast<long double>(r.fo) - r.fc;
        residual = residual + static_cast<float>(r.weight * delta * delta);
        observed = observed + static_cast<float>(static_cast<long double>(r.weight) * r.fo * r.fo);
    }
    const float root = std::sqrt(residual / observed);
    // Printed as a percentage: a root of 0.05 prints as 5.00000.
    io::write_fmt(io::stdout_unit, wr2_line, 100.0F * root);
    io::write_record(io::stdout_unit, "");
}

void pair_differences(const Ref_Data_Type& ri, const Ref_Data_Type& rj, float& bo, float& bc, float& sig12,
                      float& d_sig) {
    bo = static_cast<float>(static_cast<long double>(ri.fo) - rj.fo);
    bc = static_cast<float>(static_cast<long double>(ri.fc) - rj.fc);
    // The weights are taken as inverse variances. For example, w1 = w2 = 4 gives sqrt(0.25 + 0.25)
    // ≈ 0.707.
    sig12 = static_cast<float>(std::sqrt(1.0L / ri.weight + 1.0L / rj.weight));
    d_sig = (bo - bc) / sig12;
}

void write_fcf_dot_dat(std::span<const Ref_Data_Type> reflections,
                       std::span<const std::array<std::size_t, 2>> pairs) {
    static const io::Format pair_line("(6i4,7f12.2,f12.4)");
    io::open_file(fcf_dat_unit, "fcf.dat", io::Access::replace);
    io::write_record(fcf_dat_unit, "  h1  k1  l1  h2  k2  l2        Fo21        Fo22        Fc21        Fc22        Bo    "
                                   "      Bc         sig12      D/sig");
    // Writes one row per matched pair: the six indices, then Fo, Fc, Bo, Bc and sig12 under f12.2,
    // and D/sig under f12.4.
    zelmor::write_rows(fcf_dat_unit, pair_line, pairs.size(), [&](std::size_t p, std::vector<io::OutValue>& v) {
        const auto [i, j] = pairs[p];
        const Ref_Data_Type& ri = reflections[i];
        const Ref_Data_Type& rj = reflections[j];
        float bo = 0.0F, bc = 0.0F, sig12 = 0.0F, d_sig = 0.0F;
        pair_differences(ri, rj, bo, bc, sig12, d_sig);
        io::detail::collect_out(v, row_indices(ri), row_indices(rj), ri.fo, rj.fo, ri.fc, rj.fc, bo, bc, sig12,
                                d_sig);
    });
    io::close_unit(fcf_dat_unit);
    io::write_record(io::stdout_unit, "  File fcf.dat contains information on Friedel pairs (14 columns).");
    io::write_record(io::stdout_unit, "");
}

int number_of_bijvoet_pairs(int nref, std::span<const Ref_Data_Type> reflections) {
    int count = 0;
    // Each pair marks both of its rows with friedel_mate, so an even count halves: 10 marked rows
    // give 5 pairs. An odd count prints the message and returns the unhalved row count.
    for (std::size_t i = 0; i < zelmor::count_rows(nref, reflections.size()); ++i)
        if (reflections[i].friedel_mate > 0.01F) ++count;
    if (count % 2 == 0) return count / 2;
    io::write_record(io::stdout_unit, "Error in function number_of_Bijvoet_pairs.");
    return count;
}

float invnorm(float p) {
    constexpr float p_low = 0.02425F;
    constexpr float p_high = 1.0F - p_low;
    // p = 0.01 takes this branch with q = sqrt(-2 ln 0.01) ≈ 3.035.
    if (!(p >= p_low))  // a value that is not a number goes here too
        return static_cast<float>(tail(static_cast<float>(std::sqrt(-2.0L * std::log(static_cast<long double>(p))))));
    // Uses 1 - p in place of p and negates, so in the tails invnorm(1 - p) equals -invnorm(p).
    if (p > p_high)
        return static_cast<float>(
            -tail(static_cast<float>(std::sqrt(-2.0L * std::log(1.0L - static_cast<long double>(p))))));
    // Uses a rational function of r = q^2 multiplied by q, so the result is odd in q, and p = 0.5
    // gives 0.
    const float q = p - 0.5F;
    const float r = q * q;
    const long double x = r;
    return static_cast<float>((((((a[0] * x + a[1]) * x + a[2]) * x + a[3]) * x + a[4]) * x + a[5]) * q /
                              (((((b[0] * x + b[1]) * x + b[2]) * x + b[3]) * x + b[4]) * x + 1.0L));
}

}  // namespace zept::dovuredo
