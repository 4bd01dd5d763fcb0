#!/usr/bin/python3
"""Independent recomputation of zelmor runs, for the expected files of tests.

Reads a refinement's files (publish.cif, publish.fcf, design.m, normal0.m,
parameters.dat) and the answers of a run, and writes what the run must
produce: answers.txt, status, stdout.txt and files/ (zelmor.out and, by the
answer to the last question, zelmor.dat and friedels.dat).  Every quantity is
formed with numpy in single precision in the documented orders (products
accumulated a column at a time, one rounding per operation; extended
precision where the documented formula says so), with the Friedel mates
matched by direct scan through the operators of gemmi's space group.

    tools/zelmor_reference.py INPUT_DIR RUN_DIR PARAM SORT MODE [AB [EQUALISE]]

PARAM is the parameter tested (0: combined), SORT the sort option (no ties
allowed, so that the order does not depend on the sort's tie-breaks), MODE
F, O or N; AB the answer to the exponent and scale question ("" for the
defaults), EQUALISE the answer to the equalisation question.
Run once with /usr/bin/python3 (numpy, gemmi); the output is committed.
"""
import os
import re
import sys

import gemmi
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fortran_edit import edit_f, edit_g, edit_i  # noqa: E402

f32 = np.float32
ld = np.longdouble


def write_run(run_dir, answers, stdout, files):
    """A run directory: the answers, status 0, standard output and files/
    (records ended by CR LF)."""
    os.makedirs(os.path.join(run_dir, "files"), exist_ok=True)
    for name, lines in files.items():
        with open(os.path.join(run_dir, "files", name), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))
    with open(os.path.join(run_dir, "stdout.txt"), "w") as f:
        f.write(stdout)
    with open(os.path.join(run_dir, "answers.txt"), "w") as f:
        f.write("".join(a + "\n" for a in answers))
    with open(os.path.join(run_dir, "status"), "w") as f:
        f.write("0\n")


def records(path):
    with open(path, newline="") as f:
        data = f.read()
    return [r[:-1] if r.endswith("\r") else r for r in data.split("\n")[:-1]]


def cif_number(lines, key):
    for line in lines:
        if key.lower() in line.lower():
            return line.split()[1]
    raise KeyError(key)


def read_cif(path):
    lines = records(path)
    cell = [float(re.sub(r"\(.*\)", "", cif_number(lines, "_cell_length_" + a))) for a in "abc"]
    angles = [float(re.sub(r"\(.*\)", "", cif_number(lines, "_cell_angle_" + a))) for a in ("alpha", "beta", "gamma")]
    assert angles == [90.0, 90.0, 90.0], "the recomputation handles orthogonal axes only"
    hm = None
    for line in lines:
        if "_symmetry_space_group_name_H-M" in line:
            hm = line.split("'")[1]
    counts = {k: int(float(cif_number(lines, "_refine_ls_number_" + k)))
              for k in ("reflns", "parameters", "restraints")}
    goof = f32(float(cif_number(lines, "_refine_ls_goodness_of_fit_ref")))
    g = np.diag([f32(1.0 / (f32(a) * f32(a))) for a in cell]).astype(f32)
    return counts["parameters"], counts["reflns"], counts["restraints"], goof, g, hm


def read_design(path, npar, nref, nrestr):
    recs = records(path)
    pos = 1
    rows = []
    for _ in range(nref):
        pos += 1
        row = []
        while len(row) < npar:
            take = min(5, npar - len(row))
            row += [f32(float(t)) for t in recs[pos].replace(",", " ").split()[:take]]
            pos += 1
        rows.append(row)
    for _ in range(nrestr):
        row = []
        for _ in range(npar):
            row.append(f32(float(recs[pos].split()[0])))
            pos += 1
        pos += 1
        rows.append(row)
    return np.array(rows, dtype=f32).reshape(nref + nrestr, npar)


def read_normal(path, npar):
    recs = records(path)
    pos = next(i for i, r in enumerate(recs) if r.startswith("VC{length(VC)+1} = [")) + 1
    m = np.zeros((npar, npar), dtype=f32)
    for i in range(npar):
        values = []
        while len(values) < npar:
            text = recs[pos].replace("...", " ").replace("];", " ").replace(";", " ")
            values += [f32(float(t)) for t in text.split()]
            pos += 1
        assert len(values) == npar
        m[i] = values
    return m


