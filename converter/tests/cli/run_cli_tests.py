#!/usr/bin/env python3
"""Command-line tests of dravel: one table of cases, run against the native
program or against dravel.exe under Wine.

  run_cli_tests.py --program build/default/converter/dravel --work DIR
  run_cli_tests.py --program .../dravel.exe --wine wine --launcher .../lone_surrogate_launcher.exe --work DIR

Under Wine the environment must name the prefix (WINEPREFIX); every run has a
time limit. Each case runs in a fresh folder holding the fixtures below.
"""

import argparse
import errno
import os
import shutil
import subprocess
import sys

ENVELOPE = (b'<?xml version="1.0" encoding="utf-8"?>\n'
            b'<ProducData_ExpXML Version="2">\n'
            b'</ProducData_ExpXML>')

# Its only plate has no width, so it converts to the bare envelope whatever the
# per-plate conversion makes of real plates.
SKIPPED_PLATE = ('<?xml version="1.0" encoding="utf-8"?>\n'
                 '<patchs><patch><plates>'
                 '<plate platenickname="侧板" width="0" depth="400"/>'
                 '</plates></patch></patchs>').encode()

REAL_PLATE = ('<?xml version="1.0" encoding="utf-8"?>\n'
              '<patchs><patch><plates>'
              '<plate platenickname="顶板" numbercode="A1" width="600" depth="400" height="18">'
              '<points>'
              '<point x="0" y="0"/><point x="600" y="0"/>'
              '<point x="600" y="400"/><point x="0" y="400"/>'
              '</points></plate>'
              '</plates></patch></patchs>').encode()

# An arc of radius 2^64 whose sampled points pass next to the zeros of sin and
# cos: the output shows every digit of those results, so it catches a C library
# whose sin or cos differs from the reference one.
HUGE_ARC = ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<patchs><patch><plates>'
            '<plate platenickname="顶板" numbercode="A1" width="600" depth="400" height="18">'
            '<grooves><groove depth="18" positionside="0" ishole="1">'
            '<point startpoint="(115.7,586.2,0)" endpoint="(73.1,586.2,0)"'
            ' radius="18446744073709551616" arcdirection="2" center="(94.4,586.2,0)"/>'
            '</groove></grooves>'
            '<points>'
            '<point x="0" y="0"/><point x="600" y="0"/>'
            '<point x="600" y="400"/><point x="0" y="400"/>'
            '</points></plate>'
            '</plates></patch></patchs>').encode()
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "huge_arc.Sontrak.xml"),
          "rb") as expected_file:
    HUGE_ARC_CONVERTED = expected_file.read()

# A panel list as other design software saves it: GBK with Chinese in a
# comment before the root, and UTF-16 with a byte-order mark.
GBK_PANEL_LIST = ('<?xml version="1.0" encoding="GBK"?>\n<!-- 板件清单 -->\n'
                  '<patchs><patch/></patchs>').encode("gbk")
UTF16_PANEL_LIST = ('\ufeff<?xml version="1.0" encoding="UTF-16"?>\r\n'
                    '<patchs><patch><plates><plate platenickname="侧板"/></plates></patch></patchs>'
                    ).encode("utf-16-le")

FIXTURES = {
    "a.xml": SKIPPED_PLATE,
    "jobs/a.b.xml": SKIPPED_PLATE,
    "中文/板件.xml": SKIPPED_PLATE,
    "panel.xml": REAL_PLATE,
    "huge_arc.xml": HUGE_ARC,
    "dtd.xml": b'<?xml version="1.0"?>\n<!DOCTYPE patchs>\n<patchs/>',
    "no_plate.xml": b"<patchs><patch/></patchs>",
}
FOLDERS = ["empty_folder"]

USAGE = "usage: dravel [--stdout] <in.xml> [out.xml]\n"


def same_file(output, input_path):
    return f"拒绝写入 {output}: 它与输入文件 {input_path} 是同一个文件，输入不会被覆盖\n"


