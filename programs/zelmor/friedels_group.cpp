// Friedel-pair matching through the run's space group.
#include "reflections.hpp"

#include "zept_symmetry.hpp"

#include <vector>

namespace zept::zelmor {

void find_friedels(int nref, std::span<Ref_Data_Type> reflections,
                   const crystallographic_symmetry::Space_Group_Type& spg) {
    // The reduced set: the operators without inversion and lattice centring.
    std::vector<Mat3i> rotations;
    for (int k = 0; k < spg.num_reduced_ops; ++k) rotations.push_back(spg.ops[static_cast<std::size_t>(k)].rot);
    match_friedel_pairs(nref, reflections, rotations);
}

}  // namespace zept::zelmor
