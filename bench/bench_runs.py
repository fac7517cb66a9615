#!/usr/bin/env python3
"""Times whole processes for tools/bench.sh: dravel (on every core), the
conversion on one thread (convert_file --stream --threads 1), and pugixml
loading and parsing the input and then the output, each a process of its own.
Every run of a row takes all four in turn (paired runs); the table shows
medians over the runs.

    bench_runs.py BUILD_DIR WORK_DIR RUNS GROUP:LABEL=FILE ...

Consecutive rows of one GROUP are sizes that double: their time ratios are
the scaling figures.
"""

import filecmp
import os
import statistics
import subprocess
import sys
import time

MIB = 1024 * 1024


def measure(command, work):
    """(wall seconds, cpu seconds, peak resident bytes) of one process.

    GNU time starts it: a child forked from this script would count the
    script's own memory in its peak."""
    report = os.path.join(work, "time")
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", report, *command],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({run.returncode}): {run.stderr.decode()}")
    with open(report) as file:
        user, system, kib = file.read().split()[-3:]
    return wall, float(user) + float(system), int(kib) * 1024


def main():
    build, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rows = []
    for argument in sys.argv[4:]:
        group, rest = argument.split(":", 1)
        label, path = rest.split("=", 1)
        rows.append((group, label, path))
    dravel = os.path.join(build, "converter", "dravel")
    convert_file = os.path.join(build, "bench", "convert_file")
    pugixml = os.path.join(build, "bench", "pugixml_parse")
    out = os.path.join(work, "out.xml")
    out_one = os.path.join(work, "out-one-thread.xml")

    print("| input | in → out | dravel wall / cpu | 1 thread wall / cpu | pugixml in + out | "
          "R | R, 1 thread | peak: dravel / 1 thread / pugixml in | memory ratio | "
          "peak ÷ 4 (in + out) |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    medians = {}
    for group, label, path in rows:
        samples = []
        for _ in range(runs):
            wall, cpu, peak = measure([dravel, path, out], work)
            one_wall, one_cpu, one_peak = measure(
                [convert_file, path, out_one, "--stream", "--threads", "1"], work)
            in_wall, _, in_peak = measure([pugixml, path], work)
            out_wall, _, _ = measure([pugixml, out], work)
            samples.append(dict(wall=wall, cpu=cpu, peak=peak, one_wall=one_wall, one_cpu=one_cpu,
                                one_peak=one_peak, in_wall=in_wall, in_peak=in_peak,
                                parse=in_wall + out_wall, r=wall / (in_wall + out_wall),
                                r_one=one_wall / (in_wall + out_wall)))
        if not filecmp.cmp(out, out_one, shallow=False):
            sys.exit(f"{label}: dravel and the one-thread run wrote different documents")
        m = {key: statistics.median(s[key] for s in samples) for key in samples[0]}
        medians[label] = m
        size, out_size = os.path.getsize(path), os.path.getsize(out)
        budget = m["in_peak"] + 32 * MIB
        print(f"| {label} | {size / 1e6:.1f} → {out_size / 1e6:.1f} MB "
              f"| {m['wall']:.3f} s / {m['cpu']:.2f} s | {m['one_wall']:.3f} s / {m['one_cpu']:.2f} s "
              f"| {m['parse']:.3f} s | **{m['r']:.2f}** | {m['r_one']:.2f} "
              f"| {m['peak'] / MIB:.0f} / {m['one_peak'] / MIB:.0f} / {m['in_peak'] / MIB:.0f} MiB "
              f"| **{m['peak'] / budget:.2f}** / {m['one_peak'] / budget:.2f} "
              f"| {m['peak'] / (4 * (size + out_size)):.2f} |")
        sys.stdout.flush()

    print()
    print("R = dravel's wall time ÷ (pugixml loading and parsing the input + the output, "
          "each a whole process); memory ratio = peak ÷ (pugixml's peak on the input + 32 MiB), "
          f"dravel / one thread. Medians of {runs} paired runs.")
    pairs = [(a[1], b[1]) for a, b in zip(rows, rows[1:]) if a[0] == b[0]]
    if pairs:
        print()
        print("Scaling (time of the doubled input ÷ time of the input; at most 2.2 allowed), "
              "wall time on every core / on one thread; processor time on every core / on one thread:")
        for small, large in pairs:
            ratio = {key: medians[large][key] / medians[small][key]
                     for key in ("wall", "one_wall", "cpu", "one_cpu")}
            print(f"- {small} → {large}: {ratio['wall']:.2f} / {ratio['one_wall']:.2f}; "
                  f"{ratio['cpu']:.2f} / {ratio['one_cpu']:.2f}")


if __name__ == "__main__":
    main()
