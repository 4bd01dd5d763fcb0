// The job description of a QEX file: defaults, title, phases, commands, and
// the ranges derived for each pattern type; a rejected pattern line.
#include "form_lines.hpp"
#include "zept_form_cif.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace zept::io_formats;
using namespace zept::test;
using zept::Text;

namespace {

// Gives the job read from every line of l, so the first line is 1 and the end line is the line
// count.
Job_Info_Type job_of(const Lines& l) {
    Job_Info_Type job;
    // The stale title and three pre-sized commands let the tests see what the reader replaces or
    // clears.
    job.title = "stale";
    job.command.resize(3);
    get_job_info(l, 1, static_cast<int>(l.size()), job);
    return job;
}

// Sine of an angle in degrees, so that sin(theta)/lambda can be written with theta as half of
// 2theta.
float sind(double deg) { return static_cast<float>(std::sin(deg * 3.141592653589793 / 180.0)); }
constexpr float four_pi = static_cast<float>(4.0 * 3.141592653589793);

}  // namespace

TEST(JobInfo, DefaultsWithoutJobLines) {
    // A start line after the end line is an empty range and must give the same defaults as lines
    // without job keywords.
    for (bool empty_range : {false, true}) {
        const Lines l = lines_of({"cell 5 5 5 90 90 90", "spgr P 1"});
        Job_Info_Type job;
        get_job_info(l, empty_range ? 2 : 1, empty_range ? 1 : 2, job);
        EXPECT_EQ(job.title, " General Job: Zeptlib");
        EXPECT_EQ(job.num_phases, 1);
        EXPECT_EQ(job.num_patterns, 1);
        EXPECT_EQ(job.num_commands, 0);
        EXPECT_TRUE(job.command.empty());
        ASSERT_EQ(job.phase_name.size(), 1U);
        EXPECT_EQ(job.phase_name[0], job.title);
        EXPECT_EQ(job.pattern_type[0], "XRAY_2THE");
        EXPECT_FLOAT_EQ(job.lambda[0].min, 1.5405F);
        EXPECT_FLOAT_EQ(job.lambda[0].max, 1.5405F);
        EXPECT_FLOAT_EQ(job.ratio[0], 0.0F);
        EXPECT_FLOAT_EQ(job.range_2theta[0].max, 120.0F);
        EXPECT_FLOAT_EQ(job.range_stl[0].min, 0.0F);
        // The default 2theta maximum of 120 gives theta 60, so stl max = 0.8660/1.5405, about
        // 0.5622.
        EXPECT_FLOAT_EQ(job.range_stl[0].max, sind(60.0) / 1.5405F);
        EXPECT_FLOAT_EQ(job.range_q[0].max, four_pi * job.range_stl[0].max);
        // d = 0.5/stl, about 0.889 here, and q = 4 pi stl, about 7.065.
        EXPECT_FLOAT_EQ(job.range_d[0].min, 0.5F / job.range_stl[0].max);
        // stl min is 0, so 0.5/0 makes the largest d infinite.
        EXPECT_EQ(job.range_d[0].max, std::numeric_limits<float>::infinity());
    }
}

