// Linear dependence of a vector and the rows or columns of a matrix, by the
// double-precision numerical rank of the matrix with the vector appended.
// The complex variant stands for each complex row or column z by the real
// rows or columns of z and i z, so that the real rank is twice the complex
// one.
#include "zept_math_gen.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

namespace zept::math_general {

namespace {

constexpr double rank_tolerance = 1.0e-6;

// Real and imaginary parts of the element types, the real ones with no
// imaginary part.
double re(float x) { return x; }
double re(int x) { return x; }
double re(Complex z) { return z.real(); }
double im(Complex z) { return z.imag(); }

template <class T>
void dependence(std::span<const T> a, int na, MatView<const T> b, int mb, int nb, bool& dependent, char variant) {
    constexpr bool complex = std::is_same_v<T, Complex>;
    constexpr int k = complex ? 2 : 1;  // real rows or columns per vector
    init_err_mathgen();
    dependent = true;
    const std::string who = std::string(" Linear_Dependent") + variant + ": ";
    // A negative count describes no part of the arrays either.
    if (mb < 0 || nb < 0 || na < 0 || mb > static_cast<int>(b.rows) || nb > static_cast<int>(b.cols) ||
        na > static_cast<int>(a.size())) {
        err_mathgen = true;
        set_message(err_mathgen_mess, who + "Error in dimension of input matrix or vector");
        return;
    }
    const bool as_row = na == nb;
    if (!as_row && na != mb) {
        err_mathgen = true;
        set_message(err_mathgen_mess, who + "input dimension of vector incompatible with matrix");
        return;
    }
    // A not-a-number has no rank to find: the decomposition would fail on it
    // and name itself.
    const auto finite = [](const T& x) { return detail::finite_value(x); };
    if (!std::all_of(a.begin(), a.begin() + na, finite) ||
        !detail::finite_block(b, static_cast<std::size_t>(mb), static_cast<std::size_t>(nb))) {
        err_mathgen = true;
        set_message(err_mathgen_mess, who + "an element of the vector or of the matrix is not finite");
        return;
    }
    // More vectors than components are always dependent.
    if (as_row ? na < mb + 1 : na < nb + 1) return;

    const auto order = static_cast<std::size_t>(k * std::max(mb + 1, nb + 1));
    Matrix<double> c(order, order, 0.0);
    const auto um = static_cast<std::size_t>(mb), un = static_cast<std::size_t>(nb);
    const auto ua = static_cast<std::size_t>(na);
    // Both cases are filled as vectors by length: element (vector, component)
    // is c(i, j) when the vectors are rows and c(j, i) when they are columns.
    auto put = [&](std::size_t i, std::size_t j, double x) {
        if (as_row)
            c(i, j) = x;
        else
            c(j, i) = x;
    };
    const std::size_t vectors = as_row ? um : un, length = as_row ? un : um;
    for (std::size_t v = 0; v < vectors; ++v)
        for (std::size_t j = 0; j < length; ++j) {
            const T x = as_row ? b(v, j) : b(j, v);
            put(v, j, re(x));
            if constexpr (complex) {
                put(v, length + j, im(x));
                put(vectors + v, j, -im(x));
                put(vectors + v, length + j, re(x));
            }
        }
    for (std::size_t j = 0; j < ua; ++j) {
        put(k * vectors, j, re(a[j]));
        if constexpr (complex) {
            put(k * vectors, ua + j, im(a[j]));
            put(k * vectors + 1, j, -im(a[j]));
            put(k * vectors + 1, ua + j, re(a[j]));
        }
    }
    int r = 0;
    rank_dp(c.view(), rank_tolerance, r);
    const int full = as_row ? std::min(k * nb, k * mb + k) : std::min(k * mb, k * nb + k);
    if (r == full) dependent = false;
}

}  // namespace

void linear_dependentr(std::span<const float> a, int na, MatView<const float> b, int mb, int nb, bool& dependent) {
    dependence(a, na, b, mb, nb, dependent, 'R');
}

void linear_dependenti(std::span<const int> a, int na, MatView<const int> b, int mb, int nb, bool& dependent) {
    dependence(a, na, b, mb, nb, dependent, 'I');
}

void linear_dependentc(std::span<const Complex> a, int na, MatView<const Complex> b, int mb, int nb,
                       bool& dependent) {
    dependence(a, na, b, mb, nb, dependent, 'C');
}

}  // namespace zept::math_general
