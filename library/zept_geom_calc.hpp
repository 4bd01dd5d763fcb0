// Interatomic geometry: vector geometry (distances, reductions, angles and
// torsion angles), rotation matrices and orientation angles.
//
// Coordinates, distances and angles are single precision.  Angles of the
// angle and torsion functions are in degrees; the rotation-matrix and
// orientation routines work in radians unless given the mode "D" or "d".
// Element (i,j) of a matrix is m[i-1][j-1] and matrices act on column
// vectors.
#pragma once

#include "zept_core.hpp"
#include "zept_cryst_types.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zept::geometry_calc {

// ---------------------------------------------------------------------------
// Error state of the module: set by the routines that say so, cleared only by
// init_err_geom (and by the searches that clear it at their start).

extern bool err_geom;
extern Text<150> err_geom_mess;

void init_err_geom();

// ---------------------------------------------------------------------------
// Vector geometry (none of these touches the error state)

// Distance of two points, Cartesian (no mode, "C" or "c") or spherical ("S"
// or "s": r, theta, phi with the angles in degrees).  Any other mode gives 0.
float distance_sc(const Vec3f& u, const Vec3f& v, std::optional<std::string_view> mode = std::nullopt);
// Distance of two points in fractional coordinates of the cell.
float distance_fr(const Vec3f& x0, const Vec3f& x1, const crystal_metrics::Cell_Type& cell);

// x reduced by whole numbers: [0, 1) for x >= -10 (x + 10 is rounded first).
float coord_modn(float x);
std::vector<float> coord_modv(std::span<const float> x);
// An angle in radians reduced by whole turns: (-pi, pi] for x >= -7 pi.
float angle_modn(float x);
std::vector<float> angle_modv(std::span<const float> x);

// Angle in degrees between two vectors of equal length n, through the n by n
// metric g when given; 0 when either vector is shorter than 0.00001.
float angle_uvr(std::span<const float> u, std::span<const float> v,
                std::optional<MatView<const float>> g = std::nullopt);
float angle_uvi(std::span<const int> u, std::span<const int> v, std::optional<MatView<const float>> g = std::nullopt);

// Torsion angle in degrees of the bond vectors u, v, w (v the central bond),
// and of the four points ri, rj, rk, rn.  Its sign is minus that of the
// triple product u.(v x w) (a zero product counting as positive); 0 when u
// or w is parallel to v.
float angle_dihedral_uvw(const Vec3f& u, const Vec3f& v, const Vec3f& w);
float angle_dihedral_ijkn(const Vec3f& ri, const Vec3f& rj, const Vec3f& rk, const Vec3f& rn);

// ---------------------------------------------------------------------------
// Rotation matrices and orientation angles
//
// The orientation (phi, theta, chi) of a group is M = Rz(phi) Ry(theta)
// Rz(chi): theta and phi are the polar angles of the group's z axis, chi its
// turn about that axis.

Mat3f matrix_rx(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_ry(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_rz(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_phithechi(float phi, float theta, float chi, std::optional<std::string_view> mode = std::nullopt);

// The angles of an orthogonal matrix.  A matrix that fails the orthogonality
// test sets err_geom and leaves the angles unchanged; near a pole theta is
// reported as 0 or pi, phi as 0.
void get_phithechi(const Mat3f& m, float& phi, float& theta, float& chi,
                   std::optional<std::string_view> mode = std::nullopt);

// The orientation of the frame whose z axis points from xo to x1 and whose
// x axis lies in the plane of the three points on the side of x2 (points in
// fractional coordinates, mt the crystal-to-Cartesian matrix).  The frame's
// columns are its x, y and z axes.
void get_euler_from_fract(const Vec3f& x1, const Vec3f& x2, const Vec3f& xo, const Mat3f& mt, float& phi, float& theta,
                          float& chi, Mat3f* frame = nullptr, std::optional<std::string_view> mode = std::nullopt);

// Angle in degrees (0 to 180) and the unnormalised axis of a rotation; away
// from 180 degrees the axis is (r23 - r32, r31 - r13, r12 - r21).
void get_anglen_axis_from_rotmat(const Mat3f& r, Vec3f& axis, float& angle);

}  // namespace zept::geometry_calc
