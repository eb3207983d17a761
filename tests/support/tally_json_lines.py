#!/usr/bin/env python3
"""Reads the JSON tally of tqvtotal on standard input with Python's own
parser, strictly (UTF-8 only, no duplicate keys, no NaN or Infinity, no
floats, the keys and their order as documented), and prints it as lines
the tests compare:

    format NUMBER
    revision TEXT
    file RECORDS NAME_AS_UTF8_HEX
    month YEAR MONTH BOOKS YEN
    undated BOOKS YEN
    total BOOKS YEN

Anything else ends with status 1 and the reason on standard error."""
import json
import sys


def pairs(items):
    keys = [key for key, _ in items]
    if len(keys) != len(set(keys)):
        raise ValueError("duplicate key in " + repr(keys))
    return items  # a list of pairs keeps the order


def refuse(text):
    raise ValueError("not a JSON number this output has: " + text)


def fields(pairs_list, names):
    keys = [key for key, _ in pairs_list]
    if keys != names:
        raise ValueError("keys %r, expected %r" % (keys, names))
    values = [value for _, value in pairs_list]
    return values


def count(value):
    if type(value) is not int or value < 0 or value > 0xFFFFFFFF:
        raise ValueError("not an unsigned 32-bit count: %r" % (value,))
    return value


def main():
    text = sys.stdin.buffer.read().decode("utf-8", errors="strict")
    top = json.loads(text, object_pairs_hook=pairs, parse_constant=refuse, parse_float=refuse)
    form, revision, files, months, undated, total = fields(
        top, ["format", "revision", "files", "months", "undated", "total"])
    if form != 1:
        raise ValueError("format %r, expected 1" % (form,))
    print("format", form)
    if type(revision) is not str:
        raise ValueError("revision is no string")
    print("revision", revision)
    for item in files:
        name, records = fields(item, ["name", "records"])
        if type(name) is not str:
            raise ValueError("name is no string")
        print("file", count(records), name.encode("utf-8", errors="strict").hex())
    for item in months:
        print("month", *[count(v) for v in fields(item, ["year", "month", "books", "yen"])])
    print("undated", *[count(v) for v in fields(undated, ["books", "yen"])])
    print("total", *[count(v) for v in fields(total, ["books", "yen"])])


if __name__ == "__main__":
    try:
        main()
    except (ValueError, TypeError, UnicodeError) as error:
        print("tally_json_lines:", error, file=sys.stderr)
        sys.exit(1)
