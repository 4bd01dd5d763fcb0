// Line arrays for the tests of the file-format readers: written inline or
// read from the fixtures under tests/data/formats.
#pragma once

#include "zept_core.hpp"
#include "zept_string_util.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace zept::test {

using Lines = std::vector<Text<132>>;

inline Lines to_lines(const std::vector<std::string>& text) {
    Lines l;
    for (const auto& t : text) l.emplace_back(t);
    return l;
}

inline Lines lines_of(std::initializer_list<std::string> text) { return to_lines(text); }

inline std::string formats_data(const std::string& name) { return std::string(ZEPT_TEST_DATA) + "/formats/" + name; }
inline std::string molecules_data(const std::string& name) { return std::string(ZEPT_TEST_DATA) + "/molecules/" + name; }

// A file read as the readers' callers read a file.
inline Lines file_lines(const std::string& path) {
    int n = 0;
    string_utilities::number_lines(path, n);
    Lines l(static_cast<std::size_t>(n));
    string_utilities::reading_lines(path, n, l);
    return l;
}

inline Lines fixture_lines(const std::string& name) { return file_lines(formats_data(name)); }

inline int last(const Lines& l) { return static_cast<int>(l.size()); }

// The six cell constants of a cubic cell of edge `a`, as CIF items side by
// side on one line.
inline std::string cubic_cif_cell(const std::string& a) {
    return "_cell_length_a " + a + " _cell_length_b " + a + " _cell_length_c " + a +
           " _cell_angle_alpha 90 _cell_angle_beta 90 _cell_angle_gamma 90";
}

}  // namespace zept::test
