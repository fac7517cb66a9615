#!/usr/bin/env python3
"""A job through the hot folder, then its changed version: what the operator
reads about the change, in headless Chromium (driven as
viewer/tests/browser_test.py drives it).

  version_change_browser_test.py --tool build/default/dravel-tool/dravel-tool --work DIR

The second version changes one panel, adds one and keeps one. The page of
the day says what changed in the job's row, the job's preview page says it at
the top and marks exactly the changed and added cards, the log names them and
the re-cut beside the document holds exactly them, as convert -b writes them.

Exit status 77 (skipped) when Chromium or ChromeDriver is not installed."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "viewer", "tests"))
sys.path.insert(0, HERE)
from browser_test import SKIPPED, WebDriver, browser_programs, check_console, plate  # noqa: E402
from day_page_browser_test import ROWS, panel_list  # noqa: E402

JOB = "衣柜 订单.xml"
FIRST = panel_list([plate("左侧板", "A1"), plate("右侧板", "A2"), plate("顶板", "A3")])
SECOND = panel_list([plate("左侧板", "A1"), plate("右侧板", "A2", width="650"), plate("顶板", "A3"),
                     plate("抽屉底板", "A4", holes=False)])
SUMMARY = "与上一版本相比: 修改 1 块（A2），新增 1 块（A4）"
LOG_LINES = ["修改 #2 [A2] 右侧板: width 600 → 650", "新增 #4 [A4] 抽屉底板"]

# What every card of the preview page shows, by number: the mark after its header.
CARD_MARKS = """
var marks = {};
document.querySelectorAll('#panels article.card').forEach(function (card) {
  var mark = getComputedStyle(card.querySelector('header'), '::after').content;
  marks[card.dataset.number] = mark === 'none' ? '' : JSON.parse(mark);
});
return {marks: marks, change: document.getElementById('change') ? document.getElementById('change').textContent : null};
"""


def put(folder, content, seconds_ago):
    path = os.path.join(folder, JOB)
    with open(path, "wb") as file:
        file.write(content)
    moment = time.time() - seconds_ago
    os.utime(path, (moment, moment))


def watch_once(tool, folder):
    run = subprocess.run([tool, "watch", folder, "--once", "--settle-ms", "200"], capture_output=True)
    return run.stderr.decode(errors="replace")


def check_files(tool, folder, console):
    """The console line, the log and the re-cut name exactly the changes."""
    done = os.path.join(folder, "已转换")
    if SUMMARY not in console:
        raise AssertionError("the console does not say %r:\n%s" % (SUMMARY, console))
    with open(os.path.join(done, "衣柜 订单.log.txt"), encoding="utf-8-sig") as file:
        log = file.read().replace("\r\n", "\n").splitlines()
    for line in [SUMMARY] + LOG_LINES:
        if line not in log:
            raise AssertionError("the log lacks %r:\n%s" % (line, "\n".join(log)))
    if any(line.startswith(("修改 #", "新增 #", "删除 #")) and line not in LOG_LINES for line in log):
        raise AssertionError("the log names other panels:\n%s" % "\n".join(log))
    recut = os.path.join(done, "衣柜 订单.改动.Sontrak.xml")
    if not os.path.isfile(recut):
        raise AssertionError("no re-cut of the changes in %s: %r" % (done, os.listdir(done)))
    with tempfile.TemporaryDirectory() as scratch:
        second = os.path.join(scratch, JOB)
        with open(second, "wb") as file:
            file.write(SECOND)
        expected = subprocess.run([tool, "convert", second, "-q", "--stdout", "-b", "A2", "-b", "A4"],
                                  capture_output=True).stdout
    with open(recut, "rb") as file:
        if file.read() != expected:
            raise AssertionError("the re-cut is not what convert -b A2 -b A4 writes")


def check_pages(driver, folder, work):
    done = os.path.join(folder, "已转换")
    driver.open("file://" + os.path.join(done, "index.html"))
    rows = driver.run(ROWS)
    if len(rows) != 2 or rows[0]["change"] != SUMMARY or rows[1]["change"] != "":
        raise AssertionError("the page of the day shows %r" % rows)
    check_console(driver)
    driver.open("file://" + os.path.join(done, "衣柜 订单.html"))
    shown = driver.run(CARD_MARKS)
    if shown["change"] != SUMMARY:
        raise AssertionError("the preview page says %r" % shown["change"])
    if shown["marks"] != {"1": "", "2": "已修改", "3": "", "4": "新增"}:
        raise AssertionError("the preview page marks %r" % shown["marks"])
    driver.screenshot(os.path.join(work, "changed.png"))
    check_console(driver)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True, help="dravel-tool")
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    programs = browser_programs()
    if programs is None:
        return SKIPPED
    binary, chromedriver = programs

    work = os.path.abspath(arguments.work)
    tool = os.path.abspath(arguments.tool)
    folder = os.path.join(work, "热 文件夹")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(folder)
    put(folder, FIRST, 20)
    watch_once(tool, folder)
    put(folder, SECOND, 10)
    console = watch_once(tool, folder)
    with tempfile.TemporaryDirectory(prefix="version-change-chromium-") as profile:
        driver = WebDriver(chromedriver, binary, profile)
        try:
            check_files(tool, folder, console)
            check_pages(driver, folder, work)
        except AssertionError as failure:
            print("FAILED: %s" % failure)
            return 1
        finally:
            driver.close()
    print("a changed version: the console, the log, the re-cut, the page of the day and the preview say so")
    return 0


if __name__ == "__main__":
    sys.exit(main())
