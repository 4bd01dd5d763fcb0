// The printed listings of built space groups against golden files: a
// triclinic group, a centred monoclinic one, a cubic group in both origin
// choices and a rhombohedral group on hexagonal and on rhombohedral axes.
#include "zept_symmetry.hpp"

#include "unit_records.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace cs = zept::crystallographic_symmetry;

namespace {

std::vector<std::string> golden(const std::string& name) {
    const std::string path = std::string(ZEPT_TEST_DATA) + "/listings/" + name;
    EXPECT_TRUE(std::ifstream(path).good()) << name;
    return zept::test::file_text_lines(path);
}

// On a difference the listing is left in the working directory for review.
void expect_listing(const std::string& symbol, bool full, const std::string& name) {
    cs::Space_Group_Type g;
    cs::set_spacegroup(symbol, g);
    ASSERT_FALSE(cs::err_symm) << symbol << ": " << cs::err_symm_mess.trimmed();
    const auto lines = zept::test::records_of([&](int u) {
        if (full) cs::write_spacegroup(g, u, "full");
        else cs::write_spacegroup(g, u);
    });
    const auto expected = golden(name);
    EXPECT_EQ(lines, expected) << symbol;
    if (lines != expected) {
        std::ofstream out(name + ".actual");
        for (const auto& l : lines) out << l << '\n';
    }
}

}  // namespace

TEST(SpaceGroupListing, Triclinic) { expect_listing("P -1", true, "spacegroup_P-1.txt"); }

TEST(SpaceGroupListing, CentredMonoclinic) { expect_listing("C 2/c", true, "spacegroup_C2c.txt"); }

TEST(SpaceGroupListing, CubicInBothOriginChoices) {
    expect_listing("F d -3 m:1", true, "spacegroup_Fd-3m_origin1.txt");
    expect_listing("F d -3 m", true, "spacegroup_Fd-3m_origin2.txt");
    expect_listing("F d -3 m", false, "spacegroup_Fd-3m_short.txt");
}

TEST(SpaceGroupListing, RhombohedralOnBothAxes) {
    expect_listing("R -3 m", true, "spacegroup_R-3m_hexagonal.txt");
    expect_listing("R -3 m:R", true, "spacegroup_R-3m_rhombohedral.txt");
}
