#!/usr/bin/env python3
"""Takes the README's pictures of the hot methods: the table with a method's
callers and callees open below it, and the flame graph searched with a
regular expression (in a pool's view, where the profile has a pool).

usage: methods_screenshot.py --method NAME --regex /EXPR/ FOLDER TABLE_PNG SEARCH_PNG
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser_test import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--method", required=True)
    parser.add_argument("--regex", required=True)
    parser.add_argument("folder")
    parser.add_argument("table_png")
    parser.add_argument("search_png")
    args = parser.parse_args()
    with browser() as driver:
        driver.set_window_size(1280, 1000)
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "report.html"))
        driver.execute_script("document.getElementById('cpu').scrollIntoView()")
        pools = [o for o in Select(driver.find_element(By.ID, "flame-view")).options if o.text.startswith("Pool ")]
        if pools:
            pools[0].click()  # a pool's view, where the profile has one
        driver.find_element(By.ID, "flame-search").send_keys(args.regex)
        driver.save_screenshot(args.search_png)
        label = driver.find_element(By.CSS_SELECTOR, '#methods-table .method-label[data-name="%s"]' % args.method)
        driver.execute_script("arguments[0].click()", label)
        for toggle in driver.find_elements(By.CSS_SELECTOR, "#method-view .toggle")[:4]:
            if toggle.is_enabled():
                driver.execute_script("arguments[0].click()", toggle)
        driver.execute_script("""const view = document.getElementById('method-view');
            window.scrollTo(0, Math.max(0, view.getBoundingClientRect().bottom + window.scrollY - window.innerHeight + 20));""")
        driver.save_screenshot(args.table_png)


if __name__ == "__main__":
    main()
