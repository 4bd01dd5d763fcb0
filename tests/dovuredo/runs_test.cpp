// dovuredo end to end: the worked run of the small reference refinement, the
// runs of the bundled example (expected files from an independent
// recomputation) and fixtures for the failures and edge cases.
#include "program_runs.hpp"

namespace {

using zept::test::Program_Run;

class DovuredoRun : public testing::TestWithParam<Program_Run> {};

TEST_P(DovuredoRun, ReproducesStdoutStatusAndFiles) {
    zept::test::check_run(DOVUREDO_PROGRAM, DOVUREDO_SCRATCH, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Runs, DovuredoRun,
                         testing::ValuesIn(zept::test::program_runs("dovuredo", ZEPT_TEST_DATA, ZEPT_SOURCE_DIR)),
                         [](const testing::TestParamInfo<Program_Run>& p) { return p.param.name; });

}  // namespace
