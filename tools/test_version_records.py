#!/usr/bin/env python3
"""Reads the version record of every shipped binary of the windows build and
checks each field the binary is held to.

  test_version_records.py --build build/windows --version 1.0.0

The host application shows and checks quillet.so's record, which carries the
version in four parts and the name "Quillet"; the programs carry the version
as `--version` prints it and their own names.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_file  # noqa: E402


def four_parts(version):
    return version + ".0" * (3 - version.count("."))


def expected_records(version):
    four = four_parts(version)

    def program(name, file_name):
        return dict(file_type=pe_file.VFT_APP, export=None,
                    strings={"FileVersion": version, "ProductVersion": version, "ProductName": "dravel",
                             "InternalName": name, "OriginalFilename": file_name})

    return {
        "extension/quillet.so": dict(
            file_type=pe_file.VFT_DLL, export="quillet.so",
            strings={"FileVersion": four, "ProductVersion": four, "ProductName": "Quillet",
                     "InternalName": "Quillet", "OriginalFilename": "quillet.so"}),
        "converter/dravel.exe": program("dravel", "dravel.exe"),
        "dravel-tool/dravel-tool.exe": program("dravel-tool", "dravel-tool.exe"),
        "viewer/sontrak-view.exe": program("sontrak-view", "sontrak-view.exe"),
    }


def check(path, expected, four):
    """The faults of one binary's record, as texts."""
    try:
        record = pe_file.version_record(path)
        export = pe_file.export_name(path)
    except (OSError, pe_file.PeError) as error:
        return [f"cannot be read: {error}"]
    if record is None:
        return ["carries no version record"]
    faults = []
    fixed = record["fixed"]
    for field in ("file_version", "product_version"):
        if fixed[field] != four:
            faults.append(f"numeric {field} {fixed[field]}, expected {four}")
    if fixed["file_type"] != expected["file_type"]:
        faults.append(f"file type {fixed['file_type']}, expected {expected['file_type']}")
    # One table, US English in Unicode, so that every Windows language shows it.
    if list(record["strings"]) != ["040904B0"]:
        faults.append(f"string tables {list(record['strings'])}, expected ['040904B0']")
    strings = next(iter(record["strings"].values()), {})
    for name, text in expected["strings"].items():
        if strings.get(name) != text:
            faults.append(f"{name} {strings.get(name)!r}, expected {text!r}")
    if expected["export"] is not None and export != expected["export"]:
        faults.append(f"export directory names {export!r}, expected {expected['export']!r}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the windows preset's build folder")
    parser.add_argument("--version", required=True, help="the project's version")
    options = parser.parse_args()
    four = four_parts(options.version)
    records = expected_records(options.version)
    failures = 0
    for binary, expected in records.items():
        faults = check(os.path.join(options.build, binary), expected, four)
        print(f"{'ok  ' if not faults else 'FAIL'} {binary}")
        for fault in faults:
            print(f"       {fault}")
        failures += bool(faults)
    print(f"{failures} of {len(records)} version records wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
