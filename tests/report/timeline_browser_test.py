#!/usr/bin/env python3
"""Opens the report.html of a profile with snapshots in headless Chromium and
uses its timeline: the page loads without a script error, the bars add up to
the samples of the windows' collapsed files, a window clicked, a range
dragged and a range picked with the selects each show in the flame graph,
the hot methods and the threads exactly the samples of those windows'
window/cpu.collapsed, an empty window says so, and the clear control gives
the whole run back. A snapshot whose meta.properties says it was taken late,
or after skipped due times, has its window marked in each chart, and the
timeline says how many. With --none, the folder has no snapshots and the page
shows no timeline.

usage: timeline_browser_test.py [--none] FOLDER
"""

import argparse
import collections
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser_test import Checks, browser, check_console, frames  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


def window_stacks(folder):
    """Per snapshot, oldest first, its window's collapsed stacks as {stack: samples}."""
    snapshots = os.path.join(folder, "snapshots") if os.path.isdir(os.path.join(folder, "snapshots")) else folder
    windows = []
    for name in sorted(n for n in os.listdir(snapshots) if os.path.isdir(os.path.join(snapshots, n))):
        stacks = collections.Counter()
        with open(os.path.join(snapshots, name, "window", "cpu.collapsed"), encoding="utf-8") as text:
            for line in text:
                stack, _, samples = line.rstrip("\n").rpartition(" ")
                stacks[stack] += int(samples)
        windows.append(stacks)
    return windows


def schedule_marks(folder):
    """Per snapshot whose meta.properties says so, by index: "late" or, else, "skipped"."""
    snapshots = os.path.join(folder, "snapshots") if os.path.isdir(os.path.join(folder, "snapshots")) else folder
    marks = {}
    names = sorted(n for n in os.listdir(snapshots) if os.path.isdir(os.path.join(snapshots, n)))
    for i, name in enumerate(names):
        with open(os.path.join(snapshots, name, "meta.properties"), encoding="latin-1") as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line and not line.startswith("#"))
        if int(keys.get("snapshot.late.millis", "0")) > 0:
            marks[i] = "late"
        elif int(keys.get("snapshot.skipped", "0")) > 0:
            marks[i] = "skipped"
    return marks


def check_schedule(checks, driver, folder):
    expected = schedule_marks(folder)
    drawn = driver.execute_script("""
        const chart = document.querySelector('#timeline svg');
        return Array.from(chart.querySelectorAll('.schedule-mark')).map(m =>
          [Number(m.dataset.index), m.classList.contains('late') ? 'late' : 'skipped']);""")
    checks.check("the late and skipped snapshots are marked on the timeline", dict(drawn) == expected,
                 (drawn, expected))
    said = driver.find_elements(By.ID, "timeline-schedule")
    checks.check("the timeline says how many were late or skipped, only when some were",
                 bool(said) == bool(expected), [e.text for e in said])


def short(name):
    paren = name.find("(")
    return name[:paren] if paren > 0 else name


def expected_self(stacks):
    """Self samples by method: the innermost frame of each stack."""
    own = collections.Counter()
    for stack, samples in stacks.items():
        own[short(stack.split(";")[-1])] += samples
    return dict(own)


def shown_numbers(driver):
    """What the three re-drawn views say: the flame root's samples, self samples by method, thread samples."""
    root = [f["samples"] for f in frames(driver) if f["depth"] == 0]
    driver.execute_script("const more = document.querySelector('#methods button.more'); if (more && !more.hidden) more.click();")
    methods = driver.execute_script("""
        return Array.from(document.querySelectorAll('#methods-table tbody tr'))
          .map(row => [row.children[0].textContent, Number(row.children[2].dataset.value)]);""")
    threads = driver.execute_script("""
        return Array.from(document.querySelectorAll('#threads-table tbody tr'))
          .map(row => parseInt(row.children[1].firstChild.textContent.replace(/,/g, ''), 10));""")
    own = collections.Counter()
    for name, samples in methods:
        if samples > 0:
            own[short(name)] += samples  # overloads under one short name, as the collapsed frames may be
    return {"root": root[0] if len(root) == 1 and driver.find_element(By.ID, "flame").is_displayed() else None,
            "self": dict(own), "threads": sum(threads)}


def check_shows(checks, driver, what, stacks):
    shown = shown_numbers(driver)
    total = sum(stacks.values())
    checks.check(what + ": the flame graph's root holds the window's samples", shown["root"] == total,
                 (shown["root"], total))
    checks.check(what + ": the hot methods' self samples are the window's", shown["self"] == expected_self(stacks),
                 (shown["self"], expected_self(stacks)))
    checks.check(what + ": the threads hold the window's samples", shown["threads"] == total,
                 (shown["threads"], total))
    notes = driver.find_elements(By.CSS_SELECTOR, "#cpu .range-note, #methods .range-note, #threads .range-note")
    checks.check(what + ": each view says which range it shows", len(notes) == 3, len(notes))


