#!/usr/bin/env python3
"""The agent's overhead on the real JVM, against no agent and the JDK's
Flight Recorder, measured in interleaved series so that the machine's drift
cancels. Prints the figures and the targets, and rewrites docs/performance.md.

    python3 bench/overhead/overhead.py [--runs N] [--only Workload,...] [--no-write]
        [--lib other/libQuarnel.so] [--configs 'none;sampling 0,10,1;...'] [--json runs.json]
        [--threads]

Needs a build (build/lib/libQuarnel.so, quarnel-frontend.jar and the
examples' jar: cmake --workflow --preset default)."""

import argparse
import datetime
import json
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
EXAMPLES = os.path.join(ROOT, "build", "examples", "quarnel-examples.jar")
WORKLOADS = os.path.join(ROOT, "bench", "overhead", "workloads")

FLOOR = os.path.join(ROOT, "build", "bench", "libquarnel_floor_agent.so")
OTHER_LIB = None

AGENT = "-agentpath:{lib}="
SAMPLED = "-Dqelt.trace.heapSampling=512k"
CONFIGS = {
    "none": [],
    "sampling 0,10,1": [AGENT + "0,10,1"],
    "heap 2,10,0": [AGENT + "2,10,0"],
    "all 7,10,1": [AGENT + "7,10,1"],
    "JFR profile": ["-XX:StartFlightRecording=settings=profile,filename={out}/recording.jfr"],
    "heap sampled 2,10,0 at 512k": [AGENT + "2,10,0", SAMPLED],
    "all 7,10,1, heap sampled at 512k": [AGENT + "7,10,1", SAMPLED],
    # The JVM's own cost of what heap tracking asks of it: a tag in one of
    # four tag maps, a 10-frame stack and the free of every object.
    "JVM floor of heap tracking": ["-agentpath:{floor}=tag,stack,free,envs=4"],
    # The same sampling with each thread's ticks from a POSIX timer on its CPU
    # clock instead of a counter of its task clock.
    "sampling 0,10,1, CPU-clock timers": [AGENT + "0,10,1"],
    # Another build's library (--against), in the same interleaved series.
    "sampling 0,10,1, other library": ["-agentpath:{other}=0,10,1"],
    "heap 2,10,0, other library": ["-agentpath:{other}=2,10,0"],
}
# Environment a configuration adds to the run's.
CONFIG_ENV = {"sampling 0,10,1, CPU-clock timers": {"QUARNEL_TICK_COUNTERS": "0"}}
EVERY = ["none", "sampling 0,10,1", "heap 2,10,0", "all 7,10,1", "JFR profile"]
SAMPLING = ["none", "sampling 0,10,1"]
BIG = ["-Xms2g", "-Xmx2g"]

# workload: (main class, arguments, configurations, JVM flags, most runs)
WORKLOAD_RUNS = {
    "CpuBound": ("CpuBound", [], EVERY, [], None),
    "CpuSplit": ("CpuSplit", [], SAMPLING + ["JFR profile"], [], None),
    "StubHeavy": ("StubHeavy", [], SAMPLING, [], None),
    "Bursty": ("Bursty", [], SAMPLING, [], None),
    "AllocHeavy": ("AllocHeavy", [], EVERY, [], None),
    "DeepStack": ("DeepStack", [], EVERY, [], None),
    "Empty": ("Empty", [], EVERY, [], None),
    "Shares": ("qelt.examples.Shares", ["3000"], ["none", "sampling 0,10,1"], [], None),
    "LiveMillion": ("LiveMillion", [], ["none", "heap 2,10,0"], [], None),
    "DeepStack1500": ("DeepStack", ["800000000", "1500"], EVERY, [], None),
    "Overflow 200": ("Overflow", ["200"], ["none", "sampling 0,10,1", "heap 2,10,0", "all 7,10,1"], [], None),
    "ManyClasses": ("ManyClasses", ["20000"], ["none", "sampling 0,10,1", "heap 2,10,0", "all 7,10,1",
                                              "all 7,10,1, heap sampled at 512k", "JVM floor of heap tracking"],
                    [], 3),
    "BigHeap 1.2M": ("BigHeap", ["25000"], ["none", "heap 2,10,0", "JVM floor of heap tracking"], BIG, None),
    "BigHeap 24M": ("BigHeap", ["500000"], ["none", "heap 2,10,0", "heap sampled 2,10,0 at 512k",
                                            "JVM floor of heap tracking", "JFR profile"], BIG, 3),
}
SHARES = {"sixty": 60, "thirty": 30, "ten": 10}
SHARE_CLASSES = ("qelt.examples.Shares", "CpuSplit")
STATS = re.compile(r"Quarnel host: (\d+) allocations delivered, (\d+) walks from signals, (\d+) by handshake")
TICK_STATS = re.compile(r"(\d+) walks taken from CPU ticks, (\d+) dropped")
FLOOR_STATS = re.compile(r"floor: (\d+) allocations")


