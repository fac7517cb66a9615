#!/usr/bin/env python3
"""Finds the libraries linked into each shipped binary of the windows build
and checks that THIRD-PARTY-NOTICES.txt has a section for every one.

  test_third_party_notices.py --build build/windows --notices packaging/windows/THIRD-PARTY-NOTICES.txt

The binaries are searched, not the build files: what the linker took from a
static library shows in the binary as the library's source paths (the
toolchain's libraries carry their debugging information) or its symbol
names, and any one of a library's marks is enough.
"""

import argparse
import os
import sys

BINARIES = ["converter/dravel.exe", "dravel-tool/dravel-tool.exe", "viewer/sontrak-view.exe",
            "extension/quillet.so"]

# Section heading in the notices, then the marks that show the library.
LIBRARIES = [
    ("mingw-w64 runtime", [b"mingw-w64-crt/crt/", b"_pei386_runtime_relocator"]),
    ("gdtoa", [b"mingw-w64-crt/gdtoa/", b"__gdtoa"]),
    ("mingw-w64 formatted output", [b"mingw_pformat.c", b"__mingw_pformat"]),
    ("winpthreads", [b"winpthreads/src/", b"pthread_mutex_lock"]),
    ("GCC runtime libraries", [b"__gxx_personality_seh0", b"_Unwind_Resume", b"__udivti3"]),
    ("Ryu", [b"libstdc++-v3/src/c++17/ryu/", b"3ryu"]),
]
# Every binary links the runtime; a binary without its marks has been
# stripped of them, and then nothing can be told about it.
RUNTIME = LIBRARIES[0][0]


def libraries_in(data):
    return [name for name, marks in LIBRARIES if any(mark in data for mark in marks)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the windows preset's build folder")
    parser.add_argument("--notices", required=True)
    options = parser.parse_args()
    with open(options.notices, encoding="utf-8-sig") as file:
        lines = file.read().splitlines()
    # A heading is a line underlined by dashes.
    headings = [line for line, under in zip(lines, lines[1:]) if under and set(under) == {"-"}]

    failures = 0
    for binary in BINARIES:
        with open(os.path.join(options.build, binary), "rb") as file:
            found = libraries_in(file.read())
        faults = []
        if RUNTIME not in found:
            faults.append("shows no mark of the mingw-w64 runtime: its libraries cannot be told")
        for name in found:
            if not any(heading.startswith(name) for heading in headings):
                faults.append(f"links {name}, which the notices do not name")
        print(f"{'ok  ' if not faults else 'FAIL'} {binary}: {', '.join(found) or 'nothing found'}")
        for fault in faults:
            print(f"       {fault}")
        failures += bool(faults)
    print(f"{failures} of {len(BINARIES)} binaries link libraries without their notice")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
