#!/usr/bin/env python3
"""Takes the README's picture of a report's live-heap flame graph: the
allocation sites of every type merged by call path, a type searched for and
a type's frame under the pointer with its tooltip.

usage: alloc_flame_screenshot.py [--search TEXT] FOLDER PNG
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser_test import browser  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--search")
    parser.add_argument("folder")
    parser.add_argument("png")
    args = parser.parse_args()
    with browser() as driver:
        driver.set_window_size(1280, 640)
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "report.html"))
        driver.execute_script("document.getElementById('sites').scrollIntoView()")
        if args.search:
            driver.find_element(By.ID, "alloc-flame-search").send_keys(args.search)
        # The pointer on the deepest frame wide enough to read that is not one searched for.
        frames = [f for f in driver.find_elements(By.CSS_SELECTOR, "#alloc-flame .frame") if "match" not in f.get_attribute("class")]
        deepest = max(frames, key=lambda f: (f.size["width"] > 40, int(f.get_attribute("data-depth"))))
        ActionChains(driver).move_to_element(deepest).perform()
        driver.save_screenshot(args.png)


if __name__ == "__main__":
    main()
