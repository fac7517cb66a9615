#!/usr/bin/env python3
"""Times whole processes for tools/bench.sh and prints the figures the
converter's speed is judged by, each beside its goal:

- R_in: dravel's wall time (on every core) ÷ pugixml loading and parsing the
  input alone, on 1,000 plates, on PLATES, and on one plate of 100,000
  grooves or of a 100,000-vertex contour, printed for information only: it
  says more about a machine's page faults than about the conversion;
- memory ratio: dravel's peak resident size ÷ pugixml's peak on the input,
  on PLATES/10, PLATES/2 and PLATES;
- two-thread speedup: the conversion on one thread ÷ on two, on PLATES
  (convert_file --stream --threads N: dravel has no thread option, it always
  takes every core), both writing dravel's document;
- cost per doubling of plates along the plate sizes (dravel's wall time);
- the preview: sontrak-view making the page of a 5,000-plate job against
  dravel converting it, wall time and peak;
- the hot folder: the processor time (user + system) of dravel-tool watch
  FOLDER --once on one 5,000-plate job ÷ sontrak-view's on the same job;
- the flush hidden behind the conversion: on PLATES, dravel writing its
  document (flushed, then put in place) ÷ dravel writing it to /dev/null;
- instructions (callgrind, whole processes, which no load of the machine
  moves): dravel writing to /dev/null ÷ pugixml parsing the same input, on
  1,000 plates, one plate of 20,000 grooves and one plate of a
  20,000-vertex contour.

Beside R_in stands the disk's floor: dd copying dravel's output to a new
file and flushing it (conv=fdatasync), ÷ pugixml's time. dravel flushes its
document before putting it in place, so it cannot take less than that copy's
writing; where the floor nears 1.0, so does the best R_in this machine allows.

Every run of a row takes each of its programs in turn (paired runs); the
figures are medians over the runs, of the per-run ratios where two programs
are compared.

    bench_runs.py BUILD_DIR WORK_DIR RUNS PLATES
"""

import filecmp
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

MIB = 1024 * 1024
PREVIEW_PLATES = 5000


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
    return {"wall": wall, "cpu": float(user) + float(system), "peak": int(kib) * 1024}


