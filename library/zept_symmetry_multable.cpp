// The multiplication table of the operators of a space group.
#include "zept_symmetry.hpp"

#include <algorithm>
#include <string>

namespace zept::crystallographic_symmetry {

void set_spg_mult_table(const Space_Group_Type& spg, MatView<int> table, std::optional<bool> all_ops) {
    for (std::size_t i = 0; i < table.rows; ++i)
        for (std::size_t j = 0; j < table.cols; ++j) table(i, j) = 0;
    const bool whole_cell = all_ops.value_or(false);
    int n = whole_cell ? spg.multiplicity : spg.centre_code == 1 ? spg.num_reduced_ops : 2 * spg.num_reduced_ops;
    const std::string_view lattice = whole_cell ? std::string_view("P") : spg.lattice_letter.view();
    if (n <= 0) return;
    // A table without room for every product, or a count beyond the
    // operators a record holds, would be filled only in part.
    if (n > max_ops || table.rows < static_cast<std::size_t>(n) || table.cols < static_cast<std::size_t>(n)) {
        detail::set_error(" Multiplication table too small for the " + std::to_string(std::min(n, 999)) +
                          " operators of the space group");
        return;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const Sym_Op_Type product = product_symop(spg.ops[i], spg.ops[j]);
            int found = 0;
            // The rotations first: the cheaper half of the equivalence.
            for (int k = 0; k < n && found == 0; ++k)
                if (spg.ops[k].rot == product.rot && equiv_symop(product, spg.ops[k], lattice)) found = k + 1;
            if (found == 0) {
                detail::set_error(" Problems constructing the multiplication Table of the space group: " +
                                  std::string(spg.hm_symbol.trimmed()));
                return;
            }
            table(i, j) = found;
        }
}

}  // namespace zept::crystallographic_symmetry
