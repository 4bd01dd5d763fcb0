"""What the gemmi comparisons in bench/ share: the best processor time of a
few calls, and one run of a Google Benchmark binary that writes the file
both sides read (its path passed in an environment variable)."""
import json
import os
import subprocess
import time


def best_of(f, repeat=7):
    best = None
    for _ in range(repeat):
        t = time.process_time()
        out = f()
        dt = time.process_time() - t
        best = dt if best is None or dt < best else best
    return best, out


def run_benchmark(binary, env_name, path, min_time):
    env = dict(os.environ, **{env_name: path})
    res = subprocess.run([binary, "--benchmark_format=json", f"--benchmark_min_time={min_time}"],
                         env=env, check=True, capture_output=True, text=True)
    return json.loads(res.stdout)["benchmarks"]
