#!/usr/bin/env python3
"""Opens a rendered report folder's report.html in headless Chromium through
WebDriver and uses it as a reader would: the page loads without a script
error, the flame graph's frames are as wide as their samples, a click zooms,
the search finds a method and its share, the hot-methods table sorts, an
allocation-site node opens, the heap table names its types and says what it
leaves out and, after an attach, since when it counts objects, and a
screenshot shows something.

usage: browser_test.py [--search TEXT] [--hostile] [--expect-empty] [--thin TYPE]
                       [--screenshot PNG] FOLDER
"""

import argparse
import contextlib
import os
import re
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import png_pixels  # noqa: E402
import report_folder  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

WIDTH_SLACK_PX = 0.6  # frames are placed at fractional pixels; the DOM rounds a little


@contextlib.contextmanager
def browser():
    """Headless Chromium with a profile of its own, removed afterwards."""
    with tempfile.TemporaryDirectory(prefix="quarnel-chromium-") as profile:
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--window-size=1400,1800",
                         "--user-data-dir=" + profile]:
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            yield driver
        finally:
            driver.quit()


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok   " + name)
        else:
            self.failed += 1
            print("FAIL " + name + (": " + str(detail) if detail else ""))


def frames(driver):
    """The drawn frames as dicts: name, samples, depth, width, classes."""
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#flame .frame')).map(f => ({
          name: f.dataset.name, samples: Number(f.dataset.samples), depth: Number(f.dataset.depth),
          width: f.getBoundingClientRect().width, classes: f.className}));""")


def chart_width(driver):
    return driver.execute_script("return document.getElementById('flame').clientWidth")


def check_console(checks, driver):
    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    checks.check("the page loads with no error in the console", not errors, errors)


def check_widths(checks, driver, cpu):
    drawn = frames(driver)
    width = chart_width(driver)
    total = cpu.total_samples()
    root = [f for f in drawn if f["depth"] == 0]
    checks.check("the root frame holds all samples of the call trees",
                 len(root) == 1 and root[0]["samples"] == total, (root, total))
    off = [f for f in drawn if abs(f["width"] - f["samples"] * width / total) > WIDTH_SLACK_PX]
    checks.check("every frame is as wide as its share of the samples", not off, off[:3])
    # Below the root, the merged thread roots: each wide enough to draw is drawn, and
    # their samples add up to the root's less those too thin to draw.
    expected = {node.name: node.samples for node in cpu.merged().children
                if node.samples * width / total >= 0.5}
    shown = {f["name"]: f["samples"] for f in drawn if f["depth"] == 1}
    checks.check("the frames below the root add up to the samples", shown == expected, (shown, expected))


def check_zoom(checks, driver):
    width = chart_width(driver)
    candidates = [f for f in frames(driver) if f["depth"] >= 1 and f["width"] < width - 2]
    if not candidates:
        candidates = [f for f in frames(driver) if f["depth"] >= 2]
    target = max(candidates, key=lambda f: f["width"])
    element = driver.find_element(
        By.CSS_SELECTOR, '#flame .frame[data-depth="%d"][data-samples="%d"]' % (target["depth"], target["samples"]))
    element.click()
    zoomed = [f for f in frames(driver) if "zoom-root" in f["classes"].split()]
    checks.check("a click on a frame zooms to it",
                 len(zoomed) == 1 and zoomed[0]["name"] == target["name"]
                 and abs(zoomed[0]["width"] - width) <= 1, (target, zoomed))
    ancestors = [f for f in frames(driver) if "ancestor" in f["classes"].split()]
    checks.check("the zoomed frame's callers stay above it", len(ancestors) == target["depth"], ancestors)
    driver.find_element(By.CSS_SELECTOR, '#flame .frame[data-depth="0"]').click()
    root = [f for f in frames(driver) if "zoom-root" in f["classes"].split()]
    checks.check("a click on the root zooms out", len(root) == 1 and root[0]["depth"] == 0, root)


def shown_share(driver):
    text = driver.find_element(By.ID, "flame-match").text
    found = re.search(r"\(([\d.]+)%\)", text)
    return (float(found.group(1)) if found else None), text


def check_search(checks, driver, cpu, needle):
    box = driver.find_element(By.ID, "flame-search")
    box.clear()
    box.send_keys(needle)
    drawn = frames(driver)
    wanted = needle.lower()
    marked = [f for f in drawn if "match" in f["classes"].split()]
    should = [f for f in drawn if f["depth"] > 0 and wanted in f["name"].lower()]
    checks.check("the search highlights the frames of %s" % needle,
                 len(marked) > 0 and len(marked) == len(should), (len(marked), len(should)))
    expected = 100.0 * report_folder.samples_matching(cpu.merged(), wanted) / cpu.total_samples()
    share, text = shown_share(driver)
    checks.check("the search tells the share of samples of %s" % needle,
                 share is not None and abs(share - expected) <= 0.05, (text, expected))
    box.clear()
    box.send_keys(" ")  # clear() sends no input event; a blank does, and is trimmed away


def check_thread_view(checks, driver, cpu):
    picker = Select(driver.find_element(By.ID, "flame-view"))
    sampled = [root for root in cpu.threads if root.samples > 0]
    if len(picker.options) < 2 or not sampled:
        checks.check("each sampled thread has its own view", len(picker.options) == 1 + len(sampled))
        return
    # Threads are listed by samples, after all threads merged and any pools.
    busiest = max(sampled, key=lambda root: root.samples)
    first = next(i for i, option in enumerate(picker.options) if option.text.startswith("Thread "))
    picker.select_by_index(first)
    root = [f for f in frames(driver) if f["depth"] == 0]
    checks.check("a thread's view holds that thread's samples",
                 len(root) == 1 and root[0]["samples"] == busiest.samples, (root, busiest.name))
    picker.select_by_index(0)


def check_restart_notes(checks, driver, cpu):
    """A thread whose call tree holds fewer samples than it counted says so in the threads table; one
    whose earlier trees are kept (cpu-earlier.txt) says that they are, and holds every sample."""
    rows = driver.execute_script("""
        return Array.from(document.querySelectorAll('#threads-table tbody tr')).map(row => {
          const note = row.querySelector('.restart');
          return [row.children[0].firstChild.textContent, note ? note.textContent : null];
        });""")
    notes = {name: note for name, note in rows}
    for thread in cpu.threads:
        counted, tree = thread.counted, thread.samples
        note = notes.get(thread.name)
        if thread.earlier and counted == tree:
            checks.check("the threads table says %s's earlier trees are kept" % thread.name,
                         note is not None and "started over" in note and "kept" in note
                         and "no sample is lost" in note, note)
        elif counted > tree:
            checks.check("the threads table says %s's call tree started over" % thread.name,
                         note is not None and ("%d of %d samples" % (counted - tree, counted)).replace(",", "")
                         in note.replace(",", ""), note)
        else:
            checks.check("no restart note for %s" % thread.name, note is None, note)


def column_values(driver, column):
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('#methods-table tbody tr'))
          .map(row => Number(row.children[arguments[0]].dataset.value));""", column)


