#!/usr/bin/env python3
"""Opens sontrak-view pages in headless Chromium (through ChromeDriver's
WebDriver interface, Python's standard library only) and checks that each page
loads without console errors, draws one SVG per PanelProduc with every feature
of the document, finds panels by barcode, opens a card from the finding list
and by a click, and filters by severity. Panel lists are previewed directly
too: a clean generated job must report nothing, a job with known faults
exactly those, and a hostile panel name stays text. Prints the load time of a
large generated job. Screenshots are kept in the work folder.

With --page-tests, runs the checks of the page's script (viewer/page/
page_test.js) on its own page instead, or as well.

Exit status 77 (skipped) when Chromium or ChromeDriver is not installed."""

import argparse
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr

SKIPPED = 77
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"

# Flags of a quiet, offline headless browser: no sandbox (we run as root), no
# GPU, and none of the background connections that a closed network refuses.
CHROMIUM_ARGUMENTS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--window-size=1280,1000", "--hide-scrollbars",
]


def chromium_binary():
    # Debian's /usr/bin/chromium is a wrapper script around this binary.
    for path in ("/usr/lib/chromium/chromium", shutil.which("chromium") or ""):
        if path and os.access(path, os.X_OK):
            return path
    return None


def browser_programs():
    """Chromium and its driver, or None, said why, where the machine lacks them."""
    binary = chromium_binary()
    chromedriver = shutil.which("chromedriver")
    if binary is None or chromedriver is None:
        print("skipped: chromium and chromedriver are needed (Debian packages chromium, chromium-driver)")
        return None
    return binary, chromedriver


