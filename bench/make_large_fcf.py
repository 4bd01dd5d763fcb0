#!/usr/bin/python3
"""Makes a large reflection list for timing dovuredo: 100,000 reflections in
P 21 21 21, about half of them in Bijvoet pairs (mates through each of the
group's operators), in the fixed columns of publish.fcf, with publish.cif.

    bench/make_large_fcf.py [DIR]     (default build/bench/large-fcf)
"""
import os
import sys

import numpy as np

NREF = 100000


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bench", "large-fcf")
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(100000)
    # distinct acentric indices, then a mate for every other one
    hkl = set()
    while len(hkl) < NREF // 2 + 5000:
        h = tuple(int(v) for v in rng.integers(1, 60, 3))
        hkl.add(h)
    hkl = sorted(hkl)[: NREF - NREF // 3]
    rows = []
    signs = [(-1, -1, -1), (-1, 1, 1), (1, -1, 1), (1, 1, -1)]
    for n, h in enumerate(hkl):
        rows.append(h)
        if len(rows) < NREF and n % 2 == 0:
            s = signs[n // 2 % 4]
            rows.append((h[0] * s[0], h[1] * s[1], h[2] * s[2]))
    rows = rows[:NREF]
    while len(rows) < NREF:
        rows.append((len(rows) % 50 + 60, 1, 1))
    order = rng.permutation(len(rows))
    fc = rng.uniform(10, 5000, NREF)
    fo = fc + rng.normal(0, 1, NREF) * (np.sqrt(fc) + 0.03 * fc)
    sig = np.sqrt(fc) + 1
    w = 1.0 / (sig ** 2 + (0.03 * fc) ** 2)
    lines = ["data_large", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
             "_refln_F_squared_calc", "_refln_F_squared_sigma", "_refln_observed_status", "_refln_refinement_weight"]
    for n, i in enumerate(order):
        lines.append("%4d%4d%4d%12.2f%12.2f%12.2f o%13.4E" % (*rows[i], fo[n], fc[n], sig[n], w[n]))
    with open(os.path.join(out, "publish.fcf"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    cif = ["data_large", "_cell_length_a 17.512(2)", "_cell_length_b 21.334(3)", "_cell_length_c 25.871(3)",
           "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
           "_symmetry_space_group_name_H-M 'P 21 21 21'", "_refine_ls_number_reflns %d" % NREF]
    with open(os.path.join(out, "publish.cif"), "w", newline="") as f:
        f.write("\r\n".join(cif) + "\r\n")
    print(out)


if __name__ == "__main__":
    main()