def check_method_samples(checks, driver, cpu):
    """Each shown method's samples count a sample once, however deep the method recurs in it."""
    labels = driver.execute_script("""
        return Array.from(document.querySelectorAll('#methods-table th')).map(th => th.textContent);""")
    checks.check("the hot-methods table labels the agent's per-frame bill as such",
                 "Frames (per frame, as the agent bills it)" in labels
                 and "CPU ms (per frame, as the agent bills it)" in labels and "Samples" in labels, labels)
    rows = driver.execute_script("""
        return Array.from(document.querySelectorAll('#methods-table tbody tr')).map(row =>
          [row.children[0].querySelector('.method-label').dataset.name, Number(row.children[1].dataset.value),
           Array.from(row.querySelectorAll('.share')).map(span => parseFloat(span.textContent))]);""")
    expected = report_folder.samples_by_method(cpu.merged())
    wrong = [row for row in rows if row[1] != expected.get(row[0], 0)]
    checks.check("each method's samples count every sample once", rows and not wrong, wrong[:5])
    total = min(cpu.total_samples(), sum(own for _, own in cpu.all_methods.values()))  # trees, counted
    over = [row for row in rows if row[1] > total or any(share > 100 for share in row[2])]
    checks.check("no method holds more than all samples, nor a share above 100%", not over, over[:5])


