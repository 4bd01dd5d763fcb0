// zelmor end to end: the worked runs of the small reference refinement, the
// runs of the bundled example (expected files from an independent
// recomputation) and fixtures for the failures and the dialogue.
#include "program_runs.hpp"

namespace {

using zept::test::Program_Run;

class ZelmorRun : public testing::TestWithParam<Program_Run> {};

TEST_P(ZelmorRun, ReproducesStdoutStatusAndFiles) {
    zept::test::check_run(ZELMOR_PROGRAM, ZELMOR_SCRATCH, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, ZelmorRun,
                         testing::ValuesIn(zept::test::program_runs("zelmor", ZEPT_TEST_DATA, ZEPT_SOURCE_DIR)),
                         [](const testing::TestParamInfo<Program_Run>& p) { return p.param.name; });

}  // namespace
