#!/usr/bin/env python3
"""One thread against many: convert_file must write the same document, log,
warnings and counts whatever the thread count, forward, back and with a
barcode selection, on generated panel lists, hostile ones included.

    compare_thread_counts.py --convert CONVERT_FILE --generate GENERATE_PANELS --work DIR
"""

import argparse
import filecmp
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--convert", required=True)
    parser.add_argument("--generate", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    def convert(name, source, threads, *flags):
        out = os.path.join(args.work, f"{name}-{threads}.xml")
        subprocess.run([args.convert, source, out, "--threads", str(threads), *flags], check=True)
        return out

    differed = []
    runs = 0
    for seed, hostile, extra in [(1, 0, []), (2, 3, []), (3, 15, []), (4, 15, []),
                                 (5, 0, ["--grooves", "300"]), (6, 0, ["--contour-vertices", "800"])]:
        source = os.path.join(args.work, f"list-{seed}.xml")
        plates = "300" if not extra else "12"
        subprocess.run([args.generate, source, "--plates", plates, "--seed", str(seed),
                        "--hostile", str(hostile), *extra], check=True)
        one = convert(f"fwd-{seed}", source, 1)
        cases = [
            (f"fwd-{seed}", source, []),
            (f"sel-{seed}", source, ["--barcode", "880000000003", "--barcode", " 880000000005",
                                     "--barcode", "idx-2"]),
            (f"rev-{seed}", one, ["--reverse"]),
            (f"rsel-{seed}", one, ["--reverse", "--barcode", "880000000004", "--barcode", "idx-1"]),
        ]
        for name, input_path, flags in cases:
            expected = convert(name, input_path, 1, *flags)
            for threads in (2, 3, 8):
                actual = convert(name, input_path, threads, *flags)
                runs += 1
                for suffix in ("", ".log"):
                    if not filecmp.cmp(expected + suffix, actual + suffix, shallow=False):
                        differed.append(f"{name} on {threads} threads: {actual + suffix}")
    for line in differed:
        print("DIFFERS:", line)
    print(f"{runs} many-thread runs compared with one thread, {len(differed)} differed")
    return 1 if differed else 0


if __name__ == "__main__":
    sys.exit(main())