TEST(JobInfo, TitlePhasesAndCommands) {
    // The later TITLE line and the lower-case PATT_2 line test case folding and which title is
    // kept.
    const Lines l = lines_of({"TITLE Quartz at 300 K", "  PHASE_1 Quartz", "PHASE_12 Quartz", "NPATT 3",
                              "CMDL_1  refine all", "PATT_1 XRAY_2THE 1.54 1.55 0.5 10 120",
                              "patt_2 neut_2the 0 0 0.5 30 20", "title Later title"});
    const Job_Info_Type job = job_of(l);
    // The later title wins, and it is stored in upper case.
    EXPECT_EQ(job.title, "LATER TITLE");
    EXPECT_EQ(job.num_phases, 2);
    EXPECT_EQ(job.phase_name[0], " Quartz");
    // The characters after PHASE_1 in PHASE_12 stay in the name, so the second name starts with
    // "2".
    EXPECT_EQ(job.phase_name[1], "2 Quartz");
    EXPECT_EQ(job.num_commands, 1);
    EXPECT_EQ(job.command[0], " refine all");
    // NPATT 3 does not set the count; only the two PATT_ lines do.
    ASSERT_EQ(job.num_patterns, 2);  // the PATT_ lines, not NPATT

    EXPECT_EQ(job.pattern_type[0], "XRAY_2THE");
    EXPECT_FLOAT_EQ(job.ratio[0], 0.5F);
    // The smaller angle goes with the first wavelength: sin 5 deg / 1.54 is about 0.0566, so d max
    // is about 8.83.
    EXPECT_FLOAT_EQ(job.range_stl[0].min, sind(5.0) / 1.54F);
    EXPECT_FLOAT_EQ(job.range_stl[0].max, sind(60.0) / 1.55F);
    EXPECT_FLOAT_EQ(job.range_d[0].min, 0.5F / job.range_stl[0].max);
    EXPECT_FLOAT_EQ(job.range_d[0].max, 0.5F / job.range_stl[0].min);
    EXPECT_FLOAT_EQ(job.range_q[0].min, four_pi * job.range_stl[0].min);

    // No wavelengths: 1.5405 for both and the ratio dropped; 2theta 30 to 20 becomes 30 to 120.
    EXPECT_EQ(job.pattern_type[1], "NEUT_2THE");
    EXPECT_FLOAT_EQ(job.lambda[1].min, 1.5405F);
    EXPECT_FLOAT_EQ(job.lambda[1].max, 1.5405F);
    EXPECT_FLOAT_EQ(job.ratio[1], 0.0F);
    EXPECT_FLOAT_EQ(job.range_2theta[1].min, 30.0F);
    EXPECT_FLOAT_EQ(job.range_2theta[1].max, 120.0F);
    EXPECT_FLOAT_EQ(job.range_energy[1].max, 0.0F);
}

TEST(JobInfo, TimeOfFlightAndEnergyPatterns) {
    const Lines l = lines_of({"PATT_1 NEUT_TOF 0 0 5000 0 0", "PATT_2 NEUT_TOF 7000 -2.5 1000 20000 0",
                              "PATT_3 XRAY_ENER 0 0 0 0 0", "PATT_4 XRAY_ENER 12.0 5 10 40 0",
                              "PATT_5 ELECTRONS 1 2 3 4 5"});
    const Job_Info_Type job = job_of(l);
    ASSERT_EQ(job.num_patterns, 5);

    // NEUT_TOF fields are c1, c2, tof min and tof max; a c1 of 0 becomes 1000 and a tof max of 0
    // becomes 10000 here.
    EXPECT_FLOAT_EQ(job.d_conv_1[0], 1000.0F);
    EXPECT_FLOAT_EQ(job.range_tof[0].min, 5000.0F);
    EXPECT_FLOAT_EQ(job.range_tof[0].max, 10000.0F);
    // d = tof/c1, so 5000/1000 = 5 and 10000/1000 = 10, and stl = 0.5/d gives 0.1 and 0.05.
    EXPECT_FLOAT_EQ(job.range_d[0].min, 5.0F);
    EXPECT_FLOAT_EQ(job.range_d[0].max, 10.0F);
    EXPECT_FLOAT_EQ(job.range_stl[0].min, 0.05F);
    EXPECT_FLOAT_EQ(job.range_stl[0].max, 0.1F);

    // tof = c1 d + c2 d^2 holds at both ends of the d range.
    for (float d : {job.range_d[1].min, job.range_d[1].max}) EXPECT_GT(d, 0.0F);
    // With c2 = -2.5 the quadratic is solved for d; the tolerance grows at the top end, where tof
    // is larger.
    EXPECT_NEAR(7000.0 * job.range_d[1].min - 2.5 * job.range_d[1].min * job.range_d[1].min, 1000.0, 0.05);
    EXPECT_NEAR(7000.0 * job.range_d[1].max - 2.5 * job.range_d[1].max * job.range_d[1].max, 20000.0, 0.5);
    EXPECT_FLOAT_EQ(job.d_conv_2[1], -2.5F);

    EXPECT_FLOAT_EQ(job.range_energy[2].min, 0.0F);
    EXPECT_FLOAT_EQ(job.range_energy[2].max, 0.0F);
    // An XRAY_ENER line of zeros gets c1 = 12.4 and a d range of 6.2 to 1240, while its energy
    // range stays 0.
    EXPECT_FLOAT_EQ(job.d_conv_1[2], 12.4F);
    EXPECT_FLOAT_EQ(job.range_d[2].min, 6.2F);
    EXPECT_FLOAT_EQ(job.range_d[2].max, 1240.0F);
    EXPECT_FLOAT_EQ(job.range_q[2].max, four_pi * 0.5F / 6.2F);

    EXPECT_FLOAT_EQ(job.d_conv_2[3], 0.0F);
    // d = c1/E: 12/40 = 0.3 and 12/10 = 1.2; the second field, 5, still leaves d_conv_2 at 0.
    EXPECT_FLOAT_EQ(job.range_d[3].min, 0.3F);
    EXPECT_FLOAT_EQ(job.range_d[3].max, 1.2F);

    // An unknown type keeps its ranges at 0.
    EXPECT_EQ(job.pattern_type[4], "ELECTRONS");
    EXPECT_FLOAT_EQ(job.range_d[4].max, 0.0F);
    EXPECT_FLOAT_EQ(job.lambda[4].min, 0.0F);
}

