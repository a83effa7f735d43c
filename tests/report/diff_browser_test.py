#!/usr/bin/env python3
"""Opens a rendered comparison, FOLDER/diff.html of BEFORE and AFTER, in
headless Chromium and reads it as a reader would: no script error, the
after-run's frames as wide as their samples, each frame coloured by the
change of its share where that is beyond chance (red grew, blue shrank,
amber new; by the oracle's own two-proportion test, corrected as the page
says), the tooltip's shares, the search, the paths gone from after, the
methods table sorted by the change of the self share (beyond chance first)
with new and gone marked, the threads that ended or were born, and a
screenshot that shows something. BEFORE and AFTER are read on their own
(report_folder) as the oracle.

usage: diff_browser_test.py [--screenshot PNG] [--hover NAME] [--search TEXT] [--kinds K,..] [--most-coloured N]
                            BEFORE AFTER FOLDER
"""

import argparse
import math
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_folder  # noqa: E402
from browser_test import Checks, browser, check_console, check_screenshot, check_search, check_widths  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

CONFIDENCE = 0.99  # the page colours a change where sampling alone gives it less than 1% of the time
LEAST_TESTED = 8  # samples in both runs together below which a share is not tested
HIDDEN_CLASS_ADDRESS = re.compile(r"\.0x[0-9a-fA-F]+(?=[.(\[]|$)")
LAMBDA_NUMBER = re.compile(r"(\$\$Lambda)\$\d+")


def common(name):
    """The name both runs give a frame: a hidden class's address and a lambda's number differ from run to run."""
    return LAMBDA_NUMBER.sub(r"\1", HIDDEN_CLASS_ADDRESS.sub("", name))


def common_names(report):
    """The report with every frame named as common() gives it, so that its trees merge as the page's do."""
    pending = list(report.threads)
    while pending:
        node = pending.pop()
        for child in node.children:
            child.name = common(child.name)
            pending.append(child)
    return report


def by_depth_and_name(root):
    """{(depth, name): samples} of the tree's nodes; a key met twice maps to None (ambiguous)."""
    found = {}
    pending = [(child, 1) for child in root.children]
    while pending:
        node, depth = pending.pop()
        key = (depth, node.name)
        found[key] = None if key in found else node.samples
        pending.extend((child, depth + 1) for child in node.children)
    return found


def share_text(part, whole):
    """As the page's share(): one decimal from 10% on, two below."""
    if not whole:
        return "0%"
    percent = 100.0 * part / whole
    return ("%.1f%%" if percent >= 10 else "%.2f%%") % percent


def points_text(change):
    value = 100.0 * change
    sign = "+" if value > 0 else "\u2212" if value < 0 else "\u00b1"
    return "%s%.2f pts" % (sign, abs(value))


def p_value(x1, n1, x2, n2):
    """The two-proportion z-test's two-sided chance of a change at least this large by sampling alone."""
    pooled = (x1 + x2) / (n1 + n2)
    spread = math.sqrt(pooled * (1 - pooled) * (1 / n1 + 1 / n2))
    return 1.0 if spread == 0 else math.erfc(abs(x2 / n2 - x1 / n1) / spread / math.sqrt(2))


def adjusted(p_values):
    """{key: Benjamini-Hochberg adjusted p} of {key: p}."""
    order = sorted(p_values, key=p_values.get)
    result, least = {}, 1.0
    for rank in range(len(order), 0, -1):
        least = min(least, p_values[order[rank - 1]] * len(order) / rank)
        result[order[rank - 1]] = least
    return result


def chances(counts, n1, n2):
    """{key: adjusted chance, None untested} of {key: (before, after)} tested as one family."""
    tested = {key: p_value(b, n1, a, n2) for key, (b, a) in counts.items()
              if n1 > 0 and n2 > 0 and b + a >= LEAST_TESTED}
    q = adjusted(tested)
    return {key: q.get(key) for key in counts}


def beyond_chance(chance):
    return chance is not None and chance < 1 - CONFIDENCE


def path_counts(before, after):
    """{path: (before samples, after samples)} of every path either merged tree has, names merged alike."""
    counts = {}
    for side, root in ((0, before), (1, after)):
        pending = [(child, (child.name,)) for child in root.children]
        while pending:
            node, path = pending.pop()
            pair = list(counts.get(path, (0, 0)))
            pair[side] += node.samples
            counts[path] = tuple(pair)
            pending.extend((child, path + (child.name,)) for child in node.children)
    return counts


