#!/usr/bin/python3
"""The reference for bench/programs_timing.py: the reading and arithmetic of a
zelmor run in plain numpy, on the files of the working directory.

It reads publish.cif (the counts), design.m and normal0.m (numpy.fromstring
on the numbers, continuation marks and comment records removed), publish.fcf
(numpy.loadtxt on the used rows), forms the leverages as the diagonal of
A M A^T and the t of one parameter with matrix products, sorts by t squared
and writes a table of the same size as zelmor.out.
"""
import re
import sys

import numpy as np


def count(cif, key):
    return int(re.search(key + r"\s+(\d+)", cif).group(1))


def main():
    p = int(sys.argv[1]) if len(sys.argv) > 1 else 1
    cif = open("publish.cif").read()
    nref, npar, nrestr = (count(cif, "_refine_ls_number_" + k) for k in ("reflns", "parameters", "restraints"))
    nobs = nref + nrestr

    with open("design.m") as f:
        lines = f.read().split("\n")
    body = "\n".join(l for l in lines[1:] if not l.lstrip().startswith(("%", "]")))
    a = np.fromstring(body.replace("...", " "), dtype=np.float32, sep=" ").reshape(nobs, npar)

    with open("normal0.m") as f:
        text = f.read()
    vc = text[text.index("VC{length(VC)+1} = [") + 20:]
    vc = vc[:vc.index("];")]
    m = np.fromstring(vc.replace("...", " ").replace(";", " "), dtype=np.float32, sep=" ").reshape(npar, npar)

    am = a @ m
    lev = (am * a).sum(axis=1)
    norm = lev * nobs / npar
    t = am[:, p - 1] / np.sqrt(lev + 1)
    t *= 100 / np.abs(t).max()

    fcf = open("publish.fcf").read()
    data = fcf[fcf.index("_refln_refinement_weight") + len("_refln_refinement_weight"):]
    rows = np.loadtxt([l for l in data.splitlines() if l.strip()], usecols=(0, 1, 2, 3, 4, 5, 7))
    order = np.argsort(-(t[:nref] ** 2), kind="stable")
    table = np.column_stack([rows[order, :6], 100 * lev[:nref][order], norm[:nref][order], t[:nref][order],
                             t[:nref][order] ** 2])
    np.savetxt("numpy.out", table, fmt="%4d%4d%4d%10.2f%10.2f%10.2f%10.4f%10.4f%10.2f%10.2f")
    print("sum of leverages %.4f" % lev.sum())


if __name__ == "__main__":
    main()
