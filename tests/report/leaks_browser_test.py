#!/usr/bin/env python3
"""Checks the leak view of a profile rendered with its snapshots, in headless
Chromium: no console error, the top suspect is the leaking site, its curve is
drawn; and on one snapshot's own page, the age control changes the numbers.

usage: leaks_browser_test.py --leaking METHOD [--screenshot PNG] FOLDER
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser_test import Checks, browser, check_console  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


def check_series(checks, driver, leaking):
    rows = driver.find_elements(By.CSS_SELECTOR, "#leaks-table tbody tr")
    checks.check("the page lists leak suspects", rows, "no row")
    if not rows:
        return
    top = rows[0].find_element(By.CSS_SELECTOR, ".leak-stack summary").text
    checks.check("the top suspect is allocated in " + leaking, top.startswith(leaking), top)
    points = rows[0].find_element(By.CSS_SELECTOR, "svg.leak-curve polyline").get_attribute("points").split()
    heights = [float(point.split(",")[1]) for point in points]
    checks.check("the top suspect's curve is drawn over the snapshots", len(points) >= 4, points)
    checks.check("the top suspect's curve rises", heights[-1] < heights[0], heights)
    rows[0].find_element(By.CSS_SELECTOR, ".leak-stack summary").click()
    frames = rows[0].find_elements(By.CSS_SELECTOR, ".leak-frames li")
    checks.check("its stack opens, from the allocating method out", len(frames) >= 2 and frames[0].text.startswith(leaking),
                 [frame.text for frame in frames])


def table_text(driver):
    return driver.execute_script("return document.querySelector('#leak-ages-table tbody').textContent"
                                 " + '|' + !document.querySelector('#leaks .note:last-child').hidden")


def check_single_run(checks, driver):
    checks.check("a single report says growth needs snapshots",
                 "Growth needs snapshots" in driver.find_element(By.ID, "leaks").text)
    control = Select(driver.find_element(By.ID, "leak-age"))
    checks.check("the age control offers the recorded ages", len(control.options) >= 2, len(control.options))
    control.select_by_index(0)
    youngest = table_text(driver)
    control.select_by_index(len(control.options) - 1)
    oldest = table_text(driver)
    checks.check("the age control changes the numbers", youngest != oldest and youngest.split("|")[0], (youngest, oldest))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--leaking", required=True, help="the allocating method of the leak")
    parser.add_argument("--screenshot", help="where to keep a picture of the leak view")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    snapshots = sorted(os.listdir(os.path.join(folder, "snapshots")))
    checks = Checks()
    with browser() as driver:
        driver.set_window_size(1280, 900)
        driver.get("file://" + os.path.join(folder, "report.html"))
        check_console(checks, driver)
        check_series(checks, driver, args.leaking)
        if args.screenshot:
            driver.execute_script("document.getElementById('leaks').scrollIntoView(); window.scrollBy(0, -80)")
            driver.save_screenshot(args.screenshot)
        check_console(checks, driver)
        driver.get("file://" + os.path.join(folder, "snapshots", snapshots[-1], "report.html"))
        check_single_run(checks, driver)
        check_console(checks, driver)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
