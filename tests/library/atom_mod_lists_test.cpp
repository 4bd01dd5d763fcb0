// Atom records and lists: defaults, allocation, release and copies.
#include "zept_atom_mod.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <type_traits>

namespace at = zept::atom_typedef;

// Every atom copy is a plain copy, so the memcmp comparison in the copy test below can compare two
// atoms byte for byte.
static_assert(std::is_trivially_copyable_v<at::Atom_Type>, "a copy of an atom is a plain copy");
// The magnetic atom is checked as well, because the test below assigns the atom part of a
// Matom_Type from a plain atom through a cast.
static_assert(std::is_trivially_copyable_v<at::Matom_Type>);

namespace {

// These are the values that an initialiser and a fresh allocation must both leave: blank texts, an
// active atom, multiplicity 1, the kinds "none" and "isotr", and zeroed arrays. The four remaining
// scalars are checked together as a single sum.
void expect_defaults(const at::Atom_Type& a) {
    EXPECT_TRUE(a.label.is_blank());
    EXPECT_TRUE(a.chem_symbol.is_blank());
    EXPECT_TRUE(a.sfac_symbol.is_blank());
    EXPECT_TRUE(a.info.is_blank());
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.mult, 1);
    EXPECT_EQ(a.atomic_number, 0);
    EXPECT_EQ(a.occ, 0.0F);
    EXPECT_EQ(a.u_type.view(), "none");
    EXPECT_EQ(a.thermal_type.view(), "isotr");
    for (float v : a.x) EXPECT_EQ(v, 0.0F);
    for (float v : a.u) EXPECT_EQ(v, 0.0F);
    for (float v : a.spare_c) EXPECT_EQ(v, 0.0F);
    EXPECT_EQ(a.biso + a.ueq + a.charge + a.moment, 0.0F);
}

// Most checked fields are set away from their defaults, so a reset that misses one shows up. The
// label parameter lets the copy test tell its atoms apart.
at::Atom_Type filled_atom(const char* label) {
    at::Atom_Type a;
    a.label = label;
    a.chem_symbol = "Fe";
    a.active = false;
    a.mult = 4;
    a.x = {0.1F, 0.2F, 0.3F};
    a.occ = 0.5F;
    a.u_type = "u_ij";
    a.thermal_type = "aniso";
    a.u = {1, 2, 3, 4, 5, 6};
    a.spare_c[9] = 7.0F;
    a.info = "comment";
    return a;
}

}  // namespace

TEST(AtomLists, InitialisersSetEveryFieldToItsDefault) {
    at::Atom_Type a = filled_atom("Fe1");
    at::init_atom_type(a);
    expect_defaults(a);

    at::Matom_Type m;
    // The cast assigns only the Atom_Type base of m, and the magnetic arrays are then set by hand
    // below. Indices 12, 287 and 0 are single spot checks inside those arrays.
    static_cast<at::Atom_Type&>(m) = filled_atom("Fe2");
    m.mag_int_a[12] = 3;
    m.mag_real_d[287] = 1.0F;
    m.mag_int_e[0] = 9;
    at::init_matom_type(m);
    expect_defaults(m);
    EXPECT_EQ(m.mag_int_a[12] + m.mag_int_e[0], 0);
    EXPECT_EQ(m.mag_real_d[287], 0.0F);
}

TEST(AtomLists, ErrorStateStartsClearAndIsCleared) {
    // err_atmd and err_atmd_mess are process-wide, so these first checks hold only if no earlier
    // test left them set. The test leaves them clear again for the tests that follow.
    EXPECT_FALSE(at::err_atmd);
    EXPECT_TRUE(at::err_atmd_mess.is_blank());
    at::err_atmd = true;
    at::err_atmd_mess = "x";
    at::init_err_atmd();
    EXPECT_FALSE(at::err_atmd);
    EXPECT_TRUE(at::err_atmd_mess.is_blank());
}

