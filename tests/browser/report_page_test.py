#!/usr/bin/env python3
"""The report page of tqvtotal --html in a real browser, headless Chromium
or Debian's Firefox ESR, on three pages that the test makes: the sample
(with a second file whose name is markup), a page of edges (two years that
show 2024, the year shown as -32768, a year whose yen wraps, a long name)
and a page of 80 years.

In Chromium, through its DevTools protocol (devtools.py), no script in the
page; in Firefox through WebDriver BiDi (bidi.py), with the test's scripts
in a sandbox apart from the page:
  - no request leaves the page, nothing in it loads or runs;
  - ids are unique and every '#' link reaches an element;
  - at 1280, 640 (1280 at 200 % zoom), 390 and 320 px wide nothing is wider
    than the window and no text stands out of its element's box; in
    Chromium, also at every width from 320 to 1280 in steps of 16 px;
  - every bar's laid-out width is its value's part of its total, wide and
    narrow; at 1024 px and wider the tables are laid out as tables;
  - Japanese labels are drawn in a Japanese font; what the page makes bold
    is bold, and bold text draws clearly heavier than the same text plain;
  - the dark look turns the page dark, forced colours (a high-contrast
    theme) keep the bars visible, and the print look prints black on white;
  - printed to PDF, no row repeats on every page (不明 and every year stand
    as often as on the page) and no month table is split (read back with
    pdftotext).
In Firefox also its own headless --screenshot at 1280 and 390 px (and in
the dark look and forced colours, set by preference) with text and bars
drawn.

  report_page_test.py chromium|firefox TQVTOTAL SOURCE_DIR

Skips (status 77, "Skipped: REASON") where the browser, a Japanese font or
pdftotext is not installed (tools/test.sh installs them) or where
the browser cannot start here."""
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures  # noqa: E402
from devtools import CannotStart, Fault, check  # noqa: E402

WIDTH_SLACK = 0.1  # CSS pixels: the layout works in 1/64 px
EDGE_SLACK = 0.5  # CSS pixels a box may stand past another, rounding
MARKUP_NAME = "<img src=x>&\"'"
LONG_NAME = "a-catalogue-with-a-long-name-and-no-space-to-break-it-at-" * 2
WIDTHS = (1280, 640, 390, 320)
WIDE = 1024  # and wider: the page as it always looked
BOLD_HEAVIER = 1.2  # bold text has at least this much more ink than plain
BOOKS_COLOUR, YEN_COLOUR = (0x2F, 0x6F, 0x9F), (0xA4, 0x57, 0x2B)
DARK_BOOKS_COLOUR, DARK_YEN_COLOUR = (0x6F, 0xB0, 0xE0), (0xE5, 0x9A, 0x6C)
PROBE_TEXT = "年別一覧 2024年 冊数"


def skip(reason):
    print("Skipped: " + reason)
    sys.exit(77)


def japanese_families():
    fc_list = shutil.which("fc-list")
    if fc_list is None:
        return set()
    listed = subprocess.run([fc_list, ":lang=ja", "family"], capture_output=True, text=True).stdout
    return {family.strip() for line in listed.splitlines() for family in line.split(",") if family.strip()}


# --- The pages --------------------------------------------------------------

def catalogue(books):
    """A catalogue file of (price, date) books, as the catalogue editor writes it."""
    data = b"Tessaquilvaran1.3" + len(books).to_bytes(2, "little")
    for price, date in books:
        lines = ["0", "Title", "", "", "", "", "0", str(price), "0", "", "", "0", str(date), "0"] + [""] * 5
        data += "".join(line + "\r\n" for line in lines).encode()
    return data


