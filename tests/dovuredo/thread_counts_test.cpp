// dovuredo gives the same output, every file and the console, for any
// number of threads, on a reflection list large enough to share among them.
#include "large_refinement.hpp"
#include "thread_runs.hpp"

namespace {

namespace fs = std::filesystem;

TEST(DovuredoThreads, EveryFileIsTheSame) {
    const fs::path scratch = fs::path(DOVUREDO_SCRATCH) / "threads";
    const fs::path input = scratch / "input";
    fs::remove_all(input);
    fs::create_directories(input);
    zept::test::write_reflections(input, 20000, 23, 0);
    zept::test::check_thread_counts(DOVUREDO_PROGRAM, input, scratch, "Y\n0.8\n", {1, 2, 7});
}

}  // namespace