def java_home():
    javac = shutil.which("javac")
    if not javac:
        sys.exit("no javac on PATH")
    return os.path.dirname(os.path.dirname(os.path.realpath(javac)))


def java():
    return os.path.join(java_home(), "bin", "java")


def compile_workloads(classes):
    sources = [os.path.join(WORKLOADS, f) for f in os.listdir(WORKLOADS) if f.endswith(".java")]
    subprocess.run([os.path.join(java_home(), "bin", "javac"), "-d", classes] + sources, check=True)


def run_once(main_class, args, config, classes, scratch, jvm_flags=()):
    out = tempfile.mkdtemp(dir=scratch)
    flags = [f.format(lib=LIB, out=out, floor=FLOOR, other=OTHER_LIB) for f in CONFIGS[config]]
    command = [java(), "-Dqelt.trace.out=" + out] + list(jvm_flags) + flags
    command += ["-cp", classes + os.pathsep + EXAMPLES, main_class] + args
    environment = dict(os.environ, QUARNEL_HOST_STATS="1", **CONFIG_ENV.get(config, {}))
    with open(os.path.join(out, "stdout"), "w+b") as stdout, open(os.path.join(out, "stderr"), "w+b") as stderr:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=stdout, stderr=stderr, cwd=out, env=environment)
        threads = watch_threads(process.pid) if WATCH_THREADS else None
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = status
        stdout.seek(0)
        stderr.seek(0)
        stdout, stderr = stdout.read().decode(errors="replace"), stderr.read().decode(errors="replace")
    if status != 0:
        sys.exit("run failed: %s\n%s" % (" ".join(command), stderr[-2000:]))
    run = {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "rss_mb": usage.ru_maxrss / 1024.0}
    run.update(read_reports(out, stdout, stderr))
    if threads is not None:
        run["thread_cpu_s"], run["thread_sys_s"] = threads
    shutil.rmtree(out, ignore_errors=True)
    return run


WATCH_THREADS = False
TICKS = os.sysconf("SC_CLK_TCK")


def thread_readings(pid):
    """tid: (name, CPU seconds, of them system seconds) of each of the
    process's threads, from /proc; None once the process has ended."""
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return None
    readings = {}
    for tid in tids:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as stat:
                text = stat.read()
        except OSError:
            continue  # the thread has just ended
        fields = text[text.rindex(")") + 2:].split()
        if fields[0] == "Z" and tid == str(pid):
            return None  # a zombie, until it is waited for
        readings[tid] = (text[text.index("(") + 1:text.rindex(")")], (int(fields[11]) + int(fields[12])) / TICKS,
                         int(fields[12]) / TICKS)
    return readings


def watch_threads(pid):
    """Each thread's CPU seconds by name (summed over threads of one name), and
    of them the system time, as last read every 20 ms until the process ends:
    a thread that ends is kept at its last reading (up to 20 ms short)."""
    last = {}
    readings = thread_readings(pid)
    while readings is not None:
        last.update(readings)
        time.sleep(0.02)
        readings = thread_readings(pid)
    by_name, system = {}, {}
    for name, seconds, kernel in last.values():
        by_name[name] = by_name.get(name, 0) + seconds
        system[name] = system.get(name, 0) + kernel
    return by_name, system


def read_reports(out, stdout, stderr):
    found = {}
    ticks = TICK_STATS.search(stderr)
    if ticks:
        found["tick_walks"], found["dropped_walks"] = map(int, ticks.groups())
    found["stepped_back"] = int(re.search(r"(\d+) signal walks stepped back", stderr).group(1)) \
        if "signal walks stepped back" in stderr else None
    thread_ms = dict((m.group(1), float(m.group(2))) for m in re.finditer(r"thread cpu ms (\S+) ([\d.]+)", stdout))
    if thread_ms:
        found["thread_cpu_ms"] = thread_ms
    stats = STATS.search(stderr)
    if stats:
        found["allocations"], found["signal_walks"], found["handshake_walks"] = map(int, stats.groups())
    floor = FLOOR_STATS.search(stderr)
    if floor:
        found["allocations"] = int(floor.group(1))
    for name, pattern in (("busy_s", r"busy s ([\d.]+)"), ("reports_ms", r"reports ms ([\d.]+)"),
                          ("histogram_ms", r"histogram ms ([\d.]+)"), ("items", r"items (\d+)"),
                          ("retained", r"retained (\d+)"), ("live", r"live (\d+)"),
                          ("live_nodes", r"live nodes (\d+)"), ("live_arrays", r"live arrays (\d+)")):
        match = re.search(pattern, stdout)
        if match:
            found[name] = float(match.group(1))
    cpu = os.path.join(out, "cpu.txt")
    if os.path.exists(cpu):
        found["samples"], found["shares"] = counted_samples(cpu)
    heap = os.path.join(out, "heap.txt")
    if os.path.exists(heap):
        found["heap"] = heap_counts(heap)
    return found


