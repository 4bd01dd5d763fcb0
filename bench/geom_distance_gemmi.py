#!/usr/bin/python3
"""The distance search at growing sizes against gemmi, in one run.

Runs build/release/bench/geom_distance_bench (or the binary given as the
first argument), which writes its structures to a temporary directory:
random sites in P 21/c (250, 1,000, 4,000 and 16,000 in the asymmetric
unit) and 1,000 sites in F m -3 m, with a 3.5 angstrom limit.  Then times
gemmi's NeighborSearch on the same structures: populate() plus find_atoms()
around each site of the asymmetric unit (the question the library's search
answers), and populate() plus ContactSearch (all pairs in C++, each listed
once).  Prints the processor times, each the best of several runs (the
machine may be shared; the library's repetitions are interleaved at random
across sizes, so that a change of load cannot favour one), the ratio of
the library's distance table to gemmi's ContactSearch (target: at most 1.5)
and the growth from 250 to 16,000 sites (target: at most 80).
"""
import os
import sys
import tempfile

import gemmi

from bench_run import best_of, run_benchmark

SIZES = [250, 1000, 4000, 16000]
RADIUS = 3.5


def read_structure(path):
    with open(path) as f:
        head = f.readline().split()
        sites = [tuple(float(v) for v in line.split()) for line in f if line.strip()]
    cell = gemmi.UnitCell(*[float(v) for v in head[:6]])
    st = gemmi.Structure()
    st.cell = cell
    st.spacegroup_hm = " ".join(head[6:])
    model = gemmi.Model("1")
    chain = gemmi.Chain("A")
    for i, x in enumerate(sites):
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
    return st


def gemmi_times(st, repeat):
    positions = [r[0].pos for r in st[0]["A"]]

    def per_atom():
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        n = 0
        for p in positions:
            for m in ns.find_atoms(p, "\0", radius=RADIUS):
                if m.pos().dist(p) > 0.001:
                    n += 1
        return n

    def contacts():
        ns = gemmi.NeighborSearch(st[0], st.cell, 5).populate()
        cs = gemmi.ContactSearch(RADIUS)
        cs.ignore = gemmi.ContactSearch.Ignore.Nothing
        return len(cs.find_contacts(ns))

    return best_of(per_atom, repeat), best_of(contacts, repeat)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/geom_distance_bench"
    with tempfile.TemporaryDirectory() as tmp:
        benchmarks = run_benchmark(binary, "ZEPT_GEOM_BENCH_STRUCTURE", tmp, 0.1, 7)
        ms = {b["name"]: (b["cpu_time"], b.get("neighbours")) for b in benchmarks}
        rows = [(f"P 21/c {n:6d}", f"p21c_{n}", f"/{n}") for n in SIZES] + [("F m -3 m 1000", "fm3m_1000", "_fm3m")]
        print(f"3.5 A limit; processor times in ms; sites in the asymmetric unit")
        print(f"{'structure':15s} {'table':>9s} {'+angles':>9s} {'gemmi/atom':>10s} {'gemmi pairs':>11s}"
              f" {'table/pairs':>11s} {'neighbours':>10s} {'gemmi':>8s}")
        for label, name, suffix in rows:
            st = read_structure(os.path.join(tmp, name + ".txt"))
            (t_atoms, n_atoms), (t_pairs, _) = gemmi_times(st, 3 if "16000" in name or "fm3m" in name else 7)
            table, n_table = ms["BM_distance_table" + suffix]
            angles, _ = ms["BM_distance_angle_listing" + suffix]
            print(f"{label:15s} {table:9.3f} {angles:9.1f} {t_atoms * 1e3:10.3f} {t_pairs * 1e3:11.3f}"
                  f" {table / (t_pairs * 1e3):11.2f} {n_table:10.0f} {n_atoms:8d}")
    first, last = f"/{SIZES[0]}", f"/{SIZES[-1]}"
    for what in ("BM_distance_table", "BM_distance_angle_listing"):
        print(f"growth {SIZES[0]} -> {SIZES[-1]} sites, {what}: {ms[what + last][0] / ms[what + first][0]:.1f}")
    coord, _ = ms["BM_coordination_table"]
    loops, n_loops = ms["BM_distance_table_exhaustive_loops"]
    print(f"250 sites: coordination table {coord:.3f} ms, exhaustive loops {loops:.1f} ms"
          f" ({n_loops:.0f} neighbours)")


if __name__ == "__main__":
    main()
