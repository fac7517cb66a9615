#!/usr/bin/env python3
"""The hot folder under faults: a table of cases, each a folder of its own,
what is done to it while `dravel-tool watch` works, and what must hold
afterwards. The promise under test: whatever is saved, renamed, removed or
started twice, the document in 已转换/ under a job's name is the conversion
of the job in 已转换/原文件/ under that name, or absent; no job is lost or
converted twice.

  hot_folder_tests.py --program dravel-tool --generator generate_panels --data DIR --work DIR
                      [--wine wine] [--only NAME...]

Under Wine (no signals reach the program) the cases that need a watcher left
running stop it by killing it, which the lock and the claim are made for.
Every wait is on a condition with a generous limit, never on a sleep alone.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_tool_tests import Runner, encode, read  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DONE = "已转换"
ORIGINALS = "已转换/原文件"
OLDER = "已转换/旧版"
STAGING = "已转换/.处理中"
PROBLEMS = "有问题"
SOLVED = "有问题/已解决"
LIMIT = 120
TIME = r"\d\d:\d\d:\d\d"


def wait_for(condition, what, limit=LIMIT):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"gave up waiting for {what}")


class Folder:
    """One case's hot folder and the programs that work on it."""

    def __init__(self, runner, work, generator, name):
        self.runner = runner
        self.root = os.path.join(work, name)
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        self.hot = os.path.join(self.root, "热")
        os.makedirs(self.hot)
        self.generator = generator
        self.watchers = []

    def at(self, path):
        return os.path.join(self.hot, path)

    def exists(self, path):
        return os.path.exists(self.at(path))

    def put(self, name, content, by_rename=True):
        """A job saved as a careful program saves it (written aside, then
        renamed into place) or written in place."""
        if by_rename:
            aside = os.path.join(self.root, "aside")
            with open(aside, "wb") as file:
                file.write(content)
            os.replace(aside, self.at(name))
        else:
            with open(self.at(name), "wb") as file:
                file.write(content)

    def generated(self, plates, seed=1):
        path = os.path.join(self.root, f"generated-{plates}-{seed}.xml")
        if not os.path.exists(path):
            subprocess.run([self.generator, path, "--plates", str(plates), "--seed", str(seed)],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return read(path)

    def once(self, *extra):
        return self.runner.run(encode(["watch", "热", "--once", "--settle-ms", "200", *extra]), self.root)

    def start(self, settle=200, holding=None):
        """A watcher left running; `holding` names a job that another program
        keeps open meanwhile (Windows only)."""
        arguments = encode(["watch", "热", "--settle-ms", str(settle)])
        # Left running, so without the time limit of the runner's other runs;
        # a session of its own, so that a kill reaches the Windows process too.
        command = ([self.runner.wine] if self.runner.wine else []) + [self.runner.program] + arguments
        if holding:
            command = [self.runner.wine, self.runner.holder, b"read", f"热\\{holding}".encode(),
                       ("Z:" + self.runner.program.replace("/", "\\")).encode()] + arguments
        watcher = subprocess.Popen(command, cwd=self.root, env=self.runner.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, start_new_session=True)
        watcher.lines = []
        reader = threading.Thread(target=lambda: watcher.lines.extend(
            line.decode(errors="replace") for line in watcher.stderr), daemon=True)
        reader.start()
        watcher.reader = reader
        self.watchers.append(watcher)
        wait_for(lambda: any("正在监视" in line for line in watcher.lines) or watcher.poll() is not None,
                 "the watcher to start")
        return watcher

    def stop(self, watcher, kill=False):
        """Ends a watcher: SIGTERM natively (a request to stop between two
        jobs), a kill under Wine or when asked."""
        if kill or self.runner.wine:
            try:
                os.killpg(watcher.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass  # the loader went before its Windows process
        else:
            watcher.send_signal(signal.SIGTERM)
        watcher.wait(timeout=LIMIT)
        watcher.reader.join(timeout=LIMIT)
        return "".join(watcher.lines)

    def converted(self, job_path):
        """`convert` of a job, as bytes."""
        output = os.path.join(self.root, "expected.Sontrak.xml")
        self.runner.run(encode(["convert", "-q", "--force", os.path.relpath(job_path, self.root),
                                "-o", "expected.Sontrak.xml"]), self.root)
        return read(output)

    def consistent(self, name, document):
        """The document under the job's name is the conversion of the job in
        原文件/, or absent."""
        if not self.exists(f"{DONE}/{document}"):
            return []
        if not self.exists(f"{ORIGINALS}/{name}"):
            return [f"{DONE}/{document} without its job in {ORIGINALS}"]
        if read(self.at(f"{DONE}/{document}")) != self.converted(self.at(f"{ORIGINALS}/{name}")):
            return [f"{DONE}/{document} is not the conversion of {ORIGINALS}/{name}"]
        return []

    def temporaries(self):
        found = []
        for folder, _, names in os.walk(self.hot):
            found += [os.path.join(folder, n) for n in names if re.fullmatch(r"\..*\.[0-9a-f]{16}\.tmp", n)]
        return found


def end_leftovers(root):
    """Ends whatever this case started that still runs in its folder: under
    Wine a Windows process can outlive its loader, and a watcher left polling
    a folder that the next run makes again would be a second watcher there."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cwd = os.readlink(f"/proc/{entry}/cwd")
            if cwd == root or cwd.startswith(root + os.sep):
                os.kill(int(entry), signal.SIGKILL)
        except OSError:
            pass


def status_faults(result, status, patterns):
    text = result.stderr.decode(errors="replace")
    faults = [] if result.returncode == status else [f"status {result.returncode}, expected {status}: {text}"]
    faults += [f"no line matching {p!r} in:\n{text}" for p in patterns if not re.search(p, text, re.M)]
    return faults


def replaced_while_converting(by_rename):
    def check(f):
        big, small = f.generated(20000), f.generated(3, seed=7)
        f.put("a.xml", big)
        watcher = f.start()
        # Claimed: the new version now arrives as a file of its own.
        wait_for(lambda: f.exists(f"{STAGING}/a.xml") and not f.exists("a.xml"), "the big job to be claimed")
        f.put("a.xml", small, by_rename)
        wait_for(lambda: f.exists(f"{ORIGINALS}/a.xml") and read(f.at(f"{ORIGINALS}/a.xml")) == small
                 and not f.exists("a.xml"), "the new version to be converted")
        # The line comes after the commit; under Wine the stop is a kill, which
        # must not come between the two.
        converted = r"a\.xml: 已写入 a\.Sontrak\.xml"
        wait_for(lambda: len(re.findall(converted, "".join(watcher.lines))) >= 2, "the second version's line")
        text = f.stop(watcher)
        faults = f.consistent("a.xml", "a.Sontrak.xml")
        if not f.exists(f"{DONE}/a.Sontrak.xml"):
            faults.append("the new version's document is missing")
        if len(re.findall(converted, text)) != 2:
            faults.append(f"each version must be converted once:\n{text}")
        return faults
    return check


def newer_version_fails(f):
    info = read(os.path.join(HERE, "data", "for_information.xml"))
    f.put("两次 保存.xml", info)
    faults = status_faults(f.once(), 0, [rf"^需检查 {TIME} 两次 保存\.xml: 已写入 两次 保存\.Sontrak\.xml"])
    if not read(f.at(f"{DONE}/两次 保存.log.txt")).startswith("需检查 ".encode()):
        faults.append("the log of a job that needs a look does not begin with 需检查")
    f.put("两次 保存.xml", read(os.path.join(HERE, "data", "needs_look.xml")))
    faults += status_faults(f.once(), 1, [rf"^{TIME} 两次 保存\.xml: 有问题，已移到 有问题: 有 \d+ 项错误，未转换；"
                                          "上一版本的结果已移到 已转换/旧版/"])
    for gone in ["两次 保存.Sontrak.xml", "两次 保存.html", "两次 保存.log.txt", "原文件/两次 保存.xml"]:
        if f.exists(f"{DONE}/{gone}"):
            faults.append(f"{DONE}/{gone} stayed after a newer version failed")
    older = sorted(os.listdir(f.at(OLDER)))
    if not any(re.fullmatch(r"\d{4}-\d\d-\d\d \d\d-\d\d-\d\d 两次 保存\.Sontrak\.xml", n) for n in older):
        faults.append(f"the older document is not in {OLDER}: {older}")
    reason = read(f.at(f"{PROBLEMS}/两次 保存.txt")).decode()
    if "上一版本的结果已移到 已转换/旧版/" not in reason or not re.search(TIME, reason):
        faults.append(f"the reason does not say where the older results went, with the time: {reason}")
    if not f.exists(f"{PROBLEMS}/两次 保存.html"):
        faults.append("a job that could be read has no preview page in 有问题/")
    # Mended and put back: converted, and its entry in 有问题/ is done with.
    f.put("两次 保存.xml", info)
    faults += status_faults(f.once(), 0, [r"两次 保存\.xml: 已写入"])
    for moved in ["两次 保存.xml", "两次 保存.txt", "两次 保存.html"]:
        if f.exists(f"{PROBLEMS}/{moved}") or not f.exists(f"{SOLVED}/{moved}"):
            faults.append(f"{PROBLEMS}/{moved} did not move to {SOLVED}")
    return faults + f.consistent("两次 保存.xml", "两次 保存.Sontrak.xml")


def page_not_writable(f):
    clean = f.generated(3, seed=7)
    f.put("a.xml", clean)
    faults = status_faults(f.once(), 0, [rf"^{TIME} a\.xml: 已写入"])
    # Something that cannot be replaced stands where the page goes (a read-only
    # file does not stop root, a folder stops everyone).
    os.remove(f.at(f"{DONE}/a.html"))
    os.makedirs(f.at(f"{DONE}/a.html"))
    f.put("a.xml", f.generated(6, seed=8))
    faults += status_faults(f.once(), 1, [rf"^{TIME} a\.xml: 有问题，已移到 有问题: 预览页面未写入: "])
    for gone in ["a.Sontrak.xml", "a.log.txt", "原文件/a.xml"]:
        if f.exists(f"{DONE}/{gone}"):
            faults.append(f"{DONE}/{gone} stayed beside a page that could not be written")
    if not f.exists(f"{PROBLEMS}/a.xml") or f.temporaries():
        faults.append(f"the job is not in 有问题/, or temporaries stayed: {f.temporaries()}")
    return faults


def clashing_names(f):
    names = ["a.xml", "a.XML"]
    for seed, name in enumerate(names):
        f.put(name, f.generated(3, seed=seed + 1))
    faults = status_faults(f.once(), 1, [rf"^{TIME} a\.xml: 有问题，已移到 有问题: 与 a\.XML 的结果同名",
                                         rf"^{TIME} a\.XML: 有问题，已移到 有问题: 与 a\.xml 的结果同名"])
    # A Windows folder holds one file of names equal without case: there the
    # second one moved into 有问题/ takes the first one's place.
    kept = [n for n in os.listdir(f.at(PROBLEMS)) if n.lower() == "a.xml"]
    if len(kept) != (1 if f.runner.wine else 2) or f.exists("a.xml") or f.exists("a.XML"):
        faults.append(f"the clashing jobs are not in 有问题/: {kept}")
    if f.exists(f"{DONE}/a.Sontrak.xml") or f.exists(f"{DONE}/a.html"):
        faults.append("a clashing job left results in 已转换/")
    return faults


def two_watchers(f):
    first = f.start()
    second = f.once()
    faults = status_faults(second, 1, [r"^文件夹 热 已有另一个 dravel-tool watch 在监视，本次不启动$"])
    f.put("a.xml", f.generated(3, seed=7))
    wait_for(lambda: f.exists(f"{ORIGINALS}/a.xml"), "the first watcher to convert")
    text = f.stop(first)
    if text.count("a.xml: 已写入") != 1:
        faults.append(f"the job was not converted exactly once:\n{text}")
    return faults


def killed_and_restarted(f):
    big = f.generated(20000)
    f.put("a.xml", big)
    watcher = f.start()
    # Killed while the outputs are temporaries in 已转换/.
    wait_for(lambda: f.temporaries(), "a temporary output")
    f.stop(watcher, kill=True)
    faults = [] if f.exists(f"{STAGING}/a.xml") else ["the killed watcher's job is not in staging"]
    result = f.once()
    faults += status_faults(result, 0, [r"a\.xml: 已写入 a\.Sontrak\.xml: 板件 20000 块"])
    if f.temporaries():
        faults.append(f"temporaries left: {f.temporaries()}")
    if not f.exists(f"{ORIGINALS}/a.xml") or read(f.at(f"{ORIGINALS}/a.xml")) != big:
        faults.append("the job was lost")
    return faults + f.consistent("a.xml", "a.Sontrak.xml")


def once_beside_growing_file(f):
    f.put("a.xml", f.generated(3, seed=7))
    stop = threading.Event()

    def grow():
        with open(f.at("写入中.xml"), "wb") as file:
            while not stop.is_set():
                file.write(b"<!-- more -->\n")
                file.flush()
                time.sleep(0.1)
    writer = threading.Thread(target=grow)
    writer.start()
    try:
        wait_for(lambda: f.exists("写入中.xml"), "the growing file")
        result = f.once()
    finally:
        stop.set()
        writer.join()
    faults = status_faults(result, 0, [rf"^{TIME} 仍在写入，跳过: 写入中\.xml$", r"a\.xml: 已写入",
                                       rf"^{TIME} 完成: 转换 1 个，有问题 0 个$"])
    if not f.exists("写入中.xml"):
        faults.append("the growing file was moved")
    return faults


def folder_removed_and_made_again(f):
    watcher = f.start()
    shutil.rmtree(f.hot)
    wait_for(lambda: any("无法读取文件夹" in line for line in watcher.lines), "the vanished folder to be told")
    os.makedirs(f.hot)
    wait_for(lambda: any("已恢复" in line for line in watcher.lines), "the folder to be found again")
    f.put("a.xml", f.generated(3, seed=7))
    wait_for(lambda: f.exists(f"{ORIGINALS}/a.xml"), "the job put in afterwards to be converted")
    text = f.stop(watcher)
    faults = [] if text.count("无法读取文件夹") == 1 else [f"the vanished folder was told more than once:\n{text}"]
    if not f.runner.wine and watcher.returncode != 0:
        faults.append(f"status {watcher.returncode}")
    return faults


def odd_names(f):
    """A link is refused with a note and left; a name with a line feed stays on its line."""
    faults = []
    f.put("x\ny.xml", f.generated(3, seed=7))
    f.put("target.txt", f.generated(3, seed=7))
    os.symlink("target.txt", f.at("link.xml"))
    result = f.once()
    faults += status_faults(result, 0, [rf"^{TIME} x\\ny\.xml: 已写入 x\\ny\.Sontrak\.xml",
                                        rf"^{TIME} link\.xml: 是符号链接，不转换"])
    if not os.path.islink(f.at("link.xml")):
        faults.append("the link was moved")
    return faults


def day_page(f):
    f.put("好.xml", f.generated(3, seed=7))
    f.put("看.xml", read(os.path.join(HERE, "data", "for_information.xml")))
    f.put("坏.xml", read(os.path.join(HERE, "data", "needs_look.xml")))
    faults = status_faults(f.once(), 1, [])
    f.put("再.xml", f.generated(3, seed=9))
    faults += status_faults(f.once(), 0, [])
    page = read(f.at(f"{DONE}/index.html")).decode()
    for name in ["好.xml", "看.xml", "坏.xml", "再.xml"]:
        if name not in page:
            faults.append(f"the day page lacks {name} (a restart must keep the day)")
    if "需检查" not in page or "有问题" not in page:
        faults.append("the day page does not tell the outcomes apart")
    return faults


def own_words(f):
    """A negative size is refused and an unnamed panel without a barcode is
    named as everywhere else: the findings speak the panel list's words."""
    plate = ('<plate {} width="600" depth="300" height="{}"/>')
    job = ('<?xml version="1.0" encoding="utf-8"?><patchs><patch><plates>{}</plates></patch></patchs>')
    f.put("负.xml", job.format(plate.format('platenickname="层板" numbercode="N1"', "-18")).encode())
    f.put("无名.xml", job.format(plate.format("", "18")).encode())
    faults = status_faults(f.once(), 1, [rf"^{TIME} 负\.xml: 有问题，已移到 有问题: 有 1 项错误，未转换",
                                         rf"^需检查 {TIME} 无名\.xml: 已写入"])
    reason = read(f.at(f"{PROBLEMS}/负.txt")).decode()
    if not re.search(r"#1 \[N1\] 层板: .*height.*-18", reason):
        faults.append(f"the reason does not name the negative height in the job's words: {reason}")
    log = read(f.at(f"{DONE}/无名.log.txt")).decode()
    if "#1 [无条码] （无名称）" not in log or "idx-" in log:
        faults.append(f"the log does not name the unnamed panel as the findings do: {log}")
    return faults


def held_open(f):
    """A job that another program keeps open is waited for, told once after
    about ten seconds and listed as waiting on the day page."""
    f.put("b.xml", f.generated(3, seed=7))
    watcher = f.start(holding="b.xml")
    told = "b.xml: 正被其他程序使用，关闭后再转换"
    wait_for(lambda: any(told in line for line in watcher.lines), "the held job to be told", limit=90)
    wait_for(lambda: f.exists(f"{DONE}/index.html") and "b.xml" in read(f.at(f"{DONE}/index.html")).decode(),
             "the day page to list the held job")
    text = f.stop(watcher)
    faults = [] if text.count(told) == 1 else [f"the held job was not told exactly once:\n{text}"]
    if not f.exists("b.xml") or f.exists(f"{ORIGINALS}/b.xml"):
        faults.append("the held job was taken while held")
    return faults


CASES = [
    # (name, check, under Wine too)
    ("a job replaced by rename while its previous version converts", replaced_while_converting(True), True),
    ("a job rewritten in place while its previous version converts", replaced_while_converting(False), True),
    ("a newer version with an error finding, then mended", newer_version_fails, False),
    ("the preview page cannot be written", page_not_writable, False),
    ("names whose results clash", clashing_names, True),
    ("two watchers on one folder", two_watchers, True),
    ("a watcher killed and started again", killed_and_restarted, True),
    ("--once beside a growing file", once_beside_growing_file, False),
    ("the folder removed and made again", folder_removed_and_made_again, False),
    ("links and names with control characters", odd_names, False),
    ("the day page keeps the day", day_page, False),
    ("a negative size and an unnamed panel, in the job's own words", own_words, False),
    ("a job held open by another program", held_open, "only"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--holder", help="hold_open_launcher.exe, for a job held open")
    parser.add_argument("--only", nargs="*")
    options = parser.parse_args()
    options.launcher = options.viewer = None
    runner = Runner(options)
    if runner.wine:
        runner.start_wine()
    failures = 0
    for index, (name, check, under_wine) in enumerate(CASES):
        if (runner.wine and not under_wine) or (under_wine == "only" and not runner.holder) \
                or (options.only and name not in options.only):
            continue
        f = Folder(runner, os.path.abspath(options.work), os.path.abspath(options.generator), f"case{index}")
        try:
            faults = check(f)
        except (AssertionError, OSError, subprocess.SubprocessError) as error:
            faults = [str(error)]
        finally:
            for watcher in f.watchers:
                if watcher.poll() is None:
                    try:
                        os.killpg(watcher.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    watcher.wait()
            end_leftovers(f.root)
        print(("FAIL " if faults else "ok   ") + name)
        for fault in faults:
            print("  " + fault.replace("\n", "\n  "))
        failures += bool(faults)
    print(f"{failures} of the hot folder's cases failed" if failures else "all hot folder cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
