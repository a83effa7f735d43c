#!/usr/bin/env python3
"""Reads a rendered report folder's hot methods as a user does, in headless
Chromium at 1,280 px: the name column is wide enough and each name one line,
an overload keeps its signature, a row opens the method's callers (an
inverted tree) and callees whose samples are those of cpu.txt's trees, a
shift-click on a frame and the search's list open the same view, a search
written /like this/ is a regular expression, and the thread picker lists a
pool of threads and merges several threads.

usage: methods_browser_test.py --method NAME --regex /EXPR/ --pool STEM FOLDER
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_folder  # noqa: E402
from browser_test import Checks, browser, check_console, frames  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


def outermost(root, name):
    """The nodes of name with no node of name above them, each with its path of callers, innermost first."""
    found = []
    pending = [(child, [root]) for child in root.children]
    while pending:
        node, path = pending.pop()
        if node.name == name:
            found.append((node, list(reversed(path))))
            continue
        pending.extend((child, path + [node]) for child in node.children)
    return found


def expected_calls(root, name):
    """{path of names: samples} of the callers' inverted tree and of the callees' tree, as cpu.txt gives them."""
    callers, callees = {}, {}
    for node, path in outermost(root, name):
        for depth in range(1, len(path) + 1):
            key = tuple(n.name for n in path[:depth])
            callers[key] = callers.get(key, 0) + node.samples
        pending = [(child, (child.name,)) for child in node.children]
        while pending:
            below, key = pending.pop()
            callees[key] = callees.get(key, 0) + below.samples
            pending.extend((child, key + (child.name,)) for child in below.children)
    return callers, callees


def open_all(driver, box):
    """Opens every node of a tree of the method view, as a reader clicking each toggle."""
    while True:
        closed = [t for t in driver.find_elements(By.CSS_SELECTOR, "#%s .toggle[aria-expanded=false]" % box)
                  if t.is_enabled() and t.is_displayed()]
        if not closed:
            return
        driver.execute_script("arguments[0].click()", closed[0])


def shown_calls(driver, box, root_name):
    """{path of names: samples} of a tree of the method view, opened whole; the root's label is replaced by root_name."""
    open_all(driver, box)
    return {tuple(path): samples for path, samples in driver.execute_script("""
        const rows = [];
        (function walk(list, path) {
          for (const node of list.querySelectorAll(':scope > .call-node')) {
            const row = node.querySelector(':scope > .call-row');
            const name = row.querySelector('.method-label').dataset.name;
            rows.push([path.concat([name]), Number(row.dataset.samples)]);
            walk(node.querySelector(':scope > .call-children'), path.concat([name]));
          }
        })(document.querySelector('#' + arguments[0] + ' > .call-children'), []);
        return rows;""", box)}


def rename_root(calls, root_name, shown_root):
    return {tuple(shown_root if n == root_name else n for n in key): v for key, v in calls.items()}


def method_scope(driver):
    return driver.find_element(By.CSS_SELECTOR, "#method-view .method-scope").text


def check_calls(checks, driver, root, name, what):
    """The open method view against the tree of the threads shown: its samples, callers and callees."""
    samples = report_folder.samples_by_method(root).get(name, 0)
    scope = method_scope(driver)
    checks.check(what + ": the view gives the method's %d samples" % samples,
                 re.search(r": %d of %d samples" % (samples, root.samples), scope.replace(",", "")) is not None, scope)
    callers, callees = expected_calls(root, name)
    shown_root = driver.find_element(By.CSS_SELECTOR, '#flame .frame[data-depth="0"]').get_attribute("data-name")
    shown = shown_calls(driver, "method-callers", shown_root)
    checks.check(what + ": the callers are cpu.txt's, merged over every path",
                 shown == rename_root(callers, root.name, shown_root), (shown, callers))
    first = sum(v for key, v in shown.items() if len(key) == 1)
    checks.check(what + ": the nearest callers add up to the method's samples", first == samples, (first, samples))
    shown = shown_calls(driver, "method-callees", shown_root)
    checks.check(what + ": the callees are cpu.txt's, merged over every path", shown == callees, (shown, callees))
    own = driver.execute_script("""
        const self = document.querySelector('#method-callees > .call-children > .call-self');
        return self ? Number(self.dataset.samples) : 0;""")
    first = sum(v for key, v in shown.items() if len(key) == 1)
    checks.check(what + ": the callees and the method's own samples add up to its samples",
                 first + own == samples, (first, own, samples))


