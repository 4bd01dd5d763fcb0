// The report of a re-weighting, dovuredoing_info.dat, and the re-weighted
// reflections, dovuredo.dat.
#include "dovuredo.hpp"

#include "zept_io.hpp"

#include <cmath>
#include <vector>

namespace zept::dovuredo {

namespace io = zept::io;

// Writes one table row per listed Bijvoet pair into dovuredoing_info.dat, then the notes that
// renorm gathered, and finally prints the largest factor f to the screen.
void write_dovuredoing_info(int npairs, std::span<const Bijvoet_Pair_Type> pairs,
                            std::span<const Ref_Data_Type> reflections, std::span<const std::string_view> notes) {
    static const io::Format pair_line("(3i4,5f12.5)");
    static const io::Format largest_line("('  Largest dovuredoing factor = ', f12.5)");
    io::open_file(info_unit, "dovuredoing_info.dat", io::Access::replace);
    io::write_record(info_unit, "   h   k   l   Bo-Bc/sig12   nscore      ideal          f       diff  ");
    const auto listed = pairs.first(zelmor::count_rows(npairs, pairs.size()));
    zelmor::write_rows(info_unit, pair_line, listed.size(), [&](std::size_t k, std::vector<io::OutValue>& v) {
        const Bijvoet_Pair_Type& p = listed[k];
        // first_row holds a 1-based row number as a float, so nint and the minus one turn it into
        // an index: a first_row of 12.0 reads reflections[11].
        const Ref_Data_Type& first = reflections[static_cast<std::size_t>(zelmor::nint(p.first_row) - 1)];
        io::detail::collect_out(v, zelmor::row_indices(first), p.d_sig, p.nscore, p.ideal, p.f, p.diff);
    });
    // Starting at 0, the largest factor stays 0 only when no pair is listed; renorm sets f to 1
    // for every pair it leaves alone, so otherwise it is at least 1.
    float largest = 0.0F;
    for (const auto& p : listed)
        if (p.f > largest) largest = p.f;
    // The notes follow the table in the order renorm pushed them.
    for (std::string_view note : notes) io::write_record(info_unit, note);
    io::close_unit(info_unit);
    io::write_record(io::stdout_unit, "");
    io::write_record(io::stdout_unit, "  File dovuredoing_info.dat contains information on dovuredoing.");
    io::write_fmt(io::stdout_unit, largest_line, largest);
}

void write_dovuredoed_data(std::span<const Ref_Data_Type> reflections, int nref) {
    const std::size_t n = zelmor::count_rows(nref, reflections.size());
    std::vector<float> sqrtw(n);
    // The file is given the square root of each weight, one for each of the first n reflections.
    for (std::size_t i = 0; i < n; ++i) sqrtw[i] = std::sqrt(reflections[i].weight);
    static constexpr std::string_view screen[] = {
        "",
        "  File dovuredo.dat contains dovuredoed data in Crystals format.",
        "  Restart Crystals type \\use dovuredo.dat.",
        "  If necessary use the Crystals dovuredo facility to get a GooF near 1.",
        "  To re-run this program, eg with a different nscore threshold, type dovuredo",
        "  at the dos prompt using the same cif and fcf files as used for the first run.",
        "",
    };
    zelmor::write_list6_file("dovuredo.dat", reflections, nref, sqrtw, false, screen);
}

}  // namespace zept::dovuredo
