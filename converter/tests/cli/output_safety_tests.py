#!/usr/bin/env python3
"""What happens to an output path when writing goes wrong, for dravel and
sontrak-view on POSIX: a failed write, a kill part-way and a second run on
the same path leave either the old file or one complete new document, never
a mix, and no temporary file stays behind after a reported failure.

It also holds the doors that atomic replacement does not guard: paths that
lead to a descriptor, outputs that are an input, standard output on a late
failure and runs ended by a signal.

  output_safety_tests.py --dravel .../dravel --viewer .../sontrak-view --tool .../dravel-tool
                         --generator .../generate_panels --work DIR [--sanitized]

--sanitized leaves out the out-of-memory cases: the sanitizers' allocator
neither runs under an address-space limit nor throws when it is exhausted.
"""

import argparse
import errno
import os
import random
import resource
import shutil
import signal
import stat
import subprocess
import sys
import time


def plate(number):
    return ('<plate platenickname="板{0}" numbercode="A{0}" width="600" depth="400" height="18">'
            '<points><point x="0" y="0"/><point x="600" y="0"/>'
            '<point x="600" y="400"/><point x="0" y="400"/></points>'
            '<holes><hole x="{1}" y="50" z="0" diameter="5" depth="10"/></holes>'
            '</plate>').format(number, 30 + number % 500)


def panel_list(plates, first=0):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<patchs><patch><plates>'
            + "".join(plate(first + k) for k in range(plates))
            + '</plates></patch></patchs>').encode()


WRITE_FAILURE = "无法写入 {}（请关闭已打开的同名文件后重试）: {}\n"
OLD = b"<old>a good document from an earlier run</old>\n" * 200


def posix_error(code):
    return f"{os.strerror(code)} (os error {code})"