def check_name_column(checks, driver):
    widths = driver.execute_script("""
        const th = document.querySelector('#methods-table th[data-column="0"]');
        const labels = Array.from(document.querySelectorAll('#methods-table .method-label'));
        return [th.getBoundingClientRect().width, document.documentElement.clientWidth,
                labels.map(l => [l.dataset.name, l.title, l.textContent, l.getBoundingClientRect().height])];""")
    column, page, labels = widths
    checks.check("the name column is at least 30%% of the page at 1,280 px (%.0f of %d px)" % (column, page),
                 column >= 0.3 * 1280 and page <= 1280, (column, page))
    tall = [label for label in labels if label[3] > 20]
    checks.check("each method's name stands on one line", labels and not tall, tall)
    checks.check("each name's full form is on hover", all(name == title for name, title, _, _ in labels), labels[:3])
    overloads = {name: text for name, _, text, _ in labels if ".Parser.parse(" in name}
    checks.check("overloads keep a readable signature, other names none",
                 sorted(overloads.values()) == ["app.Parser.parse(String)", "app.Parser.parse(String, int)"]
                 and all("(" not in text for name, _, text, _ in labels if name not in overloads), labels)


def open_from_table(driver, name):
    row = driver.find_element(By.CSS_SELECTOR, '#methods-table .method-label[data-name="%s"]' % name)
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", row)
    row.click()


def check_regex_search(checks, driver, cpu, regex):
    box = driver.find_element(By.ID, "flame-search")
    box.clear()
    box.send_keys(regex)
    expression = re.compile(regex[1:-1])
    drawn = frames(driver)
    marked = sorted(f["name"] for f in drawn if "match" in f["classes"].split())
    should = sorted(f["name"] for f in drawn if f["depth"] > 0 and expression.search(f["name"]))
    checks.check("the search %s marks the frames the expression matches" % regex, should and marked == should,
                 (marked, should))
    total, found = cpu.total_samples(), 0
    pending = [cpu.merged()]
    while pending:
        node = pending.pop()
        if node is not cpu.merged() and expression.search(node.name):
            found += node.samples
        else:
            pending.extend(node.children)
    text = driver.find_element(By.ID, "flame-match").text
    checks.check("the search %s tells its %d of %d samples" % (regex, found, total),
                 ("hold %d of %d samples" % (found, total)) in text.replace(",", ""), text)
    links = driver.find_elements(By.CSS_SELECTOR, "#flame-match-methods .method-link")
    if links:
        name = links[0].get_attribute("data-name")
        links[0].click()
        checks.check("the search's list opens a matched method's view",
                     expression.search(name) is not None and driver.find_element(
                         By.CSS_SELECTOR, "#method-view h3 .method-label").get_attribute("data-name") == name, name)
    else:
        checks.check("the search lists the methods it matched", False)
    box.clear()
    box.send_keys("/(/")
    text = driver.find_element(By.ID, "flame-match").text
    checks.check("a search that is no regular expression says so", text.startswith("not a regular expression"), text)
    box.clear()
    box.send_keys(" ")


def thread_root(cpu, names):
    """The trees of the named threads merged under one root."""
    root = report_folder.Node("picked", 0)
    for thread in cpu.threads:
        if thread.name in names:
            root.samples += thread.samples
            for top in thread.children:
                report_folder.merge_into(root, top)
    return root


