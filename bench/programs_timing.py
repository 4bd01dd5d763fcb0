#!/usr/bin/python3
"""Times whole runs of the programs on large inputs against plain numpy
scripts doing the same reading and arithmetic, in the same session, and
reports the ratios:

  zelmor:   20,000 observations x 400 parameters (bench/make_large_refinement.py)
            against bench/zelmor_numpy.py; at least 3 times faster is wanted;
  dovuredo: 100,000 reflections (bench/make_large_fcf.py) against
            bench/dovuredo_numpy.py; under a second is wanted.

The inputs are made under build/bench/ on first use.

    bench/programs_timing.py [--build DIR] [--runs N]
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def best_time(cmd, cwd, answers, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(cmd, cwd=cwd, input=answers, stdout=subprocess.DEVNULL, check=True, text=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def prepared(maker, name, marker):
    data = os.path.join(ROOT, "build", "bench", name)
    if not os.path.exists(os.path.join(data, marker)):
        subprocess.run([sys.executable, os.path.join(HERE, maker), data], check=True)
    return data


def compare(title, program, data, answers, reference, runs):
    t_program = best_time([program], data, answers, runs)
    t_numpy = best_time([sys.executable, os.path.join(HERE, reference)], data, "", runs)
    print("%s (best of %d runs)" % (title, runs))
    print("  %-16s %7.3f s" % (os.path.basename(program), t_program))
    print("  %-16s %7.3f s" % ("numpy reference", t_numpy))
    print("  ratio numpy/%s %.1f" % (os.path.basename(program), t_numpy / t_program))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    programs = os.path.join(args.build, "programs")

    data = prepared("make_large_refinement.py", "large-refinement", "design.m")
    size = os.path.getsize(os.path.join(data, "design.m")) / 1e6
    # Test parameter 1, sort on t squared, weights for another parameter.
    compare("zelmor: 20,000 observations x 400 parameters, design.m %.0f MB" % size,
            os.path.join(programs, "zelmor", "zelmor"), data, "1\n1\nO\n\n", "zelmor_numpy.py", args.runs)

    data = prepared("make_large_fcf.py", "large-fcf", "publish.fcf")
    compare("dovuredo: 100,000 reflections", os.path.join(programs, "dovuredo", "dovuredo"), data, "Y\n\n",
            "dovuredo_numpy.py", args.runs)


if __name__ == "__main__":
    main()
