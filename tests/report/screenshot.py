#!/usr/bin/env python3
"""Takes the README's picture of a rendered report: the top of the page with
the flame graph, a method searched for and a frame's tooltip showing.

usage: screenshot.py [--search TEXT] FOLDER PNG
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
        driver.set_window_size(1280, 900)
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "report.html"))
        driver.execute_script("document.getElementById('cpu').scrollIntoView()")
        if args.search:
            driver.find_element(By.ID, "flame-search").send_keys(args.search)
            frame = driver.find_elements(By.CSS_SELECTOR, "#flame .frame.match")
            if frame:
                ActionChains(driver).move_to_element(frame[0]).perform()
        driver.save_screenshot(args.png)


if __name__ == "__main__":
    main()
