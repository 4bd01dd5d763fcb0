#!/usr/bin/python3
"""The distance search against the exhaustive loops and gemmi, in one run.

Runs build/release/bench/geom_distance_bench (or the binary given as the
first argument), which writes its structure to a temporary file, then times
gemmi's NeighborSearch on the same structure: populate() plus find_atoms()
around each of the 250 atoms of the asymmetric unit (the same question the
library's search answers), and populate() plus ContactSearch (all pairs in
C++).  Prints the processor times (the machine may be shared) and the ratios.
"""
import os
import sys
import tempfile

import gemmi

from bench_run import best_of, run_benchmark


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/geom_distance_bench"
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "structure.txt")
        benchmarks = run_benchmark(binary, "ZEPT_GEOM_BENCH_STRUCTURE", path, 0.5)
        with open(path) as f:
            head = f.readline().split()
            atoms = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    ms = {b["name"]: (b["cpu_time"], b.get("neighbours")) for b in benchmarks}

    cell = gemmi.UnitCell(*[float(v) for v in head[:6]])
    st = gemmi.Structure()
    st.cell = cell
    st.spacegroup_hm = " ".join(head[6:])
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, x in enumerate(atoms):
        res_ = gemmi.Residue()
        res_.name = "C"
        res_.seqid = gemmi.SeqId(i + 1, " ")
        a = gemmi.Atom()
        a.name = "C"
        a.element = gemmi.Element("C")
        a.pos = cell.orthogonalize(gemmi.Fractional(*x))
        res_.add_atom(a)
        chain.add_residue(res_)
    model.add_chain(chain)
    st.add_model(model)
    st.setup_cell_images()
    positions = [r[0].pos for r in st[0]["A"]]

    def per_atom():
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        n = 0
        for p in positions:
            for m in ns.find_atoms(p, "\0", radius=3.5):
                if m.pos().dist(p) > 0.001:
                    n += 1
        return n

    def contacts():
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        cs = gemmi.ContactSearch(3.5)
        cs.ignore = gemmi.ContactSearch.Ignore.Nothing
        return len(cs.find_contacts(ns))

    t_atoms, n_atoms = best_of(per_atom)
    t_contacts, n_contacts = best_of(contacts)
    fast, n_fast = ms["BM_distance_table"]
    coord, _ = ms["BM_coordination_table"]
    loops, n_loops = ms["BM_distance_table_exhaustive_loops"]
    print(f"structure: P 21/c, {len(atoms)} atoms in the asymmetric unit, {4 * len(atoms)} in the cell, dmax 3.5")
    print(f"distance table (library)        {fast:9.3f} ms   neighbours {n_fast:.0f}")
    print(f"coordination table (library)    {coord:9.3f} ms")
    print(f"exhaustive loops                {loops:9.3f} ms   neighbours {n_loops:.0f}")
    print(f"gemmi NeighborSearch, per atom  {t_atoms * 1e3:9.3f} ms   neighbours {n_atoms}")
    print(f"gemmi ContactSearch, all pairs  {t_contacts * 1e3:9.3f} ms   contacts {n_contacts}")
    print(f"ratio loops / library           {loops / fast:9.1f}")
    print(f"ratio gemmi per atom / library  {t_atoms * 1e3 / fast:9.1f}")
    print(f"ratio gemmi contacts / library  {t_contacts * 1e3 / fast:9.1f}")


if __name__ == "__main__":
    main()
