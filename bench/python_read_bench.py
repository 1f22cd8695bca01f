"""Times the Python module against numpy-stl, side by side in one run.

    PYTHONPATH=build/python python3 bench/python_read_bench.py \
        --write-torus build/bench/write_torus --dir /tmp/stl-bench [--runs 9] \
        [--sizes "1M binary,5M binary"] [--reads-only]

Files are generated tori (write_torus): 50k, 1M and 5M triangles binary and
1M ASCII, and 200 binary files of about 20k triangles. For each file:
stlmesh.read against numpy-stl's Mesh.from_file (which does not weld), and
read(...).info() against from_file plus get_mass_properties(), each pair
timed in turn in this process (perf_counter around the call alone), the
median of the walls and of the ratios run by run; peak memory is the
resident peak of a fresh interpreter doing one read (numpy imported in both).
Last, the 200 files read by 8 Python threads against 1 thread, rounds in
turn, each task reading a file and taking its volume. --sizes keeps the
named files only, --reads-only leaves out the measures; a file already in
--dir under its label's name (1M_binary.stl) is used as it is.
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import stlmesh
from stl import mesh as numpy_stl

SIZES = [("50k binary", 50000, False), ("1M binary", 1000000, False),
         ("5M binary", 5000000, False), ("1M ASCII", 1000000, True)]
SMALL_FILES = 200


def make_files(write_torus, folder, labels):
    os.makedirs(os.path.join(folder, "small"), exist_ok=True)
    files = []
    for label, triangles, ascii in SIZES:
        if label not in labels:
            continue
        path = os.path.join(folder, label.replace(" ", "_") + ".stl")
        if not os.path.exists(path):
            subprocess.run([write_torus] + (["--ascii"] if ascii else []) + [str(triangles), path],
                           check=True)
        files.append((label, path))
    for i in range(SMALL_FILES):
        path = os.path.join(folder, "small", f"{i:03}.stl")
        if not os.path.exists(path):
            subprocess.run([write_torus, str(20000 + i), path], check=True)
    return files


def paired(ours, theirs, runs):
    """Median walls of both calls and the median of their ratios, in turn."""
    ours(), theirs()
    walls = []
    for _ in range(runs):
        pair = []
        for call in (ours, theirs):
            start = time.perf_counter()
            call()
            pair.append(time.perf_counter() - start)
        walls.append(pair)
    return (statistics.median(w[0] for w in walls), statistics.median(w[1] for w in walls),
            statistics.median(w[0] / w[1] for w in walls))


def peak_mib(code, path):
    """The resident peak of a fresh interpreter running code on path: its
    own high-water mark, which a fork does not carry over from this one."""
    report = "print(next(l.split()[1] for l in open('/proc/self/status') if l.startswith('VmHWM')))"
    run = subprocess.run([sys.executable, "-c", f"import sys, numpy\n{code}\n{report}", path],
                         check=True, capture_output=True, text=True)
    return int(run.stdout.split()[-1]) / 1024


def thread_rounds(files, threads, runs):
    def task(path):
        return stlmesh.read(path).info()["volume"]

    def round_wall(count):
        start = time.perf_counter()
        with ThreadPoolExecutor(count) as pool:
            list(pool.map(task, files))
        return time.perf_counter() - start

    return paired(lambda: round_wall(1), lambda: round_wall(threads), runs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--write-torus", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--sizes", default=",".join(label for label, _, _ in SIZES))
    parser.add_argument("--reads-only", action="store_true")
    options = parser.parse_args()
    labels = options.sizes.split(",")
    unknown = set(labels) - {label for label, _, _ in SIZES}
    if unknown:
        parser.error("unknown sizes: " + ", ".join(sorted(unknown)))
    files = make_files(options.write_torus, options.dir, labels)
    print(f"medians of {options.runs} pairs; ms are the call's wall, MiB a fresh process's peak")
    print(f"{'file':12} {'case':24} {'stlmesh ms':>10} {'numpy-stl ms':>12} {'ratio':>6}"
          f" {'stlmesh MiB':>11} {'numpy-stl MiB':>13}")
    for label, path in files:
        ours, theirs, ratio = paired(lambda: stlmesh.read(path),
                                     lambda: numpy_stl.Mesh.from_file(path), options.runs)
        ours_peak = peak_mib("import stlmesh; stlmesh.read(sys.argv[1])", path)
        theirs_peak = peak_mib("from stl import mesh; mesh.Mesh.from_file(sys.argv[1])", path)
        print(f"{label:12} {'read':24} {ours * 1e3:10.1f} {theirs * 1e3:12.1f} {ratio:6.2f}"
              f" {ours_peak:11.0f} {theirs_peak:13.0f}")
        if options.reads_only:
            continue
        ours, theirs, ratio = paired(
            lambda: stlmesh.read(path).info(),
            lambda: numpy_stl.Mesh.from_file(path).get_mass_properties(), options.runs)
        print(f"{label:12} {'read + measures':24} {ours * 1e3:10.1f} {theirs * 1e3:12.1f}"
              f" {ratio:6.2f}")
    small = sorted(glob.glob(os.path.join(options.dir, "small", "*.stl")))
    one, eight, speed_up = thread_rounds(small, 8, options.runs)
    print(f"{len(small)} files of ~20k triangles: 1 thread {one * 1e3:.0f} ms, 8 threads"
          f" {eight * 1e3:.0f} ms, {speed_up:.2f}x as fast")


if __name__ == "__main__":
    main()
