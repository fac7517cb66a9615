#!/usr/bin/env python3
"""Opens sontrak-view pages in headless Chromium (through ChromeDriver's
WebDriver interface, Python's standard library only) and checks that each page
loads without console errors, draws one SVG per PanelProduc with every feature
of the document, finds panels by barcode and opens flagged panels from the
summary table. Screenshots are kept in the work folder.

Exit status 77 (skipped) when Chromium or ChromeDriver is not installed."""

import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import xml.etree.ElementTree as ElementTree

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
    counts = {"svg.panel-drawing": 0, "path.outline": 0, "path.cutting-outline": 0, "line.edge": 0,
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
                        counts["line.edge"] += vertices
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


def check_document(driver, viewer, document, work, name, docs_screenshot, every_feature_readable):
    page = os.path.join(work, name + ".html")
    result = subprocess.run([viewer, document, page], capture_output=True, text=True)
    if result.returncode != 0 or result.stderr != "wrote %s\n" % page:
        raise AssertionError("sontrak-view failed: status %d, %r" % (result.returncode, result.stderr))
    expected, panels = expected_counts(document)

    driver.open("file://" + os.path.abspath(page))
    # A tall window, so that the screenshots hold the summary and a whole panel.
    driver.call("POST", "/window/rect", {"width": 1280, "height": 1500})
    driver.screenshot(os.path.join(work, name + ".png"))
    if docs_screenshot:
        driver.screenshot(docs_screenshot, "#panel-1")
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
    if shown != min(matching, 20):
        raise AssertionError("search for %r shows %d panels, expected %d" % (barcode, shown, matching))

    # A link of the flagged-panel table opens that panel even when a search hides it.
    target = driver.run("""
        var search = document.getElementById('search');
        search.value = 'no panel is called like this';
        search.dispatchEvent(new Event('input'));
        var link = document.querySelector('#flagged a');
        if (!link) return null;
        link.click();
        return link.getAttribute('href').slice(1);""")
    opened = "no flagged panel"
    if target is not None:
        # The page follows the link on the hashchange event, after the click returned.
        deadline = time.time() + 10
        while opened != "opened" and time.time() < deadline:
            opened = driver.run("return document.getElementById(arguments[0]) ? 'opened' : 'missing';", target)
    if opened not in ("opened", "no flagged panel"):
        raise AssertionError("the first link of the flagged-panel table did not open its panel")

    errors = [entry for entry in driver.console() if entry.get("level") == "SEVERE"]
    if errors:
        raise AssertionError("console errors: %r" % errors)
    print("%s: %d panels, marks %r, flagged table: %s" % (name, expected["svg.panel-drawing"], counts, opened))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--sample", required=True, help="a Sontrak document to render")
    parser.add_argument("--dravel", help="also convert this Mirelda file with --dravel and render the result")
    parser.add_argument("--mirelda")
    parser.add_argument("--wild", action="append", default=[],
                        help="a document with unreadable or extreme values: checked for errors and drawings only")
    parser.add_argument("--work", required=True, help="folder for pages and screenshots")
    parser.add_argument("--docs-screenshot", help="where to save a screenshot of the sample's first panel")
    arguments = parser.parse_args()

    binary = chromium_binary()
    chromedriver = shutil.which("chromedriver")
    if binary is None or chromedriver is None:
        print("skipped: chromium and chromedriver are needed (Debian packages chromium, chromium-driver)")
        return SKIPPED

    os.makedirs(arguments.work, exist_ok=True)
    documents = [(arguments.sample, "sample", True)]
    documents += [(wild, "wild%d" % i, False) for i, wild in enumerate(arguments.wild)]
    if arguments.dravel and arguments.mirelda:
        converted = os.path.join(arguments.work, "panels.Sontrak.xml")
        result = subprocess.run([arguments.dravel, arguments.mirelda, converted], capture_output=True, text=True)
        if result.returncode != 0:
            print("dravel failed: %s" % result.stderr.strip())
            return 1
        documents.append((converted, "panels", True))

    with tempfile.TemporaryDirectory(prefix="sontrak-view-chromium-") as profile:
        driver = WebDriver(chromedriver, binary, profile)
        try:
            for document, name, every_feature_readable in documents:
                check_document(driver, arguments.viewer, document, arguments.work, name,
                               arguments.docs_screenshot if name == "sample" else None,
                               every_feature_readable)
        except AssertionError as failure:
            print("FAILED: %s" % failure)
            return 1
        finally:
            driver.close()
    print("screenshots in %s" % arguments.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
