#!/usr/bin/env python3
"""Unpacks the Windows release archive into a fresh folder and runs each of
its programs from there under Wine, as an operator would after unzipping.

  test_release.py --build build/windows --work build/release-test

Needs wine, and xvfb-run for quillet.so, which is loaded by the stand-in host
of the Windows build (its scenario "module_functions").
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["dravel.exe", "dravel-tool.exe", "sontrak-view.exe", "quillet.so"]


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M)
    return match.group(1)


def resource_version(path):
    """The FileVersion text of a binary's version resource (UTF-16 strings)."""
    with open(path, "rb") as file:
        data = file.read()
    key = "FileVersion".encode("utf-16-le")
    at = data.find(key)
    if at < 0:
        return None
    value = data[at + len(key):at + len(key) + 64]
    text = value.decode("utf-16-le", errors="replace").lstrip("\0")
    return text.split("\0", 1)[0]


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, condition, name, detail=""):
        print(f"{'ok  ' if condition else 'FAIL'} {name}")
        if not condition:
            print(f"       {detail}")
            self.failures += 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the windows preset's build folder")
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine", default="wine")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    work = os.path.abspath(options.work)
    version = project_version(build)
    name = f"dravel-{version}-win64"
    archive = os.path.join(build, name + ".zip")
    checks = Checks()

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with zipfile.ZipFile(archive) as zipped:
        listed = sorted(zipped.namelist())
        zipped.extractall(work)
    folder = os.path.join(work, name)
    expected = sorted(f"{name}/{file}" for file in PROGRAMS + ["README.txt", "THIRD-PARTY-NOTICES.txt"])
    checks.expect(listed == expected, "archive holds the four binaries and the two texts", listed)

    for program in PROGRAMS:
        stamped = resource_version(os.path.join(folder, program))
        checks.expect(stamped == version, f"{program} carries version {version}", stamped)
    with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8-sig") as notices:
        text = notices.read()
    checks.expect("Creative Commons Attribution 4.0" in text and "WHATWG" in text,
                  "third-party notices name the WHATWG index and its licence")
    with open(os.path.join(folder, "README.txt"), "rb") as readme:
        text = readme.read()
    checks.expect(b"dravel-tool convert" in text and f"dravel {version}".encode() in text and b"\r\n" in text,
                  "README.txt: the operator's commands, the version, Windows line ends")

    # One prefix of its own for every run, made first (quillet's scenarios need its settings).
    wine = shutil.which(options.wine) or options.wine
    server = shutil.which("wineserver") or os.path.join(os.path.dirname(wine), "wineserver")
    environment = dict(os.environ, WINEDEBUG="-all", LC_ALL="C.UTF-8",
                       WINEPREFIX=os.path.join(work, "wineprefix"),
                       QUILLET_WINE=wine, QUILLET_WINESERVER=server)
    tests = os.path.join(ROOT, "extension", "tests")
    prepared = subprocess.run([os.path.join(tests, "prepare_wine_prefix.sh")], env=environment,
                              capture_output=True, timeout=600)
    checks.expect(prepared.returncode == 0, "Wine prefix made", prepared)
    jobs = os.path.join(work, "任务")
    os.makedirs(jobs)
    shutil.copy(os.path.join(ROOT, "examples", "panels.xml"), os.path.join(jobs, "panels.xml"))

    def run(program, *args):
        return subprocess.run(["timeout", "120", wine, os.path.join(folder, program), *args],
                              cwd=jobs, env=environment, capture_output=True, timeout=180)

    result = run("dravel.exe", "panels.xml")
    checks.expect(result.returncode == 0 and result.stderr == b"wrote panels.Sontrak.xml\n",
                  "dravel.exe converts", result)
    result = run("dravel-tool.exe", "--version")
    checks.expect(result.stdout == f"dravel-tool {version}\n".encode(), "dravel-tool.exe --version", result)
    result = run("dravel-tool.exe", "convert", "panels.xml", "-q", "-b", "2405180702", "-o", "recut.Sontrak.xml")
    checks.expect(result.returncode == 0 and os.path.isfile(os.path.join(jobs, "recut.Sontrak.xml")),
                  "dravel-tool.exe re-cuts by barcode", result)
    result = run("dravel-tool.exe", "back", "panels.Sontrak.xml", "-q")
    checks.expect(result.returncode == 0 and os.path.isfile(os.path.join(jobs, "panels.Mirelda.xml")),
                  "dravel-tool.exe converts back", result)
    result = run("dravel-tool.exe", "check", "panels.xml", "panels.Sontrak.xml")
    # The sample's inner lines and drills beyond the outline are warnings, as in the preview: status 1.
    checks.expect(result.returncode == 1 and "结论".encode() in result.stdout, "dravel-tool.exe checks", result)
    result = run("sontrak-view.exe", "--version")
    checks.expect(result.stdout == f"sontrak-view {version}\n".encode(), "sontrak-view.exe --version", result)
    result = run("sontrak-view.exe", "panels.Sontrak.xml")
    page = os.path.join(jobs, "panels.Sontrak.html")
    checks.expect(result.returncode == 0 and os.path.isfile(page) and os.path.getsize(page) > 1000,
                  "sontrak-view.exe draws the document", result)

    # quillet.so from the archive, loaded by the stand-in host and runtime.
    layout = os.path.join(build, "extension", "scenarios", "ucrt320")
    host = os.path.join(work, "quillet-host")
    shutil.copytree(layout, host)
    shutil.copy(os.path.join(folder, "quillet.so"), os.path.join(host, "quillet.so"))
    result = subprocess.run([os.path.join(tests, "run_scenario.sh"), host, "96", "module_functions"],
                            env=environment, capture_output=True, timeout=300)
    checks.expect(result.returncode == 0, "quillet.so loads in the host and defines its module", result)

    print(f"{'release archive passed' if not checks.failures else f'{checks.failures} release checks failed'}"
          f" ({name}.zip)")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
