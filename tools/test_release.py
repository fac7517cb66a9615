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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_version_records  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["dravel.exe", "dravel-tool.exe", "sontrak-view.exe", "quillet.so"]

# What README.txt must tell an operator, each by a text it cannot do without.
README_TEXTS = [
    ("the operator's commands", "dravel-tool convert"),
    ("files are dropped on dravel-tool.exe", "拖到 dravel-tool.exe 上"),
    ("the dropped files' window waits", "按回车键关闭窗口"),
    ("dravel.exe is for scripts", "供脚本调用"),
    ("a double-click only flashes a window", "只会闪过一个窗口"),
    ("a command prompt from the address bar", "输入 cmd"),
    ("a command prompt from Shift and a right click", "按住 Shift 键"),
    ("what changed between two versions of a job", "dravel-tool diff"),
    ("the re-cut of what changed", "--recut"),
    ("the hot folder", "dravel-tool watch"),
    ("the hot folder's results", "已转换\\原文件\\"),
    ("the hot folder's problem jobs", "有问题\\"),
    ("Ctrl+C stops the hot folder", "Ctrl+C"),
    ("exit status 0", "  0  成功"),
    ("exit status 1", "  1  失败"),
    ("exit status 2", "  2  用法错误"),
    ("dravel's English success line", "wrote "),
    ("the English texts stay for scripts", "脚本"),
]


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache.read(), re.M)
    return match.group(1)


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

    records = test_version_records.expected_records(version)
    for binary, expected_record in records.items():
        program = os.path.basename(binary)
        faults = test_version_records.check(os.path.join(folder, program), expected_record,
                                            test_version_records.four_parts(version))
        checks.expect(not faults, f"{program} carries its version record", faults)
    with open(os.path.join(folder, "THIRD-PARTY-NOTICES.txt"), encoding="utf-8-sig") as notices:
        text = notices.read()
    checks.expect("Creative Commons Attribution 4.0" in text and "WHATWG" in text,
                  "third-party notices name the WHATWG index and its licence")
    with open(os.path.join(folder, "README.txt"), "rb") as readme:
        readme_bytes = readme.read()
    checks.expect(readme_bytes.startswith("\ufeff".encode()) and b"\r\n" in readme_bytes
                  and b"\n" not in readme_bytes.replace(b"\r\n", b""),
                  "README.txt: a byte-order mark and Windows line ends")
    readme = readme_bytes.decode("utf-8-sig").replace("\r\n", "\n")
    checks.expect(readme.startswith(f"dravel {version} "), "README.txt names the version", readme[:80])
    for what, text in README_TEXTS:
        checks.expect(text in readme, f"README.txt: {what}", f"no {text!r}")
    # Chinese first: each heading names its Chinese text before the English.
    headings = re.findall(r"^(.+) / (.+)\n-+$", readme, re.M)
    checks.expect(len(headings) >= 5 and all(re.search(r"[\u4e00-\u9fff]", chinese) and
                                             not re.search(r"[\u4e00-\u9fff]", english)
                                             for chinese, english in headings),
                  "README.txt: Chinese first in every bilingual heading", headings)

    # One prefix of its own for every run, made first (quillet's scenarios need its settings).
    wine = shutil.which(options.wine) or options.wine
    server = shutil.which("wineserver") or os.path.join(os.path.dirname(wine), "wineserver")
    environment = dict(os.environ, WINEDEBUG="-all", LC_ALL="C.UTF-8",
                       WINEPREFIX=os.path.join(work, "wineprefix"),
                       DRAVEL_WINE=wine, DRAVEL_WINESERVER=server,
                       DRAVEL_XVFB_RUN=shutil.which("xvfb-run") or "")
    prepared = subprocess.run([os.path.join(ROOT, "cmake", "prepare_wine_prefix.sh")], env=environment,
                              capture_output=True, timeout=600)
    checks.expect(prepared.returncode == 0, "Wine prefix made", prepared)
    jobs = os.path.join(work, "任务")
    os.makedirs(jobs)
    shutil.copy(os.path.join(ROOT, "examples", "panels.xml"), os.path.join(jobs, "panels.xml"))

    def run(program, *args):
        return subprocess.run(["timeout", "120", wine, os.path.join(folder, program), *args],
                              cwd=jobs, env=environment, capture_output=True, timeout=180)

    # README.txt quotes dravel's usage text as dravel.exe prints it.
    result = run("dravel.exe")
    usage = result.stderr.decode(errors="replace").strip()
    checks.expect(result.returncode == 1 and usage.startswith("usage: dravel ") and usage in readme,
                  "README.txt quotes dravel.exe's usage text", result)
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
    scenario = os.path.join(ROOT, "extension", "tests", "run_scenario.sh")
    result = subprocess.run([scenario, host, "96", "module_functions"],
                            env=environment, capture_output=True, timeout=300)
    checks.expect(result.returncode == 0, "quillet.so loads in the host and defines its module", result)

    print(f"{'release archive passed' if not checks.failures else f'{checks.failures} release checks failed'}"
          f" ({name}.zip)")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
