#!/usr/bin/python3
"""Writes the reference fixtures of the numerical algorithms of the general
mathematics, computed independently with numpy (LAPACK) and scipy:

  tests/data/math_gen_matrices.txt  matrices with their eigenvalues, singular
                                    values, ranks, solutions and determinants
  tests/data/math_gen_bessel.tsv    J_n(x) from scipy.special.jv
  tests/data/math_gen_bessel_small.tsv  J_n(x) for small arguments and large
                                    orders, where the value is tiny or
                                    underflows, for a relative comparison

Every matrix element is a single-precision value, written with enough digits
to read back exactly, and every reference is computed in double precision
from those exact values.  Matrices are random (fixed seeds), ill-conditioned
(orthogonal transforms of a diagonal spread over many orders of magnitude),
singular (products of thin factors) or with repeated eigenvalues; Hermitian
ones are complex.  Run once from the repository root with /usr/bin/python3;
the output is committed.

Layout of the matrix file: a block per case,
  case NAME KIND M N          KIND: real or complex
  M rows of N values          (complex: N pairs "re im")
  REFERENCE-NAME COUNT values ...   one line for each reference
  end
with the references
  eigenvalues      descending eigenvalues (symmetric or Hermitian cases)
  singular         singular values, descending
  rank6 / rank3    number of singular values above 1e-6 / 1e-3
  rhs, solution    b and the solution of A x = b (square cases)
  det              determinant (real) or |det|^2 (complex)
"""
import numpy as np
import scipy.special

MATRICES = "tests/data/math_gen_matrices.txt"
BESSEL = "tests/data/math_gen_bessel.tsv"
BESSEL_SMALL = "tests/data/math_gen_bessel_small.tsv"

rng = np.random.default_rng(20240522)


def f32(a):
    return np.asarray(a, dtype=np.float32)


def orthogonal(n):
    q, r = np.linalg.qr(rng.standard_normal((n, n)))
    return q * np.sign(np.diag(r))


def unitary(n):
    z = rng.standard_normal((n, n)) + 1j * rng.standard_normal((n, n))
    q, r = np.linalg.qr(z)
    return q * (np.diag(r) / abs(np.diag(r)))


def symmetric(a):
    """The single-precision symmetric matrix nearest to a: lower triangle
    rounded and mirrored."""
    s = f32(np.tril(a))
    return s + np.tril(s, -1).T


def hermitian(a):
    lower = np.tril(a)
    h = lower + np.tril(lower, -1).conj().T
    h = h.real.astype(np.float32) + 1j * h.imag.astype(np.float32)
    return h - 1j * np.diag(np.diag(h).imag)


def text(x):
    return repr(float(np.float32(x)))


def write_case(out, name, a, refs):
    a = np.asarray(a)
    complex_ = np.iscomplexobj(a)
    m, n = a.shape
    out.write(f"case {name} {'complex' if complex_ else 'real'} {m} {n}\n")
    for row in a:
        if complex_:
            out.write(" ".join(f"{text(z.real)} {text(z.imag)}" for z in row) + "\n")
        else:
            out.write(" ".join(text(x) for x in row) + "\n")
    for key, values in refs:
        values = np.atleast_1d(values)
        out.write(f"{key} {len(values)} " + " ".join(repr(float(v)) for v in values) + "\n")
    out.write("end\n")


def exact(a):
    """The double-precision (complex) matrix of the single-precision values."""
    a = np.asarray(a)
    if np.iscomplexobj(a):
        return a.real.astype(np.float32).astype(np.float64) + 1j * a.imag.astype(np.float32).astype(np.float64)
    return f32(a).astype(np.float64)


def square_refs(a):
    a64 = exact(a)
    n = a.shape[0]
    refs = []
    if not np.iscomplexobj(a):
        b = f32(rng.uniform(-2, 2, n)).astype(np.float64)
        refs += [("rhs", b), ("solution", np.linalg.solve(a64, b))]
        refs.append(("det", np.linalg.det(a64)))
    else:
        refs.append(("det", abs(np.linalg.det(a64)) ** 2))
        refs.append(("singular", np.linalg.svd(a64, compute_uv=False)))
    return refs


def svd_refs(a):
    s = np.linalg.svd(exact(a), compute_uv=False)
    return [("singular", s), ("rank6", np.sum(s > 1e-6)), ("rank3", np.sum(s > 1e-3))]


def eigen_refs(a):
    return [("eigenvalues", np.linalg.eigvalsh(exact(a))[::-1])]


