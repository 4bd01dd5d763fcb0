// Fill and release routines of the catalogues: each fill copies the constant
// rows whole into the table, which is allocated on the first fill only.
#include "zept_sym_table.hpp"

namespace zept::symmetry_tables {

std::vector<Spgr_Info_Type> spgr_info;
std::vector<System_Equiv_Type> system_equiv;
std::vector<Wyckoff_Info_Type> wyckoff_info;

void set_spgr_info() { fill_table(spgr_info, detail::spgr_info_rows); }
void remove_spgr_info() { release_table(spgr_info); }

void set_system_equiv() { fill_table(system_equiv, detail::system_equiv_rows); }
void remove_system_equiv() { release_table(system_equiv); }

void set_wyckoff_info() { fill_table(wyckoff_info, detail::wyckoff_info_rows); }
void remove_wyckoff_info() { release_table(wyckoff_info); }

}  // namespace zept::symmetry_tables
