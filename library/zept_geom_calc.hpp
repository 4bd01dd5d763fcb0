// Interatomic geometry: vector geometry (distances, reductions, angles and
// torsion angles), rotation matrices and orientation angles, the coordination
// table and the searches that fill it, distances and angles with their
// standard uncertainties and their listings, the restraint file and the CIF
// geometry loops, point lists and orbits, and the neighbours of all atoms of
// a unit cell.
//
// The neighbour searches all have one shape: for an atom at x_o and every
// atom k of the list, every operator j, every lattice translation T (T1
// outermost, T3 innermost; as many cells as the box lets through, however far
// R_j x_k + t_j lies from the atom) and every lattice point L, the image
// x_r = R_j x_k + t_j + (T + c_L) is a neighbour when it lies within dmax of
// x_o and is not the same point as x_o or as a neighbour already taken from
// atom k.  Two points are the same when they lie no farther apart than
// coincident_distance, 0.01 angstrom in every cell: images of an atom on a
// special position, or repeated by operators that coincide, are one point,
// while split sites and other close pairs from 0.02 angstrom on are
// neighbours.  An image lies within dmax when its distance is at most dmax,
// or exceeds it by no more than the rounding of the single-precision
// positions it is formed from can (dmax_allowance: 2^-21 (a + b + c) (m_k +
// m_o + 1), m the largest coordinate of atom k and of the atom at x_o; some
// 4e-5 angstrom in a 10 angstrom cell, 6e-4 in a 150 angstrom one), so
// that an image at dmax is taken by every search alike, whichever operator
// and lattice point reach it.  Neighbours come in the order k, j, T1, T2,
// T3, L.  Every search here finds
// them through one cell list: the images R_j x_k + t_j + c_L of the atoms are
// binned once by their position modulo 1, and each atom looks only in the
// bins its box reaches; the images of an atom that may fall on one another
// (an atom on a special position) are told apart by looking up, by its
// translation, the one trial of each such image that may meet a trial, not
// by a test against every image taken before.  So a search costs time
// in proportion to the images (atoms times operators times lattice points)
// and to the neighbours found, not to the square of the atoms or of the
// neighbours; the result is that of the exhaustive loops.  An atom with a
// coordinate beyond +-64, or a box as wide as the cell, looks at every
// image.  An atom is found however far from the
// cell it is written, as long as single precision holds its position to
// 0.001 angstrom (the spacing of single-precision numbers at each coordinate,
// times the edge of its axis: coordinates below 1,024 in a 10 angstrom cell,
// below 64 in a 200 angstrom cell); a search given an atom, or an image of one,
// beyond that sets err_geom, naming the atom, and finds nothing.
//
// Memory: a search holds 12 bytes for each atom and operator it uses and
// about 24 for each image (with its lattice points), plus the images and
// neighbours of one atom at a time; this working storage is kept for the
// next search and released by deallocate_coordination_type.  The
// coordination table takes 16 bytes a row and 28 for each neighbour its rows
// were given: its capacity max_neighbours costs nothing.  p1_dist fills the
// caller's record, whose size allocate_atoms_cell fixes, and lists its
// neighbouring matrix a row at a time.  The restraint file and the CIF loops
// keep every line they write until their end, some 100 bytes each.  A search whose
// storage would pass io::memory_budget (half the machine's memory) sets
// err_geom, naming dmax and the neighbours an atom would have (its images
// in the cell times the volume of the sphere of dmax over that of the
// cell), and finds nothing: the limit follows from memory and from the
// density of the images, not from dmax alone.
//
// Input that is not finite (NaN or infinite): the routines with an error
// state (the searches and tables, get_phithechi, get_euler_from_fract,
// get_transf_list and allocate_coordination_type) refuse it through
// err_geom before any work, naming what is refused: a limit (dmax, dangl),
// the cell (its constants, its matrix, with uncertainties their
// uncertainties), or an atom's coordinates or uncertainties.  A refused
// search writes nothing, and the rows it would fill are left empty.  The
// routines without an error state give results that are NaN or infinite
// for such input, as each one says.
//
// Coordinates, distances and angles are single precision.  The distance
// tables (calc_dist_angle, calc_dist_angle_sigma, print_distances) take
// each atom on its site (detail::Sigma_Model) and form their distances and
// angles in double precision from those positions, so that what symmetry
// makes equal prints equal; the caller's atom list is not changed.  They
// measure and search in the cell the group keeps, the metric given averaged
// over the group's rotations.  A cell a constant of which departs from it by
// more than the larger of three times its s.u. and 5e-4 of a length or 0.05
// degree of an angle is not the group's: they refuse it through err_geom
// before any output, naming the group, the constant, its value and the
// value kept (detail::site_search).  The
// angles of angle_uvr, angle_uvi and the torsion functions are
// formed from their two vectors in extended precision (detail::angle_ext),
// the angle of a rotation matrix from its skew part and trace, so that they
// are right to 0.001 degree near 0 and 180 as elsewhere: the arc cosine of
// a single-precision cosine loses up to 0.02 degree there.  Angles
// of the angle and torsion functions are in degrees; the rotation-matrix and
// orientation routines work in radians unless given the mode "D" or "d".
// Element (i,j) of a matrix is m[i-1][j-1] and matrices act on column
// vectors.
#pragma once

