// Friedel-pair matching through the run's space group.
#include "reflections.hpp"

#include "zept_io.hpp"
#include "zept_symmetry.hpp"

#include <string>
#include <vector>

namespace zept::zelmor {

// Only the rotation part of each of the first num_reduced_ops operators of spg goes to
// match_friedel_pairs; when that count is zero, the list passed on is empty.
void find_friedels(int nref, std::span<Ref_Data_Type> reflections,
                   const crystallographic_symmetry::Space_Group_Type& spg) {
    // The reduced set: the operators without inversion and lattice centring.
    std::vector<Mat3i> rotations;
    for (int k = 0; k < spg.num_reduced_ops; ++k) rotations.push_back(spg.ops[static_cast<std::size_t>(k)].rot);
    match_friedel_pairs(nref, reflections, rotations);
}

void report_no_group(const crystallographic_symmetry::Space_Group_Type& spg, std::string_view symbol) {
    // This is silent whenever the group has reduced operators. Otherwise it writes one line to
    // standard error, naming the adjusted symbol or saying there is none, and the run goes on, as
    // main still calls find_friedels after it.
    if (spg.num_reduced_ops > 0) return;
    const std::string_view read = adjusted(symbol);
    const std::string line =
        read.empty() ? std::string("publish.cif holds no space-group symbol: no Friedel pair can be matched.")
                     : "The space-group symbol '" + std::string(read) +
                           "' of publish.cif builds no space group: no Friedel pair can be matched.";
    io::write_record(io::stderr_unit, line);
}

}  // namespace zept::zelmor
