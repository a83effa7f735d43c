#!/usr/bin/env python3
"""Checks the exports of a rendered report folder against its text reports:
cpu.collapsed adds up to the samples of the call trees, stack by stack, with
frames named by class and method (the signature only where overloads would
merge); no method holds more samples than the profile in either export;
go tool pprof reads cpu.pb.gz and heap.pb.gz and lists the hottest method and
the largest type; collapsed stacks and pprof agree on the hottest method's
share of the samples; every sample of both carries the run's labels (service,
host, pid) and each profile lasts as the run did, with its period.

usage: exports_test.py --go GO [--method NAME] [--type NAME] FOLDER
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import report_folder  # noqa: E402
from browser_test import Checks  # noqa: E402


def collapsed_frame(name):
    """A name as cpu.collapsed writes a frame: ";" cannot be in one, and its control characters are
    escaped as in cpu.txt."""
    return report_folder.line_field(name.replace(";", ","))


def pprof_shown(name):
    """A name as pprof's text listings show it: as it is, so a line feed in it ends the row there."""
    return re.split(r"[\n\r]", name)[0]


def read_collapsed(folder):
    """{stack tuple: samples}; a stack seen twice is an error."""
    stacks = {}
    with open(os.path.join(folder, "cpu.collapsed"), encoding="utf-8") as f:
        for line in f:
            frames, samples = line.rstrip("\n").rsplit(" ", 1)
            stack = tuple(frames.split(";"))
            if stack in stacks:
                raise ValueError("stack listed twice: " + frames)
            stacks[stack] = int(samples)
    return stacks


def pprof(go, path, *options):
    env = dict(os.environ, PPROF_TMPDIR=tempfile.mkdtemp(prefix="quarnel-pprof-"))
    env.setdefault("HOME", env["PPROF_TMPDIR"])
    run = subprocess.run([go, "tool", "pprof", *options, path], capture_output=True, text=True, env=env, timeout=120)
    if run.returncode != 0:
        raise RuntimeError("go tool pprof failed on %s: %s" % (path, run.stderr))
    return run.stdout


def pprof_top(go, path, *options):
    return pprof(go, path, "-top", "-nodecount=100000", *options)


def top_rows(output):
    """{name: (flat, flat percent)} from pprof's -top listing."""
    rows = {}
    for line in output.splitlines():
        found = re.match(r"\s*([\d.]+)(\S*)\s+([\d.]+)%\s+[\d.]+%\s+[\d.]+\S*\s+[\d.]+%\s+(.+)$", line)
        if found:
            rows[found.group(4)] = (float(found.group(1)), float(found.group(3)))
    return rows


def row_of(rows, name):
    """pprof shortens some Java names to what precedes the argument list."""
    for shown, row in rows.items():
        if shown == name or name.startswith(shown + "("):
            return row
    return None


def check_collapsed(checks, cpu, stacks, frames):
    total = cpu.total_samples()
    checks.check("cpu.collapsed adds up to the samples of the call trees", sum(stacks.values()) == total,
                 (sum(stacks.values()), total))
    if cpu.has_earlier:
        # With the earlier trees kept, no thread's tree lost a sample: the trees hold all counted.
        counted = sum(own for _, own in cpu.all_methods.values())
        checks.check("with cpu-earlier.txt, the exports hold every counted sample", total == counted,
                     (total, counted))
    leaf = defaultdict(int)
    for stack, samples in stacks.items():
        leaf[stack[-1]] += samples
    expected = {collapsed_frame(frames[name]): samples
                for name, samples in report_folder.self_samples_by_method(cpu.merged()).items() if samples > 0}
    checks.check("cpu.collapsed holds each method's own samples", dict(leaf) == expected,
                 sorted(set(leaf.items()) ^ set(expected.items()))[:6])
    on_stack = defaultdict(int)
    for stack, samples in stacks.items():
        for frame in set(stack):
            on_stack[frame] += samples
    expected = {collapsed_frame(frames[name]): samples
                for name, samples in report_folder.samples_by_method(cpu.merged()).items()}
    checks.check("cpu.collapsed gives each method every sample once, at most all of them",
                 dict(on_stack) == expected and max(on_stack.values(), default=0) <= total,
                 sorted(set(on_stack.items()) ^ set(expected.items()))[:6])


