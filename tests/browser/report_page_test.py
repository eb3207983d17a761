#!/usr/bin/env python3
"""The report page of tqvtotal --html in a real browser: headless Chromium
opens the page of the sample (and of a file whose name is markup) from a
file, and the test reads what it laid out through the DevTools protocol,
spoken over a pipe (--remote-debugging-pipe): no script runs in the page.

  - no request leaves the page: the page's own file is the only one loaded;
  - every bar's laid-out width is its value's part of its total (of the
    year's total in a year's table, of the largest year's at a glance);
  - the Japanese labels are drawn in a Japanese font that fontconfig knows;
  - the dark look (prefers-color-scheme: dark) turns the page dark, and the
    print look prints black on white, keeps each year's table on one page,
    and prints to PDF.

  report_page_test.py TQVTOTAL SOURCE_DIR

Skips (status 77, "Skipped: REASON") where Chromium or a Japanese font is
not installed (tools/prerequisites.sh installs both)."""
import fcntl
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60  # seconds for any one answer of the browser: a hang, not a timing
WIDTH_SLACK = 0.1  # CSS pixels: the layout works in 1/64 px
MARKUP_NAME = "<img src=x>&\"'"


class Fault(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise Fault(reason)


def skip(reason):
    print("Skipped: " + reason)
    sys.exit(77)


def japanese_families():
    fc_list = shutil.which("fc-list")
    if fc_list is None:
        return set()
    listed = subprocess.run([fc_list, ":lang=ja", "family"], capture_output=True, text=True).stdout
    return {family.strip() for line in listed.splitlines() for family in line.split(",") if family.strip()}


class Browser:
    """Headless Chromium driven over its DevTools pipe (fd 3 in, fd 4 out)."""

    def __init__(self, chromium, folder):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()
        # Above the standard descriptors, so that dup2 onto 3 and 4 never meets itself.
        high_read = fcntl.fcntl(to_browser_read, fcntl.F_DUPFD_CLOEXEC, 10)
        high_write = fcntl.fcntl(from_browser_write, fcntl.F_DUPFD_CLOEXEC, 10)

        def onto_3_and_4():
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(folder, "profile"), "--remote-debugging-pipe",
                 "--hide-scrollbars", "--force-device-scale-factor=1"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # the sandbox refuses to run as root
        self.log_path = os.path.join(folder, "chromium.log")
        env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder, XDG_CACHE_HOME=folder)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([chromium] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, preexec_fn=onto_3_and_4, close_fds=False,
                                            env=env)
        for fd in (to_browser_read, from_browser_write, high_read, high_write):
            os.close(fd)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()[-3000:]

    def message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            check(left > 0, "the browser did not answer in %d s" % TIMEOUT)
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if ready:
                chunk = os.read(self.from_browser, 1 << 16)
                check(chunk, "the browser ended:\n" + self.log())
                self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, **params):
        self.next_id += 1
        request = {"id": self.next_id, "method": method, "params": params}
        if self.session is not None and not method.startswith(("Target.", "Browser.")):
            request["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(request).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            answer = self.message(deadline)
            if answer.get("id") == self.next_id:
                check("error" not in answer, "%s: %s" % (method, answer.get("error")))
                return answer["result"]
            if "method" in answer:
                self.events.append(answer)

    def wait_for(self, method):
        deadline = time.monotonic() + TIMEOUT
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.message(deadline))

    def attach_to_page(self):
        pages = [target for target in self.call("Target.getTargets")["targetInfos"] if target["type"] == "page"]
        check(pages, "no page in the browser")
        self.session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"], flatten=True)["sessionId"]

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(timeout=10)
        except (Fault, subprocess.TimeoutExpired, OSError):
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def attributes(browser, node):
    flat = browser.call("DOM.getAttributes", nodeId=node)["attributes"]
    return dict(zip(flat[0::2], flat[1::2]))


def select_all(browser, node, selector):
    return browser.call("DOM.querySelectorAll", nodeId=node, selector=selector)["nodeIds"]


def content_width(browser, node):
    quad = browser.call("DOM.getBoxModel", nodeId=node)["model"]["content"]
    return quad[2] - quad[0]


def style(browser, node, name):
    computed = browser.call("CSS.getComputedStyleForNode", nodeId=node)["computedStyle"]
    return next(entry["value"] for entry in computed if entry["name"] == name)


def luminance(color):
    # "rgb(r, g, b)" or "rgba(r, g, b, a)", as computed styles give it.
    parts = [float(part) for part in color[color.index("(") + 1:color.index(")")].split(",")[:3]]
    return (0.2126 * parts[0] + 0.7152 * parts[1] + 0.0722 * parts[2]) / 255


def check_bars(browser, row, values, totals):
    """The row's two bars: the fill of each as wide as its value's part of
    its total times the width of its track."""
    bars = select_all(browser, row, "td.bar")
    check(len(bars) == 2, "not two bars in a row")
    for bar, value, total in zip(bars, values, totals):
        track_width = content_width(browser, select_all(browser, bar, ".track")[0])
        fills = select_all(browser, bar, ".fill")
        if total == 0:
            check(not fills, "a bar drawn without a total")
            continue
        check(track_width > 20, "a track %.2f px wide" % track_width)
        expected = track_width * min(max(value, 0), total) / total
        drawn = content_width(browser, fills[0])
        check(abs(drawn - expected) <= WIDTH_SLACK,
              "a bar of %d / %d drawn %.3f px wide, not %.3f" % (value, total, drawn, expected))


