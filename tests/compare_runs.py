#!/usr/bin/env python3
"""Runs two builds of orbiform on the same generated dialogues and compares what
they do: standard output, standard error, exit status and "sphere.vo".

    compare_runs.py [--count N] [--seed S] [--every-stop-kind] EXPECTED_BIN ACTUAL_BIN

Each BIN may be a command of several words, e.g. "node build/wasm/orbiform.js".

The dialogues cover every shape in both dialects, with and without -XT: small
and large counts, negative and zero ones, GRIDS ranges that cross zero, zero,
negative, huge, infinite and unreadable radii and offsets, so that the
floating-point stop is met in many places. Exits 1 on the first difference, and
with --every-stop-kind also when a kind of stop (division by zero, domain,
overflow) was never met."""

import argparse
import os
import random
import shlex
import subprocess
import sys
import tempfile

COUNTS = ["-3", "-1", "0", "1", "2", "3", "4", "5", "7", "12", "33", "x"]
RADII = ["0", "-0", "0.25", "1", "2.5", "-1", "0.0004", "0.0005", "999.9995", "123456.789",
         "1e30", "3.4e38", "-3.4e38", "inf", "-inf", "nan", "1e-40", "x", ""]
PLAIN_RADII = ["0", "0.25", "1", "2.5", "-1", "10", "100"]


def radius(rng):
    return rng.choice(RADII) if rng.random() < 0.3 else rng.choice(PLAIN_RADII)


# Offsets near the largest float with a large final radius: the sums overflow
# only at the points on the offset's side, so the run stops after some records.
EDGE_OFFSETS = ["0 3.4e38 0", "0 -3.4e38 0", "3.4e38 0 0", "-3.4e38 0 0", "0 0 3.4e38", "0 0 -3.4e38"]
EDGE_RADII = ["1e37", "3e37", "1e38"]


def stopping(rng):
    return rng.random() < 0.15


def offset(rng):
    if rng.random() < 0.2:
        return " ".join(rng.choice(RADII) for _ in range(3))
    return " ".join(rng.choice(["0", "1", "-2", "0.5", "-0.0005", "1000"]) for _ in range(3))


def count(rng, large):
    if rng.random() < 0.15:
        return rng.choice(COUNTS)
    return str(rng.randint(1, large))


def look_key(rng, keys):
    # A refused key or two before the accepted one.
    return "".join(rng.choice("qz?") for _ in range(rng.randint(0, 1))) + rng.choice(keys)


def spheres(rng, ctds):
    big = rng.random() < 0.1
    h = count(rng, 300 if big else 40)
    v = count(rng, 3 if big else 40)
    lines = [h, v, radius(rng), radius(rng), offset(rng)]
    if stopping(rng):
        lines[3:5] = [rng.choice(EDGE_RADII), rng.choice(EDGE_OFFSETS)]
    tail = [rng.choice(["0", "1", "3", "5", "-2", "x"])] if ctds else []
    answers = "s" + "\n".join(lines) + "\n"
    answers += "\n".join(tail) + "\n" if ctds else look_key(rng, "BSbs")
    return answers


def grids(rng, ctds, extended):
    lines = []
    # At most one axis far from zero: an end below -32768 wraps, so that the axis
    # spans most of the 16-bit range, and the other axis then stays a step or
    # two, or the file grows to a gigabyte.
    far_axis = rng.randrange(2) if extended and rng.random() < 0.2 else None
    for axis in range(2):
        lines.append(count(rng, 40))
        if axis == far_axis:
            start = rng.choice(["-32768", "-32700", "32700", "-20000"])
            lines += [start, str(int(start) + rng.randint(-30, 30))]
        elif extended:
            reach = 30 if far_axis is None else 1
            start = rng.randint(-30, 30)
            lines += [str(start), str(start + rng.randint(-reach, reach))]
    lines.append(radius(rng))
    if not ctds:
        lines.append(radius(rng))
    if stopping(rng):
        # An infinite final radius (1e39 reads as infinity): 0 times infinity at
        # the first column 0 (an angle whose sine is 0), or at row 0; or the
        # offsets that overflow.
        lines += ["1e39", "0 0 0"] if rng.random() < 0.5 else [rng.choice(EDGE_RADII), rng.choice(EDGE_OFFSETS)]
    else:
        lines += [radius(rng), offset(rng)]
    answers = "g" + "\n".join(lines) + "\n"
    if not ctds:
        answers += look_key(rng, "GgPp")
    return answers


def spirals(rng, ctds):
    turns = rng.choice(["1", "2", "3", "-1", "0", "200", "x"]) if rng.random() < 0.2 else str(rng.randint(1, 6))
    per_turn = rng.choice(["30000", "200", "-4", "0", "1"]) if rng.random() < 0.15 else str(rng.randint(1, 60))
    if turns == "200" and per_turn == "30000":
        per_turn = "200"
    lines = [turns, per_turn, radius(rng), radius(rng), radius(rng), radius(rng), offset(rng)]
    if stopping(rng):
        lines[5:7] = [rng.choice(EDGE_RADII), rng.choice(EDGE_OFFSETS)]
    answers = "p" + look_key(rng, "FBfb") + "\n".join(lines) + "\n"
    if ctds:
        answers += rng.choice(["0", "1", "2", "7", "-1"]) + "\n"
    else:
        answers += look_key(rng, "BSbs")
    return answers


