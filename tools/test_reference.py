#!/usr/bin/env python3
"""docs/reference.md against the programs themselves.

  test_reference.py --tool .../dravel-tool --dravel .../dravel --viewer .../sontrak-view
                    --reference docs/reference.md --data converter/tests/data --work DIR

Fails when a command or option that a program's help or usage lists is
missing from the reference, or the reference lists one the program does not
know; when a usage line differs; when a status in the reference's exit-status
table is not the status the program ends with (each outcome is brought about
here), or the table and the cases here name different outcomes; and when
`check --json` or `diff --json` prints a field the reference does not name.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def reference_sections(text):
    """Heading → its body, for every `## ` and `### ` heading."""
    sections = {}
    current = None
    for line in text.splitlines():
        heading = re.match(r"^#{2,3} (.+)$", line)
        if heading:
            current = heading.group(1).strip()
            sections[current] = []
        elif current is not None:
            sections[current].append(line)
    return sections


def table_rows(lines, header):
    """The rows (lists of cells) of the table whose header starts with `header`."""
    rows = []
    inside = False
    for line in lines:
        if line.startswith("| " + header + " |"):
            inside = True
            continue
        if inside:
            if not line.startswith("|"):
                break
            if line.startswith("|---"):
                continue
            rows.append([cell.strip() for cell in line.strip().strip("|").split(" | ")])
    return rows


def documented_options(lines):
    options = set()
    for row in table_rows(lines, "Option"):
        options.update(OPTION.findall(row[0]))
    return options


def help_options(help_text):
    """The options in a help's usage lines and in its option list."""
    options = set()
    for line in help_text.splitlines():
        stripped = line.strip()
        if stripped.startswith(("用法:", "usage:")):
            options.update(OPTION.findall(stripped.split("用法:")[-1]))
        listed = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
        if listed:
            options.update(OPTION.findall(listed.group(1)))
    return options


def synopsis(help_text):
    """The lines under 用法: up to the first blank line."""
    lines = help_text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("用法:"))
    out = []
    for line in lines[start + 1:]:
        if not line.strip():
            break
        out.append(line.strip())
    return out


def subcommands(help_text):
    lines = help_text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("子命令:"))
    names = []
    for line in lines[start + 1:]:
        if not line.strip():
            break
        match = re.match(r"^  ([a-z]+)\s", line)
        if match:
            names.append(match.group(1))
    return names


def json_keys(value, keys):
    if isinstance(value, dict):
        for key, inner in value.items():
            keys.add(key)
            json_keys(inner, keys)
    elif isinstance(value, list):
        for inner in value:
            json_keys(inner, keys)
    return keys


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, condition, what, detail=""):
        if condition:
            print(f"ok   {what}")
        else:
            self.failures += 1
            print(f"FAIL {what}" + (f": {detail}" if detail else ""))


def check_options(checks, args, sections, reference):
    reference_lines = {line.strip() for line in reference.splitlines()}

    code, top_help, _ = run([args.tool, "help"], args.work)
    checks.expect(code == 0, "dravel-tool help ends with 0", str(code))
    for line in synopsis(top_help):
        checks.expect(line in reference_lines, f"the reference's synopsis has: {line}")
    names = subcommands(top_help)
    documented = {heading.split(" ", 1)[1] for heading in sections
                  if heading.startswith("dravel-tool ") and heading != "dravel-tool FILE..."}
    checks.expect(set(names) == documented, "the subcommands of help are the reference's",
                  f"help {sorted(names)}, reference {sorted(documented)}")
    top_options = {option for line in synopsis(top_help) if not re.match(r"dravel-tool [a-z]", line)
                   for option in OPTION.findall(line)}
    checks.expect(top_options == documented_options(sections.get("dravel-tool", [])),
                  "dravel-tool's own options", f"help {sorted(top_options)}, reference "
                  f"{sorted(documented_options(sections.get('dravel-tool', [])))}")

    for name in names:
        code, text, _ = run([args.tool, "help", name], args.work)
        checks.expect(code == 0, f"dravel-tool help {name} ends with 0", str(code))
        listed = help_options(text)
        written = documented_options(sections.get(f"dravel-tool {name}", []))
        checks.expect(listed == written, f"the options of dravel-tool {name}",
                      f"only in help {sorted(listed - written)}, only in the reference {sorted(written - listed)}")

    for program, heading in [(args.dravel, "dravel"), (args.viewer, "sontrak-view")]:
        _, _, err = run([program], args.work)
        usage = next((line for line in err.splitlines() if line.startswith("usage: ")), None)
        checks.expect(usage is not None, f"{heading} prints its usage", err)
        if usage is None:
            continue
        line = usage[len("usage: "):]
        checks.expect(line in reference_lines, f"the reference's synopsis has: {line}")
        listed = set(OPTION.findall(line))
        written = documented_options(sections.get(heading, []))
        checks.expect(listed == written, f"the options of {heading}",
                      f"usage {sorted(listed)}, reference {sorted(written)}")