def instructions(command):
    """Instructions of a whole process, every thread, counted by callgrind."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.devnull, *command],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    found = re.search(r"Collected : (\d+)", run.stderr)
    if run.returncode != 0 or not found:
        sys.exit(f"callgrind on {' '.join(command)} failed ({run.returncode}): {run.stderr[-2000:]}")
    return int(found.group(1))


def commas(number):
    return f"{number:,}"


class Bench:
    def __init__(self, build, work, runs):
        self.work, self.runs = work, runs
        self.generator = os.path.join(build, "bench", "generate_panels")
        self.out = {name: os.path.join(work, f"out-{name}.xml")
                    for name in ("dravel", "one", "two", "copy")}
        self.page = os.path.join(work, "page.html")
        self.hot_folder = os.path.join(work, "hot")
        dravel = os.path.join(build, "converter", "dravel")
        convert_file = os.path.join(build, "bench", "convert_file")
        self.commands = {
            "dravel": lambda path: [dravel, path, self.out["dravel"]],
            # The same conversion with nothing flushed or put in place.
            "null": lambda path: [dravel, path, os.devnull],
            "pugixml": lambda path: [os.path.join(build, "bench", "pugixml_parse"), path],
            "one": lambda path: [convert_file, path, self.out["one"], "--stream", "--threads", "1"],
            "two": lambda path: [convert_file, path, self.out["two"], "--stream", "--threads", "2"],
            "view": lambda path: [os.path.join(build, "viewer", "sontrak-view"), path, self.page],
            # One job in a hot folder of its own, taken at once (no settling).
            "watch": lambda path: [os.path.join(build, "dravel-tool", "dravel-tool"), "watch", self.hot_folder,
                                   "--once", "--settle-ms", "0"],
            # Runs after dravel in the same paired run: it copies that run's document.
            "copy": lambda path: ["dd", f"if={self.out['dravel']}", f"of={self.out['copy']}", "bs=8M",
                                  "conv=fdatasync", "status=none"],
        }
        self.generated = {}

    def input(self, *options):
        """A generated panel list; equal options give the same file once."""
        if options not in self.generated:
            path = os.path.join(self.work, f"in{len(self.generated)}.xml")
            subprocess.run([self.generator, path, *options, "--seed", "7"], check=True)
            self.generated[options] = path
        return self.generated[options]

    def discard_unflushed(self):
        """convert_file does not flush what it writes: the system would write
        it to the disk during the runs that follow and slow them down."""
        for name in ("one", "two"):
            if os.path.exists(self.out[name]):
                os.remove(self.out[name])

    def row(self, path, programs):
        """Medians of every program's wall, cpu and peak, and of the per-run
        ratios between programs (key 'a/b wall' and so on)."""
        samples = []
        for run in range(self.runs):
            sample = {}
            for program in programs:
                # The last run's output is removed first: releasing its pages
                # is no part of making the next one.
                output = self.page if program == "view" else self.out.get(program)
                if output and os.path.exists(output):
                    os.remove(output)
                if program == "watch":
                    shutil.rmtree(self.hot_folder, ignore_errors=True)
                    os.makedirs(self.hot_folder)
                    shutil.copy(path, os.path.join(self.hot_folder, "job.xml"))
                for key, value in measure(self.commands[program](path), self.work).items():
                    sample[f"{program} {key}"] = value
            # Only the last run's documents are compared.
            if run + 1 < self.runs:
                self.discard_unflushed()
            for a in programs:
                for b in programs:
                    if a != b:
                        for key in ("wall", "cpu", "peak"):
                            sample[f"{a}/{b} {key}"] = sample[f"{a} {key}"] / sample[f"{b} {key}"]
            samples.append(sample)
        medians = {key: statistics.median(s[key] for s in samples) for key in samples[0]}
        medians["in"] = os.path.getsize(path)
        return medians


class Figures:
    """The judged figures, printed together at the end, kind by kind (a
    kind is the name up to its first comma)."""

    def __init__(self):
        self.kinds = {kind: [] for kind in ("R_in", "memory ratio", "two-thread speedup", "cost per doubling",
                                            "preview wall ratio", "preview memory ratio", "hot folder", "flush",
                                            "instructions")}

    def add(self, name, value, goal, at_most=True):
        # Judged as printed, so that a figure never reads 1.00 beside ✗ for ≤ 1.0.
        value = round(value, 2)
        met = value <= goal if at_most else value >= goal
        self.kinds[name.split(",")[0]].append(
            f"{'✓' if met else '✗'} {name}: {value:.2f} (goal {'≤' if at_most else '≥'} {goal})")

    def inform(self, name, value):
        """A figure printed beside the goals but not judged: it says more
        about the machine than about the program."""
        self.kinds[name.split(",")[0]].append(f"· {name}: {value:.2f} (for information)")

    def print(self):
        lines = [line for kind in self.kinds.values() for line in kind]
        for line in lines:
            print(line)
        judged = [line for line in lines if not line.startswith("·")]
        failed = sum(line.startswith("✗") for line in judged)
        print(f"{len(judged) - failed} of {len(judged)} goals met")


def main():
    build, work, runs, plates = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    bench = Bench(build, work, runs)
    figures = Figures()
    print(f"Whole processes, medians of {runs} paired runs (each run takes every program of its row "
          "in turn). R_in = dravel's wall time ÷ pugixml loading and parsing the input; "
          "memory ratio = dravel's peak ÷ pugixml's peak on the input; disk floor = dd writing a "
          "copy of dravel's output and flushing it, ÷ pugixml's time.")
    print()
    print("| input | in → out | dravel wall / cpu | pugixml in wall | R_in | disk floor | "
          "peak: dravel / pugixml in | memory ratio |")
    print("|---|---|---|---|---|---|---|---|")

    def conversion_row(label, path, programs=("dravel", "pugixml")):
        m = bench.row(path, (*programs, "copy"))
        out = os.path.getsize(bench.out["dravel"])
        print(f"| {label} | {m['in'] / 1e6:.1f} → {out / 1e6:.1f} MB "
              f"| {m['dravel wall']:.3f} s / {m['dravel cpu']:.2f} s | {m['pugixml wall']:.3f} s "
              f"| {m['dravel/pugixml wall']:.2f} | {m['copy/pugixml wall']:.2f} "
              f"| {m['dravel peak'] / MIB:.0f} / {m['pugixml peak'] / MIB:.0f} MiB "
              f"| {m['dravel/pugixml peak']:.2f} |")
        sys.stdout.flush()
        return m

    # Plate counts: the R_in sizes (1,000 and PLATES) and the memory sizes.
    sizes = sorted({1000, plates // 10, plates // 2, plates} - {0})
    by_size = {}
    for size in sizes:
        label = f"{commas(size)} plates"
        programs = ("dravel", "null", "pugixml", "one", "two") if size == plates else ("dravel", "pugixml")
        by_size[size] = conversion_row(label, bench.input("--plates", str(size)), programs)
        if size == plates and not (filecmp.cmp(bench.out["dravel"], bench.out["one"], shallow=False)
                                   and filecmp.cmp(bench.out["dravel"], bench.out["two"], shallow=False)):
            sys.exit(f"{label}: dravel, one thread and two threads wrote different documents")
        bench.discard_unflushed()
        if size in (1000, plates):
            figures.inform(f"R_in, {label}", by_size[size]["dravel/pugixml wall"])
        if size in (plates // 10, plates // 2, plates):
            figures.add(f"memory ratio, {label}", by_size[size]["dravel/pugixml peak"], 0.5)
    large = by_size[plates]

    # One plate's grooves or contour: no threads to share it, no doubling goal.
    single = {}
    for option, count, label in (("--grooves", 10000, "{} grooves"), ("--grooves", 20000, "{} grooves"),
                                 ("--grooves", 50000, "{} grooves"), ("--grooves", 100000, "{} grooves"),
                                 ("--contour-vertices", 50000, "{}-vertex contour"),
                                 ("--contour-vertices", 100000, "{}-vertex contour")):
        name = "1 plate, " + label.format(commas(count))
        single[name] = conversion_row(name, bench.input("--plates", "1", option, str(count)))
        if count == 100000:
            figures.inform(f"R_in, {name}", single[name]["dravel/pugixml wall"])

    print()
    print(f"Two threads against one, {commas(plates)} plates: convert_file IN OUT --stream --threads 1, "
          "then --threads 2, whole processes (dravel has no thread option: it takes every core); "
          "both wrote dravel's document byte for byte.")
    print()
    print("| 1 thread wall / cpu | 2 threads wall / cpu | dravel wall | speedup |")
    print("|---|---|---|---|")
    print(f"| {large['one wall']:.3f} s / {large['one cpu']:.2f} s "
          f"| {large['two wall']:.3f} s / {large['two cpu']:.2f} s "
          f"| {large['dravel wall']:.3f} s | {large['one/two wall']:.2f} |")
    figures.add(f"two-thread speedup, {commas(plates)} plates", large["one/two wall"], 1.8, at_most=False)

    print()
    print("Cost per doubling: dravel's wall time on the larger input ÷ on the smaller; "
          "where the sizes are not 2 apart, that ratio to the power 1 / log2(size ratio).")
    for small, big in zip(sizes, sizes[1:]):
        ratio = by_size[big]["dravel wall"] / by_size[small]["dravel wall"]
        per_doubling = ratio ** (math.log(2) / math.log(big / small))
        print(f"- {commas(small)} → {commas(big)} plates (× {big / small:g}): time × {ratio:.2f}, "
              f"per doubling {per_doubling:.2f}")
        figures.add(f"cost per doubling, {commas(small)} → {commas(big)} plates", per_doubling, 2.1)
    for small, big in (("10,000 grooves", "20,000 grooves"), ("50,000 grooves", "100,000 grooves"),
                       ("50,000-vertex contour", "100,000-vertex contour")):
        ratio = single[f"1 plate, {big}"]["dravel wall"] / single[f"1 plate, {small}"]["dravel wall"]
        print(f"- 1 plate, {small} → {big}: time × {ratio:.2f} (no goal of its own)")

    print()
    print(f"Preview of a {commas(PREVIEW_PLATES)}-plate job: sontrak-view IN PAGE.html against dravel IN OUT.")
    print()
    print("| dravel wall / peak | sontrak-view wall / peak | page | wall ratio | memory ratio |")
    print("|---|---|---|---|---|")
    m = bench.row(bench.input("--plates", str(PREVIEW_PLATES)), ("dravel", "view"))
    print(f"| {m['dravel wall']:.3f} s / {m['dravel peak'] / MIB:.0f} MiB "
          f"| {m['view wall']:.3f} s / {m['view peak'] / MIB:.0f} MiB "
          f"| {os.path.getsize(bench.page) / 1e6:.1f} MB | {m['view/dravel wall']:.2f} "
          f"| {m['view/dravel peak']:.2f} |")
    figures.add("preview wall ratio, sontrak-view ÷ dravel", m["view/dravel wall"], 1.5)
    figures.add("preview memory ratio, sontrak-view ÷ dravel", m["view/dravel peak"], 2.0)

    print()
    print(f"The hot folder, one {commas(PREVIEW_PLATES)}-plate job: dravel-tool watch FOLDER --once against "
          "sontrak-view IN PAGE.html, processor time (user + system).")
    print()
    print("| watch --once cpu / wall | sontrak-view cpu / wall | cpu ratio |")
    print("|---|---|---|")
    m = bench.row(bench.input("--plates", str(PREVIEW_PLATES)), ("watch", "view"))
    print(f"| {m['watch cpu']:.3f} s / {m['watch wall']:.3f} s | {m['view cpu']:.3f} s / {m['view wall']:.3f} s "
          f"| {m['watch/view cpu']:.2f} |")
    figures.add("hot folder, watch --once ÷ sontrak-view, processor time", m["watch/view cpu"], 1.3)

    print()
    print(f"The flush hidden behind the conversion, {commas(plates)} plates: dravel IN OUT (flushed, then put "
          "in place) against dravel IN /dev/null, paired runs.")
    print()
    print("| dravel to its file | dravel to /dev/null | ratio |")
    print("|---|---|---|")
    print(f"| {large['dravel wall']:.3f} s / {large['dravel cpu']:.2f} s "
          f"| {large['null wall']:.3f} s / {large['null cpu']:.2f} s | {large['dravel/null wall']:.2f} |")
    figures.add(f"flush, dravel to its file ÷ to /dev/null, {commas(plates)} plates", large["dravel/null wall"], 1.15)

    print()
    print("Instructions, callgrind over the whole process (every thread): dravel IN /dev/null against "
          "pugixml parsing IN.")
    print()
    print("| input | dravel | pugixml parse | ratio |")
    print("|---|---|---|---|")
    for label, options in (("1,000 plates", ("--plates", "1000")),
                           ("1 plate, 20,000 grooves", ("--plates", "1", "--grooves", "20000")),
                           ("1 plate, 20,000-vertex contour", ("--plates", "1", "--contour-vertices", "20000"))):
        path = bench.input(*options)
        ours = instructions(bench.commands["null"](path))
        theirs = instructions(bench.commands["pugixml"](path))
        print(f"| {label} | {ours / 1e6:,.0f} M | {theirs / 1e6:,.0f} M | {ours / theirs:.2f} |")
        sys.stdout.flush()
        figures.add(f"instructions, {label}", ours / theirs, 3.5)

    print()
    print("Figures against their goals:")
    figures.print()


if __name__ == "__main__":
    main()