class WebDriver:
    def __init__(self, chromedriver, binary, profile):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen([chromedriver, "--port=%d" % self.port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while True:
            try:
                if self.request("GET", "/status").get("ready"):
                    break
            except (urllib.error.URLError, ConnectionError):
                pass
            if time.time() > deadline:
                raise RuntimeError("chromedriver did not start")
            time.sleep(0.2)
        options = {"binary": binary, "args": CHROMIUM_ARGUMENTS + ["--user-data-dir=" + profile]}
        capabilities = {"browserName": "chrome", "goog:chromeOptions": options,
                        "goog:loggingPrefs": {"browser": "ALL"}}
        session = self.request("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self.session = "/session/" + session["sessionId"]

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as response:
                return json.load(response)["value"]
        except urllib.error.HTTPError as error:
            raise RuntimeError("%s %s: %s" % (method, path, error.read().decode(errors="replace"))) from None

    def call(self, method, path, body=None):
        return self.request(method, self.session + path, body)

    def open(self, url):
        self.call("POST", "/url", {"url": url})

    def run(self, script, *arguments):
        return self.call("POST", "/execute/sync", {"script": script, "args": list(arguments)})

    def console(self):
        return self.call("POST", "/se/log", {"type": "browser"})

    def screenshot(self, path, css=None):
        if css is None:
            data = self.call("GET", "/screenshot")
        else:
            # ChromeDriver crops to the viewport and leaves a partly visible element where it is.
            self.run("document.querySelector(arguments[0]).scrollIntoView();", css)
            element = self.call("POST", "/element", {"using": "css selector", "value": css})
            data = self.call("GET", "/element/%s/screenshot" % element[ELEMENT_KEY])
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def close(self):
        try:
            if hasattr(self, "session"):
                self.request("DELETE", self.session)
        finally:
            self.process.terminate()
            self.process.wait(timeout=30)


def local(tag):
    return tag.rsplit("}", 1)[-1]


def expected_counts(document_path):
    """What the page must draw, counted from the document itself."""
    counts = {"svg.panel-drawing": 0, "path.outline": 0, "path.cutting-outline": 0, "path.edge": 0,
              "g.inner-line": 0, "circle.vertical-drill": 0, "g.horizontal-drill": 0, "polygon.slot": 0}
    panels = []
    for element in ElementTree.parse(document_path).iter():
        if local(element.tag) != "PanelProduc":
            continue
        counts["svg.panel-drawing"] += 1
        keys = [element.get("Name", ""), element.get("Barcode0", ""), element.get("Barcode1", "")]
        for face in element:
            if local(face.tag) != "PanelFace":
                continue
            keys.append(face.get("Barcode", ""))
            seen = set()
            for child in face:
                name = local(child.tag)
                vertices = sum(1 for vertex in child if local(vertex.tag) == "Vertex")
                if name in ("OutLine", "CuttingOutLine", "PLOutLine") and name not in seen and vertices:
                    seen.add(name)
                    if name == "OutLine":
                        counts["path.outline"] += 1
                    elif name == "CuttingOutLine":
                        counts["path.cutting-outline"] += 1
                    else:
                        # One path per line type: 0, 1 and any other.
                        counts["path.edge"] += len({vertex.get("LineType", "") if vertex.get("LineType") in ("0", "1")
                                                    else "other" for vertex in child if local(vertex.tag) == "Vertex"})
                elif name == "PLInnerLine" and vertices:
                    counts["g.inner-line"] += 1
                elif name == "VerticalDrill":
                    counts["circle.vertical-drill"] += 1
                elif name == "HorizontalDrill":
                    counts["g.horizontal-drill"] += 1
                elif name == "Slot":
                    counts["polygon.slot"] += 1
        panels.append({"keys": keys, "barcode": element.get("Barcode0", "")})
    return counts, panels


COUNT_PAGE = """
var selectors = arguments[0];
var counts = {};
selectors.forEach(function (selector) { counts[selector] = document.querySelectorAll('#panels ' + selector).length; });
var drawn = Array.prototype.every.call(document.querySelectorAll('svg.panel-drawing'), function (svg) {
  var box = svg.getBoundingClientRect();
  return box.width > 0 && box.height > 0;
});
return {counts: counts, drawn: drawn, last: document.getElementById('next').disabled,
        titles: document.querySelectorAll('#panels svg title').length};
"""


def count_all_pages(driver, selectors):
    """Walks through the pages with the 'next' button, adding up the marks."""
    totals = dict.fromkeys(selectors, 0)
    titles = 0
    while True:
        page = driver.run(COUNT_PAGE, selectors)
        if not page["drawn"]:
            raise AssertionError("an SVG drawing has no size on the page")
        for selector in selectors:
            totals[selector] += page["counts"][selector]
        titles += page["titles"]
        if page["last"]:
            return totals, titles
        driver.run("document.getElementById('next').click();")


def make_page(viewer, document, work, name):
    page = os.path.join(work, name + ".html")
    result = subprocess.run([viewer, document, page], capture_output=True, text=True)
    if result.returncode != 0 or result.stderr != "wrote %s\n" % page:
        raise AssertionError("sontrak-view failed: status %d, %r" % (result.returncode, result.stderr))
    return page


def check_console(driver):
    errors = [entry for entry in driver.console() if entry.get("level") == "SEVERE"]
    if errors:
        raise AssertionError("console errors: %r" % errors)


def check_document(driver, viewer, document, work, name, every_feature_readable):
    page = make_page(viewer, document, work, name)
    expected, panels = expected_counts(document)

    driver.open("file://" + os.path.abspath(page))
    # A tall window, so that the screenshots hold the summary and a whole panel.
    driver.call("POST", "/window/rect", {"width": 1280, "height": 1500})
    driver.screenshot(os.path.join(work, name + ".png"))
    driver.call("POST", "/window/rect", {"width": 1280, "height": 1000})
    selectors = sorted(expected)
    counts, titles = count_all_pages(driver, selectors)
    if not every_feature_readable:
        # Unreadable features are listed as findings instead of being drawn.
        for selector in selectors:
            if selector != "svg.panel-drawing":
                expected[selector] = counts[selector]
    if counts != expected:
        raise AssertionError("drawn %r, the document has %r" % (counts, expected))
    features = sum(counts[s] for s in selectors if s not in ("svg.panel-drawing",))
    if titles < features:
        raise AssertionError("%d marks but only %d hover texts" % (features, titles))

    # Searching by barcode shows exactly the panels that carry it.
    barcode = panels[-1]["barcode"]
    matching = sum(1 for panel in panels if any(barcode.lower() in key.lower() for key in panel["keys"]))
    shown = driver.run("""
        var search = document.getElementById('search');
        search.value = arguments[0];
        search.dispatchEvent(new Event('input'));
        return document.querySelectorAll('svg.panel-drawing').length;""", barcode)
    if shown != min(matching, 48):
        raise AssertionError("search for %r shows %d panels, expected %d" % (barcode, shown, matching))

    # A link of the finding list opens that panel enlarged even when a search hides it.
    target = driver.run("""
        var search = document.getElementById('search');
        search.value = 'no panel is called like this';
        search.dispatchEvent(new Event('input'));
        var link = document.querySelector('.finding-list a');
        if (!link) return null;
        link.click();
        return link.getAttribute('href').slice(1);""")
    opened = "no finding"
    if target is not None:
        # The page follows the link on the hashchange event, after the click returned.
        deadline = time.time() + 10
        while opened != "opened" and time.time() < deadline:
            opened = driver.run("""
                var viewer = document.getElementById('viewer');
                return document.getElementById(arguments[0]) && viewer.open &&
                    viewer.querySelector('.card[data-number="' + arguments[0].slice(6) + '"]') ? 'opened' : 'missing';""",
                target)
        driver.run("document.getElementById('viewer-close').click();")
    if opened not in ("opened", "no finding"):
        raise AssertionError("the first link of the finding list did not open its panel")

    check_console(driver)
    print("%s: %d panels, marks %r, finding list: %s" % (name, expected["svg.panel-drawing"], counts, opened))


SUMMARY = """
var summary = document.getElementById('summary');
var lines = Array.prototype.map.call(document.querySelectorAll('.finding-list li'), function (li) {
  return {severity: li.className.split(' ')[0], text: li.textContent, top: li.getBoundingClientRect().top};
});
return {panels: summary.dataset.panels, skipped: summary.dataset.skipped, errors: summary.dataset.errors,
        warnings: summary.dataset.warnings, verdict: summary.querySelector('.verdict').textContent,
        lines: lines, height: window.innerHeight};
"""

SHOWN_CARDS = """
var filter = arguments[0];
if (filter) document.querySelector('#filters button[data-filter="' + filter + '"]').click();
return Array.prototype.map.call(document.querySelectorAll('#panels .card'), function (card) {
  return Number(card.dataset.number);
});
"""


def check_clean_job(driver, viewer, generator, work):
    """A generated panel list whose plates all have their contour: every
    number finite, outlines from `points`, banded edges. Nothing to check."""
    generated = os.path.join(work, "generated.xml")
    subprocess.run([generator, generated, "--plates", "120"], check=True)
    tree = ElementTree.parse(generated)
    for plates in tree.iter("plates"):
        for plate in list(plates):
            points = plate.find("points")
            if points is None or len(points) == 0:
                plates.remove(plate)
    clean = os.path.join(work, "clean.xml")
    tree.write(clean, encoding="utf-8", xml_declaration=True)
    page = make_page(viewer, clean, work, "clean")
    driver.open("file://" + os.path.abspath(page))
    summary = driver.run(SUMMARY)
    if (summary["errors"], summary["warnings"], summary["skipped"]) != ("0", "0", "0") or summary["lines"]:
        raise AssertionError("a clean job shows findings: %r" % summary)
    if "无需检查" not in summary["verdict"]:
        raise AssertionError("a clean job does not say so: %r" % summary["verdict"])
    driver.screenshot(os.path.join(work, "clean.png"))
    check_console(driver)
    print("clean: %s panels, nothing to check" % summary["panels"])


def plate(name, code, width="600", depth="400", points=True, holes=True):
    contour = ('<points><point startpoint="(0,0,0)" endpoint="(600,0,0)" radius="0" arcdirection="3" fb="1"/>'
               '<point startpoint="(600,0,0)" endpoint="(600,400,0)" radius="0" arcdirection="3" fb="1"/>'
               '<point startpoint="(600,400,0)" endpoint="(0,400,0)" radius="0" arcdirection="3" fb="1"/>'
               '<point startpoint="(0,400,0)" endpoint="(0,0,0)" radius="0" arcdirection="3" fb="1"/></points>'
               if points else "")
    machining = ('<holes><hole point="(100,100,18)" diameter="5" depth="12" direction="1" '
                 'drilldirection="(0,0,1)" positionside="0"/></holes>' if holes else "")
    return ('<plate platenickname=%s numbercode="%s" width="%s" depth="%s" height="18">'
            '<bandings><banding bandingfront="1" bandingback="1" bandingleft="0.5" bandingright="2"/></bandings>'
            '%s%s</plate>' % (quoteattr(name), code, width, depth, contour, machining))


# A name that would run a script if any part of the page read it as markup.
HOSTILE_NAME = "好板</script><img src=x onerror=\"window.injected=1\"><!--'&<b>"


def same_counts_in_the_tool(tool, faulty, counts):
    """The operator's tool judges the job as the page does: check's counts are
    the page's, and convert refuses it for its error, writes it with --force
    and sums up the same warnings."""
    checked = subprocess.run([tool, "check", "--json", faulty], capture_output=True, text=True)
    report = json.loads(checked.stdout)
    tool_counts = tuple(str(report[key]) for key in ("panels", "skipped", "errors", "warnings"))
    if checked.returncode != 1 or tool_counts != counts:
        raise AssertionError("check --json gives %r (status %d), the page %r" %
                             (tool_counts, checked.returncode, counts))
    output = os.path.join(os.path.dirname(faulty), "faulty.Sontrak.xml")
    if os.path.exists(output):
        os.remove(output)
    refused = subprocess.run([tool, "convert", faulty, "-q", "-o", output], capture_output=True, text=True)
    if refused.returncode != 1 or os.path.exists(output) or "有 %s 项错误" % counts[2] not in refused.stderr:
        raise AssertionError("convert of a job with errors: status %d, %r" % (refused.returncode, refused.stderr))
    forced = subprocess.run([tool, "convert", faulty, "-q", "--force", "-o", output], capture_output=True,
                            text=True)
    if forced.returncode != 0 or "需检查 %s 项" % counts[3] not in forced.stderr:
        raise AssertionError("convert --force: status %d, %r" % (forced.returncode, forced.stderr))


def check_faulty_job(driver, viewer, work, tool=None):
    """A panel list with one fault of each kind: each shows with its severity,
    errors first, at the top of the page; the operator's tool counts the same."""
    plates = [plate(HOSTILE_NAME, "A1"), plate("零宽板", "A2", width="0"), plate("坏宽度", "A3", width="NaN"),
              plate("无轮廓板", "A4", points=False), plate("重码一", "A5"), plate("重码二", "A5")]
    faulty = os.path.join(work, "faulty.xml")
    with open(faulty, "w", encoding="utf-8") as file:
        file.write('<?xml version="1.0" encoding="utf-8"?><patchs><patch><plates>%s</plates><bigplates/></patch>'
                   '</patchs>' % "".join(plates))
    page = make_page(viewer, faulty, work, "faulty")
    driver.open("file://" + os.path.abspath(page))
    driver.screenshot(os.path.join(work, "faulty.png"))
    summary = driver.run(SUMMARY)
    counts = (summary["panels"], summary["skipped"], summary["errors"], summary["warnings"])
    if counts != ("6", "1", "1", "4"):
        raise AssertionError("faulty job: panels, skipped, errors, warnings are %r" % (counts,))
    if tool:
        same_counts_in_the_tool(tool, faulty, counts)
    # In the panel list's own words, each with what to do.
    expected = [("error", "#3 坏宽度", 'width="NaN" → 在设计软件中改正这个数值后重新导出'),
                ("warning", "#2 零宽板", "尺寸为 0，未转换"),
                ("warning", "#4 无轮廓板", "板件没有 points 轮廓"),
                ("warning", "#5 重码一", "条码 numbercode 'A5' 用于 2 块板件"),
                ("warning", "#6 重码二", "条码 numbercode 'A5' 用于 2 块板件")]
    lines = summary["lines"]
    if len(lines) != len(expected):
        raise AssertionError("faulty job lists %r" % lines)
    for line, (severity, panel, text) in zip(lines, expected):
        if line["severity"] != severity or panel not in line["text"] or text not in line["text"]:
            raise AssertionError("expected %s %s %s, found %r" % (severity, panel, text, line))
        if line["top"] > summary["height"]:
            raise AssertionError("finding below the first screen: %r" % line)

    for name, numbers in (("errors", [3]), ("warnings", [2, 4, 5, 6]), ("all", [1, 2, 3, 4, 5, 6])):
        shown = driver.run(SHOWN_CARDS, name)
        if shown != numbers:
            raise AssertionError("filter %s shows cards %r, expected %r" % (name, shown, numbers))

    # A click on a card opens it enlarged, with its drawing and its findings.
    enlarged = driver.run("""
        document.querySelector('#panels .card[data-number="4"] svg').dispatchEvent(new MouseEvent('click', {bubbles: true}));
        var viewer = document.getElementById('viewer');
        var svg = viewer.querySelector('svg.panel-drawing');
        return {open: viewer.open, width: svg ? svg.getBoundingClientRect().width : 0,
                findings: viewer.querySelectorAll('.findings li').length,
                log: viewer.querySelectorAll('.log li').length};""")
    if not enlarged["open"] or enlarged["width"] < 800 or enlarged["findings"] != 1:
        raise AssertionError("a click on card 4 gives %r" % enlarged)
    driver.screenshot(os.path.join(work, "faulty-enlarged.png"))
    driver.run("document.getElementById('viewer-close').click();")

    # The hostile name shows as text, on its card and enlarged, and runs nothing.
    hostile = driver.run("""
        var card = document.querySelector('#panels .card[data-number="1"]');
        card.click();
        var names = [card, document.getElementById('viewer')].map(function (element) {
          return element.querySelector('.name').textContent;
        });
        document.getElementById('viewer-close').click();
        return {names: names, images: document.querySelectorAll('img, #overview b, #panels b, #viewer b').length, injected: window.injected || null};""")
    if hostile != {"names": [HOSTILE_NAME, HOSTILE_NAME], "images": 0, "injected": None}:
        raise AssertionError("a hostile name gives %r" % hostile)
    check_console(driver)
    print("faulty: %r, filters and card click work" % (counts,))


def check_unnamed_panel(driver, viewer, work, tool):
    """A plate without barcode and name reads the same on the page, on the
    tool's console and in its JSON: the same word for the missing name, the
    same finding and hint, and never the selection's stand-in key."""
    job = os.path.join(work, "unnamed.xml")
    with open(job, "w", encoding="utf-8") as file:
        file.write('<patchs><patch><plates><plate width="600" depth="400" height="-18"/></plates></patch></patchs>')
    page = make_page(viewer, job, work, "unnamed")
    driver.open("file://" + os.path.abspath(page))
    found = driver.run("""
        var card = document.querySelector('#panels .card[data-number="1"]');
        return {list: Array.prototype.map.call(document.querySelectorAll('.finding-list li'),
                                               function (li) { return li.textContent; }),
                card: card.querySelector('.findings li').textContent,
                name: card.querySelector('.name').textContent,
                html: document.documentElement.outerHTML};""")
    console = subprocess.run([tool, "check", job], capture_output=True, text=True).stdout
    report = json.loads(subprocess.run([tool, "check", "--json", job], capture_output=True, text=True).stdout)
    label = "#1 [无条码] （无名称）: "
    lines = [line.strip() for line in console.splitlines() if label in line]
    if len(lines) != 2:
        raise AssertionError("check lists %r" % console)
    texts = [line.split(label, 1)[1] for line in lines]
    from_json = [f["text"] + " → " + f["hint"] for f in report["findings"]]
    if from_json != texts or any(f["barcode"] is not None or f["name"] is not None for f in report["findings"]):
        raise AssertionError("JSON %r differs from the console %r" % (report["findings"], texts))
    words = [line.split(":", 1)[0] for line in lines]
    expected_list = ["#1 （无名称）" + word + text for word, text in zip(words, texts)]
    if found["list"] != expected_list or found["card"] != texts[0] or found["name"] != "（无名称）":
        raise AssertionError("page %r differs from the console %r" % (found, lines))
    if "idx-" in found["html"] or "idx-" in console:
        raise AssertionError("a selection key shown as a barcode")
    print("unnamed panel: the page, the console and the JSON agree: %r" % texts)


LOAD_TIME_PLATES = 5000

LOAD_TIMES = """
var navigation = performance.getEntriesByType('navigation')[0];
var paint = performance.getEntriesByName('first-contentful-paint')[0];
return {read: navigation.responseEnd, paint: paint ? paint.startTime : null,
        ready: navigation.domContentLoadedEventEnd, load: navigation.loadEventEnd,
        cards: document.querySelectorAll('#panels .card').length,
        panels: document.getElementById('summary').dataset.panels};
"""


def report_load_time(driver, viewer, generator, work):
    """Prints how long a generated job of thousands of plates takes to open:
    the file read, the summary painted, the first page of cards drawn (the
    page's script runs before DOMContentLoaded ends) and the load event, the
    median of three loads. Reported only: timings depend on the machine."""
    generated = os.path.join(work, "large.xml")
    subprocess.run([generator, generated, "--plates", str(LOAD_TIME_PLATES)], check=True)
    page = make_page(viewer, generated, work, "large")
    runs = []
    for _ in range(3):
        driver.open("about:blank")
        driver.open("file://" + os.path.abspath(page))
        runs.append(driver.run(LOAD_TIMES))
    if any(run["cards"] != 48 for run in runs):
        raise AssertionError("the large job's page shows %r cards" % [run["cards"] for run in runs])
    check_console(driver)

    def median(key):
        values = sorted(run[key] for run in runs if run[key] is not None)
        return "%.0f ms" % values[len(values) // 2] if values else "-"
    print("load time of a %d-plate generated job (%s panels, page %.1f MB), median of 3: file read %s, "
          "summary painted %s, first cards drawn %s, load event %s" %
          (LOAD_TIME_PLATES, runs[0]["panels"], os.path.getsize(page) / 1e6, median("read"), median("paint"),
           median("ready"), median("load")))


def run_page_tests(folder, work, driver):
    """page_test.js checks page.js's helpers and its drawing of a hand-made
    card, in page_test.html with page.js and the tests put inline, as
    sontrak-view puts the script into its pages."""
    def read(name):
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            return file.read()
    script, page, tests = read("page.js"), read("page_test.html"), read("page_test.js")
    slot = re.search(r'<script id="page-script" data-expose="([^"]*)"></script>', page)
    end = script.rfind("})();")
    if slot is None or end < 0:
        raise AssertionError("page_test.html has no page-script element, or page.js no closing })();")
    # The helpers are local to the script's function; the test's copy hands
    # them out just before the function ends.
    exposed = ", ".join("%s: %s" % (name, name) for name in slot.group(1).split())
    script = script[:end] + "  window.pageFunctions = {%s};\n" % exposed + script[end:]
    page = page.replace(slot.group(0), "<script>\n%s</script>" % script)
    page = page.replace('<script src="page_test.js"></script>', "<script>\n%s</script>" % tests)
    path = os.path.join(work, "page_test.html")
    with open(path, "w", encoding="utf-8") as file:
        file.write(page)
    driver.open("file://" + os.path.abspath(path))
    results = driver.run("return window.pageTestResults || null;")
    if results is None:
        raise AssertionError("page_test.js did not finish: %r" % driver.console())
    if results["failures"]:
        raise AssertionError("page.js: %s" % "; ".join(results["failures"]))
    check_console(driver)
    print("page.js: %d checks passed" % results["cases"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer")
    parser.add_argument("--sample", help="a Sontrak document to render, with --viewer")
    parser.add_argument("--dravel", help="also convert this Mirelda file with --dravel and render the result")
    parser.add_argument("--mirelda")
    parser.add_argument("--wild", action="append", default=[],
                        help="a document with unreadable or extreme values: checked for errors and drawings only")
    parser.add_argument("--work", required=True, help="folder for pages and screenshots")
    parser.add_argument("--generator", help="generate_panels, for a clean job previewed directly")
    parser.add_argument("--tool", help="dravel-tool, whose check and convert must count as the page does")
    parser.add_argument("--docs-screenshot", help="where to save a screenshot of the --mirelda list's page")
    parser.add_argument("--page-tests", help="the folder of page.js, page_test.html and page_test.js")
    arguments = parser.parse_args()
    if not arguments.page_tests and not (arguments.viewer and arguments.sample):
        parser.error("--viewer and --sample, or --page-tests, are needed")

    programs = browser_programs()
    if programs is None:
        return SKIPPED
    binary, chromedriver = programs

    os.makedirs(arguments.work, exist_ok=True)
    documents = [(arguments.sample, "sample", True)] if arguments.viewer else []
    documents += [(wild, "wild%d" % i, False) for i, wild in enumerate(arguments.wild)]
    if arguments.viewer and arguments.dravel and arguments.mirelda:
        converted = os.path.join(arguments.work, "panels.Sontrak.xml")
        result = subprocess.run([arguments.dravel, arguments.mirelda, converted], capture_output=True, text=True)
        if result.returncode != 0:
            print("dravel failed: %s" % result.stderr.strip())
            return 1
        documents.append((converted, "panels", True))

    with tempfile.TemporaryDirectory(prefix="sontrak-view-chromium-") as profile:
        driver = WebDriver(chromedriver, binary, profile)
        try:
            if arguments.page_tests:
                run_page_tests(arguments.page_tests, arguments.work, driver)
            for document, name, every_feature_readable in documents:
                check_document(driver, arguments.viewer, document, arguments.work, name, every_feature_readable)
            if arguments.viewer:
                check_faulty_job(driver, arguments.viewer, arguments.work, arguments.tool)
            if arguments.viewer and arguments.tool:
                check_unnamed_panel(driver, arguments.viewer, arguments.work, arguments.tool)
            if arguments.viewer and arguments.generator:
                check_clean_job(driver, arguments.viewer, arguments.generator, arguments.work)
                report_load_time(driver, arguments.viewer, arguments.generator, arguments.work)
            if arguments.viewer and arguments.docs_screenshot and arguments.mirelda:
                page = make_page(arguments.viewer, arguments.mirelda, arguments.work, "docs")
                driver.open("file://" + os.path.abspath(page))
                driver.call("POST", "/window/rect", {"width": 1280, "height": 900})
                driver.screenshot(arguments.docs_screenshot)
        except AssertionError as failure:
            print("FAILED: %s" % failure)
            return 1
        finally:
            driver.close()
    print("screenshots in %s" % arguments.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
