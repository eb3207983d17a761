#!/usr/bin/env python3
"""Reads the report page of tqvtotal --html on standard input with Python's
own HTML parser and prints what it shows as lines the tests compare:

    total BOOKS YEN                      the grand-total box
    years FIRST LAST                     its years (none without a dated book)
    file RECORDS NAME_AS_UTF8_HEX        each file read
    year Y BOOKS YEN                     each row of the years at a glance
    section Y                            each year's section, in page order
    month Y M BOOKS YEN BOOK_CELLS YEN_CELLS
    yeartotal Y BOOKS YEN                the section's total row
    section undated
    undated BOOKS YEN

On the way it checks what every page must be, and ends with status 1 and
the reason on standard error where it is not: valid UTF-8, <!DOCTYPE html>,
<html lang="ja">, <meta charset="utf-8">, one <style> and no script, no
element that loads anything, no url() and no link but to an id of the page;
no two ids alike; every number shown as text is its data- number with
digits grouped; each row of the years at a glance links to its year's
section (the sections in the same order; of two years that show the same
number, the later has id year-Y-N); each section links to the section below
(前年度), to the one above (次年度) where there is one, and to the years at a
glance; twelve
month rows per year; each bar's width is calc(100% * PART / TOTAL) with
PART the value held to 0 .. TOTAL, TOTAL the year's total (for the years at
a glance, the largest year's), and its share beside it as a percentage."""
import html.parser
import re
import sys

LOADING_TAGS = {"script", "link", "img", "iframe", "frame", "object", "embed", "source", "video",
                "audio", "track", "svg", "math", "picture", "base", "form", "input", "noscript"}
LOADING_ATTRIBUTES = {"src", "srcset", "action", "formaction", "poster", "background", "ping"}
WIDTH = re.compile(r"^width: calc\(100% \* (\d+) / (\d+)\)$")


class Fault(Exception):
    pass


def check(condition, reason):
    if not condition:
        raise Fault(reason)


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children, self.text = tag, dict(attrs), parent, [], ""

    def all(self):
        yield self
        for child in self.children:
            yield from child.all()

    def find(self, predicate):
        return [node for node in self.all() if predicate(node)]

    def words(self):
        return self.text + "".join(child.words() for child in self.children)

    def classes(self):
        return self.attrs.get("class", "").split()


VOID = {"meta", "br", "hr", "img", "link", "input", "source", "track", "wbr", "area", "base", "col", "embed"}


