// zelmor gives the same output, every file and the console, for any number
// of threads, on a refinement large enough to share among them; a number of
// threads that is no positive whole number is refused.
#include "large_refinement.hpp"
#include "machine.hpp"
#include "thread_runs.hpp"

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// Each test has a directory of its own, since tests run side by side.
void check(const std::string& name, const std::string& answers, std::initializer_list<int> counts) {
    const fs::path scratch = fs::path(ZELMOR_SCRATCH) / "threads" / name;
    const fs::path input = scratch / "input";
    fs::remove_all(scratch);
    fs::create_directories(input);
    zept::test::write_reflections(input, 3000, 23, 3);
    zept::test::write_matrices(input, 3000, 23, 3);
    zept::test::check_thread_counts(ZELMOR_PROGRAM, input, scratch, answers, counts);
}

TEST(ZelmorThreads, OneParameterFlackWeights) { check("flack", "1\n1\nF\n\n\n", {1, 2, 7}); }

TEST(ZelmorThreads, CombinedParametersOtherWeights) { check("combined", "0\n3\nO\n1.5 0.2\n", {1, 3, 8}); }

}  // namespace

// ZEPT_THREADS is digits alone, a positive number (leading zeros allowed,
// more than 1024 taken as 1024), or refused, a run ending before it starts
// (the recorded runs threads-not-a-number and threads-zero show the
// message and the status).  An empty value counts as unset.
TEST(ZelmorThreads, SettingIsAPositiveWholeNumberOrRefused) {
    ::unsetenv("ZEPT_THREADS");
    const int processors = zept::zelmor::thread_count();
    EXPECT_FALSE(zept::zelmor::thread_setting_refused());
    const struct {
        const char* value;
        int threads;  // 0: refused
    } cases[] = {{"3", 3},  {"0004", 4}, {"1024", 1024}, {"99999999999999999999", 1024}, {"", processors},
                 {"abc", 0}, {"0", 0},    {"00", 0},      {"-2", 0},   {"+4", 0},  {" 4", 0},
                 {"4 ", 0},  {"1.5", 0},  {"4x", 0},      {"2e3", 0}};
    for (const auto& c : cases) {
        ::setenv("ZEPT_THREADS", c.value, 1);
        EXPECT_EQ(zept::zelmor::thread_setting_refused(), c.threads == 0) << "'" << c.value << "'";
        if (c.threads > 0) {
            EXPECT_EQ(zept::zelmor::thread_count(), c.threads) << "'" << c.value << "'";
        }
    }
    ::unsetenv("ZEPT_THREADS");
}
