"""Reads a saved report folder on its own, as the oracle the page and the
exports are checked against: cpu.txt's call trees and method lines, the heap
histogram and the allocation-site files. Deliberately simpler than the
renderer's parser, and written apart from it."""

import hashlib
import os
import re
from collections import defaultdict


def agent_text(raw):
    """The agent's bytes as text: the JVM's modified UTF-8, which writes NUL as C0 80 and a
    character beyond U+FFFF as its two surrogates, three bytes each."""
    try:
        halves = raw.replace(b"\xc0\x80", b"\x00").decode("utf-8", errors="surrogatepass")
        return halves.encode("utf-16-le", errors="surrogatepass").decode("utf-16-le")
    except UnicodeError:
        return raw.decode("utf-8", errors="replace")


def read_text(path):
    with open(path, "rb") as f:
        return agent_text(f.read())


LINE_ESCAPE = re.compile(r"\\(n|r|t|\\|x[0-9A-Fa-f]{2})")


def line_name(field):
    """A name as the text reports write it, its control characters escaped ("\\n", "\\r", "\\t",
    "\\xHH", "\\\\" for a backslash that would begin one); any other backslash is itself."""
    def plain(match):
        escape = match.group(1)
        return {"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(escape) or chr(int(escape[1:], 16))
    return LINE_ESCAPE.sub(plain, field)


def line_field(name):
    """A name as the text reports write it (the reverse of line_name)."""
    out = []
    for i, c in enumerate(name):
        following = name[i + 1] if i + 1 < len(name) else ""
        if c == "\\" and following and (following in "nrtx\\" or ord(following) < 32 or ord(following) == 127):
            out.append("\\\\")
        elif ord(c) < 32 or ord(c) == 127:
            out.append({"\n": "\\n", "\r": "\\r", "\t": "\\t"}.get(c) or "\\x%02X" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def lines_of(text):
    return [line for line in text.split("\n") if line != ""]


class Node:
    def __init__(self, name, samples):
        self.name = name
        self.samples = samples
        self.children = []

    def self_samples(self):
        return self.samples - sum(child.samples for child in self.children)


class CpuReport:
    """The call trees per thread, merged by path, with the earlier trees of cpu-earlier.txt (each
    given to the thread of the same thread line, in order, and merged by path like the rest), and
    the all-methods lines."""

    def __init__(self, folder):
        path = os.path.join(folder, "cpu.txt")
        text = read_text(path) if os.path.exists(path) else ""
        self.all_methods = {}  # name -> (samples, self samples)
        self.threads = self.read(text)  # a root Node per thread, named after it, in report order
        earlier_path = os.path.join(folder, "cpu-earlier.txt")
        self.has_earlier = os.path.exists(earlier_path)
        if self.has_earlier:
            self.add_earlier(self.read(read_text(earlier_path)))

    def add_earlier(self, earlier):
        at = 0
        for thread in earlier:
            same = next((i for i in range(at, len(self.threads))
                         if (self.threads[i].name, self.threads[i].last) == (thread.name, thread.last)), None)
            if same is None:
                self.threads.append(thread)
                thread.earlier = len(thread.children)
                continue
            target = self.threads[same]
            at = same + 1
            target.earlier += len(thread.children)
            target.samples += thread.samples
            target.sampler_own_ms += thread.sampler_own_ms
            for top in thread.children:
                merge_into(target, top)

    def read(self, text):
        threads = []
        thread = None
        open_nodes = []
        last = None
        for line in lines_of(text):
            if line == "begin children":
                open_nodes.append(last)
                continue
            if line == "end children":
                open_nodes.pop()
                continue
            fields = line.split("|")
            if fields[0] == "AllMethods":
                name = line_name("|".join(fields[3:-5]))
                self.all_methods[name] = (int(fields[-5]), int(fields[-4]))
            elif fields[0] == "Thread":
                thread = "|".join(fields[1:-1])  # as its lines write it
                threads.append(Node(line_name(thread), 0))
                threads[-1].last = int(fields[-1])
                threads[-1].counted = 0  # its counted samples: the self samples of its methods
                threads[-1].earlier = 0  # its trees from cpu-earlier.txt
                threads[-1].sampler_own_ms = 0  # its trees' own times, the sampler's readings
                open_nodes = []
            elif fields[0] == "Method":
                # "Method|index|thread|name|count|self|time|self time|lines"
                threads[-1].counted += int(fields[-4])
            elif fields[0] == "CallTree":
                # "CallTree|level|thread|name|count|time|own": the thread is known.
                middle = "|".join(fields[2:-3])
                name = line_name(middle[len(thread) + 1:])
                node = Node(name, int(fields[-3]))
                threads[-1].sampler_own_ms += int(fields[-1])
                parent = open_nodes[-1] if open_nodes else threads[-1]
                if not open_nodes:
                    parent.samples += node.samples
                parent.children.append(node)
                last = node
        return threads

    def merged(self):
        root = Node("all threads", 0)
        for thread_root in self.threads:
            root.samples += thread_root.samples
            for top in thread_root.children:
                merge_into(root, top)
        return root

    def total_samples(self):
        return sum(root.samples for root in self.threads)

    def top_method(self):
        """The method with the most self samples."""
        return max(self.all_methods.items(), key=lambda item: item[1][1])[0]


def thread_cpu_times(folder):
    """threads-cpu.txt as [(name, nanoseconds)], None without it; a name's escapes undone."""
    path = os.path.join(folder, "threads-cpu.txt")
    if not os.path.exists(path):
        return None
    times = []
    for line in lines_of(read_text(path)):
        fields = line.split("|")
        if fields[0] != "Thread" or len(fields) < 3:
            continue
        name = line_name("|".join(fields[1:-1]))
        times.append((name, int(fields[-1])))
    return times


def paired_readings(folder, cpu):
    """Each thread's own CPU nanoseconds, in cpu.txt's order, -1 for none: the reading at its place
    among the threads of its name, where threads-cpu.txt has as many of that name as cpu.txt."""
    readings = defaultdict(list)
    for name, nanos in thread_cpu_times(folder) or []:
        readings[name].append(nanos)
    threads_named = defaultdict(int)
    for thread in cpu.threads:
        threads_named[thread.name] += 1
    seen = defaultdict(int)
    paired = []
    for thread in cpu.threads:
        named = readings.get(thread.name, [])
        paired.append(named[seen[thread.name]] if len(named) == threads_named[thread.name] else -1)
        seen[thread.name] += 1
    return paired


def expected_thread_cpu(folder, cpu):
    """{thread name: CPU nanoseconds its tree nodes carry}: a thread paired with its reading (by its
    place among the threads of its name, when the counts agree) spreads it over its counted samples,
    of which its trees hold their share (all of them, with its earlier trees); any other keeps the
    sampler's milliseconds."""
    expected = defaultdict(int)
    for thread, reading in zip(cpu.threads, paired_readings(folder, cpu)):
        counted = thread.counted or thread.samples
        if reading >= 0 and counted > 0:
            expected[thread.name] += round(reading * thread.samples / counted)
        elif reading < 0:
            expected[thread.name] += thread.sampler_own_ms * 1000000
    return {name: nanos for name, nanos in expected.items() if nanos or any(
        t.samples for t in cpu.threads if t.name == name)}


# Trees are walked with stacks of their own: a call tree can be deeper than Python's recursion limit.

def nodes_below(root):
    """Every node under root, in no particular order."""
    pending = list(root.children)
    while pending:
        node = pending.pop()
        yield node
        pending.extend(node.children)


def merge_into(parent, node):
    pending = [(parent, node)]
    while pending:
        parent, node = pending.pop()
        same = next((c for c in parent.children if c.name == node.name), None)
        if same is None:
            same = Node(node.name, 0)
            parent.children.append(same)
        same.samples += node.samples
        pending.extend((same, child) for child in reversed(node.children))


def samples_matching(node, needle):
    """Samples under frames whose name holds needle, each sample counted once."""
    total = 0
    pending = [node]
    while pending:
        node = pending.pop()
        if needle in node.name.lower():
            total += node.samples
        else:
            pending.extend(node.children)
    return total


def self_samples_by_method(root):
    totals = defaultdict(int)
    for node in nodes_below(root):
        totals[node.name] += node.self_samples()
    return totals


def samples_by_method(root):
    """{name: samples} with each sample counted once for each method on its stack, however
    often the method recurs in it: a method holds the samples of its outermost nodes."""
    totals = defaultdict(int)
    pending = [(top, frozenset()) for top in root.children]  # each node with the methods above it
    while pending:
        node, above = pending.pop()
        if node.name not in above:
            totals[node.name] += node.samples
        pending.extend((child, above | {node.name}) for child in node.children)
    return totals


def export_names(names):
    """{name: its frame in the exports}: class and method, the signature kept only where
    two names would otherwise read the same."""
    def short(name):
        cut = name.find("(")
        return name[:cut] if cut > 0 else name

    owners = defaultdict(set)
    for name in names:
        owners[short(name)].add(name)
    return {name: short(name) if len(owners[short(name)]) == 1 else name for name in names}


def all_names(root):
    return {node.name for node in nodes_below(root)}


def heap_types(folder):
    """(name, objects, bytes) of heap.txt, largest first."""
    path = os.path.join(folder, "heap.txt")
    if not os.path.exists(path):
        return []
    rows = []
    for line in lines_of(read_text(path)):
        name, objects, size = line.rsplit(" ", 2)
        rows.append((line_name(name), int(objects), int(size)))
    return rows


def run_info(folder):
    """meta.properties as the front end writes it (one key=value a line, escapes in the value)."""
    path = os.path.join(folder, "meta.properties")
    if not os.path.exists(path):
        return {}
    info = {}
    for line in lines_of(read_text(path)):
        if line.startswith("#") or "=" not in line:
            continue
        key, value = line.split("=", 1)
        value = re.sub(r"\\u([0-9a-fA-F]{4})", lambda hex_digits: chr(int(hex_digits.group(1), 16)), value)
        info[key] = re.sub(r"\\(.)", lambda escaped: {"t": "\t", "n": "\n"}.get(escaped.group(1), escaped.group(1)),
                           value)
    return info


def site_file_name(type_name):
    """As the front end names it where file names are UTF-8: the name as it is where a file name
    can hold it, else its letters that cannot be held as "_", cut to fit 255 bytes, and "~" and 24
    hex digits of the SHA-256 of the name (also for a name that itself ends like that)."""
    readable = "".join("_" if c in "/\\" or ord(c) < 32 or 0xD800 <= ord(c) <= 0xDFFF else c for c in type_name)
    if readable == type_name and not re.fullmatch(r".*~[0-9a-f]{24}", readable) \
            and len((readable + ".txt").encode("utf-8", errors="surrogatepass")) <= 255:
        return readable + ".txt"
    digest = hashlib.sha256(jvm_bytes(type_name)).hexdigest()[:24]
    suffix = "~" + digest + ".txt"
    kept = ""
    for c in readable:
        if len((kept + c + suffix).encode("utf-8", errors="surrogatepass")) > 255:
            break
        kept += c
    return kept + suffix


def jvm_bytes(name):
    """The name in the JVM's modified UTF-8: each UTF-16 unit (a surrogate alone) in one to three bytes, NUL in two."""
    units = name.encode("utf-16-le", errors="surrogatepass")
    out = bytearray()
    for i in range(0, len(units), 2):
        u = units[i] | units[i + 1] << 8
        if 0 < u < 0x80:
            out.append(u)
        elif u < 0x800:
            out += bytes([0xC0 | u >> 6, 0x80 | u & 0x3F])
        else:
            out += bytes([0xE0 | u >> 12, 0x80 | u >> 6 & 0x3F, 0x80 | u & 0x3F])
    return bytes(out)


class Site:
    def __init__(self, name, objects, size, own_objects=0, own_bytes=0):
        self.name = name
        self.objects = objects
        self.bytes = size
        self.own_objects = own_objects
        self.own_bytes = own_bytes
        self.callees = []


def site_tree(folder, type_name):
    """The allocation-site tree of a type, or None when it has no file."""
    path = os.path.join(folder, "sites", site_file_name(type_name))
    if not os.path.exists(path):
        return None
    text = read_text(path)
    stack = []
    root = None
    last = None
    for line in lines_of(text):
        if line == "+":
            stack.append(last)
        elif line == "-":
            stack.pop()
        else:
            name, objects, size, own, own_size = line.rsplit(" ", 4)
            node = Site(line_name(name), int(objects), int(size), int(own), int(own_size))
            if stack:
                stack[-1].callees.append(node)
            else:
                root = node
            last = node
    return root