def counted_samples(path):
    """Per thread, its samples (the sum of its methods' own counts: each
    sample has one top frame; a method's total counts a recursive method once
    per frame, and the call tree of a thread starts over when a trace with
    another outermost frame comes, dropping the samples before); and the
    AllMethods counts of the 60/30/10 work methods."""
    per_thread, shares = {}, {}
    with open(path, "rb") as report:
        for raw in report:
            fields = raw.decode("latin-1").rstrip("\n").split("|")
            if fields[0] == "Method" and len(fields) >= 9:  # Method|i|thread|name|count|direct|time|directTime|lines
                per_thread[fields[2]] = per_thread.get(fields[2], 0) + int(fields[-4])
            elif fields[0] == "AllMethods" and len(fields) == 9:
                for method in SHARES:
                    if any(fields[3].startswith("%s.%s(" % (c, method)) for c in SHARE_CLASSES):
                        shares[method] = shares.get(method, 0) + int(fields[4])
    return per_thread, shares


def heap_counts(path):
    counts = {}
    with open(path, "rb") as report:
        for raw in report:
            fields = raw.decode("latin-1").split()
            if len(fields) == 3:
                counts[fields[0]] = int(fields[1])
    return counts


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def summarise(runs, baseline):
    s = {}
    for key in ("wall", "cpu"):
        ratios = [r[key] / b[key] for r, b in zip(runs, baseline)]
        s[key], s[key + "_min"], s[key + "_max"] = statistics.median(ratios), min(ratios), max(ratios)
    s["extra_wall_s"] = median([r["wall"] - b["wall"] for r, b in zip(runs, baseline)])
    s["extra_cpu_s"] = median([r["cpu"] - b["cpu"] for r, b in zip(runs, baseline)])
    s["samples_total"] = median([sum(r.get("samples", {}).values()) or None for r in runs])
    s["rss_mb"] = max(r["rss_mb"] for r in runs)
    rates, costs, per_allocation, cpu_per_allocation = [], [], [], []
    for r, b in zip(runs, baseline):
        busy = {t: n for t, n in r.get("samples", {}).items() if t.startswith("busy-")}
        if busy and r.get("busy_s"):
            rates.append(statistics.mean(busy.values()) / r["busy_s"])
        total = sum(r.get("samples", {}).values())
        if total:
            costs.append((r["cpu"] - b["cpu"]) / total * 1e6)
        if r.get("allocations"):
            per_allocation.append((r["wall"] - b["wall"]) / r["allocations"] * 1e6)
            cpu_per_allocation.append((r["cpu"] - b["cpu"]) / r["allocations"] * 1e6)
    s["rate"], s["cost_us"], s["alloc_us"] = median(rates), median(costs), median(per_allocation)
    s["alloc_cpu_us"] = median(cpu_per_allocation)
    # Samples per millisecond of each worker's own CPU: all workers together,
    # and the least of them.
    per_ms, least = [], []
    for r in runs:
        cpu_ms, samples = r.get("thread_cpu_ms"), r.get("samples")
        if cpu_ms and samples:
            per_ms.append(sum(samples.get(t, 0) for t in cpu_ms) / sum(cpu_ms.values()))
            least.append(min(samples.get(t, 0) / ms for t, ms in cpu_ms.items()))
    s["per_cpu_ms"], s["least_per_cpu_ms"] = median(per_ms), median(least)
    s["worker_cpu_s"] = median([sum(r["thread_cpu_ms"].values()) / 1000 for r in runs if r.get("thread_cpu_ms")])
    watched = [r["thread_cpu_s"] for r in runs if r.get("thread_cpu_s") is not None]
    if watched:
        names = sorted(set(n for w in watched for n in w))
        s["thread_cpu_s"] = {n: median([w.get(n, 0) for w in watched]) for n in names}
    s["allocations"] = median([r.get("allocations") for r in runs])
    walks = [(r.get("signal_walks", 0), r.get("handshake_walks", 0)) for r in runs]
    signal, handshake = sum(w[0] for w in walks), sum(w[1] for w in walks)
    s["signal_share"] = 100.0 * signal / (signal + handshake) if signal + handshake else None
    s["reports_ms"] = median([r.get("reports_ms") for r in runs])
    s["histogram_ms"] = median([r.get("histogram_ms") for r in runs])
    s["items"] = median([r.get("items") for r in runs])
    s["retained"] = median([r.get("retained") for r in runs])
    s["live_items"] = median([r.get("heap", {}).get("AllocHeavy$Item") for r in runs])
    errors = []
    for r in runs:
        heap, nodes, arrays = r.get("heap"), r.get("live_nodes"), r.get("live_arrays")
        if heap and nodes and arrays:
            errors.append(100.0 * max(abs(heap.get("BigHeap$Node", 0) - nodes) / nodes,
                                      abs(heap.get("int[]", 0) - arrays) / arrays))
    s["estimate_error"] = median(errors)
    s["nodes_off"] = median([abs(r["heap"].get("BigHeap$Node", 0) - r["live_nodes"]) for r in runs
                             if r.get("heap") and r.get("live_nodes")])
    shares = [r.get("shares") for r in runs if r.get("shares")]
    if shares:
        s["shares"] = {m: median([100.0 * x.get(m, 0) / max(1, sum(x.values())) for x in shares]) for m in SHARES}
    return s


