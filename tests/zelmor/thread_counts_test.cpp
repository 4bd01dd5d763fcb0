// zelmor gives the same output, every file and the console, for any number
// of threads, on a refinement large enough to share among them.
#include "large_refinement.hpp"
#include "thread_runs.hpp"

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