def check_method_view(checks, driver, what, stacks):
    """A method's view opened from the table covers the range: the samples of the stacks it is on, each once."""
    label = driver.find_element(By.CSS_SELECTOR, "#methods-table .method-label")
    name = label.get_attribute("data-name")
    driver.execute_script("arguments[0].click()", label)
    scope = driver.find_element(By.CSS_SELECTOR, "#method-view .method-scope").text.replace(",", "")
    on = sum(samples for stack, samples in stacks.items() if short(name) in stack.split(";"))
    total = sum(stacks.values())
    found = re.search(r": (\d+) of (\d+) samples", scope)
    left_out = "left out of the page" in driver.find_element(By.CSS_SELECTOR, "#method-view .hint").text
    if left_out:  # the lightest frames of the windows' trees were not kept: their samples stay with their callers
        checks.check(what + ": the view of %s says frames were left out and holds at most its %d samples" % (name, on),
                     found is not None and int(found.group(1)) <= on and int(found.group(2)) == total, scope)
    else:
        checks.check(what + ": the view of %s holds its %d of the range's %d samples" % (name, on, total),
                     found is not None and (int(found.group(1)), int(found.group(2))) == (on, total), scope)
    driver.find_element(By.CSS_SELECTOR, "#method-view .method-close").click()
    driver.execute_script("document.getElementById('timeline').scrollIntoView()")


def bars(driver):
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#timeline .window-bar')).map(b =>
          [Number(b.dataset.index), Number(b.dataset.samples)]);""")


def slot(driver, i):
    return driver.find_element(By.CSS_SELECTOR, '#timeline svg .slot[data-index="%d"]' % i)


def click(driver, element):
    """A click where the pointer is, as a reader's: on a slot's middle, that is its window's bar when it has one."""
    ActionChains(driver).click(element).perform()


def check_bars(checks, driver, windows):
    drawn = dict(bars(driver))
    summary = int(driver.find_element(By.ID, "timeline-summary").get_attribute("data-samples"))
    expected = {i: sum(w.values()) for i, w in enumerate(windows)}
    checks.check("a bar per window holds its collapsed file's samples", drawn == expected, (drawn, expected))
    checks.check("the bars add up to the timeline's samples", sum(drawn.values()) == summary, (drawn, summary))
    by_thread = collections.Counter()
    for i, samples in driver.execute_script("""
            return Array.from(document.querySelectorAll('#timeline .thread-bar')).map(b =>
              [Number(b.dataset.index), Number(b.dataset.samples)]);"""):
        by_thread[i] += samples
    checks.check("each window's thread bars add up to its samples",
                 {i: n for i, n in expected.items() if n} == dict(by_thread), (dict(by_thread), expected))


def check_choices(checks, driver, windows):
    whole = shown_numbers(driver)
    busiest = max(range(len(windows)), key=lambda i: sum(windows[i].values()))
    click(driver, slot(driver, busiest))
    check_shows(checks, driver, "window %d clicked" % busiest, windows[busiest])

    empty = [i for i, w in enumerate(windows) if not w]
    if empty:
        click(driver, slot(driver, empty[0]))
        texts = driver.execute_script("""
            return ['cpu', 'methods', 'threads'].map(id => document.querySelector('#' + id + ' .body').innerText);""")
        checks.check("an empty window says it has no samples, in each view",
                     all("No samples in this range." in text for text in texts), texts)
        checks.check("an empty window draws no frame", shown_numbers(driver)["root"] is None)

    first, last = 0, min(2, len(windows) - 1)
    ActionChains(driver).click_and_hold(slot(driver, first)).move_to_element(slot(driver, last)) \
        .release(slot(driver, last)).perform()
    check_shows(checks, driver, "windows %d to %d dragged" % (first, last), sum(windows[first:last + 1], collections.Counter()))

    last = len(windows) - 1
    Select(driver.find_element(By.ID, "timeline-from")).select_by_value("1")
    Select(driver.find_element(By.ID, "timeline-to")).select_by_value(str(last))
    check_shows(checks, driver, "windows 1 to %d picked with the selects" % last, sum(windows[1:], collections.Counter()))
    check_method_view(checks, driver, "windows 1 to %d" % last, sum(windows[1:], collections.Counter()))

    driver.find_element(By.ID, "timeline-clear").click()
    checks.check("the clear control gives the whole run back", shown_numbers(driver) == whole,
                 (shown_numbers(driver), whole))
    checks.check("the whole run has no range notes",
                 not driver.find_elements(By.CSS_SELECTOR, ".range-note"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--none", action="store_true", help="the folder has no snapshots")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    checks = Checks()
    with browser() as driver:
        driver.get("file://" + os.path.join(folder, "report.html"))
        check_console(checks, driver)
        if args.none:
            checks.check("a folder without snapshots shows no timeline",
                         not driver.find_element(By.ID, "timeline").is_displayed()
                         and not driver.find_element(By.CSS_SELECTOR, 'nav a[href="#timeline"]').is_displayed())
        else:
            windows = window_stacks(folder)
            check_bars(checks, driver, windows)
            check_schedule(checks, driver, folder)
            check_choices(checks, driver, windows)
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