def check_sorting(checks, driver):
    for column, label in [(1, "Samples"), (4, "Self CPU ms")]:
        button = driver.find_element(By.CSS_SELECTOR, '#methods-table th[data-column="%d"] button' % column)
        button.click()
        down = column_values(driver, column)
        button.click()
        up = column_values(driver, column)
        checks.check("the hot-methods table sorts by %s, both ways" % label,
                     len(down) > 1 and down == sorted(down, reverse=True) and up == sorted(up), (down[:5], up[:5]))


def check_site_expands(checks, driver, folder):
    trees = driver.find_elements(By.CSS_SELECTOR, ".site-tree")
    checks.check("allocation-site trees are shown", len(trees) > 0)
    if not trees:
        return
    tree = trees[0]
    node = tree.find_element(By.CSS_SELECTOR, ":scope > .site-node")
    toggle = node.find_element(By.CSS_SELECTOR, ":scope > .site-row .toggle")
    root = report_folder.site_tree(folder, tree.get_attribute("data-type"))
    heaviest = max(root.callees, key=lambda callee: callee.bytes)
    before = len(node.find_elements(By.CSS_SELECTOR, ".site-node"))
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", toggle)  # not under the header
    toggle.click()
    shown = [n for n in node.find_elements(By.CSS_SELECTOR, ":scope > .site-children > .site-node")
             if n.is_displayed()]
    # A long list shows its first callees and offers the rest behind a button.
    more = node.find_elements(By.CSS_SELECTOR, ":scope > .site-children > .site-more")
    hidden = int(re.sub(r"\D", "", more[0].text)) if more else 0
    checks.check("a click opens an allocation-site node onto its callees",
                 before == 0 and toggle.get_attribute("aria-expanded") == "true"
                 and len(shown) > 0 and len(shown) + hidden == len(heaviest.callees),
                 (before, len(shown), hidden, len(heaviest.callees)))


def check_hostile_names(checks, driver):
    checks.check("names from the program run no script",
                 driver.execute_script("return window.__pwned === undefined"))
    checks.check("names from the program make no markup",
                 not driver.find_elements(By.CSS_SELECTOR, "main img"))
    cells = [td.text for td in driver.find_elements(By.CSS_SELECTOR, "#threads-table td.name")] + [
        label.get_attribute("data-name") for label in driver.find_elements(By.CSS_SELECTOR, "#methods-table .method-label")]
    checks.check("names from the program are shown as written",
                 "<img src=x onerror=window.__pwned=1>.m(()V)" in cells
                 and "</script><script>window.__pwned=2</script>" in cells, cells)


def check_heap_section(checks, driver, folder):
    """The heap table names the types as heap.txt holds them, and says which it leaves out; the
    host's note on the histogram, when the run has one, stands in the summary and the heap section."""
    types = report_folder.heap_types(folder)
    shown = driver.execute_script("""
        return Array.from(document.querySelectorAll('#heap-table td.name')).map(cell => cell.firstChild.textContent);""")
    checks.check("the heap table names each type as heap.txt holds it",
                 shown == [name for name, _, _ in types[:1000]], (shown[:5], types[:5]))
    if types:
        hint = " ".join(p.text for p in driver.find_elements(By.CSS_SELECTOR, "#heap .hint"))
        checks.check("the heap section says that types under 1,024 bytes are not listed",
                     "Types holding less than 1,024 bytes in all are not listed." in hint, hint)
    note = report_folder.run_info(folder).get("heap.note")
    shown_notes = {section: [n.text for n in driver.find_elements(By.CSS_SELECTOR, "#%s .heap-note" % section)]
                   for section in ["summary", "heap"]}
    if note:
        checks.check("the host's note on the heap stands in the summary and the heap section",
                     all(len(texts) == 1 and note in texts[0] for texts in shown_notes.values()), (note, shown_notes))
    else:
        checks.check("no note on the heap is shown for a run without one", not any(shown_notes.values()), shown_notes)
    check_heap_coverage(checks, driver, folder)