class Tree(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#document", [], None)
        self.current = self.root
        self.doctype = None
        self.styles = []

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        names = [name for name, _ in attrs]
        check(len(names) == len(set(names)), "an attribute twice in <%s>" % tag)
        node = Node(tag, attrs, self.current)
        self.current.children.append(node)
        if tag not in VOID:
            self.current = node

    def handle_endtag(self, tag):
        check(self.current.tag == tag, "</%s> closes <%s>" % (tag, self.current.tag))
        self.current = self.current.parent

    def handle_data(self, data):
        if self.current.tag == "style":
            self.styles.append(data)
        if self.current.children:
            # Text after a child stays in its place among the children.
            self.current.children.append(TextNode(data, self.current))
        else:
            self.current.text += data


class TextNode(Node):
    def __init__(self, data, parent):
        super().__init__("#text", [], parent)
        self.text = data

    def words(self):
        return self.text


def grouped(number):
    return "{:,}".format(number)


def number(node, name):
    value = node.attrs.get(name)
    check(value is not None and re.fullmatch(r"-?\d+", value), "%s of <%s> is no number: %r" % (name, node.tag, value))
    return int(value)


def cells(row):
    return [child for child in row.children if child.tag in ("th", "td")]


def shown_numbers(row, books, yen):
    texts = [cell.words() for cell in cells(row) if "num" in cell.classes()]
    check(texts[:2] == [grouped(books) + " 冊", grouped(yen) + " 円"], "the numbers shown %r are not %d and %d" % (texts, books, yen))


def check_bar(cell, value, total):
    check("bar" in cell.classes(), "no bar cell: %r" % cell.attrs)
    fills = cell.find(lambda node: "fill" in node.classes())
    share = [node.words() for node in cell.find(lambda node: "share" in node.classes())]
    if total == 0:
        check(not fills and share == ["--"], "a bar drawn without a total")
        return
    check(len(fills) == 1, "not one fill in a bar")
    width = WIDTH.match(fills[0].attrs.get("style", ""))
    check(width, "the width of a bar: %r" % fills[0].attrs.get("style"))
    part = min(max(value, 0), total)
    check((int(width.group(1)), int(width.group(2))) == (part, total),
          "a bar of %s for %d of %d" % (width.group(0), value, total))
    tenths = (part * 2000 + total) // (total * 2)
    check(share == ["%d.%d%%" % (tenths // 10, tenths % 10)], "the share %r of %d / %d" % (share, part, total))


def check_steps(sections):
    """Each section's links to its neighbours: 前年度 to the one below it,
    次年度 to the one above it, then the years at a glance."""
    labels = [section.find(lambda node: node.tag == "h2")[0].words() for section in sections]
    for at, section in enumerate(sections):
        steps = section.find(lambda node: "steps" in node.classes())
        check(len(steps) == 1, "not one way on in the section %r" % labels[at])
        expected = []
        if at + 1 < len(sections):
            expected.append(("#" + sections[at + 1].attrs["id"], "前年度 " + labels[at + 1]))
        if at > 0:
            expected.append(("#" + sections[at - 1].attrs["id"], "次年度 " + labels[at - 1]))
        expected.append(("#years", "年別一覧"))
        links = [(link.attrs.get("href"), link.words()) for link in steps[0].find(lambda node: node.tag == "a")]
        check(links == expected, "the way on from %r: %r, not %r" % (labels[at], links, expected))


def check_self_contained(tree):
    check(tree.doctype is not None and tree.doctype.lower() == "doctype html", "no <!DOCTYPE html>")
    top = [node for node in tree.root.children if node.tag != "#text"]
    check(len(top) == 1 and top[0].tag == "html" and top[0].attrs.get("lang") == "ja", "no <html lang=\"ja\">")
    metas = tree.root.find(lambda node: node.tag == "meta" and "charset" in node.attrs)
    check(len(metas) == 1 and metas[0].attrs["charset"] == "utf-8", "no <meta charset=\"utf-8\">")
    check(len(tree.root.find(lambda node: node.tag == "style")) == 1, "not one <style>")
    ids = [node.attrs["id"] for node in tree.root.all() if "id" in node.attrs]
    check(len(ids) == len(set(ids)), "an id twice: %r" % sorted({i for i in ids if ids.count(i) > 1}))
    for node in tree.root.all():
        check(node.tag not in LOADING_TAGS, "a <%s> in the page" % node.tag)
        for name, value in node.attrs.items():
            check(name not in LOADING_ATTRIBUTES and not name.startswith("on"), "%s= in <%s>" % (name, node.tag))
            check("url(" not in (value or ""), "url() in an attribute")
        if "href" in node.attrs:
            href = node.attrs["href"]
            check(href.startswith("#") and href[1:] in ids, "a link outside the page: %r" % href)
    check("url(" not in "".join(tree.styles) and "@import" not in "".join(tree.styles), "the style loads something")


def main():
    text = sys.stdin.buffer.read().decode("utf-8", errors="strict")
    tree = Tree()
    tree.feed(text)
    tree.close()
    check(tree.current is tree.root, "an element left open: <%s>" % tree.current.tag)
    check_self_contained(tree)
    root = tree.root
    out = []

    grand = root.find(lambda node: node.tag == "table" and "grand" in node.classes())
    check(len(grand) == 1, "not one grand-total box")
    row = grand[0].find(lambda node: node.tag == "tr")[0]
    shown_numbers(row, number(row, "data-books"), number(row, "data-yen"))
    out.append("total %d %d" % (number(row, "data-books"), number(row, "data-yen")))
    if "data-first-year" in row.attrs:
        out.append("years %d %d" % (number(row, "data-first-year"), number(row, "data-last-year")))

    for row in root.find(lambda node: node.tag == "tr" and "data-records" in node.attrs):
        name = cells(row)[0].words()
        records = number(row, "data-records")
        check(cells(row)[1].words() == grouped(records) + " 冊", "the records shown of " + name)
        out.append("file %d %s" % (records, name.encode("utf-8").hex()))

    overview = root.find(lambda node: node.tag == "tr" and "data-year" in node.attrs and "data-month" not in node.attrs)
    most = [max([number(row, key) for row in overview] + [0]) for key in ("data-books", "data-yen")]
    for row in overview:
        year, books, yen = number(row, "data-year"), number(row, "data-books"), number(row, "data-yen")
        shown_numbers(row, books, yen)
        bars = [cell for cell in cells(row) if "bar" in cell.classes()]
        check(len(bars) == 2, "not two bars in the row of %d" % year)
        check_bar(bars[0], books, most[0])
        check_bar(bars[1], yen, most[1])
        links = row.find(lambda node: node.tag == "a")
        check(len(links) == 1 and re.fullmatch(r"#year-%d(-[2-9]|-[1-9]\d+)?" % year, links[0].attrs["href"]),
              "no link to the year %d" % year)
        out.append("year %d %d %d" % (year, books, yen))

    sections = root.find(lambda node: node.tag == "section" and "year" in node.classes())
    check([row.find(lambda node: node.tag == "a")[0].attrs["href"] for row in overview] ==
          ["#" + section.attrs.get("id", "") for section in sections[:-1]] and
          sections and sections[-1].attrs.get("id") == "undated",
          "the years at a glance do not link to the sections in their order")
    check_steps(sections)
    for section in sections:
        totals = section.find(lambda node: node.tag == "tr" and "total" in node.classes())
        check(len(totals) == 1, "not one total row in a section")
        total_books, total_yen = number(totals[0], "data-books"), number(totals[0], "data-yen")
        shown_numbers(totals[0], total_books, total_yen)
        if section.attrs.get("id") == "undated":
            check(not section.find(lambda node: "data-month" in node.attrs), "months among the undated books")
            out += ["section undated", "undated %d %d" % (total_books, total_yen)]
            continue
        section_id = re.fullmatch(r"year-(-?\d+)(-\d+)?", section.attrs.get("id", ""))
        check(section_id, "a section id %r" % section.attrs.get("id"))
        year = int(section_id.group(1))
        out.append("section %d" % year)
        months = section.find(lambda node: node.tag == "tr" and "data-month" in node.attrs)
        check([number(row, "data-month") for row in months] == list(range(1, 13)), "not the twelve months")
        for row in months:
            check(number(row, "data-year") == year, "a month of another year in the section of %d" % year)
            books, yen = number(row, "data-books"), number(row, "data-yen")
            shown_numbers(row, books, yen)
            check(cells(row)[0].words() == "%d月" % number(row, "data-month"), "the month's label")
            bars = [cell for cell in cells(row) if "bar" in cell.classes()]
            check(len(bars) == 2, "not two bars in a month row")
            check_bar(bars[0], books, total_books % 2**32)
            check_bar(bars[1], yen, total_yen)
            out.append("month %d %d %d %d %d %d" % (year, number(row, "data-month"), books, yen,
                                                    number(row, "data-book-cells"), number(row, "data-yen-cells")))
        out.append("yeartotal %d %d %d" % (year, total_books, total_yen))
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main()
    except (Fault, UnicodeError, KeyError, IndexError) as error:
        print("tally_page_lines:", error, file=sys.stderr)
        sys.exit(1)