SERVLET_CONFIGS = ["none", "2,10,1", "2,10,1:" + SAMPLED, "0,10,1", "floor=tag,stack,free,envs=4"]


def measure_servlet(options):
    """The servlet container's start and JSP requests/s per configuration,
    interleaved like the workloads; None when tomcat10 is not installed."""
    if options.only and "Servlet" not in options.only.split(","):
        return None
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import servlet
    if not servlet.available():
        return None
    servlet.LIB = LIB
    results = {config: [] for config in SERVLET_CONFIGS}
    for index in range(min(options.runs, 3)):
        order = SERVLET_CONFIGS[index % len(SERVLET_CONFIGS):] + SERVLET_CONFIGS[:index % len(SERVLET_CONFIGS)]
        for config in order:
            result = servlet.run_once(config, 20000)
            if result is None:
                sys.exit("the servlet container failed under " + config)
            results[config].append(result)
    base_start = median([r[0] for r in results["none"]])
    base_rate = median([r[1] for r in results["none"]])
    rows = []
    for config in SERVLET_CONFIGS:
        runs = results[config]
        start, rate = median([r[0] for r in runs]), median([r[1] for r in runs])
        rows.append((config, start, start / base_start, rate, rate / base_rate, max(r[3] for r in runs)))
    return rows


def render_servlet(rows):
    lines = ["| configuration | seconds to start | start ratio | JSP requests/s | requests/s ratio | peak RSS MB |",
             "|---|---|---|---|---|---|"]
    for config, start, start_ratio, rate, rate_ratio, rss in rows:
        lines.append("| %s | %.1f | x%.2f | %.0f | %.3f | %.0f |" % (
            config.replace("floor=tag,stack,free,envs=4", "JVM floor of heap tracking"), start, start_ratio,
            rate, rate_ratio, rss))
    return "\n".join(lines)


def fmt(value, pattern):
    return "-" if value is None else pattern % value


def measure(options, classes, scratch, json_path=None):
    names = [n for n in options.only.split(",") if n in WORKLOAD_RUNS] if options.only else list(WORKLOAD_RUNS)
    rows, noise = [], {}
    for name in names:
        main_class, args, configs, jvm_flags, most = WORKLOAD_RUNS[name]
        results = {config: [] for config in configs}
        for index in range(min(options.runs, most or options.runs)):
            # Interleaved, and rotated so that no configuration always runs
            # first (or just after a heavy one).
            order = configs[index % len(configs):] + configs[:index % len(configs)]
            for config in order:
                results[config].append(run_once(main_class, args, config, classes, scratch, jvm_flags))
        if json_path:
            save_runs(json_path, name, results)
        baseline = results["none"]
        walls = [r["wall"] for r in baseline]
        noise[name] = (max(walls) / min(walls) - 1) * 100
        for config in configs:
            rows.append((name, config, summarise(results[config], baseline)))
    return rows, noise


def save_runs(path, name, results):
    every = {}
    if os.path.exists(path):
        with open(path) as saved:
            every = json.load(saved)
    every[name] = results
    with open(path, "w") as saved:
        json.dump(every, saved, indent=1)


def render_threads(rows):
    """Each thread group's CPU seconds per configuration (medians), where watched."""
    lines = []
    for program, config, s in rows:
        if s.get("thread_cpu_s"):
            groups = {}
            for name, seconds in s["thread_cpu_s"].items():
                group = re.sub(r"[#\d]+$", "", name).strip() or name
                groups[group] = groups.get(group, 0) + seconds
            lines.append("%s | %s | %s" % (program, config, ", ".join(
                "%s %.2f" % (g, v) for g, v in sorted(groups.items(), key=lambda x: -x[1]) if v >= 0.01)))
    return "\n".join(lines)


