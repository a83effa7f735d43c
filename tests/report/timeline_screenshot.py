#!/usr/bin/env python3
"""Takes the README's picture of a report's timeline: the charts of a series
of snapshots with a range of windows chosen, and the flame graph re-drawn
from it below.

usage: timeline_screenshot.py FOLDER PNG   (FOLDER: a rendered profile with snapshots)
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser_test import browser  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("png")
    args = parser.parse_args()
    with browser() as driver:
        driver.set_window_size(1280, 1100)
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "report.html"))
        last = len(Select(driver.find_element(By.ID, "timeline-to")).options) - 1
        Select(driver.find_element(By.ID, "timeline-from")).select_by_value(str(last // 3))
        Select(driver.find_element(By.ID, "timeline-to")).select_by_value(str(2 * last // 3))
        driver.execute_script("document.getElementById('timeline').scrollIntoView()")
        driver.save_screenshot(args.png)


if __name__ == "__main__":
    main()
