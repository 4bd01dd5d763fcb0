#!/usr/bin/python3
"""Reading a large CIF (20,000 sites with an anisotropic loop) against gemmi,
in one run.

Runs build/release/bench/cif_read_bench (or the binary given as the first
argument), which writes the file it reads, then times gemmi on the same
file: gemmi.cif.read (the CIF parse alone) and gemmi.read_small_structure
(parse, cell, symmetry and sites, the work of the library's structure
builder).  Prints the processor times (the machine may be shared) and the
ratios of the library's time to gemmi's.
"""
import os
import sys
import tempfile

import gemmi

from bench_run import best_of, run_benchmark


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/release/bench/cif_read_bench"
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "large.cif")
        benchmarks = run_benchmark(binary, "ZEPT_CIF_BENCH_FILE", path, 1)
        ms = {b["name"]: b["cpu_time"] for b in benchmarks}
        t_parse, doc = best_of(lambda: gemmi.cif.read(path))
        t_small, st = best_of(lambda: gemmi.read_small_structure(path))
        size = os.path.getsize(path)
    sites = len(st.sites)
    aniso = sum(1 for s in st.sites if s.aniso.nonzero())
    print(f"file: {size / 1e6:.1f} MB, {sites} sites, {aniso} with anisotropic U, P 21/c")
    print(f"library, file to structure       {ms['BM_cif_file']:9.2f} ms")
    print(f"library, builder on lines        {ms['BM_cif_builder_on_lines']:9.2f} ms")
    print(f"gemmi.cif.read                   {t_parse * 1e3:9.2f} ms")
    print(f"gemmi.read_small_structure       {t_small * 1e3:9.2f} ms")
    print(f"ratio library file / gemmi small {ms['BM_cif_file'] / (t_small * 1e3):9.2f}")
    print(f"ratio library file / gemmi parse {ms['BM_cif_file'] / (t_parse * 1e3):9.2f}")


if __name__ == "__main__":
    main()
