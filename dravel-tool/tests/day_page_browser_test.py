#!/usr/bin/env python3
"""Opens the hot folder's page of the day in headless Chromium (driven as
viewer/tests/browser_test.py drives it) and checks what the operator sees:

- with --writer, a page written by day_page_writer from a table of jobs:
  the counts, one row per job in the order given with its outcome, a hostile
  name kept as text, and the page reading itself again while open, staying
  where it was scrolled to;
- with --tool, the page that `dravel-tool watch --once` leaves in 已转换/
  after a run over a clean job, a job with warnings and a faulty job: every
  job listed with its outcome, and every link leading to a page that opens.

Exit status 77 (skipped) when Chromium or ChromeDriver is not installed."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "viewer", "tests"))
from browser_test import SKIPPED, WebDriver, browser_programs, check_console, plate  # noqa: E402

# A name that would run a script if the page read it as markup.
HOSTILE_NAME = "坏</td><img src=x onerror=\"window.injected=1\"><!--'&<b>.xml"

ROWS = """
return Array.prototype.map.call(document.querySelectorAll('#jobs tbody tr'), function (row) {
  var link = row.querySelector('td.page a');
  return {outcome: row.className.replace('job ', ''), time: row.querySelector('.time').textContent,
          name: row.querySelector('.name').firstChild.textContent,
          change: row.querySelector('.change') ? row.querySelector('.change').textContent : '',
          panels: row.querySelector('.panels').textContent, result: row.querySelector('.outcome').textContent,
          link: link ? link.href : null};
});
"""

COUNTS = """
var counts = {};
document.querySelectorAll('#summary span').forEach(function (span) {
  Object.keys(span.dataset).forEach(function (key) { counts[key] = span.dataset[key]; });
});
return {counts: counts, text: document.getElementById('summary').textContent,
        injected: window.injected || null, images: document.querySelectorAll('img, b').length};
