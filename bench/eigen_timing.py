#!/usr/bin/python3
"""Times the eigen-decomposition of one 200 x 200 symmetric single-precision
matrix by the library (build/release/bench/math_gen_eigen_bench) and by
numpy's LAPACK (numpy.linalg.eigh / eigvalsh, single thread) in the same
session, and reports the ratios; within 3 times LAPACK is wanted.

LAPACK is timed on the single-precision matrix and on its double-precision
copy, and the faster of the two is the reference.

    OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 bench/eigen_timing.py [--build DIR] [--runs N]
"""
import argparse
import json
import os
import subprocess
import tempfile
import timeit

for var in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(var, "1")

import numpy as np  # noqa: E402  (after the thread settings)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ORDER = 200


def lapack_ms(function, a, runs):
    function(a)
    return min(timeit.repeat(lambda: function(a), number=10, repeat=runs)) / 10 * 1e3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()

    rng = np.random.default_rng(200)
    a = rng.standard_normal((ORDER, ORDER)).astype(np.float32)
    a = np.tril(a) + np.tril(a, -1).T
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        f.write(a.tobytes())
        path = f.name
    try:
        bench = os.path.join(args.build, "bench", "math_gen_eigen_bench")
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % args.runs],
                             env=dict(os.environ, ZEPT_EIGEN_MATRIX=path), check=True, capture_output=True,
                             text=True).stdout
    finally:
        os.unlink(path)
    ours = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"].split("_", 1)[1]
            ours[name] = min(ours.get(name, float("inf")), b["real_time"])

    a64 = a.astype(np.float64)
    rows = (("DiagonalizeSymmWithVectors", np.linalg.eigh), ("DiagonalizeSymmValuesOnly", np.linalg.eigvalsh))
    print("order %d, best of %d runs, milliseconds" % (ORDER, args.runs))
    for name, function in rows:
        t32, t64 = lapack_ms(function, a, args.runs), lapack_ms(function, a64, args.runs)
        reference = min(t32, t64)
        print("  %-28s library %7.2f   LAPACK single %7.2f double %7.2f   ratio %.2f"
              % (name, ours[name], t32, t64, ours[name] / reference))


if __name__ == "__main__":
    main()
