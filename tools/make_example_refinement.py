#!/usr/bin/python3
"""Makes the example refinement in examples/refinement/.

A small non-centrosymmetric structure in P 21 21 21 (eight atoms with
anomalous scatterers, Cu K-alpha data) refined against F squared: 34
parameters (scale, Flack parameter, x y z Uiso of each atom), a few hundred
reflections with some Bijvoet mates, two distance restraints and one Uiso
similarity restraint.  It writes the five files of a CRYSTALS working
directory as the refinement leaves them: publish.cif, publish.fcf (fixed
columns after _refln_refinement_weight), design.m (rows of sqrt(w) dFc2/dp),
normal0.m (the normal matrix and its inverse) and parameters.dat.

Run once with /usr/bin/python3 (numpy, gemmi); the output is committed.
"""
import os
import sys

import gemmi
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fortran_edit import edit_f, edit_g, edit_i  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "examples", "refinement")

CELL = np.array([7.1203, 9.8817, 13.4122])
CELL_SU = ["7.1203(4)", "9.8817(5)", "13.4122(7)"]
WAVELENGTH = 1.54180
SMAX = 0.42  # largest sin(theta)/lambda
# f' and f'' at Cu K-alpha
DISPERSION = {"S": (0.319, 0.557), "Cl": (0.348, 0.702), "O": (0.049, 0.032), "N": (0.029, 0.018),
              "C": (0.018, 0.009)}
# label, element, Cartesian position (angstroms), Uiso
MOLECULE = [
    ("S1", "S", (1.512, 1.498, 5.393), 0.0412),
    ("Cl1", "Cl", (4.853, 2.790, 7.265), 0.0533),
    ("O1", "O", (0.382, 0.589, 5.612), 0.0497),
    ("O2", "O", (1.203, 2.886, 5.101), 0.0488),
    ("N1", "N", (2.411, 0.922, 4.101), 0.0421),
    ("C1", "C", (4.113, 1.171, 6.910), 0.0398),
    ("C2", "C", (2.633, 1.381, 6.793), 0.0405),
    ("C3", "C", (3.470, 1.725, 3.470), 0.0452),
]
# (kind, atoms, target, sigma): distances in angstroms, a Uiso similarity
RESTRAINTS = [("dist", ("S1", "C2"), 1.780, 0.01), ("dist", ("C1", "C2"), 1.520, 0.01),
              ("usim", ("C2", "C3"), 0.0, 0.01)]
FLACK = 0.02
SCALE = 1.0

SPACE_GROUP = gemmi.SpaceGroup("P 21 21 21")
OPS = [(np.array(o.rot) / o.DEN, np.array(o.tran) / o.DEN) for o in SPACE_GROUP.operations()]


def parameters_of_model():
    p = [SCALE, FLACK]
    for _, _, xyz, u in MOLECULE:
        p += list(np.array(xyz) / CELL) + [u]
    return np.array(p)


def structure_factors(p, hkl):
    """F(h) and F(-h) with anomalous dispersion, for parameters p."""
    s2 = ((hkl / CELL) ** 2).sum(axis=1) / 4.0  # (sin(theta)/lambda)^2
    f_plus = np.zeros(len(hkl), complex)
    f_minus = np.zeros(len(hkl), complex)
    for a, (_, el, _, _) in enumerate(MOLECULE):
        x = p[2 + 4 * a: 5 + 4 * a]
        u = p[5 + 4 * a]
        coef = gemmi.Element(el).it92
        f0 = np.array([coef.calculate_sf(v) for v in s2])
        fp, fpp = DISPERSION[el]
        f = (f0 + fp) * np.exp(-8 * np.pi ** 2 * u * s2)
        for rot, tr in OPS:
            phase = 2 * np.pi * (hkl @ (rot @ x + tr))
            f_plus += (f + 1j * fpp * np.exp(-8 * np.pi ** 2 * u * s2)) * np.exp(1j * phase)
            f_minus += (f + 1j * fpp * np.exp(-8 * np.pi ** 2 * u * s2)) * np.exp(-1j * phase)
    return f_plus, f_minus


def fc2(p, hkl):
    fp, fm = structure_factors(p, hkl)
    return p[0] * ((1 - p[1]) * np.abs(fp) ** 2 + p[1] * np.abs(fm) ** 2)


def reflection_list(rng):
    hmax = (2 * SMAX * CELL).astype(int) + 1
    unique = []
    for h in range(0, hmax[0] + 1):
        for k in range(0, hmax[1] + 1):
            for l in range(0, hmax[2] + 1):
                if (h, k, l) == (0, 0, 0):
                    continue
                if np.sqrt(((np.array([h, k, l]) / CELL) ** 2).sum()) / 2 > SMAX:
                    continue
                # P 21 21 21: h00, 0k0, 00l absent when odd
                if (k == 0 and l == 0 and h % 2) or (h == 0 and l == 0 and k % 2) or (h == 0 and k == 0 and l % 2):
                    continue
                unique.append((h, k, l))
    rows = []
    for h, k, l in unique:
        rows.append((h, k, l))
        if h and k and l and rng.random() < 0.55:
            # a Bijvoet mate: the opposite of a symmetry equivalent
            mate = [(-h, -k, -l), (-h, k, l), (h, -k, l), (h, k, -l)][rng.integers(4)]
            rows.append(mate)
    rows = np.array(rows)
    order = np.lexsort((rows[:, 0], rows[:, 1], rows[:, 2]))
    return rows[order]