def cumulative_rows(output):
    """{name: cumulative samples} from pprof's -top listing."""
    rows = {}
    for line in output.splitlines():
        found = re.match(r"\s*[\d.]+\S*\s+[\d.]+%\s+[\d.]+%\s+([\d.]+)\S*\s+[\d.]+%\s+(.+)$", line)
        if found:
            rows[found.group(2)] = float(found.group(1))
    return rows


def check_cpu_pprof(checks, go, folder, cpu, stacks, method, frames):
    output = pprof_top(go, os.path.join(folder, "cpu.pb.gz"), "-sample_index=samples")
    total = cpu.total_samples()
    checks.check("pprof reads cpu.pb.gz with all samples", ("of %d total" % total) in output, output[:300])
    cumulative = cumulative_rows(output)
    # Overloads keep their signatures in the profile, and pprof shows them cut at the argument list.
    named = {pprof_shown(frame) for frame in frames.values()}
    unknown = [name for name in cumulative
               if name not in named and not any(frame.startswith(name + "(") for frame in named)]
    checks.check("pprof names functions by class and method", not unknown, sorted(unknown)[:5])
    over = {name: samples for name, samples in cumulative.items() if samples > total}
    checks.check("no function of cpu.pb.gz holds more than all samples", cumulative and not over, over)
    row = row_of(top_rows(output), pprof_shown(frames.get(method, method)))
    checks.check("pprof lists the hottest method %s" % method, row is not None, output[:600])
    if row is None:
        return
    own = sum(samples for stack, samples in stacks.items() if stack[-1] == collapsed_frame(frames.get(method, method)))
    collapsed_share = 100.0 * own / total
    checks.check("pprof and cpu.collapsed agree on the hottest method's share",
                 row[0] == own and abs(row[1] - collapsed_share) < 0.01, (row, own, collapsed_share))


def check_heap_pprof(checks, go, folder, kept):
    path = os.path.join(folder, "heap.pb.gz")
    output = pprof_top(go, path, "-sample_index=inuse_objects")
    row = row_of(top_rows(output), pprof_shown(kept))
    checks.check("pprof reads heap.pb.gz and lists the largest type %s" % kept, row is not None, output[:600])
    root = report_folder.site_tree(folder, kept)
    if row is not None and root is not None and root.callees:
        checks.check("heap.pb.gz holds the objects of the type's allocation sites", row[0] == root.objects,
                     (row, root.objects))


def raw_sample_labels(output):
    """The labels of each sample of pprof's -raw listing, as {key: value}, in its order."""
    samples = []
    in_samples = False
    for line in output.splitlines():
        if line.startswith("Samples:"):
            in_samples = True
        elif line.startswith("Locations"):
            break
        elif in_samples and re.match(r"\s+-?\d+(\s+-?\d+)*:( \d+)* ?$", line):
            samples.append({})
        elif samples and re.match(r"\s+\S+:\[", line):
            samples[-1].update(re.findall(r"([\w.]+):\[([^\]]*)\]", line))
    return samples


def seconds(text):
    """A duration as pprof writes it: 4.25s, 100ms, 1.5mins."""
    found = re.match(r"([\d.]+)(ns|us|\u00b5s|ms|s|mins|hrs)$", text)
    if not found:
        raise ValueError("no duration: " + text)
    scale = {"ns": 1e-9, "us": 1e-6, "\u00b5s": 1e-6, "ms": 1e-3, "s": 1, "mins": 60, "hrs": 3600}
    return float(found.group(1)) * scale[found.group(2)]


def expected_labels(run):
    """The labels the front end puts on every sample: the service, else the program, else java; the
    host and the pid where the run recorded them."""
    labels = {"service": run.get("service") or run.get("program") or "java"}
    labels.update({key: run[key] for key in ("host", "pid") if run.get(key)})
    return labels


