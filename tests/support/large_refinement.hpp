// A refinement large enough that the programs share its rows among several
// threads: publish.cif, publish.fcf (reflections in P 21 21 21, many of them
// in Friedel pairs), and for zelmor design.m, normal0.m and parameters.dat,
// in the layouts CRYSTALS writes.  The numbers are random; only their
// layout and their spread matter.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zept::test {

inline void write_records(const std::filesystem::path& file, const std::vector<std::string>& records) {
    // Binary mode keeps each record ending in exactly CR LF on every platform.
    std::ofstream out(file, std::ios::binary);
    for (const auto& r : records) out << r << "\r\n";
}

// publish.cif and publish.fcf of nref reflections.
inline void write_reflections(const std::filesystem::path& dir, int nref, int npar, int nrestr) {
    // Seeding with nref makes the same count always give the same file.
    std::mt19937 rng(static_cast<unsigned>(nref));
    std::uniform_int_distribution<int> index(-12, 12);
    std::uniform_real_distribution<double> f(10.0, 5000.0);
    std::uniform_int_distribution<int> pick(0, 99);
    write_records(dir / "publish.cif",
                  {"data_threads", "_cell_length_a 17.512(2)", "_cell_length_b 21.334(3)", "_cell_length_c 25.871(3)",
                   "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
                   "_symmetry_space_group_name_H-M 'P 21 21 21'", "_refine_ls_number_reflns " + std::to_string(nref),
                   "_refine_ls_number_parameters " + std::to_string(npar),
                   "_refine_ls_number_restraints " + std::to_string(nrestr), "_refine_ls_goodness_of_fit_ref 1.0213"});
    std::vector<std::string> fcf = {"data_threads", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l",
                                    "_refln_F_squared_meas", "_refln_F_squared_calc", "_refln_F_squared_sigma",
                                    "_refln_observed_status", "_refln_refinement_weight"};
    char buf[96];
    for (int i = 0; i < nref; ++i) {
        int h = index(rng), k = index(rng), l = index(rng);
        // The index 0 0 0 is replaced by 1 0 0.
        if (h == 0 && k == 0 && l == 0) h = 1;
        const double fc = f(rng);
        // pick - 50 runs from -50 to 49, so fo lies from 10% below fc to 1.8% below 10% above it.
        const double fo = fc * (1.0 + (pick(rng) - 50) / 500.0);
        const double sig = std::sqrt(fc) + 1.0;
        // The fields are three indices of width 4, three values of width 12 with two decimals, the
        // status " o" and the weight 1/(sigma^2 + 0.0009 fc^2) in E format.
        std::snprintf(buf, sizeof buf, "%4d%4d%4d%12.2f%12.2f%12.2f o%13.4E", h, k, l, fo, fc, sig,
                      1.0 / (sig * sig + 0.0009 * fc * fc));
        fcf.emplace_back(buf);
    }
    write_records(dir / "publish.fcf", fcf);
}

// design.m, normal0.m and parameters.dat of nref reflections and nrestr
// restraints by npar parameters (npar at least 5).
inline void write_matrices(const std::filesystem::path& dir, int nref, int npar, int nrestr) {
    // Seeded by npar, so the matrices of a given npar are always the same.
    std::mt19937 rng(static_cast<unsigned>(npar));
    std::normal_distribution<double> value(0.0, 1.0);
    std::uniform_real_distribution<double> scale(-1.0, 3.0);
    char buf[32];
    auto g16 = [&](double v) {
        std::snprintf(buf, sizeof buf, "%16.8G", v);
        return std::string(buf);
    };
    std::vector<std::string> design = {"a=["};
    // Each reflection row is preceded by " %   1   2   3" and written five values to a record,
    // with " ..." on every record but its last. A restraint row puts each value on its own record
    // and is followed by " % restraint".
    for (int i = 0; i < nref + nrestr; ++i) {
        if (i < nref) design.push_back(" %   1   2   3");
        std::string rec;
        for (int k = 1; k <= npar; ++k) {
            // A standard normal times 10 to a uniform power from -1 to 3 spreads the magnitudes
            // over four decades.
            rec += g16(value(rng) * std::pow(10.0, scale(rng)));
            if (i >= nref || k % 5 == 0 || k == npar) {
                design.push_back(rec + (k < npar ? " ..." : ""));
                rec.clear();
            }
        }
        if (i >= nref) design.push_back(" % restraint");
    }
    design.push_back("];");
    write_records(dir / "design.m", design);

    std::vector<std::string> normal = {"%  " + std::to_string(npar), "VC={};", "VC{length(VC)+1} = ["};
    for (int i = 1; i <= npar; ++i) {
        std::string rec;
        for (int k = 1; k <= npar; ++k) {
            // The diagonal is 1/(1+i+k) and off-diagonal values are a hundredth of that, each with
            // about 10% noise; for example, the entry 1,1 is near 1/3.
            rec += g16((i == k ? 1.0 : 0.01) / (1.0 + i + k) * (1.0 + 0.1 * value(rng)));
            // Records break after column 5 and every sixth column after it (11, 17, ...) and at
            // npar. A row's last record ends in ";", the matrix's last in "];", and the others in
            // "...".
            if (k == 5 || (k > 5 && (k - 5) % 6 == 0) || k == npar) {
                const bool last = k == npar;
                normal.push_back(rec + (last ? (i == npar ? "];" : ";") : "..."));
                rec.clear();
            }
        }
    }
    normal.push_back("VC=collectBlocks(VC);");
    write_records(dir / "normal0.m", normal);
    write_records(dir / "parameters.dat", {"2", std::to_string(npar), "7", "2"});
}

}  // namespace zept::test
