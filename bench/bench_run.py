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


def run_benchmark(binary, env_name, path, min_time, repetitions=1):
    """The benchmarks of one run; with repetitions, each benchmark's best
    repetition, the repetitions of all interleaved at random so that a change
    of the machine's load falls on every benchmark alike."""
    env = dict(os.environ, **{env_name: path})
    args = [binary, "--benchmark_format=json", f"--benchmark_min_time={min_time}"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true"]
    res = subprocess.run(args, env=env, check=True, capture_output=True, text=True)
    best = {}
    for b in json.loads(res.stdout)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if name not in best or b["cpu_time"] < best[name]["cpu_time"]:
            best[name] = dict(b, name=name)
    return list(best.values())