// A word that is no number ends the reading, whether the checker rejects it
// ("abc", "1.5.5") or only the formatter ("1e", which once left the second
// wavelength 0 and so equal to the first).
TEST(JobInfo, RejectedPatternLineEndsTheReading) {
    // Each word is tested in the second wavelength field of the second pattern line.
    for (const char* word : {"abc", "1.5.5", "1e"}) {
        SCOPED_TRACE(word);
        const Lines l = lines_of({"PHASE_1 Quartz", "CMDL x", "PATT_1 XRAY_2THE 1.54 1.55 0.5 10 120",
                                  std::string("PATT_2 XRAY_2THE 1.54 ") + word + " 0.5 10 120",
                                  "PATT_3 XRAY_2THE 1.54 1.55 0.5 10 120"});
        const Job_Info_Type job = job_of(l);
        ASSERT_EQ(job.num_patterns, 3);
        EXPECT_FLOAT_EQ(job.lambda[0].max, 1.55F);
        // The rejected line leaves its own pattern and all later ones unset, yet all three PATT_
        // lines are still counted.
        EXPECT_FLOAT_EQ(job.lambda[1].max, 0.0F);
        EXPECT_TRUE(job.pattern_type[1].is_blank());
        EXPECT_TRUE(job.pattern_type[2].is_blank());
        // The phase and command read before the rejected line are blank as well; only the first
        // pattern keeps its values.
        EXPECT_TRUE(job.phase_name[0].is_blank());
        EXPECT_TRUE(job.command[0].is_blank());
    }
}

// A pattern line whose first field the checker cannot take (a TAB before it)
// is rejected like any other: the reader ends, the checker keeps its report,
// and a QEX file that holds the line still gives its structure.
TEST(JobInfo, PatternLineWithATabBeforeItsFirstField) {
    for (const char* patt : {"PATT_1 \tXRAY_2THE 1.54 1.54 0 5 120", "PATT_1\t\tXRAY_2THE 1.54 1.54 0 5 120",
                             "PATT_1  \t 1.54 1.54 0 5 120"}) {
        SCOPED_TRACE(patt);
        const Lines l = lines_of({"PHASE_1 Corundum", patt, "Cell 4.7589 4.7589 12.991 90 90 120",
                                  "SPGR R -3 c", "ATOM Al1 Al3+ 0 0 0.35216 0.30"});
        const Job_Info_Type job = job_of(l);
        // The format checker's error code and report are still set after get_job_info returns.
        EXPECT_NE(zept::string_utilities::ierr_fmt, 0);
        EXPECT_GT(zept::string_utilities::mess_findfmt.nlines, 0);
        ASSERT_EQ(job.num_patterns, 1);
        EXPECT_TRUE(job.pattern_type[0].is_blank());
        EXPECT_TRUE(job.phase_name[0].is_blank());

        zept::crystal_metrics::Cell_Type cell;
        zept::crystallographic_symmetry::Space_Group_Type spg;
        zept::atom_typedef::Atom_List_Type atoms;
        Job_Info_Type qex_job;
        // Resets the error state so err_form reflects only the QEX reader's call.
        init_err_form();
        readn_set_xtal_qex(l, last(l), cell, spg, atoms, std::nullopt, std::nullopt, &qex_job);
        EXPECT_FALSE(err_form);
        // R -3 c is read as group 167 even though the file holds the rejected pattern line.
        EXPECT_EQ(spg.number, 167);
        EXPECT_EQ(atoms.natoms, 1);
        EXPECT_TRUE(qex_job.pattern_type[0].is_blank());
    }
}