def check_heap_coverage(checks, driver, folder):
    """After an attach or a restart (heap.since), the heap section and the summary say since when
    objects are counted, in local time; a run that covers its whole heap says nothing of it."""
    since = report_folder.run_info(folder).get("heap.since")
    notes = [n.text for n in driver.find_elements(By.CSS_SELECTOR, "#heap .heap-coverage")]
    summary = driver.execute_script("""
        return Array.from(document.querySelectorAll('#summary dt')).filter(dt => dt.textContent === 'Heap coverage')
            .map(dt => dt.nextElementSibling.textContent);""")
    if since:
        text = "live objects allocated since " + time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(int(since) / 1000))
        checks.check("the heap section and the summary say '%s'" % text,
                     len(notes) == 1 and text in notes[0] and summary == [text], (notes, summary))
    else:
        checks.check("a run that covers its whole heap says nothing of its coverage", not notes and not summary,
                     (notes, summary))


def check_heap_errors(checks, driver, folder, thin):
    """With heap-errors.txt, each type it names shows its estimate with a range, or says its samples
    are too few (thin names one that must), and the others their number alone; the site trees give
    their samples. Without it (every allocation tracked, an older folder) no number has a range."""
    rows = driver.execute_script("""
        return Array.from(document.querySelectorAll('#heap-table tbody tr')).map(row =>
            [row.querySelector('td.name').firstChild.textContent, row.querySelector('td.heap-objects').textContent]);""")
    errors = os.path.join(folder, "heap-errors.txt")
    named = set()
    if os.path.isfile(errors):
        with open(errors, encoding="utf-8", errors="replace") as text:
            named = {line.rsplit(" ", 3)[0] for line in text if line.count(" ") >= 3}
    ranged = re.compile(r"^[\d,]+ \([\d,]+\u2013[\d,]+\)$")
    for name, objects in rows:
        if name in named:
            # A range that is the number itself (objects each sure to be sampled) shows the number alone.
            ok = bool(ranged.match(objects) or re.match(r"^[\d,]+$", objects)) or objects.endswith(" (too few samples)")
        else:
            ok = re.match(r"^[\d,]+$", objects) is not None
        checks.check("the heap table's %s shows %s" % (name, "its estimate" if name in named else "its number alone"),
                     ok, objects)
    checks.check("some estimate shows its range", not named or any(ranged.match(o) for _, o in rows), rows[:5])
    if thin:
        shown = [objects for name, objects in rows if name == thin]
        checks.check("%s says its samples are too few" % thin,
                     len(shown) == 1 and shown[0].endswith("(too few samples)"), shown)
    site_hints = [h.text for h in driver.find_elements(By.CSS_SELECTOR, "#sites .site-block > summary .hint")]
    if os.path.isdir(os.path.join(folder, "site-errors")) and os.listdir(os.path.join(folder, "site-errors")):
        checks.check("a site tree with errors gives its samples", any("samples" in h for h in site_hints), site_hints)
    elif not named:
        checks.check("no range without errors", not any("\u2013" in objects for _, objects in rows), rows[:5])


def shown_ms(text):
    found = re.match(r"([\d,.]+) ms", text)
    return float(found.group(1).replace(",", "")) if found else None


def check_thread_cpu(checks, driver, folder, cpu):
    """The threads table gives each thread its own CPU time where threads-cpu.txt pairs one with it, and
    says where not; the CPU views say whose clock their times come from; the whole view's root holds
    every thread's time (report_folder.expected_thread_cpu) in its tooltip."""
    rows = driver.execute_script("""
        return Array.from(document.querySelectorAll('#threads-table tbody tr')).map(row => {
          const cell = row.querySelector('.thread-cpu');
          return [row.children[0].firstChild.textContent, cell.dataset.value, cell.textContent];
        });""")
    paired = report_folder.paired_readings(folder, cpu)
    expected = sorted((thread.name, str(reading) if reading >= 0 else "")
                      for thread, reading in zip(cpu.threads, paired))
    checks.check("the threads table gives each thread its own CPU time, or none where it has no reading",
                 sorted((name, value) for name, value, _ in rows) == expected, (rows[:8], expected[:8]))
    wrong = [row for row in rows if (shown_ms(row[2]) is None) != (row[1] == "")
             or row[1] != "" and abs(shown_ms(row[2]) - int(row[1]) / 1e6) > max(0.006, int(row[1]) / 2e8)]
    checks.check("the threads table shows each thread's CPU time in milliseconds", not wrong, wrong[:5])
    own = any(reading >= 0 for reading in paired)
    notes = [n.text for n in driver.find_elements(By.CSS_SELECTOR, "#cpu .clock-note, #threads .clock-note")]
    says = "each thread's own CPU time" if own else "the sampler's readings"
    checks.check("the flame graph and the threads table say their times are %s" % says,
                 len(notes) == 2 and all(says in text for text in notes), notes)
    if not cpu.total_samples():
        return
    root = driver.find_element(By.CSS_SELECTOR, '#flame .frame[data-depth="0"]')
    ActionChains(driver).move_to_element(root).perform()
    tip = driver.find_element(By.ID, "flame-tip").text
    total = sum(report_folder.expected_thread_cpu(folder, cpu).values()) / 1e6
    found = re.search(r"(own CPU|sampler CPU|CPU \(own clocks; the sampler's for \d+ threads?\)) ([\d,.]+) ms", tip)
    shown = float(found.group(2).replace(",", "")) if found else None
    word = ("own CPU" if all(r >= 0 for r, t in zip(paired, cpu.threads) if t.samples) else "CPU (own clocks") \
        if own else "sampler CPU"
    checks.check("the whole view's tooltip gives all threads' %s, %.2f ms" % (word, total),
                 found is not None and found.group(1).startswith(word)
                 and abs(shown - total) <= max(0.006, total / 200), tip)


