// Fill and release of the scattering tables: each fill copies the constant
// rows whole into the table, which is allocated on the first fill only.
#include "zept_chem_scatt.hpp"

namespace zept::scattering_chemical_tables {

std::vector<Anomalous_Scfac_Type> anomalous_scfac;
std::vector<Magnetic_Form_Type> magnetic_form;
std::vector<Magnetic_Form_Type> magnetic_j2;
std::vector<Magnetic_Form_Type> magnetic_j4;
std::vector<Magnetic_Form_Type> magnetic_j6;
std::vector<Xray_Form_Type> xray_form;

void set_delta_fp_fpp() { fill_table(anomalous_scfac, detail::anomalous_scfac_rows); }
void remove_delta_fp_fpp() { release_table(anomalous_scfac); }

// All four tables are allocated before the first row is written.
void set_magnetic_form() {
    magnetic_form.resize(detail::magnetic_form_rows.size());
    magnetic_j2.resize(detail::magnetic_j2_rows.size());
    magnetic_j4.resize(detail::magnetic_j4_rows.size());
    magnetic_j6.resize(detail::magnetic_j6_rows.size());
    fill_table(magnetic_form, detail::magnetic_form_rows);
    fill_table(magnetic_j2, detail::magnetic_j2_rows);
    fill_table(magnetic_j4, detail::magnetic_j4_rows);
    fill_table(magnetic_j6, detail::magnetic_j6_rows);
}

void remove_magnetic_form() {
    release_table(magnetic_form);
    release_table(magnetic_j2);
    release_table(magnetic_j4);
    release_table(magnetic_j6);
}

void set_xray_form() { fill_table(xray_form, detail::xray_form_rows); }
void remove_xray_form() { release_table(xray_form); }

}  // namespace zept::scattering_chemical_tables