def expected_kinds(before, after):
    """{(depth, name): the kind of change the page must draw}; a key of two different kinds maps to None."""
    old_total, new_total = before.total_samples(), after.total_samples()
    counts = path_counts(before.merged(), after.merged())
    chance = chances(counts, old_total, new_total)
    kinds = {}
    for path, (b, a) in counts.items():
        if a == 0:
            continue
        change = a / new_total - (b / old_total if old_total else 0)
        new = b == 0
        if not (beyond_chance(chance[path]) or (new and not old_total)):
            kind = "same"
        else:
            kind = "new" if new else "grew" if change > 0 else "shrank"
        key = (len(path), path[-1])
        kinds[key] = kind if kinds.get(key, kind) == kind else None
    return kinds


def drawn_frames(driver):
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#flame .frame')).map(f => ({
          name: f.dataset.name, depth: Number(f.dataset.depth),
          rgb: getComputedStyle(f).backgroundColor.match(/\\d+/g).slice(0, 3).map(Number)}));""")


def colour_kind(rgb):
    r, g, b = rgb
    if r > 200 and g > 150 and b < 110:
        return "new"
    if r > b + 25:
        return "grew"
    if b > r + 25:
        return "shrank"
    return "same"


def check_colours(checks, driver, before, after, kinds_wanted, most_coloured):
    """Every frame below the root is coloured as its share changed beyond chance, by the oracle's test."""
    expected_of = expected_kinds(before, after)
    wrong, kinds, coloured = [], set(), 0
    for frame in drawn_frames(driver):
        expected = expected_of.get((frame["depth"], common(frame["name"])))
        if frame["depth"] == 0 or expected is None:
            continue
        kinds.add(expected)
        drawn = colour_kind(frame["rgb"])
        coloured += drawn != "same"
        if drawn != expected:
            wrong.append((frame, expected))
    checks.check("every frame is coloured by the change of its share beyond chance", not wrong, wrong[:4])
    if kinds_wanted:
        checks.check("the runs have frames that " + ", ".join(sorted(kinds_wanted)), kinds_wanted <= kinds, kinds)
    if most_coloured is not None:
        checks.check("at most %d frames coloured beyond about the same" % most_coloured, coloured <= most_coloured,
                     coloured)
    print("frames coloured beyond about the same: %d" % coloured)


def check_tooltip(checks, driver, before, after, name):
    old, new = by_depth_and_name(before.merged()), by_depth_and_name(after.merged())
    depth = next(d for (d, n) in new if n == name)
    frame = driver.find_element(By.CSS_SELECTOR, '#flame .frame[data-depth="%d"][data-name="%s"]' % (depth, name))
    ActionChains(driver).move_to_element(frame).perform()
    tip = driver.find_element(By.ID, "flame-tip").text
    b, a = old.get((depth, name), 0), new[(depth, name)]
    change = a / after.total_samples() - b / before.total_samples()
    wanted = ["before: {:,} samples ({})".format(b, share_text(b, before.total_samples())),
              "after: {:,} samples ({})".format(a, share_text(a, after.total_samples())),
              "change of share: " + points_text(change)]
    checks.check("the tooltip of %s gives both shares and the change" % name,
                 all(line in tip for line in wanted), (tip, wanted))


def check_gone(checks, driver, before, after):
    """The outermost frames of the before-run's paths that the after-run lacks are listed."""
    gone = set()
    pending = [(before.merged(), after.merged())]
    while pending:
        old, new = pending.pop()
        for child in old.children:
            same = next((c for c in new.children if c.name == child.name), None)
            if same is None:
                gone.add(child.name)
            else:
                pending.append((child, same))
    listed = {common(code.text) for code in driver.find_elements(By.CSS_SELECTOR, "#gone-list code")}
    if not gone:
        # Two real runs may well sample the same paths: then the page must say so.
        said = "No frame of the before-run is gone" in driver.find_element(By.ID, "flame-gone").text
        checks.check("no path is gone from after, and the page says so", said and not listed, listed)
        return
    # A big comparison lists the first of its gone paths only, and says how many there are.
    complete = page_value(driver, "flame[0].goneCount") == len(listed)
    checks.check("the paths gone from after are listed", gone and (listed == gone if complete else listed <= gone),
                 (listed, gone))


def page_value(driver, path):
    """A value of the page's data, as data.PATH; the whole data of a big comparison is too big to hand over."""
    return driver.execute_script("return JSON.parse(document.getElementById('report-data').textContent)."
                                 + path + ";")


def table_rows(driver, table):
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#' + arguments[0] + ' tbody tr')).map(row => ({
          name: row.children[0].firstChild.textContent,
          status: (row.querySelector('.status') || {}).textContent || '',
          values: Array.from(row.children).slice(1).map(td => Number(td.dataset.value)),
          sureness: (row.children[3] && row.children[3].querySelector('.sureness') || {}).textContent || '',
          change_class: row.children[3] ? row.children[3].className : ''}));""", table)


def show_all_rows(driver, table):
    """Clicks the table's "Show all" button where it shows only the first rows."""
    driver.execute_script("""
        let next = document.getElementById(arguments[0]).nextElementSibling;
        while (next && !next.matches('button.more')) next = next.nextElementSibling;
        if (next && !next.hidden) next.click();""", table)