def check_profile_header(checks, go, folder, name, has_samples):
    """Every sample of the profile carries the run's labels; the profile starts and lasts as the run."""
    path = os.path.join(folder, name)
    run = report_folder.run_info(folder)
    labels = expected_labels(run)
    samples = raw_sample_labels(pprof(go, path, "-raw"))
    wrong = [sample for sample in samples if {key: sample.get(key) for key in labels} != labels]
    checks.check("every sample of %s is labelled %s" % (name, labels), bool(samples) == has_samples and not wrong,
                 (len(samples), wrong[:3]))
    if "start.millis" not in run or "end.millis" not in run:
        return
    expected = (int(run["end.millis"]) - int(run["start.millis"])) / 1000.0
    found = re.search(r"^Duration: (\S+),", pprof_top(go, path), re.MULTILINE)
    shown = seconds(found.group(1)) if found else None
    checks.check("%s lasts as the run, %.3f s" % (name, expected),
                 shown is not None and abs(shown - expected) <= 0.01 * expected + 0.005, found and found.group(0))
    raw = pprof(go, path, "-raw")
    period = re.search(r"^PeriodType: (.*)\nPeriod: (\d+)$", raw, re.MULTILINE)
    wanted = ("cpu nanoseconds", "1000000") if name.startswith("cpu") else ("space bytes", "1")
    checks.check("%s has the period %s %s" % ((name,) + wanted), period is not None and period.groups() == wanted,
                 period and period.groups())


def raw_cpu_by_thread(raw):
    """{thread label: summed cpu values} from pprof -raw, whose sample lines are "samples cpu: locations",
    each followed by its labels."""
    sums = defaultdict(int)
    cpu = None
    lines = raw.splitlines()
    for at, line in enumerate(lines):
        # A label with a line feed in its value goes on over the lines after it.
        while "thread:[" in line and "]" not in line[line.index("thread:["):] and at + 1 < len(lines):
            at += 1
            line += "\n" + lines[at]
            lines[at] = ""
        value = re.match(r"^\s+\d+\s+(\d+): ", line)
        if value:
            cpu = int(value.group(1))
            continue
        thread = re.search(r"thread:\[(.*?)\](?: |$)", line, re.DOTALL)
        if thread and cpu is not None:
            sums[thread.group(1)] += cpu
            cpu = None
    return dict(sums)


def check_thread_cpu(checks, go, folder, cpu):
    """Each thread's cpu values add up to its own CPU time where threads-cpu.txt has it (its trees' share
    of its counted samples), else to the sampler's milliseconds of its tree, as nanoseconds."""
    found = raw_cpu_by_thread(pprof(go, os.path.join(folder, "cpu.pb.gz"), "-raw"))
    expected = report_folder.expected_thread_cpu(folder, cpu)
    # Cut from one running sum per thread, a thread's values miss its time by a rounding at most.
    wrong = {name: (found.get(name), nanos) for name, nanos in expected.items()
             if abs(found.get(name, 0) - nanos) > report_folder_threads(cpu, name)}
    has_times = report_folder.thread_cpu_times(folder) is not None
    checks.check("each thread's cpu values in cpu.pb.gz add up to its %s" %
                 ("own CPU time (threads-cpu.txt)" if has_times else "sampler's readings"),
                 not wrong and set(found) <= set(expected), (wrong, sorted(set(found) - set(expected))[:5]))


def report_folder_threads(cpu, name):
    return sum(1 for thread in cpu.threads if thread.name == name)


def check_empty(checks, go, folder, stacks):
    checks.check("cpu.collapsed is empty without samples", not stacks, stacks)
    for name in ["cpu.pb.gz", "heap.pb.gz"]:
        try:
            pprof_top(go, os.path.join(folder, name))
            readable = True
        except RuntimeError as failure:
            readable = failure
        checks.check("pprof reads the empty %s" % name, readable is True, readable)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--go", required=True)
    parser.add_argument("--method", help="the hottest method (default: the most self samples in cpu.txt)")
    parser.add_argument("--type", help="the type to find in the heap profile (default: heap.txt's first)")
    parser.add_argument("folder")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    cpu = report_folder.CpuReport(folder)
    checks = Checks()
    stacks = read_collapsed(folder)
    heap = report_folder.heap_types(folder)
    if cpu.total_samples() == 0 and not heap:
        check_empty(checks, args.go, folder, stacks)
    else:
        frames = report_folder.export_names(report_folder.all_names(cpu.merged()))
        check_collapsed(checks, cpu, stacks, frames)
        check_cpu_pprof(checks, args.go, folder, cpu, stacks, args.method or cpu.top_method(), frames)
        check_thread_cpu(checks, args.go, folder, cpu)
        if heap or args.type:
            check_heap_pprof(checks, args.go, folder, args.type or heap[0][0])
    check_profile_header(checks, args.go, folder, "cpu.pb.gz", cpu.total_samples() > 0)
    check_profile_header(checks, args.go, folder, "heap.pb.gz", bool(heap))
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
