// The reference matrices of the numerical algorithms (written by
// tools/gen_math_gen_numerics.py): each case a real or complex matrix of
// single-precision values with named double-precision references.
#pragma once

#include "zept_math_gen.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zept::test {

// A matrix from its rows.
template <class T>
math_general::Matrix<T> from_rows(std::initializer_list<std::initializer_list<T>> rows) {
    // The column count comes from the first row, and each row is expected to have as many entries.
    math_general::Matrix<T> m(rows.size(), rows.size() ? rows.begin()->size() : 0);
    std::size_t i = 0;
    for (const auto& r : rows) {
        std::size_t j = 0;
        for (T x : r) m(i, j++) = x;
        ++i;
    }
    return m;
}

struct MatrixCase {
    std::string name;
    bool complex = false;
    std::size_t rows = 0, cols = 0;
    math_general::Matrix<float> re;    // the real parts
    math_general::Matrix<float> im;    // the imaginary parts (complex cases)
    // Each reference is stored under its key from the file, with as many values as its line
    // declares.
    std::map<std::string, std::vector<double>> refs;

    bool has(const std::string& key) const { return refs.count(key) != 0; }
    const std::vector<double>& ref(const std::string& key) const { return refs.at(key); }
    // Pairs re and im element by element.
    math_general::Matrix<math_general::Complex> complex_matrix() const {
        math_general::Matrix<math_general::Complex> z(rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j) z(i, j) = {re(i, j), im(i, j)};
        return z;
    }
    math_general::Matrix<double> as_double() const {
        math_general::Matrix<double> d(rows, cols);
        // Copies the flat storage of re alone, so the imaginary parts of a complex case are
        // dropped; this relies on both matrices having rows by cols elements in the same order.
        for (std::size_t k = 0; k < re.v.size(); ++k) d.v[k] = re.v[k];
        return d;
    }
};

inline const std::vector<MatrixCase>& matrix_cases() {
    // The file is read once, on the first call, into a function-local static. A case is a header
    // "case name kind rows cols", then rows lines of cols values (real and imaginary pairs when
    // complex), then lines "key count values..." up to "end".
    static const std::vector<MatrixCase> cases = [] {
        std::vector<MatrixCase> all;
        std::ifstream in(std::string(ZEPT_TEST_DATA) + "/math_gen_matrices.txt");
        // A missing file is a non-fatal test failure, and the list is then empty.
        EXPECT_TRUE(in.good());
        std::string line;
        while (std::getline(in, line)) {
            // rfind at position 0 is a prefix test; any line outside a case that does not start
            // with "case " is skipped.
            if (line.rfind("case ", 0) != 0) continue;
            MatrixCase c;
            std::string word, kind;
            std::istringstream head(line);
            head >> word >> c.name >> kind >> c.rows >> c.cols;
            c.complex = kind == "complex";
            c.re = {c.rows, c.cols};
            c.im = {c.rows, c.cols};
            for (std::size_t i = 0; i < c.rows; ++i) {
                std::getline(in, line);
                std::istringstream row(line);
                for (std::size_t j = 0; j < c.cols; ++j) {
                    row >> c.re(i, j);
                    if (c.complex) row >> c.im(i, j);
                }
            }
            while (std::getline(in, line) && line != "end") {
                std::istringstream ref(line);
                std::string key;
                std::size_t count = 0;
                ref >> key >> count;
                std::vector<double> values(count);
                for (double& x : values) ref >> x;
                // A repeated key replaces the earlier values.
                c.refs[key] = values;
            }
            all.push_back(std::move(c));
        }
        return all;
    }();
    return cases;
}

// The cases that carry a reference of the given name, of one kind.
inline std::vector<const MatrixCase*> cases_with(const std::string& key, bool complex) {
    // The pointers refer to the static case list and stay valid for the whole run.
    std::vector<const MatrixCase*> out;
    for (const auto& c : matrix_cases())
        if (c.complex == complex && c.has(key)) out.push_back(&c);
    // An empty selection is a non-fatal failure that names the key.
    EXPECT_FALSE(out.empty()) << key;
    return out;
}

}  // namespace zept::test