def status_cases(args):
    """(program, outcome) → (command, files to put in the folder first)."""
    data = args.data
    clean = os.path.join(data, "plates", "plain_rectangle_with_banding.xml")
    error = os.path.join(ROOT, "dravel-tool", "tests", "data", "needs_look.xml")
    warnings = os.path.join(ROOT, "examples", "panels.xml")
    broken = b'<?xml version="1.0"?>\n<patchs><patch></patchs>'
    tool, dravel, viewer = args.tool, args.dravel, args.viewer
    return {
        ("dravel", "converted"): ([dravel, "a.xml", "out.xml"], {"a.xml": clean}),
        ("dravel", "no arguments"): ([dravel], {}),
        ("dravel", "input cannot be read"): ([dravel, "missing.xml"], {}),
        ("dravel-tool convert", "converted"): ([tool, "convert", "a.xml"], {"a.xml": clean}),
        ("dravel-tool convert", "input cannot be read"): ([tool, "convert", "missing.xml"], {}),
        ("dravel-tool convert", "an error finding, nothing written"): ([tool, "convert", "a.xml"], {"a.xml": error}),
        ("dravel-tool convert", "unknown option"): ([tool, "convert", "a.xml", "--nonsense"], {"a.xml": clean}),
        ("dravel-tool FILE...", "every file converted, warnings included"): (
            [tool, "a.xml", "b.xml"], {"a.xml": clean, "b.xml": warnings}),
        ("dravel-tool FILE...", "a file failed"): ([tool, "a.xml", "b.xml"], {"a.xml": clean, "b.xml": broken}),
        ("dravel-tool check", "nothing needs a look"): ([tool, "check", "a.xml"], {"a.xml": clean}),
        ("dravel-tool check", "an error or warning"): ([tool, "check", "a.xml"], {"a.xml": warnings}),
        ("dravel-tool check", "input cannot be read"): ([tool, "check", "missing.xml"], {}),
        ("dravel-tool diff", "nothing changed"): ([tool, "diff", "a.xml", "b.xml"], {"a.xml": clean, "b.xml": clean}),
        ("dravel-tool diff", "something changed"): (
            [tool, "diff", "a.xml", "b.xml"], {"a.xml": warnings, "b.xml": changed(warnings)}),
        ("dravel-tool diff", "input cannot be read"): ([tool, "diff", "a.xml", "missing.xml"], {"a.xml": clean}),
        ("dravel-tool batch", "every file converted"): ([tool, "batch", "jobs"], {"jobs/a.xml": clean}),
        ("dravel-tool batch", "a file failed"): ([tool, "batch", "jobs"], {"jobs/a.xml": clean, "jobs/b.xml": broken}),
        ("dravel-tool watch --once", "no job went to 有问题"): (
            [tool, "watch", "任务", "--once", "--settle-ms", "0"], {"任务/a.xml": clean}),
        ("dravel-tool watch --once", "a job went to 有问题"): (
            [tool, "watch", "任务", "--once", "--settle-ms", "0"], {"任务/a.xml": error}),
        ("dravel-tool watch", "the folder does not exist"): ([tool, "watch", "missing", "--once"], {}),
        ("dravel-tool", "no arguments"): ([tool], {}),
        ("sontrak-view", "page written"): ([viewer, "a.xml"], {"a.xml": clean}),
        ("sontrak-view", "input cannot be read"): ([viewer, "missing.xml"], {}),
        ("sontrak-view", "no arguments"): ([viewer], {}),
        ("sontrak-view", "page name not `.html`"): ([viewer, "a.xml", "a.txt"], {"a.xml": clean}),
    }