class Checks:
    def __init__(self, options):
        self.dravel = os.path.abspath(options.dravel)
        self.viewer = os.path.abspath(options.viewer)
        self.tool = os.path.abspath(options.tool)
        self.generator = os.path.abspath(options.generator)
        self.work = os.path.abspath(options.work)
        self.sanitized = options.sanitized
        self.failures = 0
        self.count = 0

    def folder(self, name, files):
        path = os.path.join(self.work, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        for file_name, content in files.items():
            with open(os.path.join(path, file_name), "wb") as file:
                file.write(content)
        return path

    def report(self, name, faults):
        self.count += 1
        self.failures += bool(faults)
        print(f"{'ok  ' if not faults else 'FAIL'} {name}")
        for fault in faults:
            print(f"       {fault}")

    def document_of(self, folder, source):
        """dravel's document for an input, through standard output."""
        run = subprocess.run([self.dravel, "--stdout", source], cwd=folder, capture_output=True,
                             timeout=120, check=True)
        return run.stdout


def read(path):
    with open(path, "rb") as file:
        return file.read()


def expect_run(run, rc, stderr):
    faults = []
    if run.returncode != rc:
        faults.append(f"exit status {run.returncode}, expected {rc}")
    if run.stderr != stderr.encode():
        faults.append(f"standard error {run.stderr!r}, expected {stderr.encode()!r}")
    return faults


def expect_folder(folder, expected):
    """The folder holds exactly these files with these bytes: nothing was
    changed and no temporary file was left."""
    faults = []
    present = sorted(os.listdir(folder))
    if present != sorted(expected):
        faults.append(f"folder holds {present}, expected {sorted(expected)}")
    for name, content in expected.items():
        path = os.path.join(folder, name)
        if content is not None and os.path.isfile(path) and read(path) != content:
            faults.append(f"{name} changed: {read(path)[:80]!r}")
    return faults


def file_size_limit(limit):
    def apply():
        # With the signal ignored, a write past the limit fails with EFBIG.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def address_space_limit(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def check_failed_writes(checks):
    """A write that fails part-way, by a file size limit or a folder that may
    not be written: the message of a failed write, the old output as it was,
    no temporary file."""
    big = panel_list(40)
    cases = [
        # name, program, arguments, output name
        ("dravel over a file size limit", checks.dravel, ["in.xml", "out.xml"], "out.xml"),
        ("dravel over a file size limit, default output path", checks.dravel, ["in.xml"],
         "in.Sontrak.xml"),
        ("sontrak-view over a file size limit", checks.viewer, ["doc.xml", "out.html"], "out.html"),
    ]
    for name, program, args, output in cases:
        folder = checks.folder("size_limit", {"in.xml": big})
        with open(os.path.join(folder, "doc.xml"), "wb") as file:
            file.write(checks.document_of(folder, "in.xml"))
        with open(os.path.join(folder, output), "wb") as file:
            file.write(OLD)
        before = {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}
        run = subprocess.run([program] + args, cwd=folder, capture_output=True, timeout=120,
                             preexec_fn=file_size_limit(len(OLD) // 2))
        faults = expect_run(run, 1, WRITE_FAILURE.format(output, posix_error(errno.EFBIG)))
        checks.report(name, faults + expect_folder(folder, before))

    # dravel writes its document while converting: here the limit is met
    # after several writes, with most panels still to convert.
    folder = checks.folder("size_limit_streamed", {"in.xml": panel_list(20000)})
    with open(os.path.join(folder, "out.xml"), "wb") as file:
        file.write(OLD)
    before = {name: read(os.path.join(folder, name)) for name in os.listdir(folder)}
    run = subprocess.run([checks.dravel, "in.xml", "out.xml"], cwd=folder, capture_output=True,
                         timeout=120, preexec_fn=file_size_limit(3 << 20))
    faults = expect_run(run, 1, WRITE_FAILURE.format("out.xml", posix_error(errno.EFBIG)))
    checks.report("dravel over a file size limit part-way through the conversion",
                  faults + expect_folder(folder, before))

    # Root writes into any folder; the check runs as an ordinary user then.
    folder = checks.folder("read_only", {"in.xml": panel_list(2)})
    os.makedirs(os.path.join(folder, "ro"))
    with open(os.path.join(folder, "ro", "out.xml"), "wb") as file:
        file.write(OLD)
    os.chmod(os.path.join(folder, "ro", "out.xml"), 0o666)
    os.chmod(os.path.join(folder, "ro"), 0o555)
    os.chmod(folder, 0o755)
    ordinary = None
    if os.geteuid() == 0:
        def ordinary():
            os.setgid(65534)
            os.setuid(65534)
    run = subprocess.run([checks.dravel, "in.xml", "ro/out.xml"], cwd=folder, capture_output=True,
                         timeout=120, preexec_fn=ordinary)
    faults = expect_run(run, 1, WRITE_FAILURE.format("ro/out.xml", posix_error(errno.EACCES)))
    checks.report("read-only folder", faults + expect_folder(os.path.join(folder, "ro"), {"out.xml": OLD}))
    os.chmod(os.path.join(folder, "ro"), 0o755)


def check_late_faults(checks):
    """A document that breaks in its last plate, after most of it has been
    converted and written: the reader's error at its place, status 1, the
    output path as it was and standard output empty."""
    text = panel_list(20000).decode()
    last = text.rindex("<plate ")
    broken_end = text.rindex("</plate>")

    def position(offset):
        """line:column of a character of the text, as the reader counts them."""
        return f"{text.count(chr(10), 0, offset) + 1}:{offset - text.rfind(chr(10), 0, offset)}"
    cases = [
        # name, document, error
        ("a close tag broken in the last plate", text[:broken_end] + "</plat>" + text[broken_end + 8:],
         f"expected 'plate' tag, not 'plat' at {position(broken_end)}"),
        ("a character reference to U+0001 in the last plate",
         text[:last] + '<plate x="&#1;" ' + text[last + 7:], f"malformed entity reference at {position(last + 10)}"),
    ]
    for name, document, error in cases:
        folder = checks.folder("late_fault", {"in.xml": document.encode(), "out.xml": OLD})
        faults = []
        for args in (["in.xml", "out.xml"], ["--stdout", "in.xml"]):
            run = subprocess.run([checks.dravel] + args, cwd=folder, capture_output=True, timeout=120)
            faults += expect_run(run, 1, f"XML 解析失败: {error}\n")
            if run.stdout:
                faults.append(f"{len(run.stdout)} bytes on standard output")
        checks.report(name, faults + expect_folder(folder, {"in.xml": None, "out.xml": OLD}))


def check_kills(checks):
    """A run killed while it writes: the old output is still there, whole."""
    folder = checks.folder("killed", {"in.xml": panel_list(20000)})
    output = os.path.join(folder, "out.xml")
    for kill in (signal.SIGKILL, signal.SIGTERM):
        faults = []
        for attempt in range(5):
            with open(output, "wb") as file:
                file.write(OLD)
            child = subprocess.Popen([checks.dravel, "in.xml", "out.xml"], cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            killed = False
            deadline = time.monotonic() + 60
            while child.poll() is None and time.monotonic() < deadline:
                staged = [name for name in os.listdir(folder) if name.startswith(".out.xml.")]
                if staged and os.path.getsize(os.path.join(folder, staged[0])) > 0:
                    child.send_signal(kill)
                    killed = True
                    break
            child.wait(timeout=60)
            for name in os.listdir(folder):
                if name.startswith("."):
                    os.remove(os.path.join(folder, name))  # what a kill leaves, by its nature
            if killed and child.returncode == -kill:
                if read(output) != OLD:
                    faults.append(f"out.xml holds {read(output)[:80]!r} after the kill")
                break
        else:
            faults.append("the run never got killed while writing")
        checks.report(f"killed by {signal.Signals(kill).name} while writing", faults)


def check_concurrent_runs(checks):
    """Two runs on one output path at once, repeatedly: both succeed, and the
    file is always one of the two documents, whole."""
    folder = checks.folder("race", {"a.xml": panel_list(300), "b.xml": panel_list(300, first=5000)})
    documents = {checks.document_of(folder, "a.xml"), checks.document_of(folder, "b.xml")}
    faults = []
    for attempt in range(30):
        runs = [subprocess.Popen([checks.dravel, source, "race.xml"], cwd=folder,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for source in ("a.xml", "b.xml")]
        results = [(run.wait(timeout=60), run.stderr.read()) for run in runs]
        for run in runs:
            run.stderr.close()
        if any(result != (0, b"wrote race.xml\n") for result in results):
            faults.append(f"try {attempt}: {results}")
        if read(os.path.join(folder, "race.xml")) not in documents:
            faults.append(f"try {attempt}: race.xml is neither document")
        if sorted(os.listdir(folder)) != ["a.xml", "b.xml", "race.xml"]:
            faults.append(f"try {attempt}: folder holds {sorted(os.listdir(folder))}")
        if faults:
            break
    checks.report("two runs on one output path, 30 times", faults)


def check_replaced_files(checks):
    """What sits at the output path before a successful run: its permission
    bits stay, a link stays a link and its file gets the document, a dangling
    link gives way to the new file."""
    folder = checks.folder("replaced", {"in.xml": panel_list(1), "real.xml": OLD, "out.xml": OLD})
    document = checks.document_of(folder, "in.xml")
    os.chmod(os.path.join(folder, "out.xml"), 0o640)
    os.symlink("real.xml", os.path.join(folder, "link.xml"))
    os.symlink("nowhere/missing.xml", os.path.join(folder, "dangling.xml"))
    faults = []
    for output in ("out.xml", "link.xml", "dangling.xml"):
        run = subprocess.run([checks.dravel, "in.xml", output], cwd=folder, capture_output=True,
                             timeout=120)
        faults += expect_run(run, 0, f"wrote {output}\n")
    mode = stat.S_IMODE(os.stat(os.path.join(folder, "out.xml")).st_mode)
    if mode != 0o640:
        faults.append(f"out.xml has mode {mode:o}, expected 640")
    if not os.path.islink(os.path.join(folder, "link.xml")):
        faults.append("link.xml is no longer a link")
    if os.path.islink(os.path.join(folder, "dangling.xml")):
        faults.append("dangling.xml is still a link")
    faults += expect_folder(folder, {"in.xml": None, "out.xml": document, "real.xml": document,
                                     "link.xml": document, "dangling.xml": document})
    checks.report("permission bits, links and dangling links", faults)


def check_out_of_memory(checks):
    """Memory that runs out: one line, status 1, the output path untouched."""
    # Plates are read one at a time, so a long list needs little memory; one
    # plate with a 60,000-vertex contour (7 MB) reads in well under the limit,
    # but its conversion needs about 100 MB.
    folder = checks.folder("memory", {"in.xml": panel_list(1)})
    contour = os.path.join(folder, "contour.xml")
    subprocess.run([checks.generator, contour, "--plates", "1", "--contour-vertices", "60000"],
                   check=True)
    cases = [
        # name, program, arguments, input named in the message, address space
        ("dravel reading an endless input", checks.dravel, ["/dev/zero", "out.xml"], "/dev/zero", 100 << 20),
        ("dravel converting a large plate", checks.dravel, ["contour.xml", "out.xml"], "contour.xml",
         40 << 20),
        ("sontrak-view reading an endless input", checks.viewer, ["/dev/zero", "out.html"], "/dev/zero",
         100 << 20),
    ]
    for name, program, args, source, limit in cases:
        output = args[1]
        with open(os.path.join(folder, output), "wb") as file:
            file.write(OLD)
        run = subprocess.run([program] + args, cwd=folder, capture_output=True, timeout=120,
                             preexec_fn=address_space_limit(limit))
        faults = expect_run(run, 1, f"内存不足: {source}\n")
        faults += expect_folder(folder, {"in.xml": None, "contour.xml": None, output: OLD})
        os.remove(os.path.join(folder, output))
        checks.report(name, faults)

    # Standard output cannot be taken back: a conversion that runs out of
    # memory after its first pieces leaves it empty. Small plates first, then
    # one whose 60,000-vertex contour needs far more memory than they do: the
    # limit is raised until the same run, written through /dev/stdout, fails
    # at that plate.
    with open(contour, "rb") as file:
        text = file.read()
    last_plate = text[text.index(b"<plate "):text.rindex(b"</plate>") + len(b"</plate>")]
    small = panel_list(2000)
    with open(os.path.join(folder, "late.xml"), "wb") as file:
        file.write(small.replace(b"</plates>", last_plate + b"</plates>"))
    faults = []
    for limit in range(30 << 20, 1 << 30, 10 << 20):
        through = subprocess.run([checks.dravel, "late.xml", "/dev/stdout"], cwd=folder,
                                 capture_output=True, timeout=120, preexec_fn=address_space_limit(limit))
        if through.returncode == 0:
            faults.append("no limit made the conversion fail after its first piece")
            break
        if not through.stdout:
            continue
        held = subprocess.run([checks.dravel, "--stdout", "late.xml"], cwd=folder, capture_output=True,
                              timeout=120, preexec_fn=address_space_limit(limit))
        faults += expect_run(held, 1, "内存不足: late.xml\n")
        if held.stdout:
            faults.append(f"{len(held.stdout)} bytes on standard output under {limit >> 20} MiB")
        break
    checks.report("standard output stays empty when memory runs out part-way", faults)


def check_viewer_arguments(checks):
    """sontrak-view never takes its own input as its default output, and
    rejects an argument that is not text as dravel does."""
    folder = checks.folder("viewer", {"in.xml": panel_list(1)})
    document = checks.document_of(folder, "in.xml")
    for name in ("doc.html", "DOC.HTML"):
        with open(os.path.join(folder, name), "wb") as file:
            file.write(document)
    faults = []
    run = subprocess.run([checks.viewer, "doc.html"], cwd=folder, capture_output=True, timeout=120)
    faults += expect_run(run, 0, "wrote doc.preview.html\n")
    if read(os.path.join(folder, "doc.html")) != document:
        faults.append("doc.html was overwritten")
    page = os.path.join(folder, "doc.preview.html")
    if not os.path.isfile(page) or not read(page).startswith(b"<!DOCTYPE html>"):
        faults.append("doc.preview.html is no page")
    run = subprocess.run([checks.viewer, "DOC.HTML"], cwd=folder, capture_output=True, timeout=120)
    faults += expect_run(run, 0, "wrote DOC.html\n")  # another file on POSIX
    run = subprocess.run([checks.viewer, b"a\xff.xml"], cwd=folder, capture_output=True, timeout=120)
    faults += expect_run(run, 1, "参数不是有效的 Unicode 文本: 第 1 个参数\n")
    run = subprocess.run([checks.viewer, "in.xml", b"\xc0.html"], cwd=folder, capture_output=True,
                         timeout=120)
    faults += expect_run(run, 1, "参数不是有效的 Unicode 文本: 第 2 个参数\n")
    checks.report("sontrak-view's default output and arguments", faults)


def check_descriptor_doors(checks):
    """A path that leads to a descriptor is written through it, never
    replaced: the file behind an appending redirection keeps its content."""
    folder = checks.folder("doors", {"in.xml": panel_list(2)})
    document = checks.document_of(folder, "in.xml")
    with open(os.path.join(folder, "doc.xml"), "wb") as file:
        file.write(document)
    os.symlink("/dev/stdout", os.path.join(folder, "page.html"))
    os.symlink("/proc/self/fd/1", os.path.join(folder, "out.xml"))
    summary = "板件 2 块（选中 2 块，跳过 0 块）"
    cases = [
        # program and arguments, the stream redirected, its expected message
        ([checks.dravel, "in.xml", "/dev/stdout"], 1, "wrote /dev/stdout\n"),
        ([checks.dravel, "in.xml", "/proc/self/fd/1"], 1, "wrote /proc/self/fd/1\n"),
        ([checks.dravel, "in.xml", "/dev/fd/1"], 1, "wrote /dev/fd/1\n"),
        ([checks.dravel, "in.xml", "out.xml"], 1, "wrote out.xml\n"),
        ([checks.dravel, "in.xml", "/dev/stderr"], 2, None),
        ([checks.tool, "convert", "in.xml", "-q", "-o", "/dev/stdout"], 1,
         f"已写入 /dev/stdout: {summary}\n"),
        ([checks.tool, "back", "doc.xml", "-q", "-o", "/proc/self/fd/1"], 1,
         f"已写入 /proc/self/fd/1: {summary}\n"),
        ([checks.viewer, "in.xml", "page.html"], 1, "wrote page.html\n"),
    ]
    for args, stream, message in cases:
        log = os.path.join(folder, "log.txt")
        with open(log, "wb") as file:
            file.write(b"PREVIOUS\n")
        with open(log, "ab") as appended:
            run = subprocess.run(args, cwd=folder, timeout=120, stdout=appended if stream == 1 else subprocess.PIPE,
                                 stderr=appended if stream == 2 else subprocess.PIPE)
        faults = [] if run.returncode == 0 else [f"exit status {run.returncode}"]
        if message is not None and run.stderr != message.encode():
            faults.append(f"standard error {run.stderr!r}")
        content = read(log)
        if not content.startswith(b"PREVIOUS\n") or len(content) < 100:
            faults.append(f"log.txt holds {content[:60]!r}... ({len(content)} bytes)")
        if os.path.islink(log) or any(name.startswith(".") for name in os.listdir(folder)):
            faults.append(f"folder holds {sorted(os.listdir(folder))}")
        checks.report(f"{os.path.basename(args[0])} {' '.join(args[1:])} appended to a file", faults)


def check_inputs_protected(checks):
    """An output that is an input is refused before anything is read or
    written, however it is named; the input stays as it was."""
    folder = checks.folder("inputs", {"in.xml": panel_list(2)})
    original = read(os.path.join(folder, "in.xml"))
    os.symlink("in.xml", os.path.join(folder, "in.html"))
    os.link(os.path.join(folder, "in.xml"), os.path.join(folder, "hard.html"))
    refusal = "拒绝写入 {}: 它与输入文件 {} 是同一个文件，输入不会被覆盖\n"
    cases = [
        # arguments, standard output appended to in.xml, status, message
        ([checks.viewer, "in.xml"], False, 1, refusal.format("in.html", "in.xml")),
        ([checks.viewer, "in.xml", "hard.html"], False, 1, refusal.format("hard.html", "in.xml")),
        ([checks.viewer, "in.xml", "./in.html"], False, 1, refusal.format("./in.html", "in.xml")),
        ([checks.viewer, "in.xml", "other.xml"], False, 2,
         "sontrak-view: 输出文件名须以 .html 或 .htm 结尾: other.xml（用法: sontrak-view <in.xml> [out.html]）\n"),
        ([checks.tool, "convert", "in.xml", "--stdout"], True, 1, refusal.format("标准输出", "in.xml")),
        ([checks.tool, "check", "hard.html"], True, 2, refusal.format("标准输出", "hard.html")),
    ]
    for args, into_input, rc, message in cases:
        with open(os.path.join(folder, "in.xml"), "ab") as appended:
            run = subprocess.run(args, cwd=folder, timeout=120, stderr=subprocess.PIPE,
                                 stdout=appended if into_input else subprocess.PIPE)
        faults = expect_run(run, rc, message)
        faults += expect_folder(folder, {"in.xml": original, "in.html": None, "hard.html": original})
        checks.report(f"{os.path.basename(args[0])} {' '.join(args[1:])}{' >> in.xml' if into_input else ''}",
                      faults)


def check_interrupted(checks):
    """SIGINT, SIGTERM and SIGHUP at random moments of a large write: the
    run ends by that signal and no temporary file is left behind."""
    folder = checks.folder("interrupted", {})
    subprocess.run([checks.generator, os.path.join(folder, "in.xml"), "--plates", "4000", "--seed", "7"],
                   check=True, timeout=120, stdout=subprocess.DEVNULL)

    def default_signals():
        # An ignored signal stays ignored in the program, as it should
        # (nohup); the test's own caller may ignore some.
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)

    chance = random.Random(24)
    for number, tries in ((signal.SIGINT, 30), (signal.SIGTERM, 30), (signal.SIGHUP, 10)):
        faults = []
        interrupted = 0
        for attempt in range(3 * tries):
            if interrupted == tries:
                break
            child = subprocess.Popen([checks.dravel, "in.xml", "out.xml"], cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=default_signals)
            while child.poll() is None and not any(n.startswith(".out.xml.") for n in os.listdir(folder)):
                pass
            # A random moment of the write that follows.
            for _ in range(chance.randrange(20000)):
                if child.poll() is not None:
                    break
            if child.poll() is None:
                child.send_signal(number)
                interrupted += 1
            child.wait(timeout=60)
            if child.returncode not in (0, -number):
                faults.append(f"exit status {child.returncode}")
            left = [n for n in os.listdir(folder) if n.startswith(".")]
            if left:
                faults.append(f"left {left}")
                for name in left:
                    os.remove(os.path.join(folder, name))
            if faults:
                break
        if interrupted < tries and not faults:
            faults.append(f"only {interrupted} runs interrupted")
        checks.report(f"{tries} runs ended by {signal.Signals(number).name} while writing", faults)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dravel", required=True)
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--sanitized", action="store_true")
    options = parser.parse_args()
    checks = Checks(options)
    os.makedirs(checks.work, exist_ok=True)

    check_failed_writes(checks)
    check_late_faults(checks)
    check_kills(checks)
    check_concurrent_runs(checks)
    check_replaced_files(checks)
    if not checks.sanitized:
        check_out_of_memory(checks)
    check_viewer_arguments(checks)
    check_descriptor_doors(checks)
    check_inputs_protected(checks)
    check_interrupted(checks)
    print(f"{checks.count - checks.failures} of {checks.count} checks passed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