def read_fcf(path, nref, g):
    recs = records(path)
    start = next(i for i, r in enumerate(recs) if r.startswith("_refln_refinement_weight")) + 1
    header = recs[:start]
    fsq = any(r.startswith("_refln_F_squared_meas") for r in header)
    rows, messages = [], []
    for r in recs[start:]:
        h, k, l = (int(r[c:c + 4]) for c in (0, 4, 8))
        if (h, k, l) == (0, 0, 0):
            break
        fo, fc, sig = (f32(float(r[c:c + 12])) for c in (12, 24, 36))
        flag = r[48:50].strip()
        w = f32(float(r[50:63]))
        idx = "".join(edit_i(v, 4) for v in (h, k, l))
        if flag != "o":
            messages.append("  Reflection " + idx + (" omitted from refinement by the sigma cutoff condition"
                                                     if flag == "<" else
                                                     " omitted from refinement by a condition other than the sigma cutoff"))
            continue
        hv = np.array([h, k, l], dtype=f32)
        gh = np.zeros(3, dtype=f32)
        for i in range(3):
            s = f32(0)
            for j in range(3):
                s = f32(s + f32(g[i, j] * hv[j]))
            gh[i] = s
        hgh = ld(hv[0]) * ld(gh[0]) + ld(hv[1]) * ld(gh[1]) + ld(hv[2]) * ld(gh[2])
        sth = f32(np.sqrt(f32(hgh)) / f32(2))
        if sig > f32(0.001):
            fsig = f32(fo / sig)
        else:
            fsig = f32(fo / f32(0.01))
            messages.append("  Sigma for " + idx + " reset to avoid division by zero")
        rows.append(dict(hkl=(h, k, l), fo=fo, sigma=sig, fc=fc, sth=sth, fsig=fsig, w=w))
    assert len(rows) == nref, "the recomputation expects as many used reflections as publish.cif gives"
    largest = max(r["fo"] for r in rows)
    for r in rows:
        r["pct"] = f32(f32(r["fo"] * f32(100)) / largest)
    return rows, messages, fsq


def leverages(a, m):
    nobs, npar = a.shape
    c = np.zeros((npar, nobs), dtype=f32)
    for j in range(npar):
        c = c + np.outer(m[:, j], a[:, j]).astype(f32)
    lev = np.zeros(nobs, dtype=f32)
    for k in range(npar):
        lev = (c[k, :] * a[:, k]).astype(f32) + lev
    norm = np.array([f32(ld(v) * ld(nobs) / ld(npar)) for v in lev], dtype=f32)
    return lev, norm


def t_column(a, m, q):
    t = np.zeros(a.shape[0], dtype=f32)
    for k in range(a.shape[1]):
        t = t + (a[:, k] * m[k, q - 1]).astype(f32)
    return t


def t_matrix(a, m, lev, p, params):
    nobs = a.shape[0]
    t1 = np.zeros(nobs, dtype=f32)
    t2 = np.zeros(nobs, dtype=f32)
    if p >= 1:
        t1 = t_column(a, m, p) / np.sqrt(lev + f32(1))
        both = np.concatenate([t1, t2])
        lo, hi = both.min(), both.max()
        scale = f32(100) / abs(hi) if abs(lo) < abs(hi) else f32(100) / abs(lo)
        t1 = (t1 * scale).astype(f32)
        t2 = (t1 * t1).astype(f32)
    else:
        for q in params:
            s = t_column(a, m, q)
            t2 = t2 + (s * s).astype(f32)
        t2 = (t2 / (lev + f32(1))).astype(f32)
        scale = f32(10000) / max(t2.max(), f32(0))
        t2 = (t2 * scale).astype(f32)
    return t1, t2


