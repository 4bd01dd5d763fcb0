// Helpers for tests of the library's tables: reading a tab-separated fixture
// and checking the allocate, refill and release cycle of a table filled on
// demand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zept::test {

// The fields of every line of a fixture in tests/data that is neither empty
// nor a comment (#).
inline std::vector<std::vector<std::string>> read_tsv(const std::string& name) {
    std::ifstream in(std::string(ZEPT_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
        lines.push_back(fields);
    }
    return lines;
}

// The first fill allocates `rows` rows, a second one keeps the storage and
// restores changed rows whole, a release frees the storage (twice is
// harmless), and a fill after it allocates and fills again.  `same` compares
// two rows field by field.
template <class Row, class Same>
void expect_fill_cycle(std::vector<Row>& table, void (*set)(), void (*remove)(), std::size_t rows, Same same) {
    remove();
    remove();
    EXPECT_TRUE(table.empty());
    set();
    ASSERT_EQ(table.size(), rows);
    const auto* storage = table.data();
    const std::vector<Row> first = table;
    std::memset(static_cast<void*>(&table.front()), 'x', sizeof(Row));
    std::memset(static_cast<void*>(&table.back()), 0, sizeof(Row));
    set();
    EXPECT_EQ(table.data(), storage);
    for (std::size_t i = 0; i < rows; ++i) EXPECT_TRUE(same(table[i], first[i])) << "row " << i + 1;
    remove();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.capacity(), 0u);
    set();
    ASSERT_EQ(table.size(), rows);
    EXPECT_TRUE(same(table.back(), first.back()));
}

}  // namespace zept::test
