#!/usr/bin/env python3
"""Takes the README's picture of a comparison: the top of diff.html's flame
graph, coloured by change, with a frame's tooltip showing both shares.

usage: diff_screenshot.py [--hover NAME] FOLDER PNG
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
    parser.add_argument("--hover", help="the frame whose tooltip shows (default: the widest below the root)")
    parser.add_argument("folder")
    parser.add_argument("png")
    args = parser.parse_args()
    with browser() as driver:
        driver.set_window_size(1280, 900)
        driver.get("file://" + os.path.join(os.path.abspath(args.folder), "diff.html"))
        driver.execute_script("document.getElementById('cpu').scrollIntoView()")
        selector = '#flame .frame[data-name="%s"]' % args.hover if args.hover else '#flame .frame[data-depth="2"]'
        frames = driver.find_elements(By.CSS_SELECTOR, selector)
        if frames:
            ActionChains(driver).move_to_element(frames[0]).perform()
        driver.save_screenshot(args.png)


if __name__ == "__main__":
    main()