def check_methods(checks, driver, before, after):
    old = report_folder.self_samples_by_method(before.merged())
    new = report_folder.self_samples_by_method(after.merged())
    show_all_rows(driver, "methods-table")
    rows = table_rows(driver, "methods-table")
    changes = [row["values"][2] for row in rows]
    on_stack_old = report_folder.samples_by_method(before.merged())
    on_stack_new = report_folder.samples_by_method(after.merged())
    n1, n2 = before.total_samples(), after.total_samples()
    chance = chances({name: (old.get(name, 0), new.get(name, 0)) for name in set(old) | set(new)}, n1, n2)
    total_chance = chances({name: (on_stack_old.get(name, 0), on_stack_new.get(name, 0))
                            for name in set(on_stack_old) | set(on_stack_new)}, n1, n2)
    beyond = [beyond_chance(chance.get(common(row["name"]))) for row in rows]
    # Self beyond chance first, then total only (slower in the callees), then the rest.
    ranks = [2 if b else 1 if beyond_chance(total_chance.get(common(row["name"]))) else 0
             for row, b in zip(rows, beyond)]
    order = [(-rank, -c) for rank, c in zip(ranks, changes)]
    checks.check("the methods table is sorted by the change of the self share, those beyond chance first, growth first",
                 len(changes) > 1 and order == sorted(order), list(zip(ranks, changes)))
    marked = [row for row, b in zip(rows, beyond)
              if ("within chance" in row["sureness"] or "too few" in row["sureness"]) == b or
              (" grew" in row["change_class"] or " shrank" in row["change_class"]) != (b and row["values"][2] != 0)]
    checks.check("each self change says whether it is beyond chance, and only those are coloured", not marked,
                 marked[:3])
    wrong = [row for row in rows
             if abs(row["values"][2] - (new.get(common(row["name"]), 0) / after.total_samples()
                                        - old.get(common(row["name"]), 0) / before.total_samples())) > 1e-9]
    checks.check("each method's self change is its after share less its before share", not wrong, wrong[:3])
    marks = {common(row["name"]): row["status"] for row in rows}
    expected = {name: "new" if name not in on_stack_old else "gone" if name not in on_stack_new else ""
                for name in set(on_stack_old) | set(on_stack_new)}
    if page_value(driver, "methods.count") > len(rows):
        # The page holds the most changed methods of a big comparison only.
        expected = {name: mark for name, mark in expected.items() if name in marks}
    checks.check("a method of one run alone is marked new or gone", marks and marks == expected,
                 sorted(set(marks.items()) ^ set(expected.items())))
    driver.find_element(By.CSS_SELECTOR, '#methods-table th[data-column="3"] button').click()
    rank_of = {row["name"]: rank for row, rank in zip(rows, ranks)}
    up = [(-rank_of[row["name"]], row["values"][2]) for row in table_rows(driver, "methods-table")]
    checks.check("a click sorts by the change the other way, shrinkage first, beyond chance still first",
                 up == sorted(up), up)


def check_threads(checks, driver, before, after):
    old = {thread.name for thread in before.threads}
    new = {thread.name for thread in after.threads}
    show_all_rows(driver, "threads-table")
    marks = {row["name"]: row["status"] for row in table_rows(driver, "threads-table")}
    expected = {name: "ended" if name not in new else "born" if name not in old else "" for name in old | new}
    checks.check("threads of one run alone are marked ended or born", marks == expected, (marks, expected))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screenshot", help="where to keep the screenshot (default: FOLDER/diff.png)")
    parser.add_argument("--hover", default="app.Parser.parse(()V)", help="a frame whose tooltip is checked")
    parser.add_argument("--search", default="app.Parser.parse")
    parser.add_argument("--kinds", default="grew,shrank,new",
                        help="the kinds of change the runs must have frames of, by commas (none: \"\")")
    parser.add_argument("--most-coloured", type=int, help="the most frames the page may colour beyond about the same")
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("folder")
    args = parser.parse_args()
    before = common_names(report_folder.CpuReport(os.path.abspath(args.before)))
    after = common_names(report_folder.CpuReport(os.path.abspath(args.after)))
    checks = Checks()
    with browser() as driver:
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "diff.html"))
        check_console(checks, driver)
        check_widths(checks, driver, after)
        check_colours(checks, driver, before, after, {kind for kind in args.kinds.split(",") if kind},
                      args.most_coloured)
        check_tooltip(checks, driver, before, after, args.hover)
        check_search(checks, driver, after, args.search)
        check_gone(checks, driver, before, after)
        check_methods(checks, driver, before, after)
        check_threads(checks, driver, before, after)
        check_screenshot(checks, driver, args.screenshot or os.path.join(args.folder, "diff.png"))
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
