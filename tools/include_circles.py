#!/usr/bin/env python3
"""Finds include circles between the rooms of a program.

A room is a file together with its header (x.cpp and x.h are one room; a
private header x_part.h of x.cpp belongs to x as well). Every include of
ours between two rooms of the same folder is an arrow; the arrows must never
lead back to where they started.
    include_circles.py FOLDER...
Prints each circle found as "a -> b -> a" and exits 1; silent and 0 when
there is none.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def room_of(path):
    stem = os.path.splitext(path)[0]
    return stem[: -len("_part")] if stem.endswith("_part") else stem


def arrows(folder):
    graph = {}
    program = folder.rstrip("/")
    for top, dirs, names in os.walk(program):
        dirs.sort()
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(top, name), program)
            room = room_of(path)
            graph.setdefault(room, set())
            with open(os.path.join(top, name), encoding="utf-8", errors="replace") as source:
                for target in INCLUDE.findall(source.read()):
                    if not target.startswith(program + "/"):
                        continue
                    used = room_of(target[len(program) + 1:])
                    if used != room:
                        graph[room].add(used)
    return graph


def circles(graph):
    found, state, path = [], {}, []

    def visit(room):
        state[room] = "open"
        path.append(room)
        for used in sorted(graph.get(room, ())):
            if state.get(used) == "open":
                found.append(path[path.index(used):] + [used])
            elif used not in state:
                visit(used)
        path.pop()
        state[room] = "done"

    for room in sorted(graph):
        if room not in state:
            visit(room)
    return found


def main(folders):
    status = 0
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for circle in circles(arrows(folder)):
            print(f"{folder}: include circle " + " -> ".join(circle))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