def panel_list(output):
    return f"拒绝写入 {output}: 它是 Mirelda 板件清单，写入会使这份清单丢失\n"


def posix_error(code):
    return f"{os.strerror(code)} (os error {code})"


# The error descriptions each target gives, by situation. Wine's texts are
# those of its FormatMessageW; a Windows machine words them differently.
DESCRIPTIONS = {
    "posix": {
        "missing": posix_error(errno.ENOENT),
        "read_folder": posix_error(errno.EISDIR),
        "folder_under_file": posix_error(errno.ENOTDIR),
        "open_folder_path": posix_error(errno.EISDIR),
        "closed_pipe": posix_error(errno.EPIPE),
        "full_device": posix_error(errno.ENOSPC),
    },
    "windows": {
        "missing": "File not found. (os error 2)",
        "read_folder": "Access denied. (os error 5)",
        "folder_under_file": "File already exists. (os error 183)",
        "open_folder_path": "Invalid name. (os error 123)",
        "closed_pipe": "Pipe not connected. (os error 233)",
        "read_only_file": "Access denied. (os error 5)",
    },
}


def case(name, args, stderr="", rc=0, stdout=b"", files=None, absent=(), setup=None,
         read_only=(), links=None, only=None, run="plain"):
    """`files` maps a path to its expected bytes after the run; `absent` lists
    paths that must not exist; `setup` adds files before the run, `read_only`
    takes the write permission from some of them, `links` maps a new path to
    ("hard" or "symbolic", the file it leads to)."""
    return dict(name=name, args=args, stderr=stderr, rc=rc, stdout=stdout, files=files or {},
                absent=absent, setup=setup or {}, read_only=read_only, links=links or {},
                only=only, run=run)


