// Units and text files: record ends, the last line without a line feed, the
// unit table, the prompt seen before its answer is read, and the fatal paths.
#include "console_child.hpp"
#include "zept_io.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace io = zept::io;

namespace {

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("zept_units_" + std::to_string(::getpid()) + "_" + name)).string();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> all_records(const std::string& path) {
    io::open_file(20, path, io::Access::read);
    std::vector<std::string> out;
    std::string rec;
    while (io::try_read_record(20, rec) == io::iostat_ok) out.push_back(rec);
    io::close_unit(20);
    return out;
}

}  // namespace

TEST(Units, RecordsEndAtLineFeedsAndDropTheCarriageReturnBeforeThem) {
    const std::string path = temp_path("records.txt");
    struct Case {
        std::string bytes;
        std::vector<std::string> records;
    } cases[] = {
        {"a\nb\nc\n", {"a", "b", "c"}},
        {"a\nb\nc", {"a", "b", "c"}},            // a last line without a line feed is a record too
        {"a\r\nc \r", {"a", "c "}},
        {"", {}},
        {"a\r\n\r\nc \r\n", {"a", "", "c "}},   // blank line and trailing blank kept
        {"x\ry\n", {"x\ry"}},                    // a carriage return inside a record stays
        {"tab\there\n", {"tab\there"}},
    };
    for (const auto& c : cases) {
        write_bytes(path, c.bytes);
        EXPECT_EQ(all_records(path), c.records) << c.bytes;
    }
    std::remove(path.c_str());
}

TEST(Units, LongRecordsCrossTheReadBuffer) {
    const std::string path = temp_path("long.txt");
    std::string big(3'000'000, 'x');
    write_bytes(path, "a\n" + big + "\nz\n");
    auto recs = all_records(path);
    ASSERT_EQ(recs.size(), 3U);
    EXPECT_EQ(recs[1], big);
    EXPECT_EQ(recs[2], "z");
    std::remove(path.c_str());
}

