#!/usr/bin/python3
"""Makes a large refinement for timing zelmor: 20,000 observations (19,990
reflections and 10 restraints) by 400 parameters, in the layouts CRYSTALS
writes (design.m with "..." continuations, normal0.m rows of 5 then 6 values,
publish.fcf in its fixed columns).  The design matrix is random with the
column scales of a real one; normal0.m holds the inverse of its normal
matrix, so that the leverages sum to the number of parameters.

    bench/make_large_refinement.py [DIR]     (default build/bench/large-refinement)
"""
import os
import sys

import numpy as np

NREF, NRESTR, NPAR = 19990, 10, 400


def write(path, text):
    with open(path, "w", newline="") as f:
        f.write(text)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bench", "large-refinement")
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(400)
    nobs = NREF + NRESTR
    scales = 10.0 ** rng.uniform(-1, 3, NPAR)
    a = (rng.normal(size=(nobs, NPAR)) * scales).astype(np.float32).astype(np.float64)
    hkl = rng.integers(-30, 31, size=(NREF, 3))
    hkl[hkl[:, 0] == 0, 0] = 1

    # design.m, written as the reader will see it (8 significant digits)
    texts = np.char.mod("%16.8G", a)
    lines = ["a=["]
    for i in range(NREF):
        lines.append(" %%%4d%4d%4d" % tuple(hkl[i]))
        row = texts[i]
        for b in range(0, NPAR, 5):
            lines.append("".join(row[b:b + 5]) + (" ..." if b + 5 < NPAR else ""))
    for i in range(NREF, nobs):
        lines += [t + " ..." for t in texts[i][:-1]] + [texts[i][-1], " % restraint"]
    lines.append("];")
    write(os.path.join(out, "design.m"), "\r\n".join(lines) + "\r\n")
    a_read = np.array([[float(t) for t in row] for row in texts])

    m = np.linalg.inv(a_read.T @ a_read)
    mt = np.char.mod("%16.8G", m)
    lines = ["%%%13d" % NPAR, "VC={};", "VC{length(VC)+1} = ["]
    for i in range(NPAR):
        chunks = [mt[i][:5]] + [mt[i][b:b + 6] for b in range(5, NPAR, 6)]
        for c, chunk in enumerate(chunks):
            end = ("];" if i + 1 == NPAR else ";") if c + 1 == len(chunks) else "..."
            lines.append("".join(chunk) + end)
    lines.append("VC=collectBlocks(VC);")
    write(os.path.join(out, "normal0.m"), "\r\n".join(lines) + "\r\n")

    fo = rng.uniform(10, 5000, NREF)
    fcf = ["data_large", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
           "_refln_F_squared_calc", "_refln_F_squared_sigma", "_refln_observed_status", "_refln_refinement_weight"]
    for i in range(NREF):
        fcf.append("%4d%4d%4d%12.2f%12.2f%12.2f o%13.4E" % (*hkl[i], fo[i], fo[i] * 1.02, np.sqrt(fo[i]) + 1,
                                                            1.0 / (fo[i] + 1)))
    write(os.path.join(out, "publish.fcf"), "\r\n".join(fcf) + "\r\n")
    cif = ["data_large", "_cell_length_a 17.512(2)", "_cell_length_b 21.334(3)", "_cell_length_c 25.871(3)",
           "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
           "_symmetry_space_group_name_H-M 'P 21 21 21'", "_refine_ls_number_reflns %d" % NREF,
           "_refine_ls_number_parameters %d" % NPAR, "_refine_ls_number_restraints %d" % NRESTR,
           "_refine_ls_goodness_of_fit_ref 1.0213"]
    write(os.path.join(out, "publish.cif"), "\r\n".join(cif) + "\r\n")
    write(os.path.join(out, "parameters.dat"), "2\r\n3\r\n4\r\n")
    print(out)


if __name__ == "__main__":
    main()