def check_threads(checks, driver, cpu, pool, method):
    picker = Select(driver.find_element(By.ID, "flame-view"))
    labels = [option.text for option in picker.options]
    members = [t for t in cpu.threads if re.fullmatch(re.escape(pool) + r"\d+", t.name)]
    pool_samples = sum(t.samples for t in members)
    wanted = "Pool %s* (%d threads) \u2014 %d samples" % (pool, len(members), pool_samples)
    checks.check("the picker offers the pool " + pool + "*", wanted in labels, labels)
    listed = [int(re.search(r"\u2014 (\d+) samples", label.replace(",", "")).group(1))
              for label in labels if label.startswith("Thread ")]
    checks.check("the picker lists threads by samples", listed == sorted(listed, reverse=True)
                 and len(listed) == len([t for t in cpu.threads if t.samples > 0]), labels)
    picker.select_by_visible_text(wanted)
    root = [f for f in frames(driver) if f["depth"] == 0]
    checks.check("the pool's view holds its threads' samples", len(root) == 1 and root[0]["samples"] == pool_samples,
                 (root, pool_samples))
    open_from_table(driver, method)
    check_calls(checks, driver, thread_root(cpu, {t.name for t in members}), method, "in the pool")
    # Two threads of different names picked together.
    busiest = sorted((t for t in cpu.threads if t.samples > 0), key=lambda t: -t.samples)
    picked = [busiest[0].name, busiest[-1].name]
    driver.execute_script("window.scrollTo(0, 0)")  # the controls out from under the page's header
    driver.find_element(By.CSS_SELECTOR, "#flame-threads summary").click()
    for box in driver.find_elements(By.CSS_SELECTOR, "#flame-threads input"):
        if box.is_selected():
            box.click()
    for box in driver.find_elements(By.CSS_SELECTOR, "#flame-threads label"):
        if box.text.rsplit(" (", 1)[0] in picked:
            box.find_element(By.TAG_NAME, "input").click()
    expected = sum(t.samples for t in cpu.threads if t.name in picked)
    root = [f for f in frames(driver) if f["depth"] == 0]
    shown = picker.first_selected_option.text
    checks.check("two threads picked show both threads' samples",
                 len(root) == 1 and root[0]["samples"] == expected and shown.startswith("2 threads picked"),
                 (root, expected, shown))
    check_calls(checks, driver, thread_root(cpu, set(picked)), method, "in two threads picked")
    picker.select_by_index(0)


def check_shift_click(checks, driver, cpu):
    frame = max((f for f in frames(driver) if f["depth"] >= 2), key=lambda f: f["samples"])
    element = driver.find_element(By.CSS_SELECTOR, '#flame .frame[data-name="%s"]' % frame["name"])
    driver.execute_script("window.scrollTo(0, 0)")
    ActionChains(driver).key_down(Keys.SHIFT).click(element).key_up(Keys.SHIFT).perform()
    shown = driver.find_elements(By.CSS_SELECTOR, "#method-view h3 .method-label")
    zoomed = [f for f in frames(driver) if "zoom-root" in f["classes"].split() and f["depth"] > 0]
    checks.check("a shift-click on a frame opens its method's view and zooms nowhere",
                 len(shown) == 1 and shown[0].get_attribute("data-name") == frame["name"] and not zoomed,
                 (frame["name"], zoomed))
    check_calls(checks, driver, cpu.merged(), frame["name"], "from the flame graph")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--method", required=True, help="a method the views are checked on")
    parser.add_argument("--regex", required=True, help="a search written /like this/")
    parser.add_argument("--pool", required=True, help="the name a pool's threads share before their number")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    cpu = report_folder.CpuReport(folder)
    checks = Checks()
    with browser() as driver:
        driver.set_window_size(1280, 1000)
        driver.get("file://" + os.path.join(folder, "report.html"))
        check_console(checks, driver)
        check_name_column(checks, driver)
        open_from_table(driver, args.method)
        check_calls(checks, driver, cpu.merged(), args.method, "from the table")
        check_shift_click(checks, driver, cpu)
        check_regex_search(checks, driver, cpu, args.regex)
        check_threads(checks, driver, cpu, args.pool, args.method)
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