CASES = [
    # Usage and flags.
    case("no arguments", [], USAGE, rc=1),
    case("only flags", ["--stdout", "-"], USAGE, rc=1),
    case("dash before the input", ["-", "a.xml"], stdout=ENVELOPE, absent=["a.Sontrak.xml"]),
    case("stdout flag between input and output path", ["a.xml", "--stdout", "out.xml"],
         stdout=ENVELOPE, absent=["out.xml", "a.Sontrak.xml"]),
    case("flag forms are exact and case-sensitive", ["a.xml", "--STDOUT"],
         "wrote --STDOUT\n", files={"--STDOUT": ENVELOPE}),
    case("third positional argument ignored", ["a.xml", "b.xml", "c.xml"],
         "wrote b.xml\n", files={"b.xml": ENVELOPE}, absent=["c.xml"]),
    case("argument that is not UTF-8", [b"a\xff.xml"],
         "参数不是有效的 Unicode 文本: 第 1 个参数\n", rc=1, only="posix"),
    case("argument with an unpaired surrogate", [],
         "参数不是有效的 Unicode 文本: 第 1 个参数\n", rc=1, only="windows", run="launcher"),

    # Default output path.
    case("default output path", ["a.xml"], "wrote a.Sontrak.xml\n",
         files={"a.Sontrak.xml": ENVELOPE, "a.xml": SKIPPED_PLATE}),
    case("default output path keeps the folder and inner dots", ["jobs/a.b.xml"],
         "wrote jobs/a.b.Sontrak.xml\n", files={"jobs/a.b.Sontrak.xml": ENVELOPE}),
    case("default output path with backslashes", ["jobs\\a.b.xml"],
         "wrote jobs\\a.b.Sontrak.xml\n", files={"jobs/a.b.Sontrak.xml": ENVELOPE},
         only="windows"),
    case("trailing dot component does not overwrite the input", ["jobs\\a.b.xml\\."],
         "wrote jobs\\a.b.Sontrak.xml\n",
         files={"jobs/a.b.Sontrak.xml": ENVELOPE, "jobs/a.b.xml": SKIPPED_PLATE},
         only="windows"),
    case("Chinese file name", ["中文/板件.xml"], "wrote 中文/板件.Sontrak.xml\n",
         files={"中文/板件.Sontrak.xml": ENVELOPE}),

    # Reading and converting.
    case("missing input", ["nope.xml"], "无法读取 nope.xml: {missing}\n", rc=1,
         absent=["nope.Sontrak.xml"]),
    case("input is a folder", ["empty_folder", "out.xml"],
         "无法读取 empty_folder: {read_folder}\n", rc=1, absent=["out.xml"]),
    case("rejected document leaves no output", ["dtd.xml", "out.xml"],
         "XML 解析失败: XML with DTD detected\n", rc=1, absent=["out.xml"]),
    case("arc points next to the zeros of sin and cos", ["huge_arc.xml", "out.xml"],
         "wrote out.xml\n", files={"out.xml": HUGE_ARC_CONVERTED}),
    case("document without plates in standard-output mode", ["--stdout", "no_plate.xml"],
         "未找到任何板件 (<plate>) 数据\n", rc=1),

    # Preparing and writing the output.
    case("output path is a folder", ["a.xml", "empty_folder"],
         "输出路径是文件夹，不是文件: empty_folder\n", rc=1),
    case("nested folders are created", ["a.xml", "new/sub/out.xml"],
         "wrote new/sub/out.xml\n", files={"new/sub/out.xml": ENVELOPE}),
    case("very long output path", ["a.xml", "long/" + "/".join(c * 100 for c in "def") + "/out.xml"],
         "wrote long/" + "/".join(c * 100 for c in "def") + "/out.xml\n",
         files={"long/" + "/".join(c * 100 for c in "def") + "/out.xml": ENVELOPE}),
    case("folder cannot be made under a file", ["a.xml", "a.xml/sub/out.xml"],
         "无法创建目录 a.xml/sub: {folder_under_file}\n", rc=1),
    case("output path that can only be a folder", ["a.xml", "made/sub/"],
         "无法写入 made/sub/（请关闭已打开的同名文件后重试）: {open_folder_path}\n", rc=1),
    case("longer existing output is truncated", ["a.xml", "out.xml"], "wrote out.xml\n",
         setup={"out.xml": b"x" * 10000}, files={"out.xml": ENVELOPE}),
    case("existing converted document is replaced", ["a.xml", "out.xml"], "wrote out.xml\n",
         setup={"out.xml": HUGE_ARC_CONVERTED}, files={"out.xml": ENVELOPE}),
    case("existing file that is no panel list is replaced", ["a.xml", "out.xml"],
         "wrote out.xml\n", setup={"out.xml": b"<?xml version=\"1.0\"?>\n<!-- <patchs> -->\n<jobs/>"},
         files={"out.xml": ENVELOPE}),

    # Job files are never replaced, whatever the output path is.
    case("output path equal to the input", ["a.xml", "a.xml"], same_file("a.xml", "a.xml"), rc=1,
         files={"a.xml": SKIPPED_PLATE}),
    case("output is a hard link to the input", ["a.xml", "link.xml"],
         same_file("link.xml", "a.xml"), rc=1, links={"link.xml": ("hard", "a.xml")},
         files={"a.xml": SKIPPED_PLATE}),
    case("output is a symbolic link to the input", ["a.xml", "link.xml"],
         same_file("link.xml", "a.xml"), rc=1, links={"link.xml": ("symbolic", "a.xml")},
         files={"a.xml": SKIPPED_PLATE}),
    case("default output path is a link to the input", ["a.xml"],
         same_file("a.Sontrak.xml", "a.xml"), rc=1, links={"a.Sontrak.xml": ("symbolic", "a.xml")},
         files={"a.xml": SKIPPED_PLATE}),
    case("three jobs dropped at once", ["a.xml", "panel.xml", "jobs/a.b.xml"],
         panel_list("panel.xml"), rc=1,
         files={"a.xml": SKIPPED_PLATE, "panel.xml": REAL_PLATE, "jobs/a.b.xml": SKIPPED_PLATE},
         absent=["a.Sontrak.xml", "panel.Sontrak.xml"]),
    case("three jobs dropped at once, with their full paths", [], panel_list("{folder}/panel.xml"),
         rc=1, files={"panel.xml": REAL_PLATE}, run="full_paths"),
    case("output is a panel list in GBK under a comment", ["a.xml", "gbk.xml"],
         panel_list("gbk.xml"), rc=1, setup={"gbk.xml": GBK_PANEL_LIST},
         files={"gbk.xml": GBK_PANEL_LIST}),
    case("output is a panel list in UTF-16 with a mark", ["a.xml", "utf16.xml"],
         panel_list("utf16.xml"), rc=1, setup={"utf16.xml": UTF16_PANEL_LIST},
         files={"utf16.xml": UTF16_PANEL_LIST}),
    case("a refused job is not converted first", ["dtd.xml", "panel.xml"],
         panel_list("panel.xml"), rc=1, files={"panel.xml": REAL_PLATE}),
    case("output is the input in another case", ["a.xml", "A.XML"], same_file("A.XML", "a.xml"),
         rc=1, files={"a.xml": SKIPPED_PLATE}, only="windows"),
    case("output is the input with a trailing dot", ["a.xml", "a.xml."],
         same_file("a.xml.", "a.xml"), rc=1, files={"a.xml": SKIPPED_PLATE}, only="windows"),
    case("output is the input with a trailing space", ["a.xml", "a.xml "],
         same_file("a.xml ", "a.xml"), rc=1, files={"a.xml": SKIPPED_PLATE}, only="windows"),
    case("standard-output mode looks at no output path", ["--stdout", "a.xml", "a.xml"],
         stdout=ENVELOPE, files={"a.xml": SKIPPED_PLATE}),
    case("existing output under a Chinese name is replaced", ["中文/板件.xml", "中文/输出.xml"],
         "wrote 中文/输出.xml\n", setup={"中文/输出.xml": b"x" * 10000},
         files={"中文/输出.xml": ENVELOPE}),
    # Root may replace any file on POSIX; Windows keeps a read-only file.
    case("failed replacement keeps the old file", ["a.xml", "old.xml"],
         "无法写入 old.xml（请关闭已打开的同名文件后重试）: {read_only_file}\n", rc=1,
         setup={"old.xml": b"x" * 10000}, read_only=["old.xml"], files={"old.xml": b"x" * 10000},
         only="windows"),
    case("full device", ["a.xml", "/dev/full"],
         "无法写入 /dev/full（请关闭已打开的同名文件后重试）: {full_device}\n", rc=1,
         only="posix"),

    # Standard output.
    case("standard output closed by its reader", ["-", "a.xml"],
         "无法写入标准输出: {closed_pipe}\n", rc=1, run="closed_pipe"),
    case("standard output on a full device", ["-", "a.xml"],
         "无法写入标准输出: {full_device}\n", rc=1, run="full_device", only="posix"),
]


