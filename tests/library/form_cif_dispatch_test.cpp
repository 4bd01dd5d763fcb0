// Whole files: file lists of present files, and every reader of a file by
// name given one that is empty or cannot be read.
#include "unit_records.hpp"
#include "zept_form_cif.hpp"
#include "zept_molecules.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;

namespace {

struct TempFile {
    std::string path;
    TempFile(const std::string& name, const std::string& bytes) : path(temp_path(name)) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

}  // namespace

TEST(FileList, ReadsEveryLineWholeAndPadded) {
    TempFile f("list.txt", "first\r\n\n" + std::string(140, 'x') + "\n");
    File_List_Type list;
    list.nlines = 9;
    init_err_form();
    err_form = true;  // a state set earlier stays set
    file_to_filelist(f.path + "   ", list);
    EXPECT_TRUE(err_form);
    ASSERT_EQ(list.nlines, 3);
    ASSERT_EQ(list.line.size(), 3U);
    // Every line as wide as the longest, none cut.
    ASSERT_EQ(list.line.width(), 140U);
    EXPECT_EQ(list.line[0].trimmed(), "first");
    EXPECT_TRUE(zept::is_blank(list.line[1]));
    EXPECT_EQ(list.line[2].view(), std::string(140, 'x'));

    TempFile one("one.txt", "\n");
    init_err_form();
    file_to_filelist(one.path, list);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(list.nlines, 1);
}

// Short files keep the width of 132; a line beyond the 2048 characters of a
// CIF line is refused with its number, never cut.
TEST(FileList, LinesNarrowerThanTheMinimumAndLongerThanTheMaximum) {
    TempFile short_lines("short.txt", "a\nb");
    File_List_Type list;
    init_err_form();
    file_to_filelist(short_lines.path, list);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(list.line.width(), 132U);
    EXPECT_EQ(list.nlines, 2);

    TempFile widest("widest.txt", "a\n" + std::string(2048, 'y') + "\n");
    file_to_filelist(widest.path, list);
    EXPECT_FALSE(err_form);
    EXPECT_EQ(list.line[1].view(), std::string(2048, 'y'));

    TempFile too_long("too_long.txt", "a\nb\n" + std::string(2049, 'z') + "\nc\n");
    file_to_filelist(too_long.path, list);
    EXPECT_TRUE(err_form);
    EXPECT_EQ(err_form_mess.trimmed(), "The file " + too_long.path + ": Line 3 is longer than 2048 characters");
    EXPECT_EQ(list.nlines, 0);
    EXPECT_TRUE(list.line.empty());
}

// Every reader of a structure file by name says why a file cannot be read,
// and "contains nothing" only of one that is empty; each leaves nothing read.
TEST(StructureFiles, FileThatCannotBeReadOrIsEmptyIsNamedAsSuch) {
    TempFile empty("empty.txt", "");
    Unreadable_Paths unreadable;
    std::vector<Unreadable_Paths::Case> cases = unreadable.cases;
    cases.push_back({empty.path, "The file " + empty.path + " contains nothing"});
    using Read = std::function<void(const std::string&)>;
    const std::pair<const char*, Read> readers[] = {
        {"file_to_filelist",
         [](const std::string& name) {
             File_List_Type list;
             list.nlines = 2;
             list.line.resize(2);
             init_err_form();
             file_to_filelist(name, list);
             EXPECT_EQ(list.nlines, 0);
             EXPECT_TRUE(list.line.empty());
         }},
        {"readn_set_xtal_structure_split",
         [](const std::string& name) {
             zept::crystal_metrics::Cell_Type cell;
             zept::crystallographic_symmetry::Space_Group_Type spg;
             zept::atom_typedef::Atom_List_Type atoms;
             File_List_Type list;
             list.nlines = 2;
             readn_set_xtal_structure_split(name, cell, spg, atoms, "cif", std::nullopt, nullptr, &list);
             EXPECT_EQ(list.nlines, 0);
             EXPECT_EQ(atoms.natoms, 0);
         }},
        {"readn_set_xtal_structure_molcr",
         [](const std::string& name) {
             zept::molecular_crystals::Molecular_Crystal_Type crystal;
             crystal.num_free_atoms = 3;
             readn_set_xtal_structure_molcr(name, crystal);
             EXPECT_EQ(crystal.num_free_atoms, 0);
         }},
    };
    for (const auto& [reader, read] : readers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reader) + " of " + c.path);
            read(c.path + "  ");
            EXPECT_TRUE(err_form);
            EXPECT_EQ(err_form_mess.trimmed(), c.message);
        }

    // The message is cut to its 150 characters.
    const std::string long_name = temp_path(std::string(200, 'n'));
    File_List_Type list;
    file_to_filelist(long_name, list);
    EXPECT_EQ(err_form_mess.view(), ("The file " + long_name).substr(0, 150));
}