def make_pages(tqvtotal, source, folder):
    """{name: path} of the three pages, and their HTML."""
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    with open(os.path.join(source, "examples", "sample.tqv"), "rb") as sample:
        sample_data = sample.read()
    write("sample.tqv", sample_data)
    write(MARKUP_NAME + ".tqv", sample_data)
    # 67560 shows as 2024, 32768 as -32768; 21847 books at 65534 yen in each
    # of three months, loaded three times, take the year's yen past 2^32.
    edges = [(1200, 20240301), (800, 675600501), (300, 327680101), (65534, 20240101)]
    write("edges.tqv", catalogue(edges))
    write("big.tqv", catalogue([(65534, 19990101 + 100 * (i % 3)) for i in range(21847)]))
    write(LONG_NAME + ".tqv", catalogue([(500, 20000101)]))
    write("years.tqv", catalogue([(100 + year, (1900 + year) * 10000 + 100 * (1 + year % 12) + 1)
                                  for year in range(1, 81)] + [(700, 0)]))
    runs = {"sample": ["sample", MARKUP_NAME], "edges": ["edges", "big", "big", "big", LONG_NAME],
            "years": ["years"]}
    pages, texts = {}, {}
    for name, files in runs.items():
        path = os.path.join(folder, name + ".html")
        with open(path, "wb") as page:
            run = subprocess.run([tqvtotal, "--html"] + files, cwd=folder, stdout=page, stderr=subprocess.PIPE,
                                 env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(run.returncode == 0, "tqvtotal --html %s: %d %r" % (name, run.returncode, run.stderr))
        with open(path, encoding="utf-8") as page:
            texts[name] = page.read()
        pages[name] = "file://" + path
    # The sample's page with two lines of the same text above it, plain and
    # bold, in the page's own style: how much heavier its bold draws.
    probe = ('<p id="probe" style="margin: 0; font-size: 24px; line-height: 40px">'
             '<span id="plain" style="font-weight: normal">%s</span><br>'
             '<span id="bold" style="font-weight: bold">%s</span></p>' % (PROBE_TEXT, PROBE_TEXT))
    write("probe.html", texts["sample"].replace("<body>\n", "<body>\n" + probe, 1).encode())
    pages["probe"] = "file://" + os.path.join(folder, "probe.html")
    return pages, texts


def printed_text(html, text):
    """How often text stands in the page as printed: not in its head, nor in
    the links between sections, which print hides."""
    body = html[html.index("<body>"):]
    body = re.sub(r'<p class="steps">.*?</p>', "", body)
    return re.sub(r"<[^>]*>", "", body).count(text)


def check_print(pdf, html, folder, browser):
    """The PDF of the years' page: more than one page, 不明 and every year
    as often as the page shows them (no row repeated at the foot or head of
    a printed page), and each month table whole on one page."""
    path = os.path.join(folder, browser + ".pdf")
    with open(path, "wb") as out:
        out.write(pdf)
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", path, "-"], capture_output=True).stdout.decode()
    sheets = text.split("\f")
    check(len([sheet for sheet in sheets if sheet.strip()]) > 2, "the years' page printed on %d pages" % len(sheets))
    for label in ["不明"] + ["%d年" % year for year in (1901, 1940, 1980)]:
        check(text.count(label) == printed_text(html, label),
              "%s printed %d times, on the page %d times" % (label, text.count(label), printed_text(html, label)))
    for number, sheet in enumerate(sheets):
        firsts = len(re.findall(r"(?<![0-9])1月", sheet))
        lasts = sheet.count("12月")
        check(firsts == lasts, "printed page %d holds %d January rows and %d December rows" % (number + 1, firsts, lasts))


def pdftotext_missing():
    return shutil.which("pdftotext") is None


# --- Chromium ----------------------------------------------------------------

def attributes(browser, node):
    flat = browser.call("DOM.getAttributes", nodeId=node)["attributes"]
    return dict(zip(flat[0::2], flat[1::2]))


def select_all(browser, node, selector):
    return browser.call("DOM.querySelectorAll", nodeId=node, selector=selector)["nodeIds"]


def content_width(browser, node):
    quad = browser.call("DOM.getBoxModel", nodeId=node)["model"]["content"]
    return quad[2] - quad[0]


def border_box(browser, node):
    quad = browser.call("DOM.getBoxModel", nodeId=node)["model"]["border"]
    return quad[0], quad[1], quad[4], quad[5]


def style(browser, node, name):
    computed = browser.call("CSS.getComputedStyleForNode", nodeId=node)["computedStyle"]
    return next(entry["value"] for entry in computed if entry["name"] == name)


def luminance(color):
    # "rgb(r, g, b)" or "rgba(r, g, b, a)", as computed styles give it.
    parts = [float(part) for part in color[color.index("(") + 1:color.index(")")].split(",")[:3]]
    return pictures.luminance(parts)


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
        check(track_width > 15, "a track %.2f px wide" % track_width)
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


def check_links(browser, document):
    ids = [attributes(browser, node)["id"] for node in select_all(browser, document, "[id]")]
    check(len(ids) == len(set(ids)), "an id twice: %r" % sorted({i for i in ids if ids.count(i) > 1}))
    for link in select_all(browser, document, "a[href]"):
        href = attributes(browser, link)["href"]
        check(href.startswith("#") and href[1:] in ids, "a link that reaches nothing: %r" % href)


def check_fits_chromium(browser, width, label):
    """Nothing wider than the window, no text out of its element's box: the
    layout of every element and text box, at once (DOMSnapshot)."""
    metrics = browser.call("Page.getLayoutMetrics")
    page_width = metrics["cssContentSize"]["width"]
    check(page_width <= width + EDGE_SLACK, "%s at %d px: the page is %.1f px wide" % (label, width, page_width))
    snapshot = browser.call("DOMSnapshot.captureSnapshot", computedStyles=[], includeDOMRects=True)
    strings = snapshot["strings"]
    shot = snapshot["documents"][0]
    nodes, layout = shot["nodes"], shot["layout"]
    parents = nodes["parentIndex"]
    box_of = {node: bounds for node, bounds in zip(layout["nodeIndex"], layout["bounds"])}
    names = nodes["nodeName"]
    for node, bounds in box_of.items():
        x, _, w, _ = bounds
        check(x >= -EDGE_SLACK and x + w <= width + EDGE_SLACK,
              "%s at %d px: a <%s> from %.1f to %.1f px" % (label, width, strings[names[node]].lower(), x, x + w))
    for layout_index, bounds in zip(shot["textBoxes"]["layoutIndex"], shot["textBoxes"]["bounds"]):
        text_node = layout["nodeIndex"][layout_index]
        parent = parents[text_node]
        while parent >= 0 and parent not in box_of:
            parent = parents[parent]
        px, _, pw, _ = box_of[parent]
        x, _, w, _ = bounds
        check(x >= px - EDGE_SLACK and x + w <= px + pw + EDGE_SLACK,
              "%s at %d px: text from %.1f to %.1f px in a <%s> from %.1f to %.1f px"
              % (label, width, x, x + w, strings[names[parent]].lower(), px, px + pw))
    return page_width


def set_width(browser, width, height=900):
    browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)


