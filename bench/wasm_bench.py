#!/usr/bin/env python3
"""Times the WebAssembly tool under node against the native tool on the same large
shapes, in one run, alternating the two, and prints each build's median time on
the clock and the ratio; checks that both write the same "sphere.vo". Each build's
start is timed too, as a run without records, and the ratio is given again for
the shapes' own work, each time less its build's start.

    bench/wasm_bench.py [--repeat N] [--quick] [NATIVE_TOOL [WASM_TOOL_JS [DIRECTORY]]]

The defaults are build/release/orbiform and build/wasm/orbiform.js, writing in a
scratch directory under /dev/shm where there is one."""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# A run without records: the program's start and end, and the dialogue.
START = ("start (no records)", [], "s-1\n-1\n0.5\n100\n0 0 0\nS")
SCENARIOS = [
    ("SPHERES 1000 x 1000 smooth", [], "s{n}\n{n}\n0.5\n100\n0 0 0\nS"),
    ("GRIDS plates 1000 x 1000", [], "g{n}\n{n}\n0.5\n0.25\n100\n1 2 3\nP"),
]


def run(command, options, answers, directory):
    path = os.path.join(directory, "sphere.vo")
    if os.path.exists(path):
        os.unlink(path)
    start = time.monotonic()
    done = subprocess.run(command + options, input=answers.encode(), cwd=directory,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"wasm_bench: {' '.join(command)} ended with status {done.returncode}: {done.stderr.decode()}")
    with open(path, "rb") as file:
        digest = hashlib.sha256(file.read()).hexdigest()
    return seconds, digest, os.path.getsize(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="100 x 100 shapes, once")
    parser.add_argument("native", nargs="?", default="build/release/orbiform")
    parser.add_argument("wasm", nargs="?", default="build/wasm/orbiform.js")
    parser.add_argument("directory", nargs="?", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    args = parser.parse_args()
    size = 100 if args.quick else 1000
    repeat = 1 if args.quick else args.repeat
    builds = [("native", [os.path.abspath(args.native)]), ("node", ["node", os.path.abspath(args.wasm)])]
    scratch = tempfile.mkdtemp(prefix="orbiform-wasm-bench-", dir=args.directory)
    try:
        print(f"{'shape':28} {'native s':>9} {'node s':>9} {'node / native':>14} {'less start':>11}   file")
        worst = 0.0
        start = None
        for name, options, answers in [START] + SCENARIOS:
            answers = answers.format(n=size)
            times = {build: [] for build, _ in builds}
            digests = set()
            for _ in range(repeat):
                for build, command in builds:
                    seconds, digest, file_size = run(command, options, answers, scratch)
                    times[build].append(seconds)
                    digests.add(digest)
            if len(digests) != 1:
                sys.exit(f"wasm_bench: {name}: the builds wrote different files")
            native, node = (statistics.median(times[build]) for build, _ in builds)
            if start is None:
                start = (native, node)
                print(f"{name:28} {native:9.3f} {node:9.3f} {node / native:13.2f}x")
                continue
            worst = max(worst, node / native)
            work = (node - start[1]) / max(native - start[0], 1e-6)
            print(f"{name:28} {native:9.3f} {node:9.3f} {node / native:13.2f}x {work:10.2f}x   "
                  f"{file_size / 1e6:.0f} MB, the same")
        print(f"medians of {repeat} alternating runs each; the largest ratio {worst:.2f}x")
    finally:
        shutil.rmtree(scratch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
