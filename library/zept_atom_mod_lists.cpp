// Atom records and lists: defaults, allocation, release and copies.
#include "zept_atom_mod.hpp"

#include <new>
#include <stdexcept>

namespace zept::atom_typedef {

bool err_atmd = false;
Text<150> err_atmd_mess;

void init_err_atmd() {
    err_atmd = false;
    err_atmd_mess.clear();
}

void init_atom_type(Atom_Type& a) { a = Atom_Type{}; }

void init_matom_type(Matom_Type& a) { a = Matom_Type{}; }

namespace {

// n atoms at their defaults in place of whatever v held.  Unlike every other
// allocation of the library, a failure here is the caller's to handle, so
// the process-ending new-handler is set aside for the call.
template <class T>
bool try_fresh(std::vector<T>& v, std::size_t n) {
    std::vector<T>().swap(v);
    const std::new_handler handler = std::set_new_handler(nullptr);
    bool ok = true;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        ok = false;
    } catch (const std::length_error&) {
        ok = false;
    }
    std::set_new_handler(handler);
    if (!ok) std::vector<T>().swap(v);
    return ok;
}

std::size_t room(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

void allocate_atom_list(int n, Atom_List_Type& a, int* ier) {
    a.natoms = n;
    if (ier) *ier = 0;
    if (!try_fresh(a.atoms, room(n))) {
        a.natoms = 0;
        if (ier) *ier = 1;
    }
}

void deallocate_atom_list(Atom_List_Type& a) { std::vector<Atom_Type>().swap(a.atoms); }

void allocate_matom_list(int n, Matom_List_Type& a) {
    a.natoms = n;
    std::vector<Matom_Type>().swap(a.atoms);
    a.atoms.resize(room(n));
}

void deallocate_matom_list(Matom_List_Type& a) { std::vector<Matom_Type>().swap(a.atoms); }

void copy_atom_list(const Atom_List_Type& a, Atom_List_Type& ac) {
    if (&a == &ac) return;
    ac.natoms = 0;
    deallocate_atom_list(ac);
    allocate_atom_list(a.natoms, ac);
    // A copy that could not be allocated stays empty.
    const std::size_t n = std::min(held_atoms(a), held_atoms(ac));
    std::copy_n(a.atoms.begin(), n, ac.atoms.begin());
}

void atom_uequi_list(const crystal_metrics::Cell_Type& cell, Atom_List_Type& a) {
    const std::size_t n = held_atoms(a);
    for (std::size_t i = 0; i < n; ++i) a.atoms[i].ueq = crystal_metrics::u_equiv(cell, a.atoms[i].u);
}

}  // namespace zept::atom_typedef