def changed(path):
    """A panel list with one size changed."""
    with open(path, "rb") as file:
        text = file.read()
    return text.replace(b'height="18"', b'height="25"', 1)


def fill(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, content in files.items():
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if isinstance(content, bytes):
            with open(target, "wb") as file:
                file.write(content)
        else:
            shutil.copyfile(content, target)


def check_statuses(checks, args, sections):
    rows = table_rows(sections.get("Exit statuses", []), "Program")
    table = {}
    for row in rows:
        checks.expect(len(row) == 3 and row[2].isdigit(), f"an exit-status row: {row}")
        if len(row) == 3 and row[2].isdigit():
            table[(row[0].strip("`"), row[1])] = int(row[2])
    cases = status_cases(args)
    checks.expect(set(table) == set(cases), "the exit-status table names the outcomes tried here",
                  f"only in the table {sorted(set(table) - set(cases))}, "
                  f"only here {sorted(set(cases) - set(table))}")
    for number, (key, (command, files)) in enumerate(sorted(cases.items())):
        if key not in table:
            continue
        folder = os.path.join(args.work, f"status-{number}")
        fill(folder, files)
        code, _, err = run(command, folder)
        checks.expect(code == table[key], f"{key[0]}, {key[1]}: status {table[key]}",
                      f"ended with {code}: {err.strip()[:300]}")


def check_json_fields(checks, args, sections):
    data = os.path.join(args.work, "json")
    error = os.path.join(ROOT, "dravel-tool", "tests", "data", "needs_look.xml")
    warnings = os.path.join(ROOT, "examples", "panels.xml")
    fill(data, {"a.xml": error, "b.xml": warnings, "c.xml": changed(warnings)})
    _, out, _ = run([args.tool, "check", "--json", "a.xml", "missing.xml"], data)
    check_keys = set()
    for line in out.splitlines():
        json_keys(json.loads(line), check_keys)
    _, out, _ = run([args.tool, "diff", "--json", "b.xml", "c.xml"], data)
    diff_keys = json_keys(json.loads(out), set())
    for heading, keys in [("check --json", check_keys), ("diff --json", diff_keys)]:
        written = set()
        for row in table_rows(sections.get(heading, []), "Field"):
            written.update(re.findall(r"`([a-z_]+)`", " ".join(row)))
        checks.expect(bool(keys) and keys <= written, f"every field of {heading} is in the reference",
                      f"missing {sorted(keys - written)}")


def main():
    parser = argparse.ArgumentParser()
    for name in ["--tool", "--dravel", "--viewer", "--reference", "--data", "--work"]:
        parser.add_argument(name, required=True)
    args = parser.parse_args()
    args.tool, args.dravel, args.viewer = (os.path.abspath(p) for p in (args.tool, args.dravel, args.viewer))
    args.data = os.path.abspath(args.data)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with open(args.reference, encoding="utf-8") as file:
        reference = file.read()
    sections = reference_sections(reference)
    checks = Checks()
    check_options(checks, args, sections, reference)
    check_statuses(checks, args, sections)
    check_json_fields(checks, args, sections)
    print(f"{checks.failures} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