class Runner:
    def __init__(self, options):
        self.program = os.path.abspath(options.program)
        self.wine = options.wine
        self.launcher = options.launcher and os.path.abspath(options.launcher)
        self.target = "windows" if options.wine else "posix"
        self.environment = dict(os.environ)
        if self.wine:
            # Wine turns Unix arguments and file names into UTF-16 through the locale.
            self.environment.update(LC_ALL="C.UTF-8", WINEDEBUG="-all")

    def start_wine(self):
        """Starts the prefix's server and its helper processes with none of our
        pipes: a helper that inherited a run's pipes would hold them open, and
        every run would wait until the helpers exit."""
        quiet = dict(env=self.environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, timeout=120)
        server = os.path.join(os.path.dirname(self.wine), "wineserver")
        subprocess.run([server if os.path.exists(server) else "wineserver", "-p5"], **quiet)
        subprocess.run(self.command([]), **quiet)

    def command(self, args):
        if not self.wine:
            return [self.program] + args
        return ["timeout", "60", self.wine, self.program] + args

    def shown_path(self, folder):
        """A folder as the program is given it: under Wine on its Z: drive."""
        return "Z:" + folder.replace("/", "\\") if self.wine else folder

    def launcher_command(self):
        windows_path = "Z:" + self.program.replace("/", "\\")
        return ["timeout", "60", self.wine, self.launcher, windows_path]

    def run(self, command, folder, stdout=subprocess.PIPE):
        return subprocess.run(command, cwd=folder, env=self.environment, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=120)


