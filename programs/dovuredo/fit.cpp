// The robust straight line through the normal probability plot of the
// pairs: iteratively re-weighted least squares with Tukey's biweight.
#include "dovuredo.hpp"

#include "zept_io.hpp"

#include <cmath>
#include <vector>

namespace zept::dovuredo {

namespace io = zept::io;

void linearlsq(int n, std::span<const std::array<float, 2>> points, std::span<const float> weights,
               std::array<float, 2>& coefficients) {
    // Rows (v x, v) of the design matrix and right-hand sides v y, v = sqrt(w);
    // the normal matrix and A^T b summed in single precision in point order.
    float n11 = 0.0F, n12 = 0.0F, n22 = 0.0F, b1 = 0.0F, b2 = 0.0F;
    for (std::size_t i = 0; i < zelmor::count_rows(n, points.size()); ++i) {
        const float v = std::sqrt(weights[i]);
        const float vx = v * points[i][0];
        const float vy = v * points[i][1];
        n11 = n11 + vx * vx;
        n12 = n12 + vx * v;
        n22 = n22 + v * v;
        b1 = b1 + vx * vy;
        b2 = b2 + v * vy;
    }
    const float det = n11 * n22 - n12 * n12;
    const float i11 = n22 / det, i12 = -n12 / det, i21 = -n12 / det, i22 = n11 / det;
    coefficients = {i11 * b1 + i12 * b2, i21 * b1 + i22 * b2};
}

bool fit(int n, std::span<Bijvoet_Pair_Type> pairs) {
    static const io::Format junk_line("(i4, 3f12.5)");
    constexpr int max_passes = 100;
    constexpr float biweight = 6.0F;
    const std::size_t np = zelmor::count_rows(n, pairs.size());
    std::vector<std::array<float, 2>> xy(np);
    for (std::size_t i = 0; i < np; ++i) xy[i] = {pairs[i].nscore, pairs[i].d_sig};
    io::write_record(io::stdout_unit, "");
    std::vector<float> w(np, 1.0F);
    std::vector<float> r2(np);
    std::array<float, 2> line{};
    float previous = 0.0F;
    for (int pass = 1; pass <= max_passes; ++pass) {
        linearlsq(n, xy, w, line);
        float sum = 0.0F;
        for (std::size_t i = 0; i < np; ++i) {
            const float r = xy[i][1] - (line[0] * xy[i][0] + line[1]);
            r2[i] = r * r;
            sum = sum + w[i] * r2[i];
        }
        const float s = std::sqrt(sum / static_cast<float>(n - 2));
        // The first pass has no scale to compare with.  A scale of 0 (every
        // point on the line) ends the iteration with this line rather than
        // dividing by it.
        if (s == 0.0F || std::isnan(s)) break;
        if (pass > 1 && !(std::abs(s - previous) > 0.0001F)) break;
        previous = s;
        for (std::size_t i = 0; i < np; ++i) {
            const float u = std::sqrt(r2[i]) / s;
            const float t = u / biweight;
            w[i] = u < biweight ? (1.0F - t * t) * (1.0F - t * t) : 0.0F;
        }
    }

    io::open_file(junk_unit, "junk.dat", io::Access::replace);
    zelmor::write_rows(junk_unit, junk_line, np, [&](std::size_t i, std::vector<io::OutValue>& v) {
        io::detail::collect_out(v, static_cast<int>(i + 1), xy[i][0], xy[i][1], w[i]);
    });
    io::close_unit(junk_unit);

    for (auto& p : pairs.first(np)) {
        p.ideal = line[0] * p.nscore + line[1];
        p.diff = std::abs(p.ideal - p.d_sig);
    }
    return std::isfinite(line[0]) && std::isfinite(line[1]);
}

}  // namespace zept::dovuredo
