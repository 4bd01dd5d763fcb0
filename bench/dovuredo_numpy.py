#!/usr/bin/python3
"""The reference for bench/programs_timing.py: the reading and arithmetic of
a dovuredo run in plain numpy, on the files of the working directory.

It reads publish.fcf (numpy.loadtxt on the fixed columns of the used rows),
forms wR2, matches Bijvoet pairs in P 21 21 21 through a dictionary of the
indices, forms D/sig, normal scores (Acklam's approximation), a biweighted
straight line by iterated weighted least squares, divides the weights of the
pairs beyond the threshold, and writes tables of the same sizes as dovuredo.
"""
import numpy as np

A = [-39.69683, 220.9461, -275.9285, 138.35776, -30.664799, 2.5066283]
B = [-54.476097, 161.58583, -155.69897, 66.801315, -13.280682]
C = [-0.007784894, -0.32239646, -2.4007583, -2.5497324, 4.3746643, 2.938164]
D = [0.007784696, 0.32246712, 2.4451342, 3.7544086]


def invnorm(p):
    z = np.empty_like(p)
    lo, hi = p < 0.02425, p > 1 - 0.02425
    mid = ~(lo | hi)
    q = np.sqrt(-2 * np.log(np.where(lo, p, 0.5)))
    z[lo] = (np.polyval(C, q) / np.polyval(D + [1.0], q))[lo]
    q = np.sqrt(-2 * np.log(1 - np.where(hi, p, 0.5)))
    z[hi] = -(np.polyval(C, q) / np.polyval(D + [1.0], q))[hi]
    q = p - 0.5
    r = q * q
    z[mid] = (np.polyval(A, r) * q / np.polyval(B + [1.0], r))[mid]
    return z


def main():
    text = open("publish.fcf").read()
    data = text[text.index("_refln_refinement_weight") + len("_refln_refinement_weight"):].splitlines()
    rows = [l for l in data if l[48:50].strip() == "o"]
    t = np.loadtxt([l[:48] + l[50:] for l in rows])
    hkl, fo, fc, sig, w = t[:, :3].astype(int), t[:, 3], t[:, 4], t[:, 5], t[:, 6]
    print("wR2 %.5f" % (100 * np.sqrt((w * (fo - fc) ** 2).sum() / (w * fo ** 2).sum())))

    where = {}
    for i, h in enumerate(map(tuple, hkl)):
        where.setdefault(h, []).append(i)
    mate = np.zeros(len(hkl), int) - 1
    for i, (h, k, l) in enumerate(map(tuple, hkl)):
        if mate[i] >= 0:
            continue
        for cand in ((-h, -k, -l), (-h, k, l), (h, -k, l), (h, k, -l)):
            js = [j for j in where.get(cand, []) if j > i and mate[j] < 0]
            if js:
                mate[i], mate[js[0]] = js[0], i
                break
    first = np.flatnonzero(mate > np.arange(len(mate)))
    second = mate[first]
    bo, bc = fo[first] - fo[second], fc[first] - fc[second]
    sig12 = np.sqrt(1 / w[first] + 1 / w[second])
    dsig = (bo - bc) / sig12
    np.savetxt("fcf_numpy.dat", np.column_stack([hkl[first], hkl[second], fo[first], fo[second], fc[first],
                                                   fc[second], bo, bc, sig12, dsig]), fmt="%4d" * 6 + "%12.2f" * 8)

    n = len(dsig)
    rank = np.empty(n)
    rank[np.argsort(dsig)] = np.arange(1, n + 1)
    x = invnorm((rank - 0.5) / n)
    wt = np.ones(n)
    previous = None
    for _ in range(100):
        v = np.sqrt(wt)
        slope, intercept = np.linalg.lstsq(np.column_stack([v * x, v]), v * dsig, rcond=None)[0]
        r2 = (dsig - (slope * x + intercept)) ** 2
        s = np.sqrt((wt * r2).sum() / (n - 2))
        if previous is not None and abs(s - previous) <= 1e-4:
            break
        previous = s
        u = np.sqrt(r2) / s
        wt = np.where(u < 6, (1 - (u / 6) ** 2) ** 2, 0.0)
    ideal = slope * x + intercept
    f = np.where(np.abs(x) > 1.0, dsig / ideal, 1.0)
    w[first] /= f ** 2
    w[second] /= f ** 2
    np.savetxt("info_numpy.dat", np.column_stack([hkl[first], dsig, x, ideal, f, np.abs(ideal - dsig)]),
               fmt="%4d" * 3 + "%12.5f" * 5)
    np.savetxt("list6_numpy.dat", np.column_stack([hkl, fo, sig, np.sqrt(w)]), fmt="%4d" * 3 + "%12.2f%12.2f%12.4G")


if __name__ == "__main__":
    main()
