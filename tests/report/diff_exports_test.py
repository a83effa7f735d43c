#!/usr/bin/env python3
"""Reads the CPU profiles a comparison writes beside diff.html with go tool
pprof: both have the same sample types, and
go tool pprof -top -symbolize=none -sample_index=share -diff_base=diff-before.cpu.pb.gz diff-after.cpu.pb.gz
lists each method's change of its self share, in points, as the page's
methods table gives it (read from the page's data), and no other.
-symbolize=none keeps pprof from cutting the signature off some Java names
(its demangling), which would merge overloads the exports keep apart.

usage: diff_exports_test.py --go GO FOLDER
"""

import argparse
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_folder  # noqa: E402
from browser_test import Checks  # noqa: E402
from diff_browser_test import common  # noqa: E402
from exports_test import pprof  # noqa: E402


def page_data(folder):
    with open(os.path.join(folder, "diff.html"), encoding="utf-8") as f:
        found = re.search(r'<script type="application/json" id="report-data">(.*?)</script>', f.read(), re.DOTALL)
    return json.loads(found.group(1))  # the page's JSON writer escapes "<": the element holds it whole


def page_changes(data):
    """{export name: self change in points} of the page's methods, those that changed."""
    names = data["names"]
    before = data["summary"]["before"]["treeSamples"]
    after = data["summary"]["after"]["treeSamples"]
    # The exports name a hidden class as both runs share it (common), and keep a signature where
    # another method of both runs has the same short name: the page may list only the most changed.
    every = set()
    for side in ("before", "after"):
        every |= report_folder.all_names(report_folder.CpuReport(data["summary"][side]["folder"]).merged())
    frames = report_folder.export_names({common(name) for name in every})
    changes = {}
    for name, _, self_before, _, self_after in (row[:5] for row in data["methods"]["rows"]):
        change = 100.0 * ((self_after / after if after else 0) - (self_before / before if before else 0))
        if abs(change) > 1e-9:
            changes[frames[common(names[name])]] = change
    return changes


def diff_rows(output):
    """[(name, flat percent with its sign)] of pprof's -top listing, in its order."""
    rows = []
    for line in output.splitlines():
        # pprof writes small percentages with an exponent: 8e-05%.
        number = r"-?[\d.]+(?:e[-+]?\d+)?"
        found = re.match(r"\s*(%s)\S*\s+(%s)%%\s+%s%%\s+%s\S*\s+%s%%\s+(.+)$" % ((number,) * 5), line)
        if found and float(found.group(1)) != 0:
            sign = -1 if found.group(1).startswith("-") else 1
            rows.append((found.group(3), sign * float(found.group(2))))
    return rows


def sample_types(go, path):
    raw = pprof(go, path, "-raw")
    found = re.search(r"^Samples:\n(.*)$", raw, re.MULTILINE)
    return found.group(1).split() if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--go", required=True)
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    before = os.path.join(folder, "diff-before.cpu.pb.gz")
    after = os.path.join(folder, "diff-after.cpu.pb.gz")
    checks = Checks()
    types = [sample_types(args.go, path) for path in (before, after)]
    checks.check("both profiles have the same sample types in the same order", types[0] and types[0] == types[1],
                 types)
    output = pprof(args.go, after, "-top", "-nodecount=100000", "-symbolize=none", "-sample_index=share",
                   "-diff_base=" + before)
    rows = diff_rows(output)
    expected = page_changes(page_data(folder))
    listed = dict(rows)
    off = {name: (listed.get(name), change) for name, change in expected.items()
           if name not in listed or abs(listed[name] - change) > 0.006}
    checks.check("pprof -sample_index=share -diff_base gives each method's change of self share, as the page does",
                 expected and not off, (off, output[:800]))
    data = page_data(folder)
    others = {name: change for name, change in listed.items() if name not in expected}
    if data["methods"]["count"] == len(data["methods"]["rows"]):
        checks.check("pprof lists no change the page does not", not others, sorted(others))
    else:
        # The page keeps the most changed methods of a big comparison: what it leaves out changed less.
        least = min((abs(change) for change in expected.values()), default=0.0)
        checks.check("pprof's changes the page leaves out are smaller than those it lists",
                     all(abs(change) <= least + 0.011 for change in others.values()), (least, others))
    # pprof prints two decimals: sizes that differ by less than its rounding may come in either order.
    sizes = sorted((abs(change) for change in expected.values()), reverse=True)
    shown = [abs(change) for name, change in rows if name in expected]
    checks.check("pprof's top list is the page's methods by the size of their change",
                 len(shown) == len(sizes) and all(abs(a - b) <= 0.011 for a, b in zip(shown, sizes)),
                 (shown, sizes))
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