def prepare_folder(folder, setup, read_only=(), links=None):
    if os.path.isdir(folder):
        for parent, _, names in os.walk(folder):
            for name in names:
                os.chmod(os.path.join(parent, name), 0o644)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in FOLDERS:
        os.makedirs(os.path.join(folder, name))
    for name, content in {**FIXTURES, **setup}.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)
    for name in read_only:
        os.chmod(os.path.join(folder, name), 0o444)
    for name, (kind, target) in (links or {}).items():
        if kind == "hard":
            os.link(os.path.join(folder, target), os.path.join(folder, name))
        else:
            os.symlink(target, os.path.join(folder, name))


def temporary_files(folder):
    """Files that a write left beside its output: their names start with a dot."""
    return [os.path.relpath(os.path.join(parent, name), folder)
            for parent, _, names in os.walk(folder) for name in names if name.startswith(".")]


def run_case(runner, spec, folder):
    prepare_folder(folder, spec["setup"], spec["read_only"], spec["links"])
    args = [a if isinstance(a, bytes) else a.encode() for a in spec["args"]]
    shown_folder = runner.shown_path(folder)
    if spec["run"] == "launcher":
        result = runner.run(runner.launcher_command(), folder)
    elif spec["run"] == "closed_pipe":
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = runner.run(runner.command(args), folder, stdout=writer)
        finally:
            os.close(writer)
        result.stdout = b""
    elif spec["run"] == "full_device":
        with open("/dev/full", "wb") as full:
            result = runner.run(runner.command(args), folder, stdout=full)
        result.stdout = b""
    elif spec["run"] == "full_paths":
        # What Explorer runs for a drop: every file by its full path.
        names = ["a.xml", "panel.xml", "jobs/a.b.xml"]
        result = runner.run(runner.command([f"{shown_folder}/{name}".encode() for name in names]),
                            folder)
    else:
        result = runner.run(runner.command(args), folder)

    faults = []
    expected_stderr = spec["stderr"].format(folder=shown_folder,
                                            **DESCRIPTIONS[runner.target]).encode()
    if result.returncode != spec["rc"]:
        faults.append(f"exit status {result.returncode}, expected {spec['rc']}")
    if result.stderr != expected_stderr:
        faults.append(f"standard error {result.stderr!r}, expected {expected_stderr!r}")
    if result.stdout != spec["stdout"]:
        faults.append(f"standard output {result.stdout[:200]!r}, expected {spec['stdout'][:200]!r}")
    for name, content in spec["files"].items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            faults.append(f"{name} was not written")
        else:
            with open(path, "rb") as file:
                actual = file.read()
            if actual != content:
                faults.append(f"{name} holds {actual[:200]!r}, expected {content[:200]!r}")
    for name in spec["absent"]:
        if os.path.lexists(os.path.join(folder, name)):
            faults.append(f"{name} exists but must not")
    if temporary_files(folder):
        faults.append(f"temporary files left: {temporary_files(folder)}")
    return faults


def check_modes_agree(runner, folder):
    """A real plate: the file and standard output receive the same bytes, the
    document has no mark and no final line feed."""
    prepare_folder(folder, {})
    to_file = runner.run(runner.command([b"panel.xml", b"out.xml"]), folder)
    to_stdout = runner.run(runner.command([b"--stdout", b"panel.xml"]), folder)
    faults = []
    if to_file.returncode != 0 or to_file.stderr != b"wrote out.xml\n":
        faults.append(f"file mode: status {to_file.returncode}, standard error {to_file.stderr!r}")
    if to_stdout.returncode != 0 or to_stdout.stderr != b"":
        faults.append(f"standard-output mode: status {to_stdout.returncode}, "
                      f"standard error {to_stdout.stderr!r}")
    path = os.path.join(folder, "out.xml")
    if not os.path.isfile(path):
        return faults + ["out.xml was not written"]
    with open(path, "rb") as file:
        written = file.read()
    if written != to_stdout.stdout:
        faults.append("the file and standard output differ")
    if not written.startswith(b'<?xml version="1.0" encoding="utf-8"?>\n'):
        faults.append(f"document starts {written[:60]!r}")
    if not written.endswith(b"\n</ProducData_ExpXML>"):
        faults.append(f"document ends {written[-60:]!r}")
    return faults


