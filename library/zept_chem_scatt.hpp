// Chemical and scattering tables: the element table with its lookups, the
// anomalous-dispersion terms f' and f'' at five K-alpha radiations with the
// table of characteristic wavelengths, the magnetic form-factor coefficients
// (j0, j2, j4, j6) and the coefficients of the analytic X-ray scattering
// factors.
//
// Each table is filled on demand: its set_ routine allocates it on the first
// call and rewrites every row at each call (undoing any change a caller made),
// and its remove_ routine releases it.  Row n is [n-1]; an empty table is an
// unallocated one.  Callers read the rows in place.  The module keeps no
// error flag: nothing here can fail except an allocation, which ends the
// process.
#pragma once

#include "zept_core.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zept::scattering_chemical_tables {

// ---------------------------------------------------------------------------
// Element table: H to LR by atomic number (row Z), then KU, HA, and the
// pseudo-elements BS (boron-11), ZE (a zero scatterer) and D (deuterium).
// Atomic numbers repeat (B and BS; H, ZE and D), symbols do not.

inline constexpr int num_chem_info = 108;

struct Chem_Info_Type {
    Text<2> symbol;                             // upper case, blank-padded: "H ", "FE"
    Text<12> name;                              // "Iron"; blank for KU and HA
    std::int32_t atomic_number = 0;
    float atomic_weight = 0.0f;                 // g/mol
    float covalent_radius = 0.0f;               // angstrom, 0 when none
    float radius_2 = 0.0f;                      // a second (van der Waals) radius, angstrom
    float atomic_volume = 0.0f;                 // cm^3/mol, 0 when none
    std::array<std::int32_t, 5> oxidation_states{};  // the row's own order, empty slots 0 at the end
    std::array<float, 5> ionic_radii{};         // angstrom, of the state in the same slot; 0 when none
    float scattering_length = 0.0f;             // bound coherent neutron length, 10^-12 cm
    float incoherent_xs = 0.0f;                 // barn
    float absorption_xs = 0.0f;                 // barn, 2200 m/s neutrons
};

extern std::vector<Chem_Info_Type> chem_info;

// Allocates chem_info with 108 rows when it is not allocated, then writes
// every row.
void set_chem_info();
// Releases chem_info when it is allocated.
void remove_chem_info();

// Lookups by element symbol.  The key is the first two characters of
// `symbol` (blank-padded when shorter), upper-cased; the first row whose
// symbol equals it in both characters is taken.  Each lookup fills chem_info
// when it is not allocated and leaves it filled.  The output is written on
// every call: the row's value, or the default when no row matches.
//
// Atomic weight; 0 when not found.  The key is used as it is, so "C1" finds
// nothing.
void get_atomic_mass(std::string_view symbol, float& mass);
// The lookups below first turn a second character that is not a letter into
// a blank, so "C1" finds carbon.
// Covalent radius; 1.4 when not found (a row that holds 0 gives 0).
void get_covalent_radius(std::string_view symbol, float& radius);
// Coherent neutron scattering length; 0 when not found.
void get_fermi_length(std::string_view symbol, float& length);
// Ionic radius of the first slot whose oxidation state equals `valence`; 0
// when no slot does or the element is not found.
void get_ionic_radius(std::string_view symbol, std::int32_t valence, float& radius);

// Chemical symbol of an atom label: the first two characters after any
// leading blanks, a second character among "1234567890+-." made a blank,
// the first upper-cased and the second lower-cased ("  fe12" gives "Fe",
// "C12" "C ", "O-2" "O "), padded or cut to the width of `chemsymb`.  When
// `z` is given, it receives the atomic number of the row whose symbol equals
// the upper-cased symbol (filling chem_info when it is not allocated), and
// keeps its value when no row does; without `z` the table is not touched.
void get_chemsymb(std::string_view label, TextRef chemsymb, std::int32_t* z = nullptr);

// ---------------------------------------------------------------------------
// Anomalous-dispersion terms: row Z is the element of atomic number Z, H to
// BK (symbols in lower case, "h ", "fe"), row 98 the zero scatterer "ze"
// (all zero).  Column k of fp and fpp is the K-alpha radiation of row k of
// xray_wavelengths: Cr, Fe, Cu, Mo, Ag.

inline constexpr int num_anomalous_scfac = 98;
inline constexpr int num_xray_wavelengths = 7;