"""


def job_line(time_text, name, panels, outcome, warnings=0, reason="", link="", change=""):
    return "\t".join([time_text, name, str(panels), outcome, str(warnings), reason, link, change])


def write_page(writer, page, lines):
    subprocess.run([writer, "2026-12-18", page], input="\n".join(lines).encode(), check=True)


def check_written_page(driver, writer, work):
    """The rows as the table gives them, then the page read again while open."""
    lines = [
        job_line("14:03:27", "订单 A.xml", 273, "converted", link="订单 A.html"),
        job_line("14:01:05", "订单 B.xml", 12, "needs_look", 3, link="订单 B.html", change="比上一版本少 2 块板件"),
        job_line("13:59:59", HOSTILE_NAME, 0, "problem", reason="XML 解析失败: 第 3 行",
                 link="../有问题/" + HOSTILE_NAME.replace(".xml", ".html")),
        job_line("13:58:00", "占用.xml", 0, "waiting", reason="正被其他程序使用，关闭后再转换"),
    ]
    # Enough earlier jobs to scroll by.
    lines += [job_line("09:%02d:00" % (59 - i), "早 %02d.xml" % i, 10 + i, "converted", link="早 %02d.html" % i)
              for i in range(60)]
    page = os.path.join(work, "index.html")
    write_page(writer, page, lines)
    driver.open("file://" + page)
    rows = driver.run(ROWS)
    expected = [("converted", "订单 A.xml", "273 块", "已转换"),
                ("needs-look", "订单 B.xml", "12 块", "需检查 3 项"),
                ("problem", HOSTILE_NAME, "—", "有问题XML 解析失败: 第 3 行"),
                ("waiting", "占用.xml", "—", "等待正被其他程序使用，关闭后再转换")]
    expected += [("converted", "早 %02d.xml" % i, "%d 块" % (10 + i), "已转换") for i in range(60)]
    shown = [(row["outcome"], row["name"], row["panels"], row["result"]) for row in rows]
    if shown != expected:
        raise AssertionError("the page shows %r" % shown[:6])
    if rows[1]["change"] != "比上一版本少 2 块板件" or rows[3]["link"] is not None:
        raise AssertionError("change line or missing link wrong: %r" % rows[:4])
    # A link leads to its file, whatever the name holds.
    target = urllib.parse.unquote(urllib.parse.urlparse(rows[2]["link"]).path)
    if target != os.path.normpath(os.path.join(work, "..", "有问题", HOSTILE_NAME.replace(".xml", ".html"))):
        raise AssertionError("the hostile name's link leads to %r" % target)
    summary = driver.run(COUNTS)
    if summary["counts"] != {"converted": "62", "needsLook": "1", "problems": "1", "waiting": "1"} or \
            summary["text"] != "转换 62 个，需检查 1 个，有问题 1 个，等待 1 个":
        raise AssertionError("the counts read %r" % summary)
    if summary["injected"] is not None or summary["images"] != 0:
        raise AssertionError("the hostile name became markup: %r" % summary)
    driver.screenshot(os.path.join(work, "day.png"))

    # The page reads itself again while open, and stays where it was.
    scrolled = driver.run("window.scrollTo(0, 900); return window.scrollY;")
    write_page(writer, page, [job_line("14:05:00", "新 任务.xml", 5, "converted", link="新 任务.html")] + lines)
    deadline = time.time() + 20
    first = None
    while time.time() < deadline:
        time.sleep(0.5)
        first = driver.run("var name = document.querySelector('#jobs tbody .name');"
                           "return name ? name.textContent : null;")
        if first == "新 任务.xml":
            break
    if first != "新 任务.xml":
        raise AssertionError("the open page did not show a new job within 20 s")
    position = driver.run("return window.scrollY;")
    if scrolled < 800 or abs(position - scrolled) > 2:
        raise AssertionError("scrolled to %r before the reload, at %r after it" % (scrolled, position))
    check_console(driver)
    print("written page: %d jobs with their outcomes, reread while open at the same place" % len(rows))


def panel_list(plates):
    return ('<?xml version="1.0" encoding="utf-8"?><patchs><patch><plates>%s</plates><bigplates/></patch>'
            '</patchs>' % "".join(plates)).encode()


def check_watched_folder(driver, tool, work):
    """A run of the hot folder over three jobs, one of each outcome."""
    folder = os.path.join(work, "热 文件夹")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    jobs = {
        "干净 订单.xml": (panel_list([plate("左侧板", "C1"), plate("右侧板", "C2")]), "converted", "已转换"),
        "需看#1.xml": (panel_list([plate("顶板", "W1"), plate("零宽板", "W2", width="0")]), "needs-look",
                      "需检查 1 项"),
        "坏宽度.xml": (panel_list([plate("坏宽度", "E1", width="NaN")]), "problem", "有问题"),
    }
    for name, (content, _, _) in jobs.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(content)
    run = subprocess.run([tool, "watch", folder, "--once", "--settle-ms", "200"], capture_output=True)
    page = os.path.join(folder, "已转换", "index.html")
    if not os.path.isfile(page):
        raise AssertionError("watch left no page of the day (status %d): %s" %
                             (run.returncode, run.stderr.decode(errors="replace")))
    driver.open("file://" + page)
    rows = driver.run(ROWS)
    listed = {row["name"]: row for row in rows}
    if sorted(listed) != sorted(jobs) or len(rows) != len(jobs):
        raise AssertionError("the page lists %r" % [row["name"] for row in rows])
    for name, (_, outcome, result) in jobs.items():
        row = listed[name]
        if row["outcome"] != outcome or not row["result"].startswith(result):
            raise AssertionError("%s shows %r %r, expected %r %r" % (name, row["outcome"], row["result"],
                                                                    outcome, result))
        if row["link"] is None:
            raise AssertionError("%s has no preview page" % name)
        target = urllib.parse.unquote(urllib.parse.urlparse(row["link"]).path)
        if not os.path.isfile(target):
            raise AssertionError("%s links to %r, which does not exist" % (name, target))
    if [row["time"] for row in rows] != sorted((row["time"] for row in rows), reverse=True):
        raise AssertionError("jobs are not newest first: %r" % [row["time"] for row in rows])
    summary = driver.run(COUNTS)
    if summary["counts"] != {"converted": "2", "needsLook": "1", "problems": "1", "waiting": "0"}:
        raise AssertionError("the counts read %r" % summary)
    driver.screenshot(os.path.join(work, "watched.png"))
    check_console(driver)
    # Each link opens its preview page.
    for name in jobs:
        driver.open("file://" + page)
        title = driver.run("""
            var rows = document.querySelectorAll('#jobs tbody tr');
            for (var i = 0; i < rows.length; ++i) {
              if (rows[i].querySelector('.name').firstChild.textContent === arguments[0]) {
                rows[i].querySelector('td.page a').click();
                return true;
              }
            }
            return false;""", name)
        deadline = time.time() + 10
        while time.time() < deadline:
            title = driver.run("return document.getElementById('summary') && document.title;")
            if title and "Sontrak 预览" in title:
                break
            time.sleep(0.2)
        if not title or "Sontrak 预览" not in title:
            raise AssertionError("the link of %s opens %r" % (name, title))
        check_console(driver)
    print("watched folder: %d jobs listed with their outcomes, every link opens its preview page" % len(rows))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", help="day_page_writer")
    parser.add_argument("--tool", help="dravel-tool, whose watch --once writes the page")
    parser.add_argument("--work", required=True)
    arguments = parser.parse_args()
    if not arguments.writer and not arguments.tool:
        parser.error("--writer or --tool is needed")

    programs = browser_programs()
    if programs is None:
        return SKIPPED
    binary, chromedriver = programs

    work = os.path.abspath(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "已转换"))
    with tempfile.TemporaryDirectory(prefix="day-page-chromium-") as profile:
        driver = WebDriver(chromedriver, binary, profile)
        try:
            if arguments.writer:
                check_written_page(driver, os.path.abspath(arguments.writer), os.path.join(work, "已转换"))
            if arguments.tool:
                check_watched_folder(driver, os.path.abspath(arguments.tool), work)
        except AssertionError as failure:
            print("FAILED: %s" % failure)
            return 1
        finally:
            driver.close()
    print("screenshots in %s" % work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