def render(rows, runs, noise):
    lines = ["| workload | configuration | wall ratio (min-max) | CPU ratio (min-max) | extra wall s |"
             " samples/s per busy thread | samples per worker CPU ms (least thread) | CPU µs per sample |"
             " walks from signals | allocations recorded | wall µs per allocation | CPU µs per allocation |"
             " peak RSS MB |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for program, name, s in rows:
        per_ms = "-" if s["per_cpu_ms"] is None else "%.3f (%.3f)" % (s["per_cpu_ms"], s["least_per_cpu_ms"])
        lines.append("| %s | %s | x%.3f (%.3f-%.3f) | x%.3f (%.3f-%.3f) | %+.3f | %s | %s | %s | %s | %s | %s | %s |"
                     " %.0f |" % (
            program, name, s["wall"], s["wall_min"], s["wall_max"], s["cpu"], s["cpu_min"], s["cpu_max"],
            s["extra_wall_s"], fmt(s["rate"], "%.0f"), per_ms, fmt(s["cost_us"], "%.1f"),
            fmt(s["signal_share"], "%.0f%%"), fmt(s["allocations"], "%.0f"), fmt(s["alloc_us"], "%.2f"),
            fmt(s["alloc_cpu_us"], "%.2f"), s["rss_mb"]))
    lines.append("")
    lines.append("Medians of %d interleaved runs; ratios are to the same workload without an agent. Noise: the "
                 "no-agent runs' wall times spread by %s. Samples per worker CPU ms: each worker thread's samples "
                 "(its methods' own counts in cpu.txt) over the CPU time the thread read for itself as it ended; "
                 "CPU µs per sample: the run's extra CPU over all its samples; wall and CPU µs per allocation: the "
                 "run's extra wall time and CPU (all threads) over the allocations it recorded." % (runs, ", ".join(
                     "%s %.0f%%" % (n, v) for n, v in noise.items())))
    return "\n".join(lines)


def find(rows, program, config):
    for p, c, s in rows:
        if p == program and c == config:
            return s
    return None


HEAP_BENCH = os.path.join(ROOT, "build", "bench", "heap_bench")


def bytes_per_record():
    """The agent's resident bytes per live-object record (heap_bench, 1,000,000 records)."""
    if not os.path.exists(HEAP_BENCH):
        return None
    result = subprocess.run([HEAP_BENCH, "--benchmark_filter=ResidentBytes", "--benchmark_format=json"],
                            capture_output=True, text=True, timeout=600)
    match = re.search(r'"bytes_per_object":\s*([\d.e+]+)', result.stdout)
    return float(match.group(1)) if match else None


def checks(rows, servlet_rows=None, record_bytes=None):
    """The targets, each with what was measured."""
    out = []

    def target(what, value, limit, at_least=False, unit=""):
        if value is None:
            out.append("| %s | not measured | |" % what)
            return
        met = value >= limit if at_least else value <= limit
        out.append("| %s | %s%s | %s |" % (what, value, unit, "met" if met else "gap %s%s" % (
            type(value)(round(abs(value - limit), 3)) if isinstance(value, float) else abs(value - limit), unit)))

    cpu = find(rows, "CpuBound", "sampling 0,10,1")
    if cpu:
        target("sampling: samples/s per busy thread >= 700", round(cpu["rate"] or 0), 700, True)
        target("sampling: wall ratio <= 1.05", round(cpu["wall"], 3), 1.05)
        target("sampling: CPU ratio <= 1.05", round(cpu["cpu"], 3), 1.05)
        target("sampling: CPU µs per sample <= 25", round(cpu["cost_us"] or 0, 1), 25.0)
        fixed = find(rows, "Empty", "sampling 0,10,1")
        if fixed and cpu["samples_total"]:
            beyond = (cpu["extra_cpu_s"] - fixed["extra_cpu_s"]) / cpu["samples_total"] * 1e6
            out.append("| (for reference) sampling: CPU µs per sample beyond the fixed cost of start-up and "
                       "shut-down (Empty 0,10,1, +%.3f s CPU) | %.1f | |" % (fixed["extra_cpu_s"], beyond))
    empty = find(rows, "Empty", "all 7,10,1")
    if empty:
        target("start-up and shut-down, everything on: extra wall s <= 0.15", round(empty["extra_wall_s"], 3), 0.15)
    alloc = find(rows, "AllocHeavy", "heap 2,10,0")
    if alloc:
        recorded, items = alloc["allocations"], alloc["items"]
        if recorded is not None and items is not None:
            out.append("| heap: every allocation recorded | %d recorded, %d items allocated by the program "
                       "(plus the JVM's own); live items in heap.txt %s of %d retained | %s |" % (
                           recorded, items, fmt(alloc["live_items"], "%d"), alloc["retained"] or 0,
                           "met" if recorded >= items and alloc["live_items"] == alloc["retained"] else "NOT met"))
        target("heap: wall µs per allocation, 4 threads <= 1.1", round(alloc["alloc_us"] or 0, 2), 1.1)
    live = find(rows, "LiveMillion", "heap 2,10,0")
    base = find(rows, "LiveMillion", "none")
    if live and base:
        per_object = (live["rss_mb"] - base["rss_mb"]) * 1024 * 1024 / 1e6
        target("heap: agent bytes per live object <= 300 (peak RSS over no agent, 1,000,000 live)",
               round(per_object), 300)
        target("reports over 1,000,000 live objects: histogram + 20 site reports ms <= 1000",
               round(live["reports_ms"] or 0), 1000)
    split = find(rows, "CpuSplit", "sampling 0,10,1")
    if split:
        target("CpuSplit (four threads, work split 60/30/10 over three methods): CPU ratio <= 1.04",
               round(split["cpu"], 3), 1.04)
        target("CpuSplit: wall ratio <= 1.04", round(split["wall"], 3), 1.04)
        target("CpuSplit: CPU µs per sample <= 40", round(split["cost_us"] or 0, 1), 40.0)
        if split.get("shares"):
            out.append("| (for reference) CpuSplit: shares of sixty/thirty/ten, %% | %s | |" % "/".join(
                "%.1f" % split["shares"][m] for m in SHARES))
        jfr = find(rows, "CpuSplit", "JFR profile")
        if jfr:
            out.append("| (for reference) CpuSplit under the JDK's Flight Recorder (profile settings) | wall x%.3f,"
                       " CPU x%.3f | |" % (jfr["wall"], jfr["cpu"]))
    for name, what in (("StubHeavy", "StubHeavy (SHA-256, CRC32 and array copies in the JVM's stubs, and plain Java)"),
                       ("Bursty", "Bursty (four threads computing 0.3 ms between parks of 1 ms, one spinning)")):
        found = find(rows, name, "sampling 0,10,1")
        if found:
            target("%s: CPU ratio <= 1.05" % what, round(found["cpu"], 3), 1.05)
    for name in ("CpuBound", "CpuSplit", "StubHeavy", "Bursty", "DeepStack1500"):
        found = find(rows, name, "sampling 0,10,1")
        if found and found["per_cpu_ms"] is not None:
            out.append("| (for reference) %s 0,10,1: samples per millisecond of the workers' own CPU, all of them"
                       " (the least thread) | %.3f (%.3f) | |" % (name, found["per_cpu_ms"], found["least_per_cpu_ms"]))
    deep = find(rows, "DeepStack1500", "sampling 0,10,1")
    if deep:
        target("deep stacks (DeepStack1500, four threads 1,500 frames deep): CPU ratio <= 1.15",
               round(deep["cpu"], 3), 1.15)
    churn = find(rows, "AllocHeavy", "sampling 0,10,1")
    if churn:
        target("sampling on AllocHeavy: wall ratio <= 1.08", round(churn["wall"], 3), 1.08)
    overflow = find(rows, "Overflow 200", "all 7,10,1")
    if overflow:
        target("200 rounds of a caught StackOverflowError, everything on (7,10,1): wall ratio <= 2",
               round(overflow["wall"], 3), 2.0)
    classes = find(rows, "ManyClasses", "all 7,10,1")
    if classes:
        target("20,000 lambdas, hidden classes and loaded classes each, everything on (7,10,1): wall ratio <= 2",
               round(classes["wall"], 3), 2.0)
        floor = find(rows, "ManyClasses", "JVM floor of heap tracking")
        sampled = find(rows, "ManyClasses", "all 7,10,1, heap sampled at 512k")
        if floor and sampled:
            out.append("| (for reference) the same: the JVM's own floor of heap tracking x%.3f; everything on with the "
                       "heap sampled at 512 KiB x%.3f | | |" % (floor["wall"], sampled["wall"]))
    if record_bytes is not None:
        target("heap: agent bytes per record of the live-object table (heap_bench, 1,000,000 records) <= 120",
               round(record_bytes), 120)
    big, small = find(rows, "BigHeap 24M", "heap 2,10,0"), find(rows, "BigHeap 1.2M", "heap 2,10,0")
    if big:
        target("heap at scale (BigHeap, 24 million allocations, 2 GB heap): wall µs per allocation <= 2.0",
               round(big["alloc_us"] or 0, 2), 2.0)
        if small and small["alloc_us"]:
            target("heap at scale: µs per allocation at 24 million over that at 1.2 million <= 1.3",
                   round(big["alloc_us"] / small["alloc_us"], 2), 1.3)
        target("heap at scale: peak RSS GB <= 1.5", round(big["rss_mb"] / 1024, 2), 1.5)
        floor = find(rows, "BigHeap 24M", "JVM floor of heap tracking")
        if floor:
            out.append("| (for reference) the JVM's own cost of the same tags, stacks and frees, without the agent"
                       " | %s µs per allocation (CPU %s µs), peak RSS %.2f GB | |" % (
                           fmt(floor["alloc_us"], "%.2f"), fmt(floor["alloc_cpu_us"], "%.2f"), floor["rss_mb"] / 1024))
            if big["alloc_us"] and floor["alloc_us"]:
                target("heap at scale: the agent's wall µs per allocation above the floor's, over the floor's <= 0.333",
                       round((big["alloc_us"] - floor["alloc_us"]) / floor["alloc_us"], 3), 0.333)
        out.append("| (for reference) heap at scale: CPU µs per allocation (all threads) | %s | |" %
                   fmt(big["alloc_cpu_us"], "%.2f"))
        out.append("| heap at scale: live BigHeap$Node objects in heap.txt against the program's own count | %s off"
                   " | %s |" % (fmt(big["nodes_off"], "%d"), "met" if big["nodes_off"] == 0 else "NOT met"))
    sampled = find(rows, "BigHeap 24M", "heap sampled 2,10,0 at 512k")
    if sampled:
        target("heap sampled at 512 KiB: wall ratio <= 1.10", round(sampled["wall"], 3), 1.10)
        target("heap sampled at 512 KiB: CPU ratio <= 1.10", round(sampled["cpu"], 3), 1.10)
        if sampled["estimate_error"] is not None:
            target("heap sampled at 512 KiB: estimated live counts of BigHeap's two types, worst error % <= 10",
                   round(sampled["estimate_error"], 1), 10.0)
    servlet = {row[0]: row for row in servlet_rows or []}
    every, floor = servlet.get("2,10,1"), servlet.get("floor=tag,stack,free,envs=4")
    if every and floor:
        target("servlet container, every allocation (2,10,1): requests/s ratio over the floor's >= 0.86",
               round(every[4] / floor[4], 3), 0.86, True)
    for config, start, start_ratio, rate, rate_ratio, rss in servlet_rows or []:
        if config == "2,10,1":
            target("servlet container, every allocation (2,10,1): start ratio <= 2", round(start_ratio, 2), 2.0)
            target("servlet container, every allocation (2,10,1): JSP requests/s ratio >= 0.2",
                   round(rate_ratio, 3), 0.2, True)
        elif config == "2,10,1:" + SAMPLED:
            target("servlet container, heap sampled at 512 KiB: start ratio <= 1.10", round(start_ratio, 2), 1.10)
            target("servlet container, heap sampled at 512 KiB: JSP requests/s ratio >= 0.9",
                   round(rate_ratio, 3), 0.9, True)
        elif config.startswith("floor="):
            out.append("| (for reference) servlet container, the JVM's own cost of heap tracking alone | start x%.2f,"
                       " requests/s ratio %.3f | |" % (start_ratio, rate_ratio))
    shares = find(rows, "Shares", "sampling 0,10,1")
    if shares and shares.get("shares"):
        measured = shares["shares"]
        ok = all(abs(measured[m] - SHARES[m]) <= 5 for m in SHARES)
        out.append("| accuracy: 60/30/10 shares of the Shares example, +-5 | %s | %s |" % (
            "/".join("%.1f" % measured[m] for m in SHARES), "met" if ok else "NOT met"))
    return "\n".join(["| target | measured | |", "|---|---|---|"] + out)


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as info:
            match = re.search(r"model name\s*:\s*(.*)", info.read())
            if match:
                model = match.group(1).strip()
    except OSError:
        pass
    version = subprocess.run([java(), "-version"], capture_output=True, text=True).stderr.splitlines()[0]
    return "%s, %d cores, %s, %s" % (model, os.cpu_count(), platform.platform(), version)


def write_doc(table, targets, options, load):
    path = os.path.join(ROOT, "docs", "performance.md")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as doc:
        doc.write("# Overhead on the real JVM\n\n")
        doc.write("Made by `python3 bench/overhead/overhead.py --runs %d` on %s.\n\n" % (
            options.runs, datetime.date.today().isoformat()))
        doc.write("Machine: %s; load average %s before the series and %s after (the machine is shared).\n\n" % (
            machine(), load[0], load[1]))
        doc.write("Workloads (bench/overhead/workloads): CpuBound, four busy threads and a waiting main; "
                  "CpuSplit, the same fixed work split 60/30/10 over three methods in 400 rounds; StubHeavy, fixed "
                  "work in the JVM's intrinsic stubs (a thread each of SHA-256 over a 64 KiB buffer, CRC32 over "
                  "16 MiB, System.arraycopy of 4 MiB arrays) beside a thread of plain Java; Bursty, four threads "
                  "computing about 0.3 ms and parking 1 ms, 3,000 rounds, beside one spinning thread; "
                  "AllocHeavy, four threads allocating 500,000 short-lived objects each beside a retained "
                  "set of 100,000; DeepStack, four busy threads 300 frames deep; Empty, start-up and shut-down "
                  "alone; Shares, the example whose work is split 60/30/10 over three methods; LiveMillion, "
                  "1,000,000 live objects, timing the histogram and 20 allocation-site reports; DeepStack1500, four "
                  "busy threads 1,500 frames deep; Overflow, rounds of a recursion caught at StackOverflowError; "
                  "ManyClasses, 20,000 each of lambdas, hidden classes and classes defined by a loader; "
                  "BigHeap, four "
                  "threads allocating twelve objects an iteration and keeping 200,000 on a 2 GB heap, at 1.2 "
                  "and 24 million allocations. The JVM floor of heap tracking is "
                  "build/bench/libquarnel_floor_agent.so (bench/overhead/floor): the JVM's own calls of heap "
                  "tracking (a tag in one of four tag maps, a 10-frame stack, the free) without the agent.\n\n")
        doc.write("## Targets\n\n" + targets + "\n\n## All figures\n\n" + table + "\n")
        notes = os.path.join(ROOT, "bench", "overhead", "notes.md")
        if os.path.exists(notes):  # what limits each figure, and its history: kept by hand
            with open(notes) as text:
                doc.write("\n" + text.read())


def load_average():
    return "%.1f" % os.getloadavg()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", help="comma-separated workloads, e.g. CpuBound,Empty")
    parser.add_argument("--no-write", action="store_true", help="print only; leave docs/performance.md")
    parser.add_argument("--lib", help="another libQuarnel.so (with its front-end jar beside it), to compare")
    parser.add_argument("--configs", help="semicolon-separated configurations instead of each workload's own, "
                        "'none' always among them, e.g. 'none;sampling 0,10,1;sampling 0,10,1, CPU-clock timers'")
    parser.add_argument("--against", help="another libQuarnel.so, run as 'sampling 0,10,1, other library' or "
                        "'heap 2,10,0, other library' beside this build's in the same series (name it in --configs)")
    parser.add_argument("--json", help="write every run's figures to this file")
    parser.add_argument("--threads", action="store_true",
                        help="read each thread's CPU from /proc while it runs; print them per configuration")
    options = parser.parse_args()
    global LIB, OTHER_LIB, WATCH_THREADS
    WATCH_THREADS = options.threads
    libraries = [LIB]
    if options.lib:
        LIB = os.path.abspath(options.lib)
        libraries = [LIB]
        options.no_write = True
    if options.against:
        OTHER_LIB = os.path.abspath(options.against)
        libraries.append(OTHER_LIB)
    elif options.configs and "other library" in options.configs:
        sys.exit("an 'other library' configuration needs --against")
    if options.configs:
        configs = ["none"] + [c for c in options.configs.split(";") if c != "none"]
        unknown = [c for c in configs if c not in CONFIGS]
        if unknown:
            sys.exit("unknown configuration %s; known: %s" % (unknown, "; ".join(CONFIGS)))
        for name, (main_class, args, _, jvm_flags, most) in list(WORKLOAD_RUNS.items()):
            WORKLOAD_RUNS[name] = (main_class, args, configs, jvm_flags, most)
        options.no_write = True
    # The agent finds its front end beside itself: a library without one
    # would run and write no reports, and measure something else.
    needed = [EXAMPLES] + [p for lib in libraries for p in (lib, os.path.join(os.path.dirname(lib),
                                                                                "quarnel-frontend.jar"))]
    for path in needed:
        if not os.path.exists(path):
            sys.exit("build first (cmake --workflow --preset default): %s is missing" % path)
    print("agent %s" % " and ".join(libraries), file=sys.stderr)
    if options.json and os.path.exists(options.json):
        os.remove(options.json)  # one series to a file; written workload by workload as each ends
    scratch = tempfile.mkdtemp(prefix="quarnel-bench-")
    classes = os.path.join(scratch, "classes")
    compile_workloads(classes)
    load = [load_average()]
    rows, noise = measure(options, classes, scratch, options.json)
    servlet_rows = measure_servlet(options)
    record_bytes = bytes_per_record() if not options.only else None
    load.append(load_average())
    shutil.rmtree(scratch, ignore_errors=True)
    table, targets = render(rows, options.runs, noise), checks(rows, servlet_rows, record_bytes)
    if servlet_rows:
        table += "\n\nServlet container (Debian's tomcat10, a JSP under ab -n 20000 -c 16 on 127.0.0.1, medians of " \
                 "%d interleaved runs):\n\n%s" % (min(options.runs, 3), render_servlet(servlet_rows))
    print(targets + "\n\n" + table)
    if options.threads:
        print("\nCPU seconds by thread (medians; threads of one name with a trailing number summed):\n"
              + render_threads(rows))
    if not options.no_write:
        write_doc(table, targets, options, load)


if __name__ == "__main__":
    main()
