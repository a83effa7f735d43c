#!/usr/bin/env python3
"""The agent's overhead on the real JVM, against no agent and the JDK's
Flight Recorder, measured in interleaved series so that the machine's drift
cancels. Prints a table and rewrites docs/performance.md.

    python3 bench/overhead/overhead.py [--runs N] [--quick]

Needs a build (build/lib/libQuarnel.so and quarnel-frontend.jar)."""

import argparse
import datetime
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LIB = os.path.join(ROOT, "build", "lib", "libQuarnel.so")
WORKLOADS = os.path.join(ROOT, "bench", "overhead", "workloads")

CONFIGS = [
    ("none", []),
    ("sampling 0,10,1", ["-agentpath:{lib}=0,10,1"]),
    ("heap 2,10,0", ["-agentpath:{lib}=2,10,0"]),
    ("all 7,10,1", ["-agentpath:{lib}=7,10,1"]),
    ("JFR profile", ["-XX:StartFlightRecording=settings=profile,filename={out}/recording.jfr"]),
]

PROGRAMS = ["CpuBound", "AllocHeavy", "DeepStack", "Empty"]
QUICK_ARGUMENTS = {"CpuBound": ["40000000"], "AllocHeavy": ["200000"], "DeepStack": ["20000000"], "Empty": []}


def java_home():
    javac = shutil.which("javac")
    if not javac:
        sys.exit("no javac on PATH")
    return os.path.dirname(os.path.dirname(os.path.realpath(javac)))


def compile_workloads(classes):
    sources = [os.path.join(WORKLOADS, f) for f in os.listdir(WORKLOADS) if f.endswith(".java")]
    subprocess.run([os.path.join(java_home(), "bin", "javac"), "-d", classes] + sources, check=True)


def run_once(program, args, config, classes, scratch):
    out = tempfile.mkdtemp(dir=scratch)
    flags = [f.format(lib=LIB, out=out) for f in config]
    command = [os.path.join(java_home(), "bin", "java"), "-Dqelt.trace.out=" + out] + flags
    command += ["-cp", classes, program] + args
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=out)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    stderr = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if status != 0:
        sys.exit("run failed: %s\n%s" % (" ".join(command), stderr[-2000:]))
    return {
        "wall": wall,
        "cpu": usage.ru_utime + usage.ru_stime,
        "rss_mb": usage.ru_maxrss / 1024.0,
        "samples": busy_thread_samples(os.path.join(out, "cpu.txt")),
    }


def busy_thread_samples(path):
    """Counted samples per busy thread: the direct counts of its method lines."""
    if not os.path.exists(path):
        return {}
    counts = {}
    thread = None
    with open(path, "rb") as report:
        for raw in report:
            line = raw.decode("latin-1").rstrip("\n")
            if line.startswith("Thread|"):
                thread = line[len("Thread|"):line.rindex("|")]
            elif line.startswith("Method|") and thread and thread.startswith("busy-"):
                fields = line.split("|")
                counts[thread] = counts.get(thread, 0) + int(fields[-4])
    return counts


def summarise(runs, baseline):
    walls = [r["wall"] for r in runs]
    cpus = [r["cpu"] for r in runs]
    wall_ratio = [w / b for w, b in zip(walls, baseline["wall"])]
    cpu_ratio = [c / b for c, b in zip(cpus, baseline["cpu"])]
    per_thread_rate = []
    cost_per_sample = []
    for run, base_cpu in zip(runs, baseline["cpu"]):
        samples = run["samples"]
        if samples:
            per_thread_rate.append(statistics.mean(samples.values()) / run["wall"])
            total = sum(samples.values())
            cost_per_sample.append((run["cpu"] - base_cpu) / total * 1e6 if total else float("nan"))
    return {
        "wall": statistics.median(wall_ratio), "wall_min": min(wall_ratio), "wall_max": max(wall_ratio),
        "cpu": statistics.median(cpu_ratio), "cpu_min": min(cpu_ratio), "cpu_max": max(cpu_ratio),
        "wall_s": statistics.median(walls), "extra_wall_s": statistics.median(
            [w - b for w, b in zip(walls, baseline["wall"])]),
        "rate": statistics.median(per_thread_rate) if per_thread_rate else None,
        "cost_us": statistics.median(cost_per_sample) if cost_per_sample else None,
        "rss_mb": max(r["rss_mb"] for r in runs),
    }


def fmt(value, pattern):
    return "-" if value is None else pattern % value


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="smaller workloads, for a smoke run")
    parser.add_argument("--no-write", action="store_true", help="print only; leave docs/performance.md")
    options = parser.parse_args()
    if not os.path.exists(LIB):
        sys.exit("build first: %s is missing" % LIB)
    scratch = tempfile.mkdtemp(prefix="quarnel-bench-")
    classes = os.path.join(scratch, "classes")
    compile_workloads(classes)
    rows = []
    for program in PROGRAMS:
        args = QUICK_ARGUMENTS[program] if options.quick else []
        results = {name: [] for name, _ in CONFIGS}
        for _ in range(options.runs):
            for name, config in CONFIGS:  # interleaved: drift hits every configuration alike
                results[name].append(run_once(program, args, config, classes, scratch))
        baseline = {"wall": [r["wall"] for r in results["none"]], "cpu": [r["cpu"] for r in results["none"]]}
        for name, _ in CONFIGS:
            rows.append((program, name, summarise(results[name], baseline)))
    shutil.rmtree(scratch, ignore_errors=True)
    table = render(rows, options.runs)
    print(table)
    if not options.no_write:
        write_doc(table, options)


def render(rows, runs):
    lines = ["| workload | configuration | wall ratio (min-max) | CPU ratio (min-max) | extra wall s |"
             " samples/s per busy thread | CPU µs per sample | peak RSS MB |",
             "|---|---|---|---|---|---|---|---|"]
    for program, name, s in rows:
        lines.append("| %s | %s | x%.3f (%.3f-%.3f) | x%.3f (%.3f-%.3f) | %+.3f | %s | %s | %.0f |" % (
            program, name, s["wall"], s["wall_min"], s["wall_max"], s["cpu"], s["cpu_min"], s["cpu_max"],
            s["extra_wall_s"], fmt(s["rate"], "%.0f"), fmt(s["cost_us"], "%.1f"), s["rss_mb"]))
    lines.append("")
    lines.append("Medians of %d interleaved runs; ratios are to the same workload without an agent." % runs)
    return "\n".join(lines)


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as info:
            match = re.search(r"model name\s*:\s*(.*)", info.read())
            if match:
                model = match.group(1).strip()
    except OSError:
        pass
    version = subprocess.run([os.path.join(java_home(), "bin", "java"), "-version"], capture_output=True,
                             text=True).stderr.splitlines()[0]
    return "%s, %d cores, %s, %s" % (model, os.cpu_count(), platform.platform(), version)


def write_doc(table, options):
    path = os.path.join(ROOT, "docs", "performance.md")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as doc:
        doc.write("# Overhead on the real JVM\n\n")
        doc.write("Made by `python3 bench/overhead/overhead.py%s` on %s.\n\n" % (
            " --quick" if options.quick else "", datetime.date.today().isoformat()))
        doc.write("Machine: %s.\n\n" % machine())
        doc.write("Workloads (bench/overhead/workloads): CpuBound, four busy threads and a waiting main; "
                  "AllocHeavy, four threads allocating short-lived objects beside a retained set of 100,000; "
                  "DeepStack, four busy threads 300 frames deep; Empty, start-up and shut-down alone.\n\n")
        doc.write(table + "\n")


if __name__ == "__main__":
    main()