// A short file is read into a buffer of its own size, which grows when the
// file has grown since it was opened.
TEST(Units, RecordsOfAFileThatGrewAfterItsOpening) {
    const std::string path = temp_path("grown.txt");
    write_bytes(path, "a\n");
    io::open_file(42, path, io::Access::read);
    const std::string big(100'000, 'y');
    write_bytes(path, "a\n" + big + "\nz\n");
    std::string rec;
    std::vector<std::string> recs;
    while (io::try_read_record(42, rec) == io::iostat_ok) recs.push_back(rec);
    io::close_unit(42);
    ASSERT_EQ(recs.size(), 3U);
    EXPECT_EQ(recs[0], "a");
    EXPECT_EQ(recs[1], big);
    EXPECT_EQ(recs[2], "z");
    std::remove(path.c_str());
}

TEST(Units, WrittenRecordsEndWithCarriageReturnAndLineFeed) {
    const std::string path = temp_path("out.txt");
    io::open_file(21, path, io::Access::replace);
    io::write_record(21, "first  ");
    io::write_partial(21, "=> ");
    io::write_record(21, "rest");
    io::close_unit(21);
    EXPECT_EQ(read_bytes(path), "first  \r\n=> rest\r\n");
    // Opening for writing replaces the old contents.
    io::open_file(21, path, io::Access::replace);
    io::write_record(21, "new");
    io::close_unit(21);
    EXPECT_EQ(read_bytes(path), "new\r\n");
    std::remove(path.c_str());
}

TEST(Units, TableKnowsWhichFileIsOpenOnWhichUnit) {
    const std::string path = temp_path("table.txt");
    write_bytes(path, "one\ntwo\n");
    EXPECT_TRUE(io::is_connected(io::stdin_unit));
    EXPECT_TRUE(io::is_connected(io::stdout_unit));
    EXPECT_TRUE(io::is_connected(io::stderr_unit));
    EXPECT_FALSE(io::is_connected(33));
    EXPECT_EQ(io::unit_of_file(path), -1);
    io::open_file(33, path + "   ", io::Access::read);  // trailing blanks are not part of a name
    EXPECT_TRUE(io::is_connected(33));
    EXPECT_EQ(io::unit_of_file(path), 33);
    std::string rec;
    io::read_record(33, rec);
    EXPECT_EQ(rec, "one");
    io::rewind_unit(33);
    io::read_record(33, rec);
    EXPECT_EQ(rec, "one");
    io::close_unit(33);
    EXPECT_FALSE(io::is_connected(33));
    EXPECT_EQ(io::unit_of_file(path), -1);
    EXPECT_TRUE(io::file_exists(path));
    EXPECT_FALSE(io::file_exists(path + ".missing"));
    EXPECT_NE(io::try_open_file(34, path + ".missing", io::Access::read), io::iostat_ok);
    EXPECT_FALSE(io::is_connected(34));
    std::remove(path.c_str());
}

// A child process whose console is a pair of pipes: its prompt must reach the
// pipe while it waits for the answer, and console records end with LF alone.
TEST(Units, PromptReachesTheConsoleBeforeTheAnswerIsRead) {
    const zept::test::Console_Child c = zept::test::start_on_pipes([] {
        io::write_record(io::stdout_unit, "Question");
        io::write_partial(io::stdout_unit, "=> ");
        std::string answer;
        io::read_record(io::stdin_unit, answer);
        io::write_record(io::stdout_unit, "got " + answer);
        io::flush_all_units();
    });
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(zept::test::read_until(c.from_child, 12), "Question\n=> ");
    ASSERT_EQ(::write(c.to_child, "42\n", 3), 3);
    EXPECT_EQ(zept::test::read_until(c.from_child, 8), "got 42\n");
    EXPECT_EQ(zept::test::finish(c), 0);
}

TEST(UnitsDeathTest, UncheckedErrorsEndTheProcessWithStatusTwo) {
    const std::string path = temp_path("death.txt");
    write_bytes(path, "only\n");
    const std::string dir = std::filesystem::temp_directory_path().string();
    // The file named, and why it cannot be opened.
    const struct {
        std::string name;
        io::Access access;
        std::string message;
    } refusals[] = {
        {path + ".missing", io::Access::read, "the file '" + path + ".missing' does not exist"},
        {dir, io::Access::read, "the file '" + dir + "' is a directory"},
        {path + "/x", io::Access::read, "the file '" + path + "/x' cannot be read: Not a directory"},
        {path + "/x", io::Access::replace, "the file '" + path + "/x' cannot be written: Not a directory"},
    };
    for (const auto& r : refusals) {
        EXPECT_EXIT(io::open_file(40, r.name, r.access), testing::ExitedWithCode(2), "Input/output error: " + r.message);
        EXPECT_EQ(io::try_open_file(40, r.name, r.access), io::iostat_error) << r.name;
    }
    EXPECT_EXIT(
        {
            io::open_file(40, path, io::Access::read);
            std::string rec;
            io::read_record(40, rec);
            io::read_record(40, rec);
        },
        testing::ExitedWithCode(2), "end of file");
    std::remove(path.c_str());
}

TEST(UnitsDeathTest, FatalErrorFlushesWhatWasWrittenFirst) {
    const std::string path = temp_path("flushed.txt");
    EXPECT_EXIT(
        {
            io::open_file(41, path, io::Access::replace);
            io::write_record(41, "kept");
            io::fatal_io_error("stop here");
        },
        testing::ExitedWithCode(2), "stop here");
    EXPECT_EQ(read_bytes(path), "kept\r\n");
    EXPECT_EXIT(io::fatal_allocation(), testing::ExitedWithCode(1), "allocation");
    std::remove(path.c_str());
}

// A harness that runs program steps in its own process sets a hook: both
// process ends call it first with their status and message, and an end the
// hook unwinds from ends only the step; without the hook the process ends.
TEST(UnitsDeathTest, ProcessEndsCallTheHookFirst) {
    struct Ended {
        int status;
        std::string what;
    };
    io::detail::process_end_hook = [](int status, std::string_view what) { throw Ended{status, std::string(what)}; };
    try {
        io::fatal_io_error("stop here");
        ADD_FAILURE() << "the hook was not called";
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.what, "stop here");
    }
    try {
        io::fatal_allocation();
        ADD_FAILURE() << "the hook was not called";
    } catch (const Ended& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.what, "Memory allocation failed");
    }
    // A hook that returns leaves the end as it was.
    io::detail::process_end_hook = [](int, std::string_view) {};
    EXPECT_EXIT(io::fatal_io_error("still ends"), testing::ExitedWithCode(2), "still ends");
    io::detail::process_end_hook = nullptr;
}