#include "zept_atom_mod.hpp"
#include "zept_core.hpp"
#include "zept_cryst_types.hpp"
#include "zept_symmetry.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zept::geometry_calc {

// ---------------------------------------------------------------------------
// Error state of the module: set by the routines that say so, cleared only by
// init_err_geom (and by the searches that clear it at their start).

extern bool err_geom;
extern Text<150> err_geom_mess;

void init_err_geom();

// Images of the neighbour searches no farther apart than this (angstrom)
// are one point.
inline constexpr float coincident_distance = 0.01F;

// ---------------------------------------------------------------------------
// Vector geometry (none of these touches the error state).  A coordinate,
// angle or metric element that is not finite gives a result that is NaN or
// infinite (test it with std::isfinite), except that an angle with a
// vector shorter than 0.00001 is 0 whatever the other vector.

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
// turn about that axis.  The matrix of an angle that is not finite holds NaN.

Mat3f matrix_rx(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_ry(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_rz(float angle, std::optional<std::string_view> mode = std::nullopt);
Mat3f matrix_phithechi(float phi, float theta, float chi, std::optional<std::string_view> mode = std::nullopt);

// The angles of an orthogonal matrix.  A matrix that is not finite, or fails
// the orthogonality test, sets err_geom and leaves the angles unchanged; near
// a pole theta is reported as 0 or pi, phi as 0.
void get_phithechi(const Mat3f& m, float& phi, float& theta, float& chi,
                   std::optional<std::string_view> mode = std::nullopt);

// The orientation of the frame whose z axis points from xo to x1 and whose
// x axis lies in the plane of the three points on the side of x2 (points in
// fractional coordinates, mt the crystal-to-Cartesian matrix).  The frame's
// columns are its x, y and z axes.  Points or a matrix that are not finite,
// and three points that fix no frame (two of them on one site, or all on
// one line), set err_geom and leave the angles and frame unchanged.
void get_euler_from_fract(const Vec3f& x1, const Vec3f& x2, const Vec3f& xo, const Mat3f& mt, float& phi, float& theta,
                          float& chi, Mat3f* frame = nullptr, std::optional<std::string_view> mode = std::nullopt);

// Angle in degrees (0 to 180) and the unnormalised axis of a rotation; away
// from 180 degrees the axis is (r23 - r32, r31 - r13, r12 - r21).  A matrix
// with an element that is not finite gives NaN for both.
void get_anglen_axis_from_rotmat(const Mat3f& r, Vec3f& axis, float& angle);

// ---------------------------------------------------------------------------
// The coordination table
//
// Row i holds the neighbours of atom i of the list that filled it: neighbour
// n (1-based) of atom i (1-based) is at index nb(i-1, n-1) of the neighbour
// arrays.  Every fill keeps the operator of each neighbour: neighbour n lies
// at applyso(ops(op), x of atom index) plus the translation, not reduced into
// the cell, so that the image it is can always be told.  calc_dist_angle
// searches the reduced operators (with their inversion images in a centric
// group) combined with the lattice points: op is one of those, the one its
// listing shows, and the translation is the lattice translation plus the
// centring vector used (halves in a C lattice).  calc_dist_angle_sigma and
// set_tdist_coordination search every operator of the group: op runs over
// all of ops and the translation is whole.  neighbour_sigma is written by
// calc_dist_angle_sigma alone (0 otherwise).
//
// max_neighbours is the most neighbours a row may hold, but a row takes
// room only for the neighbours it is given: the arrays hold as many entries
// as the rows have needed (a row that needs more than it had moves to the
// end of the arrays, and the table packs itself when the rows left behind
// fill half of it).  Only the entries 0 .. neighbour_count-1 of a row exist
// to be read; the first ones that a later fill does not write (the
// translations after set_tdist_partial_coordination) keep what they held.

struct Coordination_Type {
    std::int32_t natoms = 0;
    std::int32_t max_neighbours = 0;
    std::vector<std::int32_t> neighbour_count;
    std::vector<std::int32_t> neighbour_index;     // atom of the list (1-based)
    std::vector<std::int32_t> neighbour_op;        // operator of ops (1-based) applied to that atom
    std::vector<float> neighbour_distance;         // angstrom
    std::vector<float> neighbour_sigma;            // its standard uncertainty
    std::vector<Vec3f> neighbour_translation;      // lattice translation (plus centring, see above)
    std::vector<std::size_t> row_start;            // entry of the first neighbour of each row
    std::vector<std::int32_t> row_room;            // entries each row has room for
    std::size_t unused = 0;                        // entries no row holds any more

    std::size_t nb(std::size_t atom, std::size_t n) const noexcept { return row_start[atom] + n; }
};

extern Coordination_Type coord_info;

// Sets coord_info up anew for `natoms` rows, each with no neighbours and no
// room (the previous entries are dropped, their storage kept for the next
// fill); the capacity of a row, the larger of trunc((dmax/0.4)^3) and natoms
// times nops (at most 2^31 - 1, the most a row counts), is returned in
// max_coor.  A dmax that is not finite, or more rows than memory holds, set
// err_geom and leave the table as it was, max_coor 0.
void allocate_coordination_type(int natoms, int nops, float dmax, int& max_coor);
// Releases the table, natoms and max_neighbours becoming 0, and the working
// storage of the searches.
void deallocate_coordination_type();

// Fill the rows of every atom / of atom p and of its old and new neighbours
// (their translations are then left as they were).  Every operator of the
// group is used, without lattice points.  A row that would pass max_coor
// neighbours stops there and sets err_geom.  Refused input (see the top)
// leaves every row empty.
void set_tdist_coordination(int max_coor, float dmax, const crystal_metrics::Cell_Type& cell,
                            const crystallographic_symmetry::Space_Group_Type& spg,
                            const atom_typedef::Atom_List_Type& a);
void set_tdist_partial_coordination(int p, int max_coor, float dmax, const crystal_metrics::Cell_Type& cell,
                                    const crystallographic_symmetry::Space_Group_Type& spg,
                                    const atom_typedef::Atom_List_Type& a);

// ---------------------------------------------------------------------------
// Distances and angles

// Distance of two points in fractional coordinates and its standard
// uncertainty, propagated to first order from the uncertainties of the
// coordinates (s0, s1) and of the cell constants, all independent; deriv
// holds the derivatives of Cr_Orth_cel (get_deriv_orth_cell).  The two
// points are independent: not for an atom and its image, nor for an image
// R y + t whose atom's uncertainties do not stand for its own where R mixes
// the axes (calc_dist_angle_sigma takes both into account).  Equal points give the
// uncertainty 0/0; a value that is not finite gives a distance or
// uncertainty that is NaN or infinite.
void distance_and_sigma(const crystal_metrics::Cell_Type& cell, const std::array<Mat3f, 6>& deriv, const Vec3f& x0,
                        const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, float& dis, float& sigma);

// The neighbours of every atom within dmax into coord_info (index, operator,
// distance and translation plus centring), each atom on its site (see the
// top; a site split from its image by more than coincident_distance stays
// as written), and the listing of the angles of the
// triangles whose two sides are at most dangl (none when dangl <= 0.001; two
// neighbours on one site make no triangle).  The operators are the
// reduced set, with their inversion images in a centric group, each with
// every lattice point; the listing's header shows the inversion images.  The
// listing is written when lun is given and positive.  More neighbours than
// the table holds set err_geom and end the search.  It clears err_geom
// first; refused input (see the top), dangl included, leaves the table set
// up for the list with every row empty.
void calc_dist_angle(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                     const crystallographic_symmetry::Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a,
                     std::optional<int> lun = std::nullopt);

// As calc_dist_angle over every operator of the group, with the standard
// uncertainties of the distances and angles: first-order propagation of the
// errors of the atoms involved (x_std, each atom once however many of its
// images a distance or angle uses, carried through their operators) and of the
// cell constants, all independent; an atom on a special position moves only as
// its site allows, the cell only as the group's symmetry ties it (see
// detail::Sigma_Model), and an angle that symmetry keeps has no uncertainty;
// every value comes from the atoms on their sites, as in calc_dist_angle (180,
// not 179.99998).  Given lun_cons, the restraint file "ZEPT_Restraints.tpcr" is
// written on that unit; given lun_cif, the unit-cell block and the _geom_bond_
// and _geom_angle_ loops are written to that open unit.  The listing, the
// restraint file and the CIF block hold every distance and angle found, with
// labels, values and site codes whole: a column keeps its width where they fit
// and widens where they do not; a translation beyond four cells gets the code
// "n_k_l_m" (each T + 5 whole) in the CIF loops and "_n.k_l_m" in the DFIX and
// AFIX lines; a label that CIF cannot take bare is quoted.  Besides input that
// is not finite, it refuses uncertainties so large that those of the table
// could leave single precision (a distance's uncertainty times its length
// beyond some 10^12), naming the atom or the cell.
void calc_dist_angle_sigma(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                           const crystallographic_symmetry::Space_Group_Type& spg,
                           const atom_typedef::Atom_List_Type& a, std::optional<int> lun = std::nullopt,
                           std::optional<int> lun_cons = std::nullopt, std::optional<int> lun_cif = std::nullopt);

// The distance listing of calc_dist_angle, without storing anything (it
// does not clear err_geom).
void print_distances(int lun, float dmax, const crystal_metrics::Cell_Type& cell,
                     const crystallographic_symmetry::Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a);

// The neighbours of every atom of the cell record within dmax, among the
// lattice translates (centrings included) of its atoms, with the list of
// distinct pair distances; the listing ends with the matrix counting the
// neighbours of each atom by the atom they come from.  More neighbours than
// 3 nint(0.74048 (dmax/1.1)^3), or than the record holds, set err_geom and
// end the search.  It clears err_geom first; refused input (see the top)
// leaves the record without neighbours and pairs.
void p1_dist(float dmax, const crystal_metrics::Cell_Type& cell, const crystallographic_symmetry::Space_Group_Type& spg,
             atom_typedef::Atoms_Cell_Type& ac, std::optional<int> lun = std::nullopt);

// ---------------------------------------------------------------------------
// Point lists and orbits

// Named points in fractional coordinates, point i at [i-1], with the number
// of their orbit (0: not assigned).  The capacity is the size of the arrays.
struct Point_List_Type {
    std::int32_t np = 0;
    std::vector<Text<12>> name;
    std::vector<std::int32_t> orbit_number;
    std::vector<Vec3f> x;
};

// Room for n points, all cleared, np = 0; ier 1 for n < 1 (the list is not
// touched).  Arrays already allocated keep their capacity.
void allocate_point_list(int n, Point_List_Type& pl, int& ier);
// Releases the arrays; np keeps its value.
void deallocate_point_list(Point_List_Type& pl);
// Numbers the orbits of the points 1, 2, ... in the order of their first
// point: a point joins the orbit of the first earlier point of which it is
// an image up to a lattice translation of the group.  A point with a
// coordinate that is not finite is an orbit of its own.
void set_orbits_inlist(const crystallographic_symmetry::Space_Group_Type& spg, Point_List_Type& pl);

// The lattice translates of the points that fall in the cell whose axes are
// the rows of `mat` (on the old axes) with its origin at `orig`, once each,
// in the new fractional coordinates, named "<name>_<running number>".  ifail
// is 1 for a singular matrix or one that is not finite (or has no finite
// inverse), and 2 when the new list is full (it keeps the points that fit).
// ifail 3 refuses a change that cannot be done soundly: an origin or a point
// that is not finite, a search box of more than max_transf_translations
// translations per point (the box spans the new cell's corners on the old
// axes, so a strong shear makes it huge), or new coordinates that single
// precision cannot compute to within half the general tolerance (their
// rounding could list images of one point as distinct points).  After 1 and 3
// nothing is written; err_geom is set, except for a singular matrix (which
// sets err_math3d).
inline constexpr int max_transf_translations = 1000000;
void get_transf_list(const Mat3f& mat, const Vec3f& orig, const Point_List_Type& pl, Point_List_Type& npl,
                     int& ifail);

// ---------------------------------------------------------------------------
// Search machinery shared by the routines above (not for the library's users)

namespace detail {

// Translation ranges along the three axes (tried only for positions too far
// out for the box): trunc(dmax / a) + 1, and the nearest integer (halves
// away from zero) of dmax / a + offset, both bounded so that no value makes
// the loops unbounded.
Vec3i ranges_truncated(float dmax, const crystal_metrics::Cell_Type& cell);
Vec3i ranges_rounded(float dmax, const crystal_metrics::Cell_Type& cell, float offset);

// Plane spacings 1 / a*, 1 / b*, 1 / c* of the cell.
Vec3f plane_spacings(const crystal_metrics::Cell_Type& cell);

// One trial position that passed the box test.
struct Trial {
    int k = 0;        // atom (1-based)
    int j = 0;        // operator (1-based)
    int L = 0;        // lattice point (1-based)
    Vec3i T{};        // lattice translation
    Vec3f t{};        // T plus the centring vector of L
    Vec3f xr{};       // the position
    float d = 0.0F;   // its distance from the centre (formed in extended precision)
};

// The images of a search: `base` holds the positions the search starts from
// (R_j x_k + t_j for atom k and operator j at [(k-1) nops + j-1]);
// `centrings` the lattice points (the origin first).  The images base +
// centring are kept in a cell list over the unit cell, binned by their
// position modulo 1: bins as wide as half the box along the first two axes
// and a quarter along the third (whose bins lie next to each other in
// memory, so that a search reads few runs of them), and no more bins than
// twice the images.
struct Box_Search {
    Mat3f orth{};
    Vec3f spacing{};
    double edge_sum = 0.0;     // a + b + c
    double volume = 0.0;       // of the cell, |det orth|
    std::vector<float> sizes;  // coordinate_size of each atom (its base position under the first operator)
    float dmax = 0.0F;
    float box = 0.0F;  // half-width of the box: dmax and the largest rounding allowance
    double allowance_scale = 1.0;  // times which the search takes the rounding allowance
    std::optional<std::size_t> far;  // the first position single precision does not hold
    Vec3i range{};  // translations -range..range for positions too far out for the box
    int nops = 1;
    std::vector<Vec3f> base;
    std::vector<Vec3f> centrings;
    bool grid = false;  // every position finite and small: the cell list is in use
    struct Image {
        Vec3f x{};               // base position
        std::uint32_t code = 0;  // base index times 16 plus L-1
    };
    Vec3i bins{1, 1, 1};
    Vec3i reach{};               // bins visited on each side of the centre's; -1: all
    Vec<double, 3> half{};       // half-width of the box in fractions of the axis
    std::vector<int> bin_start;  // images of bin b: images[bin_start[b]] to images[bin_start[b+1]-1]
    std::vector<Image> images;   // in bin order
    // The images of an atom that may give one point, modulo the lattice (an
    // atom on a special position): a trial of image i (0-based among its
    // atom's images, (j-1) lattice points + L-1) with translation T may
    // repeat one of image `image` with T + shift.  Worked out for an atom
    // when first asked: partner_first[k] (-1: not yet) is where its images'
    // offsets into `partners` begin in partner_offsets, one past the last
    // image included.  partner_reach: how far apart along each plane normal
    // (angstrom) the images of partners may lie.
    struct Partner {
        int image = 0;
        Vec3i shift{};
    };
    std::vector<int> partner_first;
    std::vector<int> partner_offsets;
    std::vector<Partner> partners;
    Vec<double, 3> partner_reach{};
};

// The cell list of s from the positions s.base already holds, and s.far.
void setup_box_search(Box_Search& s, const Mat3f& orth, const Vec3f& spacing, float dmax, const Vec3i& range,
                      int nops, std::span<const Vec3f> centrings, double allowance_scale = 1.0);
// The sum of the lengths of the cell edges, the columns of orth.
double edge_sum(const Mat3f& orth);
// The largest magnitude of the coordinates of x (those that are numbers).
float coordinate_size(const Vec3f& x);
// How far the distance from x_o of an image of atom k, formed in single
// precision by any operator and lattice point, may lie from that of the
// exact image, in angstrom: 2^-21 (a + b + c) (size_k + size_o + 1), the
// sizes those of the atoms' coordinates.  It bounds the rounding of R x_k,
// t_j, T + c_L, x_r and x_r - x_o and depends on no operator, so that every
// search takes an image at dmax or leaves it alike.
double dmax_allowance(double edge_sum, float size_k, float size_o);
// Sets err_geom: atom `name` lies beyond what single precision holds.
void refuse_far(std::string_view name);
// The neighbours one atom of the search s may be expected to find: its
// images in the cell times the volume of the box's sphere over that of the
// cell (0 for a cell of no volume, whose distances are all 0).
double expected_neighbours(const Box_Search& s);
// Whether the search s needs more memory than io::memory_budget allows,
// with the expected neighbours of each atom kept in `rows` rows of a table:
// then err_geom is set, naming dmax and the neighbours an atom would need.
bool refused_size(const Box_Search& s, std::size_t rows);
// Whether the search s is refused: then err_geom is set, naming the atom
// (0-based) of the first position not held, name(k), or the size it needs
// (see refused_size).
template <class Name>
bool refused(const Box_Search& s, Name&& name, std::size_t rows = 0) {
    if (!s.far) return refused_size(s, rows);
    refuse_far(name(*s.far / static_cast<std::size_t>(s.nops)));
    return true;
}

// Refusals of input that is not finite (not a number or infinite), before
// any work: each sets err_geom and err_geom_mess naming what is refused.
// A limit (dmax, dangl) that is not finite.
bool refused_limit(std::string_view what, float value);
// A cell whose constants or orthogonalisation matrix are not finite (the
// latter: constants that close no lattice), or, with_std, whose standard
// uncertainties are not.
bool refused_cell(const crystal_metrics::Cell_Type& cell, bool with_std);
// The position (or, `what` "standard uncertainty", the uncertainties) of
// atom `name`.
bool refused_atom(std::string_view name, const Vec3f& x, std::string_view what = "coordinate");
// A search's limit, cell and the positions x(k) of its n atoms, named by name(k).
template <class X, class Name>
bool refused_search_input(float dmax, const crystal_metrics::Cell_Type& cell, std::size_t n, X&& x, Name&& name) {
    if (refused_limit("dmax", dmax) || refused_cell(cell, false)) return true;
    for (std::size_t k = 0; k < n; ++k)
        if (!all_finite(x(k)) && refused_atom(name(k), x(k))) return true;
    return false;
}
// The same for the atoms a list both counts and holds.
template <class Name>
bool refused_list_input(float dmax, const crystal_metrics::Cell_Type& cell, const atom_typedef::Atom_List_Type& a,
                        Name&& name) {
    return refused_search_input(
        dmax, cell, atom_typedef::held_atoms(a), [&](std::size_t k) -> const Vec3f& { return a.atoms[k].x; }, name);
}
// The distance the limits coincident_distance and dmax are tested on: the
// extended one, or, for the tables that form every distance again from the
// atoms on their sites, its square summed in double precision (d is then
// left 0).
enum class Limits { extended, squared };
// What the searches work in: the cell list and the neighbours found.  It is
// kept from one search to the next, so that repeated searches take no new
// memory from the system, and released by deallocate_coordination_type.
struct Search_Work {
    Box_Search search;
    std::vector<Trial> neighbours;  // of the last atom searched
    std::vector<Box_Search::Image> images;  // those in the bins near the atom
    struct Candidate {                      // one of them and the bracket of its translations
        std::size_t image = 0;
        Vec3i lo{}, hi{};
    };
    std::vector<Candidate> candidates;
    // For an atom with many trials: the trials kept from each of its images
    // that has partners, by translation (the box lo..hi of the image's
    // trials from `at` on; -1 where none is kept).
    std::vector<Vec3i> repeat_lo, repeat_hi;
    std::vector<std::size_t> repeat_at;
    std::vector<int> repeat_index;
};
Search_Work& search_work();
// The search of the tables and listings of an atom list, set up in
// search_work(): the first nops operators, with the group's lattice points
// or without.  Its atoms stand where the list writes them, or, given
// `sites`, at those positions; then the search takes every image that the
// rounding allowance brings within dmax twice over, for site_neighbours
// to judge from the exact positions.
Search_Work& table_search(float dmax, const crystal_metrics::Cell_Type& cell,
                          const crystallographic_symmetry::Space_Group_Type& spg,
                          const atom_typedef::Atom_List_Type& a, const Vec3i& range, int nops, bool lattice_points,
                          const std::vector<Vec3f>* sites = nullptr);
// The neighbours of xo in w.search, in the order of the loops, into
// w.neighbours: the trials that pass the box test and the distance limits
// (farther than coincident_distance from x_o, and within dmax give or take
// dmax_allowance), less those whose position repeats one taken before from
// the same atom (lies within coincident_distance of it).  xo is one of the
// positions of the search (an atom's, under the identity).
const std::vector<Trial>& box_search_neighbours(Search_Work& w, const Vec3f& xo, Limits limits);

// The angle in degrees between u and v (of equal length n), through the n
// by n metric g when given: 2 atan2(|a - b|, |a + b|) of their unit vectors
// a and b, all in extended precision, which keeps its accuracy at 0 and 180
// degrees where an arc cosine does not.  A vector of zero length gives NaN.
long double angle_ext(std::span<const long double> u, std::span<const long double> v,
                      std::optional<MatView<const float>> g = std::nullopt);

// Room in coord_info for n entries of row i (0-based), from the entry it
// returns on: a row keeps its entries while it has room, and moves to the
// end of the arrays, entries and all, when it needs more.
std::size_t row_entries(std::size_t i, int n);

// Row i (0-based) of coord_info from the neighbours of its atom, with room
// for `room` of them: neighbour t becomes entry e of the neighbour arrays,
// in order, with its atom, operator and distance (and its translation when
// `translations`), and put(t, e) then does what the caller adds.  A
// neighbour that finds the row full ends it and sets err_geom with the
// atom's name (false).
template <class Put>
bool fill_row(std::size_t i, std::span<const Trial> neighbours, int room, std::string_view name, bool translations,
              Put&& put) {
    Coordination_Type& c = coord_info;
    const bool full = neighbours.size() > static_cast<std::size_t>(std::max(room, 0));
    const int count = full ? std::max(room, 0) : static_cast<int>(neighbours.size());
    const std::size_t first = row_entries(i, count);
    for (int n = 0; n < count; ++n) {
        const Trial& t = neighbours[static_cast<std::size_t>(n)];
        const std::size_t e = first + static_cast<std::size_t>(n);
        c.neighbour_index[e] = t.k;
        c.neighbour_op[e] = t.j;
        c.neighbour_distance[e] = t.d;
        if (translations) c.neighbour_translation[e] = t.t;
        put(t, e);
    }
    c.neighbour_count[i] = count;
    if (full) {
        err_geom = true;
        err_geom_mess = std::string(" => Too many distances around atom: ").append(name);
    }
    return !full;
}

// Calls f(p, q) for every pair p < q of the neighbours (0-based) of a row,
// of the given distances, that lie between 0.001 and dangl.
template <class F>
void for_each_pair(std::span<const double> distances, float dangl, F&& f) {
    const int n = static_cast<int>(distances.size());
    auto within = [&](int m) {
        const double d = distances[static_cast<std::size_t>(m)];
        return d >= 0.001 && d <= static_cast<double>(dangl);
    };
    for (int p = 0; p < n; ++p)
        if (within(p))
            for (int q = p + 1; q < n; ++q)
                if (within(q)) f(p, q);
}

// The operator header of the listings: the inversion images of the reduced
// operators, two to a line; the first record with `first` ("(/,a)" or "(a)").
void write_operator_header(int lun, const crystallographic_symmetry::Space_Group_Type& spg, std::string_view first);
// The heading of the distances of one atom; `columns` is its column line.
void write_atom_heading(int lun, float dmax, std::string_view name, const Vec3f& xo, std::string_view columns);
// The heading of the angles around one atom.
void write_angle_heading(int lun, std::string_view name, const Vec3f& xo);

// A name moved right when short, as the table with uncertainties shows it:
// one character gets two blanks in front, two or three characters one.
std::string shifted(std::string_view name);
// A value with its standard uncertainty, " v(s)" as setnum_std writes it,
// whole and without trailing blanks.
std::string value_text(double v, double s);

// The standard uncertainties of calc_dist_angle_sigma: each distance and
// angle propagated to first order from the errors of the atoms it involves,
// each atom once, and of the cell constants, all independent.  A point is
// the image R x + t of an atom of the list; its displacement is R times the
// atom's.  An atom moves as its site allows: on a special position (one
// that other operators of the group map onto itself, within
// coincident_distance) it stands at the mean of those images, on the site,
// and moves only along it, the first free coordinates (x before y before z)
// carrying their x_std, those tied to them following, the fixed ones none.
// The cell changes as the group's rotations allow: the constants they tie
// (a = b = c in a cubic cell) move together, the first of them carrying its
// s.u., and those they fix (angles of 90 and 120 degrees) not at all.
// Worked in double precision.
struct Sigma_Site {
    Vec3d x{};       // the position, on its site
    int free = 0;    // how many coordinates move freely
    Mat3d motion{};  // column f: the change of x when free coordinate f moves by one
    Vec3d std{};     // the s.u. of free coordinate f
    bool general = false;  // on no special position: x, y, z free as they are
};
struct Sigma_Cell_Parameter {
    int constant = 0;               // the free constant (0-based: a, b, c, alpha, beta, gamma)
    std::array<double, 6> motion{};  // the change of each constant when it moves by one
    double std = 0.0;               // its s.u. (angles in radians)
    double unit = 1.0;              // its size (a length) or 1 (an angle)
};
// The model's cell is the one the group's rotations keep (the given one
// when it already is), in double precision: the given metric averaged over
// the rotations.
struct Sigma_Model {
    std::array<double, 6> constants{};       // of that cell: a, b, c, alpha, beta, gamma (degrees)
    Mat3d orth{};                            // fractional to Cartesian, x along a
    std::array<Mat3d, 6> deriv{};            // its derivatives (angles per radian)
    std::vector<Sigma_Cell_Parameter> cell;  // the free constants of the cell
    bool cell_std = false;                   // whether one of them has an s.u.
    std::vector<Sigma_Site> sites;           // of each atom
    // The group's operators, the translation as the fractions it stands for.
    struct Op {
        Mat3d rot{};
        Vec3d tr{};
    };
    std::vector<Op> ops;
};
struct Sigma_Point {
    std::size_t atom = 0;  // 0-based
    const Mat3i* rot = nullptr;
    Vec3d x{};             // R x_site + t, fractional
};
// The site of an atom at x with uncertainties s.
Sigma_Site sigma_site(const Mat3d& orth, const crystallographic_symmetry::Space_Group_Type& spg, const Vec3f& x,
                      const Vec3f& s);
void sigma_model(const crystal_metrics::Cell_Type& cell, const crystallographic_symmetry::Space_Group_Type& spg,
                 const atom_typedef::Atom_List_Type& a, Sigma_Model& m);
// The image R x + t of atom k's site (0-based) under operator op (0-based)
// and lattice translation t.
Sigma_Point sigma_point(const Sigma_Model& m, const crystallographic_symmetry::Space_Group_Type& spg, std::size_t k,
                        int op, const Vec3f& t);
// The distance p0-p1 (angstrom) and the angle at `vertex` between p and q
// (degrees), in double precision from the points on their sites.
double point_distance(const Sigma_Model& m, const Sigma_Point& p0, const Sigma_Point& p1);
double point_angle(const Sigma_Model& m, const Sigma_Point& vertex, const Sigma_Point& p, const Sigma_Point& q);
// The positions the tables search their atoms at: each on its site,
// rounded to single precision.
std::vector<Vec3f> search_sites(const Sigma_Model& m);
// What the distance tables search: the model of their atoms (sigma_model),
// the atoms' sites (search_sites) and the search over those (table_search:
// the first nops operators, with the group's lattice points or without,
// translations ranges_rounded(dmax, cell, offset)).  The search runs in the
// cell the model measures in, the one the group keeps (the given one when
// the group already keeps it), so that every image within dmax there is
// found.  work is null, with err_geom set, when a constant of the given cell
// departs from the kept one by more than the larger of three times its s.u.
// and 5e-4 of a length or 0.05 degree of an angle: such a cell is not the
// group's.  The message names the group and the constant that departs most
// for what it is allowed, its value and the value kept.
struct Site_Search {
    Sigma_Model model;
    std::vector<Vec3f> sites;
    Search_Work* work = nullptr;
};
Site_Search site_search(float dmax, const crystal_metrics::Cell_Type& cell,
                        const crystallographic_symmetry::Space_Group_Type& spg, const atom_typedef::Atom_List_Type& a,
                        float offset, int nops, bool lattice_points);
// The neighbours of atom i (0-based) that the tables take, from the trials
// of its search: each image formed again in double precision from the
// atoms on their sites (operator j, the trial's translation t), and taken
// when its distance lies beyond coincident_distance and within dmax give or
// take dmax_allowance, as the search judges its own.  Those taken stay in
// `trials`, in order, d their distance rounded; their distances in double
// precision are in `distances`, their points in `points` when given.
void site_neighbours(const Sigma_Model& m, const crystallographic_symmetry::Space_Group_Type& spg,
                     const Box_Search& s, std::size_t i, std::vector<Trial>& trials,
                     std::vector<Sigma_Point>* points, std::vector<double>& distances);
// The uncertainty of the distance p0-p1 (angstrom).
double distance_sigma(const Sigma_Model& m, const Sigma_Point& p0, const Sigma_Point& p1);
// The angle at `vertex` between p and q (point_angle), its uncertainty, and
// whether it is fixed: no free coordinate or constant changes it at first
// order (symmetry keeps it), when its uncertainty is 0.  Where the angle is
// 0 or 180 degrees its first-order change is that of its bend out of the
// line, in any direction across it: the uncertainty is the root mean square
// of that bend's over two perpendicular directions, and a bend in which
// nothing can move (across a plane that holds the atoms) is fixed too.
struct Angle_Sigma {
    double angle = 0.0, sigma = 0.0;
    bool fixed = true;
};
Angle_Sigma angle_sigma(const Sigma_Model& m, const Sigma_Point& vertex, const Sigma_Point& p, const Sigma_Point& q);

// The restraint file and the CIF geometry loops of calc_dist_angle_sigma:
// every line, in the order found.
struct Restraint_Output {
    int lun = 0;
    std::vector<int> itnum;  // catalogue row of each operator's rotation
    std::vector<std::string> dist, dfix, afix;
    std::set<std::string> distances;  // the labels and printed values of each distance line
    std::set<std::string> afix_keys;  // the AFIX lines, for the repeat test
};
struct Cif_Output {
    int lun = 0;
    std::vector<std::string> bonds, angles;
};
// What one accepted neighbour or one triangle hands to the two outputs.
struct Bond_Item {
    const atom_typedef::Atom_Type* atom_i = nullptr;
    const atom_typedef::Atom_Type* atom_k = nullptr;
    int op = 0;
    Vec3f t{};
    double d = 0.0, s = 0.0;
};
struct Angle_Item {
    const atom_typedef::Atom_Type* atom_i = nullptr;  // at the vertex
    const atom_typedef::Atom_Type* atom_p = nullptr;  // the atoms of the two neighbours
    const atom_typedef::Atom_Type* atom_q = nullptr;
    std::string_view name_i, name1, name2;  // shifted names of the three
    int op_p = 0, op_q = 0;
    Vec3f t_p{}, t_q{};
    double ang_i = 0, ang_1 = 0, ang_2 = 0, sig_i = 0, sig_1 = 0, sig_2 = 0;
};
void restraints_open(Restraint_Output& r, int lun, const crystallographic_symmetry::Space_Group_Type& spg);
void restraints_bond(Restraint_Output& r, const crystallographic_symmetry::Space_Group_Type& spg, const Bond_Item& b);
void restraints_atom(const Restraint_Output& r, const atom_typedef::Atom_Type& atom_i);
void restraints_angle(Restraint_Output& r, const crystallographic_symmetry::Space_Group_Type& spg, const Angle_Item& g);
void restraints_close(const Restraint_Output& r);
void cif_open(Cif_Output& c, int lun, const crystallographic_symmetry::Space_Group_Type& spg);
void cif_bond(Cif_Output& c, const Bond_Item& b);
void cif_angle(Cif_Output& c, const Angle_Item& g);
void cif_close(const Cif_Output& c);

}  // namespace detail

}  // namespace zept::geometry_calc
