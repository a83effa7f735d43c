#!/usr/bin/env python3
"""How well a sampled heap's estimates and their stated errors hold: AllocChurn
(200,000 live Keeper objects among churning short-lived ones) under heap
tracking 2,10,0 at a few sampling intervals, the runs of all intervals
interleaved. For each run: Keeper's estimate in heap.txt, the 95% range the page
states with it, and whether that range covers the true 200,000; beside it,
for comparison, the symmetric range of two standard errors drawn from
heap-errors.txt. Prints the runs and, per interval, the runs within 10% and
the runs each range covered.

    python3 bench/overhead/sampled_accuracy.py [--runs 8k=5,512k=10] [--json out.json]

Needs a build (build/lib/libQuarnel.so and quarnel-frontend.jar)."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIB = os.path.join(ROOT, "build", "lib", "libQuarnel.so")
WORKLOAD = os.path.join(ROOT, "bench", "overhead", "workloads", "AllocChurn.java")
TYPE = "AllocChurn$Keeper"
TRUTH = 200_000
ROW = re.compile(r'\["' + re.escape(TYPE) + r'",(\d+),(\d+),-?\d+,(null|\[(\d+),(\d+),(\d+),\d+,\d+,(true|false)\])')


def java(name):
    home = os.environ.get("JAVA_HOME") or os.path.dirname(os.path.dirname(os.path.realpath(shutil.which("javac"))))
    return os.path.join(home, "bin", name)


def run_once(classes, interval, out):
    command = [java("java"), "-agentpath:" + LIB + "=2,10,0", "-Dqelt.trace.heapSampling=" + interval,
               "-Dqelt.trace.out=" + out, "-cp", classes, "AllocChurn"]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if done.returncode != 0 or "keepers 200000" not in done.stdout:
        sys.exit("AllocChurn failed: " + done.stdout + done.stderr)
    with open(os.path.join(out, "report.html"), encoding="utf-8") as page:
        found = ROW.search(page.read())
    variance = None
    with open(os.path.join(out, "heap-errors.txt"), encoding="utf-8") as errors:
        for line in errors:
            fields = line.split(" ")
            if " ".join(fields[:-3]) == TYPE:
                variance = float(fields[-2])
    result = {"interval": interval, "estimate": 0, "low": None, "high": None, "samples": 0, "thin": True,
              "two_se": None}
    if found:  # else no Keeper was sampled at all
        result["estimate"] = int(found.group(1))
        if found.group(3) != "null":
            result.update(samples=int(found.group(4)), low=int(found.group(5)), high=int(found.group(6)),
                          thin=found.group(7) == "true")
    if variance is not None:
        result["two_se"] = round(2 * variance ** 0.5)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", default="8k=5,512k=10")
    parser.add_argument("--json")
    options = parser.parse_args()
    runs = {k: int(v) for k, v in (part.split("=") for part in options.runs.split(","))}
    scratch = tempfile.mkdtemp(prefix="sampled-accuracy-")
    classes = os.path.join(scratch, "classes")
    subprocess.run([java("javac"), "-d", classes, WORKLOAD], check=True)
    results = []
    print("load average at start: %.2f %.2f %.2f" % os.getloadavg())
    for i in range(max(runs.values())):
        for interval, count in runs.items():
            if i >= count:
                continue
            out = os.path.join(scratch, "out-%s-%d" % (interval, i))
            result = run_once(classes, interval, out)
            shutil.rmtree(out, ignore_errors=True)
            result["run"] = i + 1
            result["load"] = os.getloadavg()[0]
            result["covered"] = result["low"] is not None and not result["thin"] and \
                result["low"] <= TRUTH <= result["high"]
            two_se = result["two_se"]
            result["two_se_covered"] = two_se is not None and abs(result["estimate"] - TRUTH) <= two_se
            result["within10"] = abs(result["estimate"] - TRUTH) <= TRUTH // 10
            results.append(result)
            stated = "too few samples" if result["thin"] else "[%s, %s]" % (result["low"], result["high"])
            print("%-5s run %2d: %8d  samples %4s  stated %-22s covered %-5s  +-2SE %-8s covered %-5s  "
                  "within 10%% %-5s (load %.1f)" % (
                      interval, i + 1, result["estimate"], result["samples"], stated, result["covered"],
                      two_se, result["two_se_covered"], result["within10"], result["load"]), flush=True)
    for interval in runs:
        mine = [r for r in results if r["interval"] == interval]
        print("%s: within 10%%: %d of %d; the stated range covers %d: %d of %d; +-2 SE would: %d of %d" % (
            interval, sum(r["within10"] for r in mine), len(mine), TRUTH, sum(r["covered"] for r in mine),
            len(mine), sum(r["two_se_covered"] for r in mine), len(mine)))
    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    if options.json:
        with open(options.json, "w") as out:
            json.dump(results, out, indent=1)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
