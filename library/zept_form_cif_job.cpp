// The job description of a QEX file: title, phases, patterns with their
// radiation and ranges, command lines.
#include "zept_form_cif.hpp"
#include "zept_io.hpp"
#include "zept_math_gen.hpp"
#include "zept_string_util.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace zept::io_formats {

namespace su = string_utilities;

namespace {

constexpr double pi = 3.141592653589793;
constexpr std::size_t job_columns = 120;

// Columns `from` (1-based) to 120 of a job line.
std::string columns_from(std::string_view line, std::size_t from) {
    return from <= line.size() ? std::string(line.substr(from - 1)) : std::string();
}

float four_pi(float x) { return static_cast<float>(4.0 * pi * static_cast<double>(x)); }

// sin(theta)/lambda and Q from a d range.
void ranges_from_d(Job_Info_Type& job, std::size_t j) {
    job.range_stl[j] = {0.5F / job.range_d[j].max, 0.5F / job.range_d[j].min};
    job.range_q[j] = {four_pi(job.range_stl[j].min), four_pi(job.range_stl[j].max)};
}

// An angle-dispersive pattern: wavelengths, ratio, 2theta range (r1 to r5).
void angular_pattern(Job_Info_Type& job, std::size_t j, const std::array<float, 5>& r) {
    float l1 = r[0];
    float l2 = r[1];
    float ratio = r[2];
    float tmin = r[3];
    float tmax = r[4];
    if (l1 <= 0.000001F) l1 = 1.5405F;
    if (l2 <= 0.000001F) {
        l2 = l1;
        ratio = 0.0F;
    }
    if (!(tmin < tmax)) tmax = 120.0F;
    job.lambda[j] = {l1, l2};
    job.ratio[j] = ratio;
    job.range_2theta[j] = {tmin, tmax};
    job.range_stl[j] = {math_general::sind_sp(tmin / 2.0F) / l1, math_general::sind_sp(tmax / 2.0F) / l2};
    job.range_q[j] = {four_pi(job.range_stl[j].min), four_pi(job.range_stl[j].max)};
    job.range_d[j] = {0.5F / job.range_stl[j].max, 0.5F / job.range_stl[j].min};
}

// The d-spacing of a time of flight, tof = c1 d + c2 d^2 (the positive root;
// the linear term alone when c2 is negligible or leaves no real root).
float d_of_tof(float tof, float c1, float c2) {
    const double a = c2;
    const double b = c1;
    const double disc = b * b + 4.0 * a * tof;
    if (std::fabs(a) < 1.0e-12 || disc < 0.0) return static_cast<float>(tof / b);
    return static_cast<float>((-b + std::sqrt(disc)) / (2.0 * a));
}

void tof_pattern(Job_Info_Type& job, std::size_t j, const std::array<float, 5>& r) {
    float c1 = r[0];
    const float c2 = r[1];
    const float tmin = r[2];
    float tmax = r[3];
    if (c1 <= 0.000001F) c1 = 1000.0F;
    if (!(tmin < tmax)) tmax = 2.0F * std::fabs(tmin);
    job.d_conv_1[j] = c1;
    job.d_conv_2[j] = c2;
    job.range_tof[j] = {tmin, tmax};
    job.range_d[j] = {d_of_tof(tmin, c1, c2), d_of_tof(tmax, c1, c2)};
    ranges_from_d(job, j);
}

void energy_pattern(Job_Info_Type& job, std::size_t j, const std::array<float, 5>& r) {
    float c1 = r[0];
    const float emin = r[2];
    const float emax = r[3];
    if (c1 <= 0.000001F) c1 = 12.4F;
    job.d_conv_1[j] = c1;
    job.d_conv_2[j] = 0.0F;
    job.range_energy[j] = {emin, emax};
    const float lo = emin <= 0.00001F ? 0.01F : emin;
    const float hi = emax <= 0.00001F ? 2.0F : emax;
    job.range_d[j] = {c1 / hi, c1 / lo};
    ranges_from_d(job, j);
}

// Reads pattern j from its PATT_ line; false when the line checker rejects it.
bool read_pattern(Job_Info_Type& job, std::size_t j, std::string_view line) {
    std::string text = columns_from(line, 8);
    std::string format(200, blank);
    su::findfmt(0, text, "9fffff", format);
    // A rejected line ends the reader: the format built up to the field that
    // failed is no format to read it with ("()" for a first field that holds
    // no character, a TAB, would end the process).
    if (su::ierr_fmt != 0) return false;
    std::array<float, 5> r{};
    const io::Format f(trim_right(format));
    // A field the checker passes but the formatter cannot read ("1e") is
    // no number either, nor one it reads as an infinity or a NaN ("1e39",
    // "nan"): the line is rejected as the checker rejects one, never read
    // as the values before it and zeros, or as ranges of no size.
    if (f.ok() && (io::read_text_fmt(text, f, job.pattern_type[j], r) != io::iostat_ok || !all_finite(r))) {
        job.pattern_type[j].clear();
        return false;
    }

    const std::string type = su::u_case(job.pattern_type[j].view().substr(0, 9));
    if (type == "XRAY_2THE" || type == "NEUT_2THE" || type == "XRAY_SXTA" || type == "NEUT_SXTA")
        angular_pattern(job, j, r);
    else if (type == "NEUT_TOF ")
        tof_pattern(job, j, r);
    else if (type == "XRAY_ENER")
        energy_pattern(job, j, r);
    return true;
}

}  // namespace

