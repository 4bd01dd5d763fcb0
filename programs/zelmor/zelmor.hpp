// The steps of a zelmor run: reading the refinement's files, leverages and
// the t-matrix, the sort menu and the result tables, weight modifiers and the
// re-weighted reflection files.
#pragma once

#include "reflections.hpp"

#include "zept_core.hpp"
#include "zept_io.hpp"

#include <array>
#include <cstdlib>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace zept::crystallographic_symmetry {
struct Space_Group_Type;
}

namespace zept::zelmor {

// Storage that comes zeroed from the system: a fresh vector of n values is
// zero without being written, so that the pages of a large matrix are first
// touched by the threads that read it in.  (Only a fresh vector: growing one
// that once held more would leave the old values.)
template <class T>
struct Zeroed_Allocator {
    using value_type = T;
    Zeroed_Allocator() = default;
    template <class U>
    Zeroed_Allocator(const Zeroed_Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) io::fatal_allocation();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    friend bool operator==(const Zeroed_Allocator&, const Zeroed_Allocator&) noexcept { return true; }
};

// The design matrix A: nobs rows of npar derivatives; each row is contiguous,
// as it is read and used.  Element (i,k) is at (i-1)*npar + k-1.
struct Design_Matrix_Type {
    std::size_t nobs = 0;
    std::size_t npar = 0;
    std::vector<float, Zeroed_Allocator<float>> v;

    void allocate(std::size_t rows, std::size_t cols) {
        nobs = rows;
        npar = cols;
        v = std::vector<float, Zeroed_Allocator<float>>(rows * cols);
    }
    float* row(std::size_t i) noexcept { return v.data() + (i - 1) * npar; }
    const float* row(std::size_t i) const noexcept { return v.data() + (i - 1) * npar; }
    float& operator()(std::size_t i, std::size_t k) noexcept { return v[(i - 1) * npar + (k - 1)]; }
    float operator()(std::size_t i, std::size_t k) const noexcept { return v[(i - 1) * npar + (k - 1)]; }
};

// The inverse normal matrix M (npar x npar); each column is contiguous, so
// that the products adding one column at a time run along memory.
struct Normal_Matrix_Type {
    std::size_t npar = 0;
    std::vector<float> v;

    void allocate(std::size_t n) { npar = n; v.assign(n * n, 0.0F); }
    const float* col(std::size_t j) const noexcept { return v.data() + (j - 1) * npar; }
    float& operator()(std::size_t i, std::size_t j) noexcept { return v[(j - 1) * npar + (i - 1)]; }
    float operator()(std::size_t i, std::size_t j) const noexcept { return v[(j - 1) * npar + (i - 1)]; }
};

// lev and T: one row of two values per observation; (i,c) is [i-1][c-1].
using Two_Column_Table = std::vector<std::array<float, 2>>;

// Units of zelmor's own files.
inline constexpr int design_unit = 11;
inline constexpr int normal_unit = 12;
inline constexpr int parameters_unit = 13;
inline constexpr int results_unit = 20;
inline constexpr int friedels_unit = 22;

// ---------------------------------------------------------------------------
// Dialogue on the console

// A record on standard output.
void say(std::string_view line);
// "=> " without ending the line, then the answer as a line of text: its
// first 80 characters, blank-padded.  The end of standard input is fatal.
Text<80> ask_line();

// ---------------------------------------------------------------------------
// The steps

void heading(std::string_view date);
void check_files(int& ok);

// publish.cif: the counts, the goodness of fit, the reciprocal metric tensor,
// the Hermann-Mauguin symbol and the space group.  Returns false when the
// file holds no records or a line too long to read.
bool get_info(int& npar, int& nref, int& nrestr, Mat3f& G, float& goof,
              crystallographic_symmetry::Space_Group_Type& spg, Text<80>& symbol);

// A must be as allocate() leaves it, all zero: a null value in the file
// leaves its element 0.
void read_design_dot_m(int npar, int nref, int nrestr, Design_Matrix_Type& A);
void read_inm(int npar, Normal_Matrix_Type& M);

void get_lev(const Normal_Matrix_Type& M, const Design_Matrix_Type& A, Two_Column_Table& lev, int npar, int nref,
             int nrestr);
// Announces and reads parameters.dat: the parameter numbers it lists, in its
// order, each number outside 1 to npar reported and left out.
std::vector<int> read_parameters_dat(int npar);
// Asks for the parameter to test and fills T.
void maket(int npar, int nref, int nrestr, const Design_Matrix_Type& A, const Normal_Matrix_Type& M,
           const Two_Column_Table& lev, Two_Column_Table& T);
// The arithmetic of maket: t of parameter p (1..npar), and the combined
// values of the parameters listed.
void make_t_single(int p, const Design_Matrix_Type& A, const Normal_Matrix_Type& M, const Two_Column_Table& lev,
                   Two_Column_Table& T);
void make_t_combined(std::span<const int> params, const Design_Matrix_Type& A, const Normal_Matrix_Type& M,
                     const Two_Column_Table& lev, Two_Column_Table& T);

void sort_data(int nref, int nrestr, Two_Column_Table& lev, Two_Column_Table& T,
               std::span<Ref_Data_Type> reflections);
void write_results(int nref, int nrestr, const Two_Column_Table& lev, const Two_Column_Table& T,
                   std::span<const Ref_Data_Type> reflections);

void make_weight_modifiers(int nref, const Two_Column_Table& T, std::span<Ref_Data_Type> reflections, float goof,
                           int pair_mode);
void write_dovuredoed_data(std::span<const Ref_Data_Type> reflections, int nref);
void write_friedels_dot_dat(std::span<const Ref_Data_Type> reflections, int nref, const Two_Column_Table& T);

// The SQRTW of a row: the square root of its weight times its modifier.
float modified_sqrtw(const Ref_Data_Type& r) noexcept;

}  // namespace zept::zelmor