TEST(AtomLists, AllocationReplacesTheAtomsByDefaultsAndKeepsAnyCount) {
    at::Atom_List_Type l;
    // The code starts at -5, so reading 0 afterwards shows that the call wrote it.
    int ier = -5;
    at::allocate_atom_list(3, l, &ier);
    EXPECT_EQ(ier, 0);
    ASSERT_EQ(l.natoms, 3);
    ASSERT_EQ(l.atoms.size(), 3U);
    // A filled atom placed before the second allocation shows that reusing a list carries no old
    // atom over. The list shrinks from 3 to 2, and index 1 must come back at its defaults.
    l.atoms[1] = filled_atom("O1");

    at::allocate_atom_list(2, l, &ier);  // a list is reused without release
    ASSERT_EQ(l.atoms.size(), 2U);
    for (const auto& a : l.atoms) expect_defaults(a);

    at::allocate_atom_list(0, l, &ier);
    EXPECT_EQ(l.natoms, 0);
    EXPECT_TRUE(l.atoms.empty());
    EXPECT_EQ(ier, 0);

    // A negative count is stored as given while no atom is held, and the call also works without
    // the code pointer. held_atoms goes by the atoms held, not by natoms.
    at::allocate_atom_list(-2, l);
    EXPECT_EQ(l.natoms, -2);
    EXPECT_TRUE(l.atoms.empty());
    EXPECT_EQ(at::held_atoms(l), 0U);
}

TEST(AtomLists, ReleaseKeepsTheCountButNoAtoms) {
    at::Atom_List_Type l;
    at::allocate_atom_list(4, l);
    at::deallocate_atom_list(l);
    EXPECT_EQ(l.natoms, 4);
    EXPECT_TRUE(l.atoms.empty());
    // Release frees the storage itself, down to a capacity of zero, and a second release changes
    // nothing.
    EXPECT_EQ(l.atoms.capacity(), 0U);
    EXPECT_EQ(at::held_atoms(l), 0U);  // the old count is never indexed
    at::deallocate_atom_list(l);       // nothing to release
    EXPECT_EQ(l.natoms, 4);

    // Magnetic lists follow the same rules: default atoms on allocation, and the count kept on
    // release.
    at::Matom_List_Type m;
    at::allocate_matom_list(2, m);
    EXPECT_EQ(m.natoms, 2);
    ASSERT_EQ(m.atoms.size(), 2U);
    expect_defaults(m.atoms[1]);
    at::deallocate_matom_list(m);
    EXPECT_EQ(m.natoms, 2);
    EXPECT_TRUE(m.atoms.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// Under a small address-space limit the list reports the failure instead of
// ending the process.
TEST(AtomListsDeathTest, AFailedAllocationIsReportedThroughTheCountAndTheCode) {
    // The block runs in a child process, so its 2 GiB address-space cap never reaches the other
    // tests. The child exits with 0 only if the oversized request gives code 1 with a count of 0
    // and no atoms, and a one-atom allocation afterwards succeeds. Any other result exits with 3.
    EXPECT_EXIT(
        {
            at::Atom_List_Type l;
            at::allocate_atom_list(2, l);
            rlimit lim{};
            getrlimit(RLIMIT_AS, &lim);
            lim.rlim_cur = 1UL << 31;  // 2 GiB
            setrlimit(RLIMIT_AS, &lim);
            int ier = 0;
            at::allocate_atom_list(40000000, l, &ier);  // about 12 GB
            const bool reported = ier == 1 && l.natoms == 0 && l.atoms.empty();
            at::allocate_atom_list(1, l, &ier);          // and the list is usable again
            std::exit(reported && ier == 0 && l.natoms == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST(AtomLists, CopyIsWholeAndIndependent) {
    at::Atom_List_Type a;
    at::allocate_atom_list(2, a);
    a.atoms[0] = filled_atom("C1");
    a.atoms[1] = filled_atom("C2");
    at::Atom_List_Type c;
    // Five atoms in the target show that the copy replaces its size instead of keeping the larger
    // one.
    at::allocate_atom_list(5, c);
    at::copy_atom_list(a, c);
    ASSERT_EQ(c.natoms, 2);
    ASSERT_EQ(c.atoms.size(), 2U);
    EXPECT_EQ(std::memcmp(&c.atoms[1], &a.atoms[1], sizeof(at::Atom_Type)), 0);
    // Changing the copy leaves the source unchanged.
    c.atoms[0].label = "X";
    EXPECT_EQ(a.atoms[0].label, "C1");

    at::Atom_List_Type empty;
    at::allocate_atom_list(0, empty);
    // An empty source empties the target, so its count becomes 0.
    at::copy_atom_list(empty, c);
    EXPECT_EQ(c.natoms, 0);
    EXPECT_TRUE(c.atoms.empty());

    // A released source with its old count gives default atoms, never a read
    // past what it holds.
    at::deallocate_atom_list(a);
    at::copy_atom_list(a, c);
    // The count comes from the released source's stored natoms.
    EXPECT_EQ(c.natoms, 2);
    ASSERT_EQ(c.atoms.size(), 2U);
    expect_defaults(c.atoms[0]);
}