void get_job_info(CTextSpan file_dat, int i_ini, int i_end, Job_Info_Type& job_info) {
    Job_Info_Type& job = job_info;
    job = Job_Info_Type{};
    su::init_findfmt(i_ini);
    job.title = " General Job: Zeptlib";
    job.num_patterns = 1;

    std::vector<std::string> phases;
    std::vector<std::string> patterns;
    std::vector<std::string> commands;
    for (int i = i_ini; i <= i_end; ++i) {
        const std::string_view adjusted = detail::adjusted(detail::line_at(file_dat, i));
        const std::string line(adjusted.substr(0, job_columns));
        const std::string upper = su::u_case(line);
        if (upper.starts_with("TITLE")) job.title = columns_from(upper, 7);
        if (upper.starts_with("NPATT")) {
            std::int32_t n = 1;
            if (io::read_text_free(columns_from(line, 7), n) != io::iostat_ok) n = 1;
            job.num_patterns = n;
        }
        if (upper.starts_with("PHASE_")) phases.push_back(line);
        if (upper.starts_with("CMDL")) commands.push_back(line);
        if (upper.starts_with("PATT_")) patterns.push_back(upper);
    }

    job.num_patterns = patterns.empty() ? 1 : static_cast<int>(patterns.size());
    job.num_phases = phases.empty() ? 1 : static_cast<int>(phases.size());
    job.num_commands = static_cast<int>(commands.size());
    const auto np = static_cast<std::size_t>(job.num_patterns);
    job.pattern_type.assign(np, Text<16>());
    for (auto* v : {&job.range_stl, &job.range_q, &job.range_d, &job.range_2theta, &job.range_energy,
                    &job.range_tof, &job.lambda})
        v->assign(np, Range_Type{});
    for (auto* v : {&job.ratio, &job.d_conv_1, &job.d_conv_2}) v->assign(np, 0.0F);
    job.phase_name.assign(static_cast<std::size_t>(job.num_phases), Text<128>());
    job.command.assign(commands.size(), Text<128>());

    if (patterns.empty()) {
        job.pattern_type[0] = "XRAY_2THE";
        angular_pattern(job, 0, {1.5405F, 1.5405F, 0.0F, 0.0F, 120.0F});
    }
    for (std::size_t j = 0; j < patterns.size(); ++j)
        if (!read_pattern(job, j, patterns[j])) return;

    if (phases.empty()) job.phase_name[0] = job.title;
    for (std::size_t k = 0; k < phases.size(); ++k) job.phase_name[k] = columns_from(phases[k], 8);
    for (std::size_t k = 0; k < commands.size(); ++k) job.command[k] = columns_from(commands[k], 8);
}

}  // namespace zept::io_formats
