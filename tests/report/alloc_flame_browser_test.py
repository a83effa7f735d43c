#!/usr/bin/env python3
"""Opens a rendered report folder's report.html in headless Chromium and reads
its live-heap flame graph against the folder's own allocation-site trees
(sites/): every type's tree merged by call path, each path ending in its
type: each frame drawn is a path of the merged trees with its live bytes (or,
switched, objects) and as wide as its share, the hover says its bytes and
objects (estimated, with the samples behind it, on a sampled heap), the
search marks the frames it finds and their share, and a click zooms. The CPU
flame graph beside it keeps its own words. With --none, the folder holds no
site tree: the page shows no such graph and no error.

usage: alloc_flame_browser_test.py [--sampled] [--none] [--search TEXT] FOLDER
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_folder  # noqa: E402
from browser_test import WIDTH_SLACK_PX, Checks, browser, check_console  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

MIN_FRAME_PX = 0.5  # narrower frames are not drawn


def merged_paths(folder):
    """{path: [objects, bytes]} of every type's tree merged by call path, the type as the last name
    of a path where objects were allocated; () is the root, of all types."""
    paths = {(): [0, 0]}

    def add(path, objects, size):
        counts = paths.setdefault(path, [0, 0])
        counts[0] += objects
        counts[1] += size

    for type_name, _, _ in report_folder.heap_types(folder):
        root = report_folder.site_tree(folder, type_name)
        if root is None or root.objects == 0:
            continue
        add((), root.objects, root.bytes)
        pending = [(root, ())]
        while pending:
            node, path = pending.pop()
            if node.own_objects or node.own_bytes:
                add(path + (type_name,), node.own_objects, node.own_bytes)
            for callee in node.callees:
                add(path + (callee.name,), callee.objects, callee.bytes)
                pending.append((callee, path + (callee.name,)))
    return paths


def own_samples(folder, type_name):
    """{path: samples of the objects allocated at its end} from the type's site-errors tree
    ("name samples countVariance bytesVariance ownSamples ownCountVariance ownBytesVariance")."""
    path = os.path.join(folder, "site-errors", report_folder.site_file_name(type_name))
    samples = {}
    opened, last = [], None
    for line in report_folder.lines_of(report_folder.read_text(path)):
        if line == "+":
            opened.append(last)
        elif line == "-":
            opened.pop()
        else:
            fields = line.rsplit(" ", 6)
            last = (opened[-1] + (report_folder.line_name(fields[0]),)) if opened else ()
            samples[last] = int(fields[4])
    return samples


def drawn_frames(driver):
    """The frames drawn, each with its path of names from the root (geometry: a frame lies under its parent)."""
    drawn = driver.execute_script("""
        const chart = document.getElementById('alloc-flame');
        const left = chart.getBoundingClientRect().left;
        return Array.from(chart.querySelectorAll('.frame')).map(f => {
          const box = f.getBoundingClientRect();
          return {name: f.dataset.name, value: Number(f.dataset.samples), depth: Number(f.dataset.depth),
                  x: box.left - left, width: box.width, classes: f.className, index: f.dataset.index};
        });""")
    by_depth = {}
    for frame in drawn:
        by_depth.setdefault(frame["depth"], []).append(frame)
    for frame in sorted(drawn, key=lambda f: f["depth"]):
        if frame["depth"] == 0:
            frame["path"] = ()
            continue
        parents = [p for p in by_depth.get(frame["depth"] - 1, [])
                   if p["x"] - WIDTH_SLACK_PX <= frame["x"] and frame["x"] + frame["width"] <= p["x"] + p["width"] + WIDTH_SLACK_PX]
        frame["path"] = parents[0]["path"] + (frame["name"],) if parents else None
    return drawn


def chart_width(driver):
    return driver.execute_script("return document.getElementById('alloc-flame').clientWidth;")


def check_widths(checks, driver, paths, measure, word):
    drawn = drawn_frames(driver)
    width = chart_width(driver)
    total = paths[()][measure]
    wrong = [(f["path"], f["value"], f["width"]) for f in drawn
             if f["path"] not in paths or f["value"] != paths[f["path"]][measure]
             or abs(f["width"] - width * f["value"] / total) > WIDTH_SLACK_PX]
    checks.check("each frame is a merged path with its %s and as wide as their share" % word,
                 drawn and not wrong, wrong)
    wanted = {p for p, counts in paths.items() if width * counts[measure] / total >= MIN_FRAME_PX}
    shown = {f["path"] for f in drawn}
    checks.check("every path of the site trees wide enough is drawn (%s)" % word, shown == wanted,
                 (sorted(wanted - shown), sorted(shown - wanted)))


def byte_size(n):
    units = ["bytes", "KiB", "MiB", "GiB", "TiB"]
    value, unit = float(n), 0
    while value >= 1024 and unit < len(units) - 1:
        value /= 1024
        unit += 1
    return "{:,} bytes".format(int(value)) if unit == 0 else "%.*f %s" % (0 if value >= 100 else 1, value, units[unit])


def hover_tip(driver, frame):
    element = driver.find_element(By.CSS_SELECTOR, '#alloc-flame .frame[data-index="%s"]' % frame["index"])
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
    ActionChains(driver).move_to_element(element).perform()
    return driver.find_element(By.ID, "alloc-flame-tip").text


def check_hover(checks, driver, paths, folder, sampled):
    drawn = [f for f in drawn_frames(driver) if f["path"]]
    types = {name for name, _, _ in report_folder.heap_types(folder)}
    leaf = max((f for f in drawn if f["name"] in types), key=lambda f: f["value"])
    objects, size = paths[leaf["path"]]
    tip = hover_tip(driver, leaf)
    said = "%s live, %s %s" % (byte_size(size), "{:,}".format(objects), "object" if objects == 1 else "objects")
    if sampled:
        samples = own_samples(folder, leaf["name"])[leaf["path"][:-1]]
        ranged = re.search(r"^estimated %s \([^)]+\u2013[^)]+\) live, %s \(" % (re.escape(byte_size(size)),
                           re.escape("{:,}".format(objects))), tip.split("\n")[1])
        checks.check("the hover over a type's frame says its estimated bytes and objects, their ranges and samples",
                     ranged and "%d samples" % samples in tip, tip)
        root = next(f for f in drawn_frames(driver) if f["depth"] == 0)
        checks.check("the hover over a frame of several types says their ranges are each type's own",
                     "types: each type's frame below gives its own 95% range" in hover_tip(driver, root),
                     hover_tip(driver, root))
    else:
        checks.check("the hover over a type's frame says its bytes and objects and who allocated them",
                     said in tip and ("allocated in " + leaf["path"][-2].split("(")[0]) in tip, (said, tip))


def percent_shown(driver):
    text = driver.find_element(By.ID, "alloc-flame-match").text
    found = re.search(r"\(([\d.]+)%\)", text)
    return (float(found.group(1)) if found else None), text


def check_search(checks, driver, paths, needle):
    box = driver.find_element(By.ID, "alloc-flame-search")
    box.clear()
    box.send_keys(needle)
    drawn = drawn_frames(driver)
    marked = {f["path"] for f in drawn if "match" in f["classes"].split()}
    should = {f["path"] for f in drawn if f["depth"] > 0 and needle.lower() in f["name"].lower()}
    checks.check("the search marks the frames of %s, methods and types" % needle,
                 marked and marked == should, (marked, should))
    # Bytes under a matching frame, each once where matches nest.
    found = sum(counts[1] for path, counts in paths.items()
                if path and needle.lower() in path[-1].lower()
                and not any(needle.lower() in name.lower() for name in path[:-1]))
    expected = 100.0 * found / paths[()][1]
    share, text = percent_shown(driver)
    checks.check("the search tells the share of live bytes it found",
                 share is not None and abs(share - expected) <= 0.01 and byte_size(found) in text, (text, expected))
    box.clear()
    box.send_keys(" ")  # clear() sends no input event; a blank does, and is trimmed away


def check_zoom(checks, driver):
    width = chart_width(driver)
    inner = max((f for f in drawn_frames(driver) if f["depth"] == 1 and f["width"] < width - 1),
                key=lambda f: f["width"], default=None) or max(
                    (f for f in drawn_frames(driver) if f["depth"] == 1), key=lambda f: f["width"])
    element = driver.find_element(By.CSS_SELECTOR, '#alloc-flame .frame[data-index="%s"]' % inner["index"])
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
    element.click()
    after = drawn_frames(driver)
    zoomed = [f for f in after if f["path"] == inner["path"]]
    ancestors = [f for f in after if "ancestor" in f["classes"].split()]
    checks.check("a click zooms into a frame: it spans the chart, the root above it faded",
                 zoomed and abs(zoomed[0]["width"] - width) <= WIDTH_SLACK_PX and len(ancestors) == 1,
                 (zoomed, len(ancestors)))
    driver.find_element(By.ID, "alloc-flame-reset").click()
    back = [f for f in drawn_frames(driver) if f["path"] == inner["path"]]
    checks.check("zoom out gives the whole graph back", back and abs(back[0]["width"] - inner["width"]) <= WIDTH_SLACK_PX,
                 back)


def check_cpu_graph_words(checks, driver):
    frame = driver.find_element(By.CSS_SELECTOR, "#flame .frame")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", frame)
    ActionChains(driver).move_to_element(frame).perform()
    tip = driver.find_element(By.ID, "flame-tip").text
    checks.check("the CPU flame graph's hover still speaks of samples", " samples (" in tip and "live" not in tip, tip)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sampled", action="store_true", help="the folder's heap was sampled (site-errors/)")
    parser.add_argument("--none", action="store_true", help="the folder holds no allocation-site tree")
    parser.add_argument("--search", default="Record", help="text some method or type of the trees holds")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    checks = Checks()
    with browser() as driver:
        driver.get("file://" + os.path.join(folder, "report.html"))
        check_console(checks, driver)
        stray = [line for line in driver.find_element(By.CSS_SELECTOR, "#sites .body").text.split("\n")
                 if line.strip() in ("null", "undefined")]
        checks.check("the sites section shows no stray value", not stray, stray)
        if args.none:
            checks.check("a folder without site trees shows no live-heap flame graph",
                         not driver.find_elements(By.ID, "alloc-flame")
                         and driver.find_element(By.CSS_SELECTOR, "#sites .body").text.strip() != "")
        else:
            paths = merged_paths(folder)
            check_widths(checks, driver, paths, 1, "live bytes")
            Select(driver.find_element(By.ID, "alloc-flame-view")).select_by_index(1)
            check_widths(checks, driver, paths, 0, "live objects")
            Select(driver.find_element(By.ID, "alloc-flame-view")).select_by_index(0)
            check_hover(checks, driver, paths, folder, args.sampled)
            check_search(checks, driver, paths, args.search)
            check_zoom(checks, driver)
            check_cpu_graph_words(checks, driver)
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