def friedel_mates(rows, hm):
    sg = gemmi.SpaceGroup(hm)
    rots = [np.array(o.rot) // o.DEN for o in sg.operations()]
    mates = [0] * len(rows)
    for i, ri in enumerate(rows):
        if mates[i]:
            continue
        h1 = np.array(ri["hkl"])
        if not h1.any():
            break
        for j in range(i + 1, len(rows)):
            if mates[j]:
                continue
            h2 = np.array(rows[j]["hkl"])
            if any((-(w @ h2) == h1).all() for w in rots):
                mates[i], mates[j] = j + 1, i + 1
                break
    return mates


def main():
    in_dir, run_dir, p, sort, mode = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    ab = sys.argv[6] if len(sys.argv) > 6 else ""
    equalise_answer = sys.argv[7] if len(sys.argv) > 7 else ""
    npar, nref, nrestr, goof, g, hm = read_cif(os.path.join(in_dir, "publish.cif"))
    nobs = nref + nrestr
    a = read_design(os.path.join(in_dir, "design.m"), npar, nref, nrestr)
    m = read_normal(os.path.join(in_dir, "normal0.m"), npar)
    lev, norm = leverages(a, m)
    params = [int(r) for r in records(os.path.join(in_dir, "parameters.dat"))] if p < 1 else []
    t1, t2 = t_matrix(a, m, lev, p, params)
    rows, messages, fsq = read_fcf(os.path.join(in_dir, "publish.fcf"), nref, g)

    out = ["", "************ Zelmor: Program for leverage analysis ************", "@@CONTAINS@@27 May 2011.", "",
           "Required input file design.m is generated by the CRYSTALS command sequence:", "            \\sfls",
           "            ref punch=matlab", "            end", "Files publish.fcf and publish.cif must also be present.",
           "", "", "", "Reading publish.cif...", "  Number of parameters:  " + edit_i(npar, 6),
           "  Number of reflections: " + edit_i(nref, 6), "  Number of restraints : " + edit_i(nrestr, 6), "",
           "Reading design.m...", "", "Reading normal0.m...", "", "Working out leverages...", ""]
    total = f32(0)
    for v in lev:
        total = f32(total + v)
    out += ["  The following two numbers should be equal:", "  Sum of leverages =     " + edit_f(total, 10, 4),
            "  Number of parameters = " + edit_i(npar, 5), "",
            "  Average leverage*100 = " + edit_f(f32(ld(100) * ld(npar) / ld(nobs)), 10, 4), "",
            "Forming t-matrix...", "", "  Which parameter's dependence should be tested? ",
            "  [Use the internal CRYSTALS identifier. For example this is usually 1 for the ]",
            "  [scale factor. A listing can be obtained with the CRYSTALS command \\print 22.]",
            "  Enter zero to combine parameters listed in parameters.dat. Note that in this",
            "  mode only t^2 values are calculated and values of t are listed as zero."]
    prompt = "=> "
    if p < 1:
        out += [prompt + "  Combined t-values being calculated for parameters listed in parameters.dat.", ""]
    else:
        out += [prompt]
    out += ["Reading reflection data..."] + messages
    out += ["", "Sorting data...", "", "  Enter option for preferred sort-field:",
            "               1. t**2 values (descending)", "               2. Leverages   (descending)",
            "               3. Fo**2       (descending)", "               4. I/sigma     (descending)",
            "               5. sin(th)/lam (ascending) ", "               6. Don't sort: Leave as is.", prompt,
            "Writing results..."]

    # The sort; keys must be distinct.
    if sort != 6:
        keys = {1: t2[:nref], 2: lev[:nref], 3: np.array([r["fo"] for r in rows]),
                4: np.array([r["fsig"] for r in rows]), 5: np.array([r["sth"] for r in rows])}[sort]
        assert len(np.unique(keys)) == nref, "tied sort keys"
        idx = list(np.argsort(keys, kind="stable"))
        if sort <= 4:
            idx.reverse()
        rows = [rows[i] for i in idx]
        lev = np.concatenate([lev[idx], lev[nref:]])
        norm = np.concatenate([norm[idx], norm[nref:]])
        t1 = np.concatenate([t1[idx], t1[nref:]])
        t2 = np.concatenate([t2[idx], t2[nref:]])

    files = {}
    table = ["   h   k   l     Fo^2      sigma     Fc^2      sth/l    F^2/sig 100F2/F2max  100lev    Norm_lev      T       T^2 "
             if fsq else
             "   h   k   l      Fo       sigma      Fc       sth/l     F/sig   100F/Fmax   100lev    Norm_lev      T       T^2 "]
    for i, r in enumerate(rows):
        table.append("".join(edit_i(v, 4) for v in r["hkl"]) +
                     "".join(edit_f(r[c], 10, 2) for c in ("fo", "sigma", "fc", "sth", "fsig", "pct")) + "  " +
                     edit_f(f32(f32(100) * lev[i]), 10, 4) + edit_f(norm[i], 10, 4) +
                     edit_f(t1[i], 10, 2) + edit_f(t2[i], 10, 2))
    for i in range(nref, nobs):
        table.append(edit_i(i - nref + 101, 4) +
                     "   0   0      0.0       0.0       0.0       0.0       0.00      0.00  " +
                     edit_f(f32(f32(100) * lev[i]), 10, 4) + edit_f(norm[i], 10, 4) +
                     edit_f(t1[i], 10, 2) + edit_f(t2[i], 10, 2))
    files["zelmor.out"] = table
    out += ["", "  Output in zelmor.out for feeding into a spreadsheet (13 columns).",
            "  The values of t are scaled so that |tmax| = 100.",
            "  Norm_lev = leverage normalised by dividing by average leverage."]
    if nrestr:
        out.append("  Information (unsorted) on restraints is at the end of zelmor.out.")
    out.append("")
    question = "Write re-weighted hkl file for the Flack parameter, other parameter, or none (F/O/N)? => "
    answers = [str(p), str(sort), mode]

    if mode.upper()[:1] in ("F", "O"):
        pair = mode.upper()[:1] == "F"
        mates = friedel_mates(rows, hm) if pair else [0] * nref
        if pair:
            out += [question, "Matching Friedel pairs...", ""]
        else:
            out += [question]
        out += ["Calculating weights...", "",
                "  Please enter exponent (a) and scale (b) for converting T to a weight modifier [1.0, 0.1]: "]
        answers.append(ab)
        if ab.strip():
            va, vb = (f32(float(x)) for x in ab.replace(",", " ").split()[:2])
        else:
            va, vb = f32(1.0), f32(0.1)
        equalise = False
        if pair:
            out += [prompt, "  Equalise Friedel weights [Y/N, default = Y]: "]
            answers.append(equalise_answer)
            equalise = equalise_answer.strip().upper() in ("", "Y")
        mods = np.zeros(nref, dtype=f32)
        for i in range(nref):
            tt = t2[i]
            if equalise and mates[i] >= 1:
                tt = f32(f32(t2[i] + t2[mates[i] - 1]) / f32(2))
            # the power of single-precision operands, correctly rounded
            v = f32(vb * f32(float(tt) ** float(f32(va / f32(2)))))
            mods[i] = v if v >= f32(1) else f32(1)
        s = f32(0)
        for v in mods:
            s = f32(s + v)
        mean = f32(s / f32(nref))
        out += [prompt, "  Mean re-weighting factor before normalisation is: " + edit_f(mean, 8, 4)]
        mods = (mods / f32(goof * mean)).astype(f32)
        sqrtw = [f32(np.sqrt(r["w"]) * mods[i]) for i, r in enumerate(rows)]
        out += ["", "Writing dovuredoed data...", "  File zelmor.dat contains dovuredoed data in Crystals format.",
                "  Restart Crystals type \\use zelmor.dat.",
                "  If necessary use the Crystals dovuredo facility to get a GooF near 1."]
        dat = ["#LIST 6", "READ NCOEFFICIENT = 6, TYPE = FIXED, F's=%s, UNIT = DATAFILE, CHECK=NO" % ("FSQ" if fsq else "Fo"),
               "INPUT H K L /FO/ SIGMA(/FO/) SQRTW", "FORMAT (3F4.0, 2F12.2, G12.4)", "STORE NCOEF= 9",
               "OUTPUT H K L /FO/ SIGMA(/FO/) /FC/ PHASE RATIO SQRTW", "END"]
        for i, r in enumerate(rows):
            dat.append("".join(edit_i(v, 4) for v in r["hkl"]) + edit_f(r["fo"], 12, 2) + edit_f(r["sigma"], 12, 2) +
                       edit_g(sqrtw[i], 12, 4))
        dat += ["-512", "\\list 28", "end", "\\list 4", "scheme number=6 type=normal", "end", "\\weight", "end"]
        if fsq:
            dat += ["\\edit", "change scale 1.0", "end"]
        dat += ["\\sfls", "scale", "end", "\\sfls", "ref", "ref", "ref", "end"]
        files["zelmor.dat"] = dat
        if pair:
            fr = ["  h1  k1  l1  h2  k2  l2        Fc21        Fc22       sig12        T1          T2         <|T|>  sqrtw1      sqrtw2     <sqrtw>"
                  if fsq else
                  "  h1  k1  l1  h2  k2  l2        Fc1         Fc2        sig12        T1          T2         <|T|>  sqrtw1      sqrtw2     <sqrtw>"]
            for i in range(nref):
                j = mates[i] - 1
                if j <= i:
                    continue
                ri, rj = rows[i], rows[j]
                sig12 = f32(np.sqrt(ld(ri["sigma"]) ** 2 + ld(rj["sigma"]) ** 2))
                fr.append("".join(edit_i(v, 4) for v in ri["hkl"] + rj["hkl"]) + edit_f(ri["fc"], 12, 2) +
                          edit_f(rj["fc"], 12, 2) + edit_f(sig12, 12, 2) + edit_f(t1[i], 12, 2) + edit_f(t1[j], 12, 2) +
                          edit_f(f32(f32(abs(t1[i]) + abs(t1[j])) / f32(2)), 12, 2) + edit_g(sqrtw[i], 12, 4) +
                          edit_g(sqrtw[j], 12, 4) + edit_g(f32(f32(sqrtw[i] + sqrtw[j]) / f32(2)), 12, 4))
            files["friedels.dat"] = fr
            out.append("  File friedels.dat contains information of Friedel pairs (15 columns).")
        out.append("")
    else:
        out.append(question)
    out += ["Zelmor ends.", ""]

    write_run(run_dir, answers, "".join(line + "\n" for line in out), files)


if __name__ == "__main__":
    main()
