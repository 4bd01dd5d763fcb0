#!/usr/bin/python3
"""Times whole runs of the programs on large inputs against plain numpy
scripts doing the same reading and arithmetic, in the same session, and
reports the ratios:

  zelmor:   20,000 observations x 400 parameters (bench/make_large_refinement.py)
            against bench/zelmor_numpy.py, with one thread and with every
            core (at least 8 and 20 times faster are wanted);
  dovuredo: 100,000 reflections (bench/make_large_fcf.py) against
            bench/dovuredo_numpy.py.

The numpy scripts run on one thread (their BLAS is told so).  Each figure is
the best of several runs, taken in turns so that a change of load hits every
program alike.  The peak memory of each program run (its largest resident
set) is reported beside the memory its tables need.  With --reference DIR
the programs of another build (say, of an earlier commit) are timed in the
same turns, for a ratio between the two builds.  The load average at the
start and at the end is printed: the all-core figures mean something only on
an otherwise idle machine.

The inputs are made under build/bench/ on first use.

    bench/programs_timing.py [--build DIR] [--reference DIR] [--runs N]
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

ONE_THREAD = {"ZEPT_THREADS": "1", "OMP_NUM_THREADS": "1", "OPENBLAS_NUM_THREADS": "1", "MKL_NUM_THREADS": "1"}


def run_once(cmd, cwd, answers, env):
    """Wall time and peak resident set (bytes) of one run."""
    full_env = dict(os.environ)
    for key in ONE_THREAD:
        full_env.pop(key, None)
    full_env.update(env)
    start = time.perf_counter()
    p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, env=full_env, text=True)
    p.stdin.write(answers)
    p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit("%s failed with status %d" % (" ".join(cmd), p.returncode))
    return elapsed, usage.ru_maxrss * 1024


def best_of(entries, runs):
    """entries: name -> (cmd, cwd, answers, env); best time and peak memory of each, runs taken in turns."""
    best = {name: (None, 0) for name in entries}
    for _ in range(runs):
        for name, (cmd, cwd, answers, env) in entries.items():
            t, rss = run_once(cmd, cwd, answers, env)
            b, m = best[name]
            best[name] = (t if b is None else min(b, t), max(m, rss))
    return best


def prepared(maker, name, marker):
    data = os.path.join(ROOT, "build", "bench", name)
    if not os.path.exists(os.path.join(data, marker)):
        subprocess.run([sys.executable, os.path.join(HERE, maker), data], check=True)
    return data


def report(title, best, reference_name, tables_bytes):
    print(title)
    t_ref = best[reference_name][0]
    for name, (t, rss) in best.items():
        line = "  %-34s %7.3f s  peak %6.1f MB (tables + %5.1f)" % (name, t, rss / 1e6, (rss - tables_bytes) / 1e6)
        if name != reference_name:
            line += "   %s / this %5.1f" % (reference_name, t_ref / t)
        print(line)
    print("  tables the run must hold: %.1f MB" % (tables_bytes / 1e6))


def load():
    return "%.2f %.2f %.2f" % os.getloadavg()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--reference", help="another build whose programs are timed in the same turns")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    print("load average at the start: %s (%d processors)" % (load(), os.cpu_count()))

    def entries(program, data, answers):
        """The runs to time: the numpy script, the program with one thread and with every core, and the same of
        the reference build."""
        runs = {"numpy reference (1 thread)": ([sys.executable, os.path.join(HERE, program + "_numpy.py")], data,
                                               "", ONE_THREAD)}
        builds = [("", args.build)] + ([("reference ", args.reference)] if args.reference else [])
        for label, build in builds:
            path = os.path.join(os.path.abspath(build), "programs", program, program)
            runs["%s%s, 1 thread" % (label, program)] = ([path], data, answers, {"ZEPT_THREADS": "1"})
            runs["%s%s, every core" % (label, program)] = ([path], data, answers, {})
        return runs

    data = prepared("make_large_refinement.py", "large-refinement", "design.m")
    size = os.path.getsize(os.path.join(data, "design.m")) / 1e6
    nobs, npar, nref = 20000, 400, 19990
    # A and M, lev and T, and the reflection table of twelve values a row.
    tables = 4 * (nobs * npar + npar * npar + 4 * nobs + 12 * nref)
    # Test parameter 1, sort on t squared, weights for another parameter.
    report("zelmor: 20,000 observations x 400 parameters, design.m %.0f MB (best of %d runs)" % (size, args.runs),
           best_of(entries("zelmor", data, "1\n1\nO\n\n"), args.runs), "numpy reference (1 thread)", tables)

    data = prepared("make_large_fcf.py", "large-fcf", "publish.fcf")
    # The reflection table, and the pairs of ten values each.
    tables = 4 * (12 * 100000 + 10 * 50000)
    report("dovuredo: 100,000 reflections (best of %d runs)" % args.runs,
           best_of(entries("dovuredo", data, "Y\n\n"), args.runs), "numpy reference (1 thread)", tables)
    print("load average at the end: %s" % load())


if __name__ == "__main__":
    main()
