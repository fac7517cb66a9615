#!/usr/bin/env python3
"""Makes the pictures of docs/operator.md again, from generated jobs:

  python3 tools/screenshots.py [--build build/default] [--out docs]

the preview page of a generated job with a few broken numbers in it, and the
day page that `dravel-tool watch --once` leaves after two jobs with
warnings (generated, and the sample) and a faulty one. Needs generate_panels, dravel-tool and
sontrak-view built, and Debian's chromium and chromium-driver.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "viewer", "tests"))
from browser_test import WebDriver, chromium_binary  # noqa: E402


def run(*command):
    subprocess.run(command, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    generator = os.path.join(build, "bench", "generate_panels")
    tool = os.path.join(build, "dravel-tool", "dravel-tool")
    viewer = os.path.join(build, "viewer", "sontrak-view")
    for program in (generator, tool, viewer):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is not built")
    binary, chromedriver = chromium_binary(), shutil.which("chromedriver")
    if binary is None or chromedriver is None:
        sys.exit("chromium and chromedriver are needed (Debian packages chromium, chromium-driver)")

    with tempfile.TemporaryDirectory(prefix="dravel-screenshots-") as work:
        # The preview: a job of 60 plates, about one number in a hundred breaking the rules.
        job = os.path.join(work, "衣柜.xml")
        run(generator, job, "--plates", "60", "--seed", "7", "--hostile", "1")
        page = os.path.join(work, "衣柜.html")
        run(viewer, job, page)

        # The day page: two jobs that need a look (generated, the sample) and a faulty one.
        folder = os.path.join(work, "任务")
        os.makedirs(folder)
        run(generator, os.path.join(folder, "书柜.xml"), "--plates", "40", "--seed", "3")
        shutil.copyfile(os.path.join(ROOT, "examples", "panels.xml"), os.path.join(folder, "鞋柜.xml"))
        shutil.copyfile(os.path.join(ROOT, "dravel-tool", "tests", "data", "needs_look.xml"),
                        os.path.join(folder, "橱柜.xml"))
        run(tool, "watch", folder, "--once", "--settle-ms", "0")
        day_page = os.path.join(folder, "已转换", "index.html")

        with tempfile.TemporaryDirectory(prefix="dravel-screenshots-chromium-") as profile:
            driver = WebDriver(chromedriver, binary, profile)
            try:
                for source, name, height in [(page, "preview-page.png", 1000), (day_page, "day-page.png", 500)]:
                    if not os.path.exists(source):
                        sys.exit(f"{source} was not written")
                    driver.call("POST", "/window/rect", {"width": 1280, "height": height})
                    driver.open("file://" + source)
                    driver.run("return document.readyState;")
                    target = os.path.join(os.path.abspath(arguments.out), name)
                    driver.screenshot(target)
                    print(f"wrote {target}")
            finally:
                driver.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