def check_empty_views(checks, driver):
    notes = {section: " ".join(n.text for n in driver.find_elements(By.CSS_SELECTOR, "#%s .note" % section))
             for section in ["cpu", "methods", "heap", "sites"]}
    checks.check("an empty CPU view says sampling was off and how to turn it on",
                 "Sampling was off" in notes["cpu"] and "third option 1" in notes["cpu"], notes)
    checks.check("an empty heap view says heap tracking was off", "Heap tracking was off" in notes["heap"], notes)
    checks.check("no frame is drawn without samples", not frames(driver))


def check_depth_cut(checks, driver, expected):
    said = [n.text for n in driver.find_elements(By.CSS_SELECTOR, ".note") if "levels were cut" in n.text]
    summary = " ".join(n.text for n in driver.find_elements(By.CSS_SELECTOR, "#summary .note"))
    if expected:
        checks.check("the summary says once what was cut of trees too deep",
                     len(said) == 1 and "levels were cut" in summary, said)
    else:
        checks.check("nothing is said cut of trees no deeper than the renderer reads", not said, said)


def check_screenshot(checks, driver, path):
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(path)
    width, height, pixels = png_pixels.read(path)
    colours = {}
    for pixel in pixels:
        colours[pixel] = colours.get(pixel, 0) + 1
    background = max(colours.values())
    checks.check("the screenshot is not blank",
                 len(colours) > 50 and background < 0.9 * width * height, (len(colours), background))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--search", help="a method the flame graph's search must find")
    parser.add_argument("--hostile", action="store_true", help="the folder holds names made to break the page")
    parser.add_argument("--expect-empty", action="store_true", help="the folder holds no samples and no heap")
    parser.add_argument("--depth-cut", action="store_true", help="the folder holds trees deeper than the renderer reads")
    parser.add_argument("--thin", help="a sampled type whose samples the page must say are too few")
    parser.add_argument("--screenshot", help="where to keep the screenshot (default: FOLDER/report.png)")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    cpu = report_folder.CpuReport(folder)
    checks = Checks()
    with browser() as driver:
        driver.get("file://" + os.path.join(folder, "report.html"))
        check_console(checks, driver)
        if args.expect_empty:
            check_empty_views(checks, driver)
        else:
            check_widths(checks, driver, cpu)
            check_zoom(checks, driver)
            check_search(checks, driver, cpu, args.search or cpu.top_method())
            check_thread_view(checks, driver, cpu)
            check_method_samples(checks, driver, cpu)
            check_sorting(checks, driver)
            check_restart_notes(checks, driver, cpu)
            check_thread_cpu(checks, driver, folder, cpu)
            if report_folder.heap_types(folder):  # a run without heap tracking has no sites
                check_site_expands(checks, driver, folder)
        check_heap_section(checks, driver, folder)
        check_heap_errors(checks, driver, folder, args.thin)
        if args.hostile:
            check_hostile_names(checks, driver)
        check_depth_cut(checks, driver, args.depth_cut)
        check_screenshot(checks, driver, args.screenshot or os.path.join(folder, "report.png"))
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