struct Anomalous_Scfac_Type {
    Text<2> symbol;
    std::array<float, 5> fp{};   // f', electrons
    std::array<float, 5> fpp{};  // f'', electrons
};

extern std::vector<Anomalous_Scfac_Type> anomalous_scfac;

// Allocates anomalous_scfac with 98 rows when it is not allocated, then
// writes every row.
void set_delta_fp_fpp();
// Releases anomalous_scfac when it is allocated.
void remove_delta_fp_fpp();

struct Xray_Wavelength_Type {
    Text<2> symbol;                // anode, upper case: "CU"
    std::array<float, 2> kalpha{};  // K-alpha1, K-alpha2, angstrom
};

// Cr, Fe, Cu, Mo, Ag, Co, Ni: constant, present from the start.
extern const std::array<Xray_Wavelength_Type, num_xray_wavelengths> xray_wavelengths;

// ---------------------------------------------------------------------------
// Magnetic form factors: coefficients A, a, B, b, C, c, D of the analytic
// approximations of International Tables Vol. C, 4.4.5, with s = sin(theta)/
// lambda in 1/angstrom:
//   j0(s) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D,
//   jn(s) = s^2 (A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D), n = 2, 4, 6.
// Symbols: element in capitals and the charge digit ("FE3", "V0  "), with
// the prefix M or J in the j0 table only ("MFE3", "JCE2").  A scan by symbol
// from row 1 finds the first of the repeated JCE2 and JHO2 rows.

inline constexpr int num_magnetic_form = 117;
inline constexpr int num_magnetic_j2 = 96;
inline constexpr int num_magnetic_j4 = 96;
inline constexpr int num_magnetic_j6 = 38;

struct Magnetic_Form_Type {
    Text<4> symbol;
    std::array<float, 7> coeff{};  // A, a, B, b, C, c, D
};

extern std::vector<Magnetic_Form_Type> magnetic_form;  // j0
extern std::vector<Magnetic_Form_Type> magnetic_j2;
extern std::vector<Magnetic_Form_Type> magnetic_j4;
extern std::vector<Magnetic_Form_Type> magnetic_j6;

// Allocates each of the four tables that is not allocated, then writes every
// row of all four.
void set_magnetic_form();
// Releases each of the four tables that is allocated.
void remove_magnetic_form();

// ---------------------------------------------------------------------------
// X-ray scattering factors: coefficients of the analytic approximation of
// International Tables Vol. C, Table 6.1.1.4, with s = sin(theta)/lambda in
// 1/angstrom:
//   f0(s) = a1 exp(-b1 s^2) + a2 exp(-b2 s^2) + a3 exp(-b3 s^2) + a4 exp(-b4 s^2) + c.
// Rows 1-211 run by atomic number, H to CF: the neutral atom, its valence
// row ("cv", "siv") where there is one, then its ions (a negative one first,
// positive ones by increasing charge).  Rows 212-214: "o-2" (two terms),
// "ze" (scatters nothing) and "d" (deuterium, the coefficients of "h").

inline constexpr int num_xray_form = 214;

struct Xray_Form_Type {
    Text<4> symbol;           // lower case, ion charge after its sign: "fe+3", "o-1"
    std::int32_t z = 0;       // atomic number of the element
    std::array<float, 4> a{};  // electrons
    std::array<float, 4> b{};  // square angstroms
    float c = 0.0f;           // electrons
};

extern std::vector<Xray_Form_Type> xray_form;

// Allocates xray_form with 214 rows when it is not allocated, then writes
// every row.
void set_xray_form();
// Releases xray_form when it is allocated.
void remove_xray_form();

namespace detail {
extern const std::array<Chem_Info_Type, num_chem_info> chem_info_rows;
extern const std::array<Anomalous_Scfac_Type, num_anomalous_scfac> anomalous_scfac_rows;
extern const std::array<Magnetic_Form_Type, num_magnetic_form> magnetic_form_rows;
extern const std::array<Magnetic_Form_Type, num_magnetic_j2> magnetic_j2_rows;
extern const std::array<Magnetic_Form_Type, num_magnetic_j4> magnetic_j4_rows;
extern const std::array<Magnetic_Form_Type, num_magnetic_j6> magnetic_j6_rows;
extern const std::array<Xray_Form_Type, num_xray_form> xray_form_rows;
}  // namespace detail

}  // namespace zept::scattering_chemical_tables
