#!/usr/bin/env python3
"""Writes a report folder whose call tree and allocation-site tree are one
recursion far deeper than any stack a recursive walk of them could use, and
renders it with the report command: the renderer, its exports and the page
must read such trees with stacks of their own, and keep their first 2,048
levels, the deeper ones folded into the deepest kept.

The thread "deep" runs main > down > down > ... DEPTH levels deep, 3 samples;
at level BRANCH, down also calls log (1 sample), and the innermost down ends
the other 2. The type app.Deep$Cell is allocated at the bottom of the same
recursion, and by log at level BRANCH.

usage: deep_folder.py --java JAVA --jar FRONTEND_JAR FOLDER
"""

import argparse
import os
import shutil
import subprocess
import sys

DEPTH = 30000  # deeper than the flame graph's view of all threads keeps (20,000 nodes)
BRANCH = 10
MAIN = "app.Deep.main(([Ljava/lang/String;)V)"
DOWN = "app.Deep.down((I)V)"
LOG = "app.Deep.log((I)V)"
TYPE = "app.Deep$Cell"


def call_tree():
    """cpu.txt's call-tree lines: a node, then its children between brackets."""
    lines = ["CallTree|0|deep|%s|3|30|0" % MAIN, "begin children"]
    for level in range(1, DEPTH + 1):
        samples = 3 if level <= BRANCH else 2
        own = 20 if level == DEPTH else 0
        lines += ["CallTree|%d|deep|%s|%d|%d|%d" % (level, DOWN, samples, 10 * samples, own), "begin children"]
    for level in range(DEPTH, BRANCH, -1):
        lines.append("end children")
    lines += ["CallTree|%d|deep|%s|1|10|10" % (BRANCH + 1, LOG), "begin children", "end children"]
    lines += ["end children"] * (BRANCH + 1)
    return lines


def sampling_report():
    # The agent bills down once per frame: every level's samples.
    billed = 3 * BRANCH + 2 * (DEPTH - BRANCH)
    methods = [(MAIN, 3, 0, 30, 0, ""), (DOWN, billed, 2, 10 * billed, 20, "7:2"), (LOG, 1, 1, 10, 10, "9:1")]
    lines = ["AllMethods|%d|all|%s|%d|%d|%d|%d|%s" % ((i,) + method) for i, method in enumerate(methods)]
    lines.append("Thread|deep|300")
    lines += ["Method|%d|deep|%s|%d|%d|%d|%d|%s" % ((i,) + method) for i, method in enumerate(methods)]
    return lines + call_tree()


def site_tree():
    """The type's sites: "name objects bytes ownObjects ownBytes", callees between "+" and "-"."""
    lines = ["??? 2000 48000 0 0", "+"]
    for level in range(1, DEPTH + 1):
        objects = 2000 if level <= BRANCH else 1500
        own = (1500, 36000) if level == DEPTH else (0, 0)
        lines += ["%s %d %d %d %d" % ((DOWN, objects, 24 * objects) + own), "+"]
    lines += ["-"] * (DEPTH - BRANCH)
    lines += ["%s 500 12000 500 12000" % LOG, "+", "-"]
    return lines + ["-"] * (BRANCH + 1)


def write(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--java", required=True)
    parser.add_argument("--jar", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    shutil.rmtree(args.folder, ignore_errors=True)
    os.makedirs(os.path.join(args.folder, "sites"))
    write(os.path.join(args.folder, "cpu.txt"), sampling_report())
    write(os.path.join(args.folder, "heap.txt"), ["%s 2000 48000" % TYPE])
    write(os.path.join(args.folder, "sites", TYPE + ".txt"), site_tree())
    page = subprocess.run([args.java, "-jar", args.jar, "report", args.folder], capture_output=True, text=True,
                          timeout=120)
    sys.stderr.write(page.stderr[:4000])  # a stack overflow's trace is long; its top says enough
    if page.returncode != 0 or not os.path.getsize(os.path.join(args.folder, "report.html")):
        print("the report command failed on the deep folder (%d)" % page.returncode)
        return 1
    print(page.stdout.strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