def g16_8(x):
    return edit_g(x, 16, 8)


def write_records(path, records):
    with open(path, "w", newline="") as f:
        for r in records:
            f.write(r + "\r\n")


def parse_back(text):
    """The values of matrix text as the reader sees them."""
    return float(text)


def main():
    rng = np.random.default_rng(20110527)
    p = parameters_of_model()
    npar = len(p)
    hkl = reflection_list(rng)
    n_all = len(hkl)

    fc2_true = fc2(p, hkl)
    sigma = np.sqrt(fc2_true + (0.02 * fc2_true) ** 2) + 2.0
    # model errors add to the counting statistics
    fo2 = fc2_true + rng.normal(0.0, 1.0, n_all) * np.sqrt(sigma ** 2 + (0.04 * fc2_true) ** 2)
    status = np.where(fo2 < 2.0 * sigma, "<", "o")
    for i in rng.choice(n_all, 3, replace=False):  # left out by the user
        status[i] = "x"
    pw = (np.maximum(fo2, 0) + 2 * fc2_true) / 3
    weight = 1.0 / (sigma ** 2 + (0.05 * pw) ** 2 + 0.8 * pw)

    # The list as written, then read back at its printed precision.
    fcf_rows = []
    for i in range(n_all):
        fcf_rows.append("".join(edit_i(v, 4) for v in hkl[i]) + edit_f(fo2[i], 12, 2) + edit_f(fc2_true[i], 12, 2)
                        + edit_f(sigma[i], 12, 2) + " " + status[i] + edit_g(weight[i], 13, 4))
    used = np.flatnonzero(status == "o")
    nref = len(used)
    w_used = np.array([float(fcf_rows[i][50:63]) for i in used])
    fo_used = np.array([float(fcf_rows[i][12:24]) for i in used])
    fc_used = np.array([float(fcf_rows[i][24:36]) for i in used])

    # Derivatives of Fc squared, central differences.
    steps = np.array([1e-4, 1e-4] + [1e-5, 1e-5, 1e-5, 1e-5] * len(MOLECULE))
    d_fc2 = np.zeros((nref, npar))
    for j in range(npar):
        dp = np.zeros(npar)
        dp[j] = steps[j]
        d_fc2[:, j] = (fc2(p + dp, hkl[used]) - fc2(p - dp, hkl[used])) / (2 * steps[j])
    design = np.sqrt(w_used)[:, None] * d_fc2

    labels = [m[0] for m in MOLECULE]
    restraint_rows = []
    restraint_residuals = []
    for kind, (a1, a2), target, su in RESTRAINTS:
        i1, i2 = labels.index(a1), labels.index(a2)
        row = np.zeros(npar)
        if kind == "dist":
            dx = (p[2 + 4 * i1: 5 + 4 * i1] - p[2 + 4 * i2: 5 + 4 * i2]) * CELL
            d = np.sqrt((dx ** 2).sum())
            grad = dx * CELL / d
            row[2 + 4 * i1: 5 + 4 * i1] = grad / su
            row[2 + 4 * i2: 5 + 4 * i2] = -grad / su
            restraint_residuals.append((target - d) / su)
        else:
            row[5 + 4 * i1] = 1 / su
            row[5 + 4 * i2] = -1 / su
            restraint_residuals.append((p[5 + 4 * i1] - p[5 + 4 * i2]) / su)
        restraint_rows.append(row)
    nrestr = len(restraint_rows)

    # design.m: the matrix text, and the values as they will be read.
    records = ["a=["]
    a_read = []
    for i in range(nref):
        records.append(" %" + "".join(edit_i(v, 4) for v in hkl[used[i]]))
        texts = [g16_8(v) for v in design[i]]
        a_read.append([parse_back(t) for t in texts])
        for b in range(0, npar, 5):
            chunk = "".join(texts[b:b + 5])
            records.append(chunk + (" ..." if b + 5 < npar else ""))
    for r, row in enumerate(restraint_rows):
        texts = [g16_8(v) for v in row]
        a_read.append([parse_back(t) for t in texts])
        for j, t in enumerate(texts):
            records.append(t + (" ..." if j + 1 < npar else ""))
        records.append(" % restraint " + str(r + 1))
    records.append("];")
    a_read = np.array(a_read)
    write_records(os.path.join(OUT, "design.m"), records)

    # normal0.m: the normal matrix and its inverse, rows of 5, 6, 6, ... values.
    normal = a_read.T @ a_read
    inverse = np.linalg.inv(normal)

    def matrix_records(m):
        recs = []
        for i in range(npar):
            texts = [g16_8(v) for v in m[i]]
            chunks = [texts[:5]] + [texts[b:b + 6] for b in range(5, npar, 6)]
            for c, chunk in enumerate(chunks):
                end = ("];" if i + 1 == npar else ";") if c + 1 == len(chunks) else "..."
                recs.append("".join(chunk) + end)
        return recs

    records = ["%" + edit_i(npar, 13), "N={};", "VC={};", "N{length(N)+1} = ["]
    records += matrix_records(normal)
    records += ["VC{length(VC)+1} = ["] + matrix_records(inverse)
    records += ["N=collectBlocks(N)", "VC=collectBlocks(VC);"]
    write_records(os.path.join(OUT, "normal0.m"), records)

    # The goodness of fit of the observations.
    residual = np.sqrt(w_used) * (fo_used - fc_used)
    chi2 = (residual ** 2).sum() + (np.array(restraint_residuals) ** 2).sum()
    goof = np.sqrt(chi2 / (nref + nrestr - npar))
    r_gt = np.abs(np.sqrt(np.maximum(fo_used, 0)) - np.sqrt(fc_used)).sum() / np.sqrt(np.maximum(fo_used, 0)).sum()
    wr2 = np.sqrt((w_used * (fo_used - fc_used) ** 2).sum() / (w_used * fo_used ** 2).sum())

    fcf = ["data_example", "_computing_structure_refinement CRYSTALS", "_shelx_refln_list_code ?"]
    fcf += ["_cell_length_%s %.4f" % (ax, v) for ax, v in zip("abc", CELL)]
    fcf += ["_symmetry_space_group_name_H-M 'P 21 21 21'", "loop_", "_symmetry_equiv_pos_as_xyz"]
    fcf += ["'%s'" % t for t in ["x,y,z", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2", "-x+1/2,-y,z+1/2"]]
    fcf += ["", "loop_", "_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_F_squared_meas",
            "_refln_F_squared_calc", "_refln_F_squared_sigma", "_refln_observed_status",
            "_refln_refinement_weight"]
    fcf += fcf_rows
    write_records(os.path.join(OUT, "publish.fcf"), fcf)

    atoms = []
    for a, (label, el, _, u) in enumerate(MOLECULE):
        x = p[2 + 4 * a: 5 + 4 * a]
        atoms.append("%-5s %-2s %s %s %s %.4f 1.0000 Uiso" % (label, el, *("%.5f(%d)" % (v, 2 + a % 3) for v in x), u))
    cif = [
        "data_example", "_audit_creation_date 2011-05-27", "_audit_creation_method CRYSTALS_ver_14.40", "",
        "_oxford_structure_analysis_title  'example_p212121_fsq'", "_chemical_name_systematic ?",
        "_chemical_formula_sum 'C3 Cl N O2 S'", "",
        "_cell_length_a    %s" % CELL_SU[0], "_cell_length_b    %s" % CELL_SU[1],
        "_cell_length_c    %s" % CELL_SU[2], "_cell_angle_alpha 90", "_cell_angle_beta 90",
        "_cell_angle_gamma 90", "_cell_volume %.1f(2)" % np.prod(CELL), "",
        "_symmetry_cell_setting orthorhombic", "_symmetry_space_group_name_H-M 'P 21 21 21'",
        "_symmetry_space_group_name_Hall ' P 2ac 2ab'", "loop_", " _symmetry_equiv_pos_as_xyz",
        " 'x,y,z'", " 'x+1/2,-y+1/2,-z'", " '-x,y+1/2,-z+1/2'", " '-x+1/2,-y,z+1/2'", "",
        "_cell_formula_units_Z 4", "_diffrn_radiation_type 'Cu K\\a'",
        "_diffrn_radiation_wavelength %.5f" % WAVELENGTH, "",
        "_refine_ls_structure_factor_coef Fsqd", "_refine_ls_matrix_type full",
        "_refine_ls_weighting_scheme calc", "_refine_ls_weighting_details", ";",
        " Method= Modified Sheldrick", " w=1/[\\s^2^(F^2^) + ( 0.05P)^2^ + 0.80P] ,",
        " where P=(max(Fo^2^,0) + 2Fc^2^)/3", ";", "_refine_ls_hydrogen_treatment none",
        "_refine_ls_number_reflns %d" % nref, "_refine_ls_number_parameters %d" % npar,
        "_refine_ls_number_restraints %d" % nrestr, "_refine_ls_R_factor_gt %.4f" % r_gt,
        "_refine_ls_wR_factor_ref %.4f" % wr2, "_refine_ls_goodness_of_fit_ref %.4f" % goof,
        "_refine_ls_shift/su_max 0.0008", "_refine_ls_abs_structure_details 'Flack (1983)'",
        "_refine_ls_abs_structure_Flack %.2f(3)" % FLACK, "",
        "loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
        "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_occupancy", "_atom_site_adp_type",
    ] + atoms + ["", "#END"]
    write_records(os.path.join(OUT, "publish.cif"), cif)

    # The positional parameters of the two heaviest atoms, for the combined mode.
    write_records(os.path.join(OUT, "parameters.dat"), [str(j) for j in (3, 4, 5, 7, 8, 9)])

    print("reflections %d (used %d), parameters %d, restraints %d, goof %.4f" % (n_all, nref, npar, nrestr, goof))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    main()