# A large shape whose points cross the float's limit only part of the way in, so
# that the stop comes after many flushes of the output buffer: a z offset next to
# the largest float, which the points' z overtakes as it grows towards one pole.
def far_stop(rng, shape, ctds, extended):
    final = rng.choice(["1e37", "3e37", "1e38"])
    if shape == "s":
        answers = f"s{rng.randint(200, 1500)}\n{rng.randint(20, 300)}\n0.5\n{final}\n0 0 3.4e38\n"
        return answers + ("3\n" if ctds else rng.choice("BS"))
    if shape == "g":
        columns, rows = str(rng.randint(100, 500)), str(rng.randint(20, 200))
        axes = [columns, "0", columns, rows, "0", rows] if extended else [columns, rows]
        bars = [] if ctds else [rng.choice(["0.25", "0"])]
        answers = "g" + "\n".join(axes + ["0.5"] + bars + [final, "0 0 -3.4e38"]) + "\n"
        return answers + ("" if ctds else rng.choice("GP"))
    answers = f"pF{rng.randint(1, 20)}\n{rng.randint(500, 3000)}\n1\n2\n1\n{final}\n0 0 -3.4e38\n"
    return answers + ("4\n" if ctds else rng.choice("BS"))


# Rows longer than the record writer keeps in order, so that points of one row
# come to places that hold other points: GRIDS over thousands of columns, SPHERES
# of thousands of positions a ring.
def wide_rows(rng, shape, ctds, extended):
    if shape == "g" and extended:
        start = rng.randint(-32768, 20000)
        axes = [str(rng.randint(1, 9000)), str(start), str(start + rng.randint(2100, 9000)), "3", "0", "2"]
        bars = [] if ctds else [rng.choice(["0.25", "0"])]
        answers = "g" + "\n".join(axes + ["0.5"] + bars + ["100", offset(rng)]) + "\n"
        return answers + ("" if ctds else rng.choice("GP"))
    answers = f"s{rng.randint(4100, 12000)}\n2\n0.5\n100\n{offset(rng)}\n"
    return answers + ("3\n" if ctds else rng.choice("BS"))


def dialogue(rng, index):
    options = [[], ["-CT"], ["-XT"], ["-ct", "-xt"]][index % 4]
    ctds = any(o.upper() == "-CT" for o in options)
    extended = any(o.upper() == "-XT" for o in options)
    shape = ["s", "g", "p"][(index // 4) % 3]
    if rng.random() < 0.04:
        return options, far_stop(rng, shape, ctds, extended)
    if rng.random() < 0.03:
        return options, wide_rows(rng, shape, ctds, extended)
    if shape == "s":
        return options, spheres(rng, ctds)
    if shape == "g":
        return options, grids(rng, ctds, extended)
    return options, spirals(rng, ctds)


def command(words):
    """The command's words, those naming files made absolute, as it runs elsewhere."""
    return [os.path.abspath(word) if os.path.exists(word) else word for word in shlex.split(words)]


def run(binary, options, answers, directory):
    path = os.path.join(directory, "sphere.vo")
    if os.path.exists(path):
        os.unlink(path)
    done = subprocess.run(binary + options, input=answers.encode(), cwd=directory,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    file = open(path, "rb").read() if os.path.exists(path) else None
    return done.returncode, done.stdout, done.stderr, file


STOP_KINDS = ["Divide by 0", "Domain", "Overflow"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--every-stop-kind", action="store_true")
    parser.add_argument("expected")
    parser.add_argument("actual")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    stops = 0
    late_stops = 0
    far_stops = 0
    records = 0
    kinds = {kind: 0 for kind in STOP_KINDS}
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        for index in range(args.count):
            options, answers = dialogue(rng, index)
            where = f"dialogue {index} of seed {args.seed}; options {options}, answers {answers!r}"
            try:
                expected = run(command(args.expected), options, answers, a)
                actual = run(command(args.actual), options, answers, b)
            except subprocess.TimeoutExpired as timeout:
                print(f"{where}: {shlex.join(timeout.cmd)} ran past {timeout.timeout} s")
                return 1
            for what, x, y in zip(["status", "stdout", "stderr", "sphere.vo"], expected, actual):
                if x != y:
                    print(f"{where}: {what} differs")
                    return 1
            lines = expected[3].count(b"\r\n") if expected[3] else 0
            stops += expected[0] == 3
            # A stop after the header's 20 or so lines fell among the records.
            late_stops += expected[0] == 3 and lines > 30
            # Past the first flush of the tool's 256 KiB buffer.
            far_stops += expected[0] == 3 and len(expected[3] or b"") > 262144
            records += lines
            for kind in STOP_KINDS:
                kinds[kind] += expected[0] == 3 and f"Floating point error: {kind}.".encode() in expected[2]
    print(f"{args.count} dialogues alike ({stops} floating-point stops, {late_stops} of them among the "
          f"records, {far_stops} past the first 256 KiB; {records} lines written)")
    print("stops by kind: " + ", ".join(f"{kind} {n}" for kind, n in kinds.items()))
    if args.every_stop_kind and 0 in kinds.values():
        print("some kind of floating-point stop was never met")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
