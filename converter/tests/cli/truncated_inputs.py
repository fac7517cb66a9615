#!/usr/bin/env python3
"""dravel on a fixture cut short at a spread of byte positions: every run ends
with status 0 and the document on standard output, or with status 1, one
line on standard error and nothing on standard output.

  truncated_inputs.py --program build/default/converter/dravel --fixture F --work DIR
"""

import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cuts", type=int, default=80)
    options = parser.parse_args()

    with open(options.fixture, "rb") as file:
        content = file.read()
    os.makedirs(options.work, exist_ok=True)
    path = os.path.join(options.work, "cut.xml")

    # Evenly spread cuts, and every position near both ends.
    sizes = sorted(set(range(0, len(content) + 1, max(1, len(content) // options.cuts)))
                   | set(range(0, 16)) | set(range(len(content) - 16, len(content) + 1)))
    failures = []
    for size in sizes:
        with open(path, "wb") as file:
            file.write(content[:size])
        run = subprocess.run([options.program, "--stdout", path], capture_output=True, timeout=60)
        if run.returncode == 0:
            good = run.stdout.startswith(b"<?xml") and run.stderr == b""
        elif run.returncode == 1:
            lines = run.stderr.split(b"\n")
            good = run.stdout == b"" and len(lines) == 2 and lines[0] != b"" and lines[1] == b""
        else:
            good = False
        if not good:
            failures.append(f"cut at {size}: status {run.returncode}, stderr {run.stderr[:200]!r}")
        if size == len(content) and run.returncode != 0:
            failures.append("the whole fixture does not convert")

    for failure in failures:
        print(failure)
    print(f"{len(sizes) - len(failures)}/{len(sizes)} cuts behave")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