def open_page(browser, url):
    browser.call("Page.navigate", url=url)
    browser.wait_for("Page.loadEventFired")
    return browser.call("DOM.getDocument", depth=-1)["root"]["nodeId"]


def clip_picture(browser, box):
    x0, y0, x1, y1 = box
    data = browser.call("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                        clip={"x": x0, "y": y0, "width": x1 - x0, "height": y1 - y0, "scale": 1})["data"]
    return pictures.read_png(base64.b64decode(data))


def check_bars_seen(browser, document, look):
    """The fill of the longest bar at a glance stands out from its track
    and the page: most of its pixels differ from the page's colour."""
    fill = select_all(browser, document, "table.overview tr[data-year] td.bar.books .fill")
    widths = [content_width(browser, node) for node in fill]
    longest = fill[widths.index(max(widths))]
    x0, y0, x1, y1 = border_box(browser, longest)
    around = clip_picture(browser, (x0 - 2, y0 - 6, x1 + 2, y1 + 6))  # the page above and below the bar
    page = around.pixel(0, 0)
    inside = [around.pixel(x, y) for y in range(7, around.height - 7) for x in range(3, around.width - 3)]
    seen = sum(1 for rgb in inside if max(abs(a - b) for a, b in zip(rgb, page)) > 60)
    check(inside and seen >= 0.8 * len(inside),
          "%s: %d of the %d pixels of a bar stand out from the page %r" % (look, seen, len(inside), page))
    return seen


def check_bold_chromium(browser, document):
    for selector in ("h2", "tr[data-month] th", "thead th", "tr.total th"):
        node = select_all(browser, document, selector)[0]
        check(int(style(browser, node, "font-weight")) >= 700, "%s is not bold" % selector)
    boxes = [border_box(browser, select_all(browser, document, "#" + name)[0]) for name in ("plain", "bold")]
    plain, bold = [pictures.ink(clip_picture(browser, box)) for box in boxes]
    check(bold >= BOLD_HEAVIER * plain, "bold text draws %d pixels of ink, plain text %d" % (bold, plain))
    return plain, bold


def check_japanese_font(browser, document):
    families = japanese_families()
    seen = set()
    for selector in ("#years h2", "tr[data-month] th", "table.grand th"):
        node = select_all(browser, document, selector)[0]
        fonts = browser.call("CSS.getPlatformFontsForNode", nodeId=node)["fonts"]
        used = {font["familyName"] for font in fonts if font["glyphCount"] > 0}
        check(used & families, "%s drawn in %r, none of them a Japanese font (%r)" % (selector, used, families))
        seen |= used
    return seen


def media(browser, kind="", **features):
    browser.call("Emulation.setEmulatedMedia", media=kind,
                 features=[{"name": name.replace("_", "-"), "value": value} for name, value in features.items()])


def check_looks(browser, document):
    body = select_all(browser, document, "body")[0]
    fill = select_all(browser, document, "tr[data-month] .fill")[0]
    section = select_all(browser, document, "section.year")[0]
    light = luminance(style(browser, body, "background-color"))
    check(light > 0.8 and luminance(style(browser, body, "color")) < 0.3, "the light look is not light")
    check_bars_seen(browser, document, "the light look")

    media(browser, prefers_color_scheme="dark")
    check(luminance(style(browser, body, "background-color")) < 0.2, "the dark look is not dark")
    check(luminance(style(browser, body, "color")) > 0.7, "the dark look's text is not light")
    check_bars_seen(browser, document, "the dark look")

    for scheme in ("light", "dark"):
        media(browser, forced_colors="active", prefers_color_scheme=scheme)
        check_bars_seen(browser, document, "forced colours (%s)" % scheme)

    media(browser, "print", prefers_color_scheme="dark")
    check(style(browser, body, "background-color") in ("rgb(255, 255, 255)", "rgba(0, 0, 0, 0)"),
          "the print look is not on white: " + style(browser, body, "background-color"))
    check(style(browser, body, "color") == "rgb(0, 0, 0)", "the print look's text is not black")
    check(style(browser, fill, "background-color") == "rgb(0, 0, 0)", "the bars do not print black")
    check(style(browser, section, "break-inside") == "avoid", "a year's table may break across pages")
    media(browser)


def run_chromium(chromium, pages, texts, folder):
    from devtools import Browser
    figures = []
    browser = Browser(chromium, folder)
    try:
        targets = [target for target in browser.call("Target.getTargets")["targetInfos"] if target["type"] == "page"]
        check(targets, "no page in the browser")
        browser.session = browser.call("Target.attachToTarget", targetId=targets[0]["targetId"],
                                       flatten=True)["sessionId"]
        for domain in ("Page", "Network", "DOM", "CSS"):
            browser.call(domain + ".enable")
        set_width(browser, 1000)
        document = open_page(browser, pages["sample"])
        requested = [event["params"]["request"]["url"] for event in browser.events
                     if event["method"] == "Network.requestWillBeSent"]
        check(requested == [pages["sample"]], "requests of the page: %r" % requested)
        check(not select_all(browser, document, "script, img, link, iframe"), "the page loads something")
        check_layout(browser, document)
        figures.append("fonts %s" % sorted(check_japanese_font(browser, document)))
        check_looks(browser, document)

        for name in ("sample", "edges", "years"):
            for width in WIDTHS:
                set_width(browser, width)
                document = open_page(browser, pages[name])
                check_links(browser, document)
                drawn = check_fits_chromium(browser, width, name)
                figures.append("%s %d: %.0f" % (name, width, drawn))
                if name != "years":
                    check_layout(browser, document)
                row = select_all(browser, document, "tr[data-month]")[0]
                if width >= WIDE:
                    check(style(browser, row, "display") == "table-row", "%s at %d px: rows not in a table" % (name, width))
        set_width(browser, WIDE)
        document = open_page(browser, pages["edges"])
        for width in range(320, 1281, 16):
            set_width(browser, width)
            page_width = browser.call("Page.getLayoutMetrics")["cssContentSize"]["width"]
            check(page_width <= width + EDGE_SLACK, "edges at %d px: the page is %.1f px wide" % (width, page_width))

        set_width(browser, 1280)
        document = open_page(browser, pages["probe"])
        plain, bold = check_bold_chromium(browser, document)
        figures.append("ink plain %d bold %d" % (plain, bold))

        document = open_page(browser, pages["years"])
        pdf = browser.call("Page.printToPDF", printBackground=False)["data"]
        check_print(base64.b64decode(pdf), texts["years"], folder, "chromium")
    finally:
        browser.close()
    return figures


# --- Firefox -----------------------------------------------------------------

# Run by the test in a sandbox of the page: what stands wider than the
# window or out of its element's box, the ids twice and the links to nothing.
LAYOUT_SCRIPT = r"""(slack) => {
  slack = JSON.parse(slack);
  const width = document.documentElement.clientWidth;
  const faults = [];
  const name = (node) => node.nodeName.toLowerCase() + (node.id ? "#" + node.id : "");
  if (document.documentElement.scrollWidth > width) faults.push("the page is " + document.documentElement.scrollWidth + " px wide");
  for (const element of document.body.querySelectorAll("*")) {
    const box = element.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (box.left < -slack || box.right > width + slack) faults.push(name(element) + " from " + box.left + " to " + box.right);
    if (element.scrollWidth > element.clientWidth + 1 && element.clientWidth > 0) faults.push(name(element) + " holds " + element.scrollWidth + " px in " + element.clientWidth);
  }
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) {
    const text = walker.currentNode;
    if (!text.data.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(text);
    const outer = text.parentElement.getBoundingClientRect();
    for (const box of range.getClientRects()) {
      if (box.left < outer.left - slack || box.right > outer.right + slack) faults.push("text " + JSON.stringify(text.data.slice(0, 20)) + " from " + box.left + " to " + box.right + " in " + name(text.parentElement) + " from " + outer.left + " to " + outer.right);
    }
  }
  const ids = [...document.querySelectorAll("[id]")].map((node) => node.id);
  if (new Set(ids).size !== ids.length) faults.push("an id twice");
  for (const link of document.querySelectorAll("a[href]")) {
    const href = link.getAttribute("href");
    if (!href.startsWith("#") || !document.getElementById(href.slice(1))) faults.push("a link that reaches nothing: " + href);
  }
  const loads = document.querySelectorAll("script, img, link, iframe").length;
  if (loads) faults.push(loads + " elements that load");
  const tables = [...document.querySelectorAll("tr[data-month]")].map((row) => getComputedStyle(row).display);
  return JSON.stringify({faults: faults.slice(0, 5), width: document.documentElement.scrollWidth, rows: tables[0]});
}"""

# Each bar's fill against its value's part of its total times its track.
BARS_SCRIPT = r"""(slack) => {
  slack = JSON.parse(slack);
  const faults = [];
  let checked = 0;
  const bar = (cell, value, total) => {
    const track = cell.querySelector(".track"), fill = cell.querySelector(".fill");
    if (total === 0) { if (fill) faults.push("a bar without a total"); return; }
    const inner = parseFloat(getComputedStyle(track).width);  // its content box, unrounded
    const expected = inner * Math.min(Math.max(value, 0), total) / total;
    const drawn = fill.getBoundingClientRect().width;
    checked++;
    if (inner < 15 || Math.abs(drawn - expected) > slack) faults.push("a bar of " + value + " / " + total + " drawn " + drawn + " px in a track of " + inner + ", not " + expected);
  };
  for (const section of document.querySelectorAll("section.year:not(#undated)")) {
    const total = section.querySelector("tr.total");
    const totals = [Number(total.dataset.books) % 2 ** 32, Number(total.dataset.yen)];
    for (const row of section.querySelectorAll("tr[data-month]")) {
      const cells = row.querySelectorAll("td.bar");
      bar(cells[0], Number(row.dataset.books), totals[0]);
      bar(cells[1], Number(row.dataset.yen), totals[1]);
    }
  }
  const years = [...document.querySelectorAll("tr[data-year]:not([data-month])")];
  const most = ["books", "yen"].map((key) => Math.max(...years.map((row) => Number(row.dataset[key]))));
  for (const row of years) {
    const cells = row.querySelectorAll("td.bar");
    bar(cells[0], Number(row.dataset.books), most[0]);
    bar(cells[1], Number(row.dataset.yen), most[1]);
  }
  return JSON.stringify({faults: faults.slice(0, 5), checked: checked});
}"""

BOXES_SCRIPT = r"""(ids) => JSON.stringify(JSON.parse(ids).map((id) => {
  const box = document.getElementById(id).getBoundingClientRect();
  return [box.left, box.top, box.right, box.bottom];
}))"""

BOLD_SCRIPT = r"""(selectors) => JSON.stringify(JSON.parse(selectors).map(
  (selector) => Number(getComputedStyle(document.querySelector(selector)).fontWeight)))"""


def colour_pixels(blocks, colour, tolerance=3):
    return sum(count for rgb, count in blocks.items() if max(abs(a - b) for a, b in zip(rgb, colour)) <= tolerance)


def check_drawn(png, look, bar_colours):
    """A screenshot with text (its ink) and the bars (solid blocks of their colours)."""
    picture = pictures.read_png(png)
    blocks = pictures.solid_blocks(picture)
    text = pictures.ink(picture)
    check(text > 2000, "%s: %d pixels of text" % (look, text))
    if bar_colours:
        for colour in bar_colours:
            found = colour_pixels(blocks, colour)
            check(found > 200, "%s: %d pixels of bars in %r; blocks %r" % (look, found, colour, sorted(blocks.items())[:8]))
        return "%s %dx%d: text %d, bars %s" % (look, picture.width, picture.height, text,
                                               [colour_pixels(blocks, colour) for colour in bar_colours])
    # Forced colours: the bars in the theme's colours, whatever they are:
    # solid blocks other than the page's and the table heads'.
    found = sum(blocks.values())
    check(found > 400, "%s: bars not drawn, blocks %r" % (look, sorted(blocks.items())[:8]))
    return "%s %dx%d: text %d, solid blocks %s" % (look, picture.width, picture.height, text, blocks)


def run_firefox(firefox, pages, texts, folder):
    import bidi
    figures = []
    # Its own headless screenshots, then the same in the dark look and in
    # forced colours (Firefox's preferences for them: a dark system theme; page colours
    # overridden always = forced colours).
    for width in (1280, 390):
        png = bidi.screenshot(firefox, folder, pages["sample"], width, 1000, name="light-%d" % width)
        figures.append(check_drawn(png, "--screenshot at %d" % width, [BOOKS_COLOUR, YEN_COLOUR]))
        png = bidi.screenshot(firefox, folder, pages["sample"], width, 1000, name="dark-%d" % width,
                              preferences={"ui.systemUsesDarkTheme": 1})
        figures.append(check_drawn(png, "dark --screenshot at %d" % width, [DARK_BOOKS_COLOUR, DARK_YEN_COLOUR]))
        png = bidi.screenshot(firefox, folder, pages["sample"], width, 1000, name="forced-%d" % width,
                              preferences={"browser.display.document_color_use": 2})
        figures.append(check_drawn(png, "forced colours --screenshot at %d" % width, None))
    try:
        browser = bidi.Firefox(firefox, folder)
    except CannotStart as reason:
        print("\n".join(figures))
        skip("Firefox's WebDriver BiDi cannot be driven here (its screenshots were checked): %s" % reason)
    try:
        for name in ("sample", "edges", "years"):
            for width in WIDTHS:
                browser.open(pages[name], width, 900)
                laid = browser.evaluate(LAYOUT_SCRIPT, EDGE_SLACK)
                check(not laid["faults"], "%s at %d px in Firefox: %s" % (name, width, laid["faults"]))
                figures.append("%s %d: %s" % (name, width, laid["width"]))
                if width >= WIDE:
                    check(laid["rows"] == "table-row", "%s at %d px: rows not in a table" % (name, width))
                if name != "years":
                    bars = browser.evaluate(BARS_SCRIPT, WIDTH_SLACK)
                    check(not bars["faults"] and bars["checked"] > 12, "%s at %d px in Firefox: %s" % (name, width, bars))
            if name == "sample":
                browser.open(pages[name], 1280, 1000)
                figures.append(check_drawn(browser.screenshot(), "BiDi screenshot at 1280", [BOOKS_COLOUR, YEN_COLOUR]))
        browser.open(pages["probe"], 1280, 900)
        weights = browser.evaluate(BOLD_SCRIPT, ["h2", "tr[data-month] th", "thead th", "tr.total th"])
        check(min(weights) >= 700, "not bold in Firefox: %r" % weights)
        boxes = browser.evaluate(BOXES_SCRIPT, ["plain", "bold"])
        shot = pictures.read_png(browser.screenshot())
        plain, bold = [pictures.ink(shot, [int(round(v)) for v in box]) for box in boxes]
        check(bold >= BOLD_HEAVIER * plain, "bold text draws %d pixels of ink in Firefox, plain text %d" % (bold, plain))
        figures.append("ink plain %d bold %d" % (plain, bold))
        browser.open(pages["years"], 1280, 900)
        check_print(browser.print_pdf(), texts["years"], folder, "firefox")
    finally:
        browser.close()
    return figures


def main():
    kind, tqvtotal, source = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    names = {"chromium": ("chromium", "chromium-browser"), "firefox": ("firefox-esr", "firefox")}[kind]
    program = next((shutil.which(name) for name in names if shutil.which(name)), None)
    if program is None:
        skip("needs %s (tools/test.sh installs it)" % names[0])
    if not japanese_families():
        skip("needs a Japanese font (fonts-noto-cjk; tools/test.sh installs it)")
    if pdftotext_missing():
        skip("needs pdftotext (poppler-utils; tools/test.sh installs it)")
    with tempfile.TemporaryDirectory(prefix="tovix-page-") as folder:
        pages, texts = make_pages(tqvtotal, source, folder)
        try:
            figures = (run_chromium if kind == "chromium" else run_firefox)(program, pages, texts, folder)
        except CannotStart as reason:
            skip("%s cannot start here: %s" % (names[0], reason))
    print("\n".join(figures))
    print("report page laid out and printed as it should be in " + names[0])


if __name__ == "__main__":
    try:
        main()
    except Fault as fault:
        print("FAILED:", fault)
        sys.exit(1)