def main():
    with open(MATRICES, "w") as out:
        out.write("# Written by tools/gen_math_gen_numerics.py (numpy " + np.__version__ + "); do not edit.\n")
        # Symmetric matrices.
        for n in (1, 2, 5, 8, 40):
            a = symmetric(rng.standard_normal((n, n)))
            write_case(out, f"sym_random_{n}", a, eigen_refs(a) + svd_refs(a) + square_refs(a))
        q = orthogonal(12)
        a = symmetric(q @ np.diag(np.logspace(0, -7, 12) * rng.choice([-1, 1], 12)) @ q.T)
        write_case(out, "sym_illcond_12", a, eigen_refs(a) + svd_refs(a) + square_refs(a))
        b = rng.standard_normal((10, 4))
        a = symmetric(b @ b.T)
        write_case(out, "sym_singular_10", a, eigen_refs(a) + svd_refs(a))
        q = orthogonal(9)
        a = symmetric(q @ np.diag([3, 3, 3, 1, 1, -2, -2, 0.5, 7]) @ q.T)
        write_case(out, "sym_repeated_9", a, eigen_refs(a) + svd_refs(a) + square_refs(a))
        a = symmetric(1.0e4 * rng.standard_normal((6, 6)))
        write_case(out, "sym_large_6", a, eigen_refs(a) + svd_refs(a) + square_refs(a))
        # Hermitian matrices.
        for n in (1, 3, 6):
            a = hermitian(rng.standard_normal((n, n)) + 1j * rng.standard_normal((n, n)))
            write_case(out, f"herm_random_{n}", a, eigen_refs(a) + square_refs(a))
        u = unitary(5)
        a = hermitian(u @ np.diag(np.logspace(1, -5, 5)) @ u.conj().T)
        write_case(out, "herm_illcond_5", a, eigen_refs(a) + square_refs(a))
        u = unitary(4)
        a = hermitian(u @ np.diag([2.0, 2.0, -1.0, 0.0]) @ u.conj().T)
        write_case(out, "herm_repeated_4", a, eigen_refs(a))
        # General matrices.
        for m, n in ((9, 5), (4, 7), (6, 6), (1, 4), (5, 1)):
            a = f32(rng.standard_normal((m, n)))
            write_case(out, f"gen_random_{m}x{n}", a, svd_refs(a) + (square_refs(a) if m == n else []))
        u, v = orthogonal(8)[:, :6], orthogonal(6)
        a = f32(u @ np.diag(np.logspace(0, -5.5, 6)) @ v.T)
        write_case(out, "gen_illcond_8x6", a, svd_refs(a))
        a = f32(rng.standard_normal((7, 2)) @ rng.standard_normal((2, 5)))
        write_case(out, "gen_rank2_7x5", a, svd_refs(a))
        a = f32(rng.standard_normal((6, 3)) @ rng.standard_normal((3, 6)))
        write_case(out, "gen_rank3_6x6", a, svd_refs(a))
        a = f32(1.0 / (np.arange(1, 6)[:, None] + np.arange(5)[None, :]))
        write_case(out, "gen_hilbert_5", a, svd_refs(a) + square_refs(a))
        a = f32(rng.uniform(-3, 3, (8, 8)))
        write_case(out, "gen_uniform_8", a, svd_refs(a) + square_refs(a))
        for n in (2, 4):
            a = rng.standard_normal((n, n)) + 1j * rng.standard_normal((n, n))
            a = a.real.astype(np.float32) + 1j * a.imag.astype(np.float32)
            write_case(out, f"cplx_random_{n}", a, square_refs(a))

    orders = (0, 1, 2, 3, 4, 5, 7, 8, 10, 13, 15, 20, 25, 30, 40)
    xs = (-35.5, -12.0, -8.0, -7.99, -4.0, -2.0, -1.0, -1.0e-3, 0.0, 5.0e-6, 2.0e-5, 0.1, 0.5, 1.0, 2.0, 2.5,
          3.7, 5.0, 7.5, 7.999, 8.0, 8.25, 10.0, 12.5, 15.0, 19.9, 20.0, 24.0, 30.0, 40.0, 55.5, 80.0, 100.0)
    write_bessel(BESSEL, orders, xs)
    # Down to the smallest subnormal argument, and orders whose values at
    # these arguments are far below single precision.
    orders = (2, 3, 4, 5, 8, 13, 20, 40, 1000, 100000, 10000000)
    xs = (1.4e-45, -1.0e-40, 1.0e-30, 3.0e-22, -1.0e-20, 1.0e-15, 1.0e-12, -3.0e-11, 1.0e-10, 3.0e-9, 1.0e-7,
          -1.0e-6, 9.99e-6, 1.0e-5, 1.1e-5, 1.6e-5, 1.0e-4, 2.0e-3)
    write_bessel(BESSEL_SMALL, orders, xs)


def write_bessel(path, orders, xs):
    """J_n(x) of every order at every argument rounded to single precision."""
    with open(path, "w") as out:
        out.write("# Written by tools/gen_math_gen_numerics.py with scipy.special.jv (scipy "
                  + scipy.__version__ + "); do not edit.\n")
        out.write("# order\tx (single precision)\tJ_order(x)\n")
        for n in orders:
            for x in xs:
                x32 = float(np.float32(x))
                out.write(f"{n}\t{x32!r}\t{float(scipy.special.jv(n, x32))!r}\n")


if __name__ == "__main__":
    main()
