// The steps of a dovuredo run: the wR2 check, the table of Bijvoet
// differences, the normal scores and the robust line through them, the
// re-weighting of the pairs that stand out, and its report and files.
#pragma once

#include "reflections.hpp"

#include "zept_core.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace zept::crystallographic_symmetry {
struct Space_Group_Type;
}

namespace zept::dovuredo {

using zelmor::Ref_Data_Type;

// One Bijvoet pair of the analysis.
struct Bijvoet_Pair_Type {
    float first_row = 0.0F;      // reflection row of the first member (the lower row)
    float mate_row = 0.0F;       // reflection row of its mate
    float bo_minus_bc = 0.0F;    // (Fo1 - Fo2) - (Fc1 - Fc2)
    float sig12 = 0.0F;          // sqrt(1/w1 + 1/w2)
    float d_sig = 0.0F;          // bo_minus_bc / sig12
    float plot_position = 0.0F;  // (rank - 0.5) / npairs
    float nscore = 0.0F;         // the normal score of plot_position
    float ideal = 0.0F;          // the fitted line at nscore
    float f = 0.0F;              // re-weighting factor
    float diff = 0.0F;           // |ideal - d_sig|
};

// Units of dovuredo's own files.
inline constexpr int fcf_dat_unit = 23;
inline constexpr int junk_unit = 24;
inline constexpr int info_unit = 25;

// publish.cif: the number of reflections, the reciprocal metric tensor, the
// Hermann-Mauguin symbol and the space group.  Returns false when the file
// holds no records or a line too long to read.
bool get_info(int& nref, Mat3f& G, crystallographic_symmetry::Space_Group_Type& spg, Text<80>& symbol);

void calc_wr2(std::span<const Ref_Data_Type> reflections, int nref);
// The matched pairs are those zelmor::friedel_pairs lists.
void write_fcf_dot_dat(std::span<const Ref_Data_Type> reflections, std::span<const std::array<std::size_t, 2>> pairs);

// Bo, Bc, sig12 and D/sig of a pair: the differences and sig12 formed in
// extended precision and rounded, D/sig from the rounded values.
void pair_differences(const Ref_Data_Type& ri, const Ref_Data_Type& rj, float& bo, float& bc, float& sig12,
                      float& d_sig);

int number_of_bijvoet_pairs(int nref, std::span<const Ref_Data_Type> reflections);
float invnorm(float p);
// Asks for the threshold, re-weights the pairs that stand out among the
// matched pairs (as zelmor::friedel_pairs lists them) and reports.
void renorm(int nref, std::span<Ref_Data_Type> reflections, std::span<const std::array<std::size_t, 2>> matched);

// The weighted least-squares line through points (x, y): slope, intercept.
void linearlsq(int n, std::span<const std::array<float, 2>> points, std::span<const float> weights,
               std::array<float, 2>& coefficients);
// The robust line through (nscore, d_sig) of the pairs; fills ideal and diff
// and writes junk.dat.  False when no finite line could be fitted.
bool fit(int n, std::span<Bijvoet_Pair_Type> pairs);

// The report of the pairs, followed by `notes` (what was left out of the
// analysis).
void write_dovuredoing_info(int npairs, std::span<const Bijvoet_Pair_Type> pairs,
                            std::span<const Ref_Data_Type> reflections, std::span<const std::string_view> notes);
void write_dovuredoed_data(std::span<const Ref_Data_Type> reflections, int nref);

}  // namespace zept::dovuredo
