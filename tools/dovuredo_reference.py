#!/usr/bin/python3
"""Independent recomputation of dovuredo runs, for the expected files of tests.

Reads a refinement's publish.cif and publish.fcf and the answers of a run,
and writes what the run must produce: answers.txt, status, stdout.txt and
files/ (fcf.dat and, when the answer is yes, junk.dat, dovuredoing_info.dat
and dovuredo.dat).  wR2, the Bijvoet differences, the normal scores (Acklam's
approximation), the biweighted straight-line fit and the new weights are
formed with numpy in single precision in the documented orders, extended
precision where the documented formula says so; the pairs come from the
direct scan of tools/zelmor_reference.py.

    tools/dovuredo_reference.py INPUT_DIR RUN_DIR ANSWER [THRESHOLD]

ANSWER is the reply to "Dovuredo data?", THRESHOLD the reply to the
threshold question ("" for the default).  The ranks need distinct D/sig.
Run once with /usr/bin/python3 (numpy, gemmi); the output is committed.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fortran_edit import edit_f, edit_g, edit_i  # noqa: E402
from zelmor_reference import f32, friedel_mates, ld, read_cif, read_fcf, write_run  # noqa: E402

A = [f32(v) for v in (-39.69683, 220.9461, -275.9285, 138.35776, -30.664799, 2.5066283)]
B = [f32(v) for v in (-54.476097, 161.58583, -155.69897, 66.801315, -13.280682)]
C = [f32(v) for v in (-0.007784894, -0.32239646, -2.4007583, -2.5497324, 4.3746643, 2.938164)]
D = [f32(v) for v in (0.007784696, 0.32246712, 2.4451342, 3.7544086)]


def horner(coef, x, last_one):
    acc = ld(coef[0])
    for c in coef[1:]:
        acc = acc * x + ld(c)
    return acc * x + ld(1) if last_one else acc


def invnorm(p):
    p_low = f32(0.02425)
    p_high = f32(f32(1) - p_low)
    if not p >= p_low:
        q = f32(np.sqrt(ld(-2) * np.log(ld(p))))
        return f32(horner(C, ld(q), False) / horner(D, ld(q), True))
    if p > p_high:
        q = f32(np.sqrt(ld(-2) * np.log(ld(1) - ld(p))))
        return f32(-(horner(C, ld(q), False) / horner(D, ld(q), True)))
    q = f32(p - f32(0.5))
    r = f32(q * q)
    return f32(horner(A, ld(r), False) * ld(q) / horner(B, ld(r), True))


def linearlsq(x, y, w):
    n11 = n12 = n22 = b1 = b2 = f32(0)
    for xi, yi, wi in zip(x, y, w):
        v = f32(np.sqrt(wi))
        vx, vy = f32(v * xi), f32(v * yi)
        n11 = f32(n11 + f32(vx * vx))
        n12 = f32(n12 + f32(vx * v))
        n22 = f32(n22 + f32(v * v))
        b1 = f32(b1 + f32(vx * vy))
        b2 = f32(b2 + f32(v * vy))
    det = f32(f32(n11 * n22) - f32(n12 * n12))
    i11, i12, i21, i22 = f32(n22 / det), f32(-n12 / det), f32(-n12 / det), f32(n11 / det)
    return f32(f32(i11 * b1) + f32(i12 * b2)), f32(f32(i21 * b1) + f32(i22 * b2))


def robust_line(x, y):
    n = len(x)
    w = [f32(1)] * n
    previous = None
    for _ in range(100):
        slope, intercept = linearlsq(x, y, w)
        r2 = [f32(f32(yi - f32(f32(slope * xi) + intercept)) ** 2) for xi, yi in zip(x, y)]
        total = f32(0)
        for wi, ri in zip(w, r2):
            total = f32(total + f32(wi * ri))
        s = f32(np.sqrt(f32(total / f32(n - 2))))
        if s == 0 or np.isnan(s):
            break
        if previous is not None and not abs(f32(s - previous)) > f32(0.0001):
            break
        previous = s
        new = []
        for ri in r2:
            u = f32(f32(np.sqrt(ri)) / s)
            t = f32(u / f32(6))
            new.append(f32(f32(f32(1) - f32(t * t)) * f32(f32(1) - f32(t * t))) if u < f32(6) else f32(0))
        w = new
    return slope, intercept, w


def main():
    in_dir, run_dir, answer = sys.argv[1], sys.argv[2], sys.argv[3]
    threshold_answer = sys.argv[4] if len(sys.argv) > 4 else ""
    _, nref, _, _, g, hm = read_cif(os.path.join(in_dir, "publish.cif"))
    rows, messages, fsq = read_fcf(os.path.join(in_dir, "publish.fcf"), nref, g)
    out = ["  Number of reflections: " + edit_i(nref, 6)] + messages

    s1 = s2 = f32(0)
    for r in rows:
        d = ld(r["fo"]) - ld(r["fc"])
        s1 = f32(s1 + f32(ld(r["w"]) * d * d))
        s2 = f32(s2 + f32(ld(r["w"]) * ld(r["fo"]) * ld(r["fo"])))
    out += ["  Check: The wR2 factor is :" + edit_f(f32(f32(100) * f32(np.sqrt(f32(s1 / s2)))), 8, 5) + "%", ""]

    mates = friedel_mates(rows, hm)
    pairs = []
    for i in range(nref):
        j = mates[i] - 1
        if j > i:
            ri, rj = rows[i], rows[j]
            bo = f32(ld(ri["fo"]) - ld(rj["fo"]))
            bc = f32(ld(ri["fc"]) - ld(rj["fc"]))
            sig12 = f32(np.sqrt(ld(1) / ld(ri["w"]) + ld(1) / ld(rj["w"])))
            pairs.append(dict(i=i, j=j, bo=bo, bc=bc, sig12=sig12, dsig=f32(f32(bo - bc) / sig12)))
    files = {}
    fcf = ["  h1  k1  l1  h2  k2  l2        Fo21        Fo22        Fc21        Fc22        Bo          Bc         sig12      D/sig"]
    for p in pairs:
        ri, rj = rows[p["i"]], rows[p["j"]]
        fcf.append("".join(edit_i(v, 4) for v in ri["hkl"] + rj["hkl"]) +
                   "".join(edit_f(v, 12, 2) for v in (ri["fo"], rj["fo"], ri["fc"], rj["fc"], p["bo"], p["bc"],
                                                     p["sig12"])) + edit_f(p["dsig"], 12, 4))
    files["fcf.dat"] = fcf
    out += ["  File fcf.dat contains information on Friedel pairs (14 columns).", ""]
    answers = [answer]
    question = "  Dovuredo data? => "

    if answer.strip()[:1].upper() == "Y":
        answers.append(threshold_answer)
        threshold = f32(float(threshold_answer)) if threshold_answer.strip() else f32(1)
        npairs = len(pairs)
        dsig = [p["dsig"] for p in pairs]
        assert len(set(dsig)) == npairs, "tied D/sig"
        for rank, k in enumerate(np.argsort(dsig, kind="stable"), start=1):
            pos = f32((ld(rank) - ld(0.5)) / ld(npairs))
            pairs[k]["nscore"] = invnorm(pos)
        x = [p["nscore"] for p in pairs]
        slope, intercept, w = robust_line(x, dsig)
        files["junk.dat"] = [edit_i(i + 1, 4) + edit_f(x[i], 12, 5) + edit_f(dsig[i], 12, 5) + edit_f(w[i], 12, 5)
                             for i in range(npairs)]
        weights = [r["w"] for r in rows]
        count = 0
        for p in pairs:
            p["ideal"] = f32(f32(slope * p["nscore"]) + intercept)
            p["diff"] = f32(abs(f32(p["ideal"] - p["dsig"])))
            p["f"] = f32(1)
            if abs(p["nscore"]) > threshold:
                p["f"] = f32(f32(p["bo"] - p["bc"]) / f32(p["sig12"] * p["ideal"]))
                count += 1
            for m in (p["i"], p["j"]):
                weights[m] = f32(weights[m] / f32(p["f"] * p["f"]))
        out += [question + "  Please enter nscore threshold value for applying dovuredoing (default = 1) => ",
                "  Number of Bijvoet pairs dovuredoed = " + edit_i(count, 6) + " out of " + edit_i(npairs, 6) +
                " using theshold = " + edit_f(threshold, 6, 2)]
        info = ["   h   k   l   Bo-Bc/sig12   nscore      ideal          f       diff  "]
        largest = f32(0)
        for p in pairs:
            info.append("".join(edit_i(v, 4) for v in rows[p["i"]]["hkl"]) +
                        "".join(edit_f(p[c], 12, 5) for c in ("dsig", "nscore", "ideal", "f", "diff")))
            largest = max(largest, p["f"])
        files["dovuredoing_info.dat"] = info
        out += ["", "  File dovuredoing_info.dat contains information on dovuredoing.",
                "  Largest dovuredoing factor = " + edit_f(largest, 12, 5)]
        dat = ["#LIST 6", "READ NCOEFFICIENT = 6, TYPE = FIXED, F's=%s, UNIT = DATAFILE, CHECK=NO" % ("FSQ" if fsq else "Fo"),
               "INPUT H K L /FO/ SIGMA(/FO/) SQRTW", "FORMAT (3F4.0, 2F12.2, G12.4)", "STORE NCOEF= 9",
               "OUTPUT H K L /FO/ SIGMA(/FO/) /FC/ PHASE RATIO SQRTW", "END"]
        for r, wt in zip(rows, weights):
            dat.append("".join(edit_i(v, 4) for v in r["hkl"]) + edit_f(r["fo"], 12, 2) + edit_f(r["sigma"], 12, 2) +
                       edit_g(f32(np.sqrt(wt)), 12, 4))
        dat += ["-512", "\\list 28", "end", "\\list 4", "scheme number=6 type=normal", "end", "\\weight", "end",
                "\\sfls", "scale", "end", "\\sfls", "ref", "ref", "ref", "end"]
        files["dovuredo.dat"] = dat
        out += ["", "  File dovuredo.dat contains dovuredoed data in Crystals format.",
                "  Restart Crystals type \\use dovuredo.dat.",
                "  If necessary use the Crystals dovuredo facility to get a GooF near 1.",
                "  To re-run this program, eg with a different nscore threshold, type dovuredo",
                "  at the dos prompt using the same cif and fcf files as used for the first run.", ""]
    else:
        out.append(question)

    text = "".join(line + "\n" for line in out)
    write_run(run_dir, answers, text if out[-1] != question else text[:-1], files)


if __name__ == "__main__":
    main()
