// Fill and release of the scattering tables: each fill copies the constant
// rows whole into the table, which is allocated on the first fill only.
#include "zept_chem_scatt.hpp"

namespace zept::scattering_chemical_tables {

std::vector<Anomalous_Scfac_Type> anomalous_scfac;

void set_delta_fp_fpp() { fill_table(anomalous_scfac, detail::anomalous_scfac_rows); }
void remove_delta_fp_fpp() { release_table(anomalous_scfac); }

}  // namespace zept::scattering_chemical_tables
