// The products of the leverages and the t-matrix over blocks of rows of the
// design matrix.
//
// Every sum keeps the order of the column-at-a-time single-precision
// accumulation, one rounding per multiplication and per addition.  The
// vector lanes hold independent sums only: the rows of a block, so that a
// lane runs through exactly the operations of the plain loop of its row and
// every instruction set gives the same bits.  The widest instruction set the
// machine has is chosen when the program starts.
#pragma once

#include "machine.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace zept::zelmor {

// A design matrix as the products see it: nobs rows of npar values, each row
// contiguous; m is the npar x npar inverse normal matrix with each column
// contiguous.
struct Product_Operands {
    const float* a = nullptr;
    const float* m = nullptr;
    std::size_t npar = 0;
};

// lev[i - first] = sum over k of C(k,i) A(i,k), C = M A^T, for the rows
// first <= i < last (0-based).
void leverage_rows(const Product_Operands& x, std::size_t first, std::size_t last, float* lev, Instruction_Set set);

// For the rows first <= i < last and each listed 0-based column q of M:
// s[(i - first) * columns.size() + c] = A(i,:) M(:,q), summed over k in order.
void column_sums(const Product_Operands& x, std::span<const std::size_t> columns, std::size_t first,
                 std::size_t last, float* s, Instruction_Set set);

}  // namespace zept::zelmor