def check_console(runner, folder):
    """Behind a terminal Wine gives the program a console whose code page is
    437; the Chinese message still arrives whole only if it went through the
    console's Unicode interface."""
    prepare_folder(folder, {})
    command = " ".join(f"'{part}'" for part in runner.command(["nope.xml"]))
    result = subprocess.run(["script", "-qec", command, "/dev/null"], cwd=folder,
                            env=runner.environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    expected = ("无法读取 nope.xml: " + DESCRIPTIONS["windows"]["missing"]).encode()
    if result.returncode != 1 or expected not in result.stdout:
        return [f"status {result.returncode}, terminal showed {result.stdout!r}"]
    return []


def check_replaced_while_held(runner, folder, holder):
    """Another program holds the output open (share modes none, read,
    read+write, read+write+delete) while dravel replaces it: dravel either
    replaces it or fails with the write message, and afterwards the folder
    holds only the input and the target, no backup of the replacement."""
    faults = []
    for share in (0, 1, 3, 7):
        prepare_folder(folder, {"out.xml": b"<old/>"})
        held = subprocess.Popen(["timeout", "60", runner.wine, holder, "out.xml", str(share)], cwd=folder,
                                env=runner.environment, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if held.stdout.readline() != b"ready\n":
            faults.append(f"share mode {share}: the holder did not open out.xml")
        run = runner.run(runner.command([b"a.xml", b"out.xml"]), folder)
        held.stdin.close()
        held.wait(timeout=60)
        held.stdout.close()
        with open(os.path.join(folder, "out.xml"), "rb") as file:
            content = file.read()
        replaced = run.returncode == 0 and run.stderr == b"wrote out.xml\n" and content.startswith(b"<?xml")
        refused = (run.returncode == 1 and run.stderr.startswith("无法写入 out.xml（".encode())
                   and content == b"<old/>")
        if not (replaced or refused):
            faults.append(f"share mode {share}: status {run.returncode}, {run.stderr!r}, out.xml {content[:40]!r}")
        left = sorted(name for name in os.listdir(folder)
                      if os.path.isfile(os.path.join(folder, name)) and name not in FIXTURES and name != "out.xml")
        if left:
            faults.append(f"share mode {share}: left {left}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--launcher")
    parser.add_argument("--holder", help="share_holder.exe, for replacing a file that is held open")
    options = parser.parse_args()
    runner = Runner(options)
    if runner.wine:
        runner.start_wine()

    checks = [(spec["name"], lambda spec=spec, folder=None: run_case(runner, spec, folder))
              for spec in CASES if spec["only"] in (None, runner.target)]
    checks.append(("file and standard output agree", lambda folder: check_modes_agree(runner, folder)))
    if runner.wine and shutil.which("script"):
        checks.append(("interactive console", lambda folder: check_console(runner, folder)))
    if runner.wine and options.holder:
        holder = os.path.abspath(options.holder)
        checks.append(("replacing a file another program holds open",
                       lambda folder: check_replaced_while_held(runner, folder, holder)))

    failures = 0
    for number, (name, check) in enumerate(checks, 1):
        folder = os.path.join(os.path.abspath(options.work), f"case{number:02}")
        faults = check(folder=folder)
        print(f"{'ok  ' if not faults else 'FAIL'} {name}")
        for fault in faults:
            print(f"       {fault}")
        failures += bool(faults)
    print(f"{len(checks) - failures} of {len(checks)} cases passed ({runner.target})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