def check_layout(browser, document):
    sections = select_all(browser, document, "section.year")
    checked = 0
    for section in sections:
        if attributes(browser, section).get("id") == "undated":
            continue
        total = attributes(browser, select_all(browser, section, "tr.total")[0])
        totals = [int(total["data-books"]) % 2**32, int(total["data-yen"])]
        for row in select_all(browser, section, "tr[data-month]"):
            data = attributes(browser, row)
            check_bars(browser, row, [int(data["data-books"]), int(data["data-yen"])], totals)
            checked += 1
    overview = [attributes(browser, row) for row in select_all(browser, document, "tr[data-year]:not([data-month])")]
    most = [max(int(data[key]) for data in overview) for key in ("data-books", "data-yen")]
    for row, data in zip(select_all(browser, document, "tr[data-year]:not([data-month])"), overview):
        check_bars(browser, row, [int(data["data-books"]), int(data["data-yen"])], most)
    check(checked >= 12 and overview, "no month rows or no years laid out")


def check_japanese_font(browser, document):
    families = japanese_families()
    for selector in ("#years h2", "tr[data-month] th", "table.grand th"):
        node = select_all(browser, document, selector)[0]
        fonts = browser.call("CSS.getPlatformFontsForNode", nodeId=node)["fonts"]
        used = {font["familyName"] for font in fonts if font["glyphCount"] > 0}
        check(used & families, "%s drawn in %r, none of them a Japanese font (%r)" % (selector, used, families))


def check_looks(browser, document):
    body = select_all(browser, document, "body")[0]
    fill = select_all(browser, document, "tr[data-month] .fill")[0]
    section = select_all(browser, document, "section.year")[0]
    light = luminance(style(browser, body, "background-color"))
    check(light > 0.8 and luminance(style(browser, body, "color")) < 0.3, "the light look is not light")

    browser.call("Emulation.setEmulatedMedia", media="", features=[{"name": "prefers-color-scheme", "value": "dark"}])
    check(luminance(style(browser, body, "background-color")) < 0.2, "the dark look is not dark")
    check(luminance(style(browser, body, "color")) > 0.7, "the dark look's text is not light")

    browser.call("Emulation.setEmulatedMedia", media="print", features=[{"name": "prefers-color-scheme", "value": "dark"}])
    check(style(browser, body, "background-color") in ("rgb(255, 255, 255)", "rgba(0, 0, 0, 0)"),
          "the print look is not on white: " + style(browser, body, "background-color"))
    check(style(browser, body, "color") == "rgb(0, 0, 0)", "the print look's text is not black")
    check(style(browser, fill, "background-color") == "rgb(0, 0, 0)", "the bars do not print black")
    check(style(browser, section, "break-inside") == "avoid", "a year's table may break across pages")
    pdf = browser.call("Page.printToPDF", printBackground=False)["data"]
    check(len(pdf) > 1000, "printing gave no PDF")
    browser.call("Emulation.setEmulatedMedia", media="", features=[])


def main():
    tqvtotal, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        skip("needs chromium (tools/prerequisites.sh installs it)")
    if not japanese_families():
        skip("needs a Japanese font (fonts-ipafont-gothic; tools/prerequisites.sh installs it)")
    with tempfile.TemporaryDirectory(prefix="tovix-page-") as folder:
        shutil.copy(os.path.join(source, "examples", "sample.tqv"), folder)
        shutil.copy(os.path.join(source, "examples", "sample.tqv"), os.path.join(folder, MARKUP_NAME + ".tqv"))
        page_path = os.path.join(folder, "page.html")
        with open(page_path, "wb") as page:
            run = subprocess.run([tqvtotal, "--html", "sample", MARKUP_NAME], cwd=folder, stdout=page,
                                 stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(run.returncode == 0, "tqvtotal --html: %d %r" % (run.returncode, run.stderr))
        url = "file://" + page_path
        browser = Browser(chromium, folder)
        try:
            browser.attach_to_page()
            for domain in ("Page", "Network", "DOM", "CSS"):
                browser.call(domain + ".enable")
            browser.call("Emulation.setDeviceMetricsOverride", width=1000, height=800, deviceScaleFactor=1,
                         mobile=False)
            browser.call("Page.navigate", url=url)
            browser.wait_for("Page.loadEventFired")
            requested = [event["params"]["request"]["url"] for event in browser.events
                         if event["method"] == "Network.requestWillBeSent"]
            check(requested == [url], "requests of the page: %r" % requested)
            document = browser.call("DOM.getDocument", depth=-1)["root"]["nodeId"]
            check(not select_all(browser, document, "script, img, link, iframe"), "the page loads something")
            check_layout(browser, document)
            check_japanese_font(browser, document)
            check_looks(browser, document)
        finally:
            browser.close()
    print("report page laid out and printed as it should be")


if __name__ == "__main__":
    try:
        main()
    except Fault as fault:
        print("FAILED:", fault)
        sys.exit(1)
