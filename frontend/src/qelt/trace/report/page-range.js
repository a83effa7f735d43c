// The views of a range of the timeline's windows: their thread trees summed
// per thread for the flame graph and the threads, their methods' totals
// summed for the hot methods. Trees are walked with stacks of their own.
// A merged tree's node: name index, the four counts, children by name index.
function mergedNode(name) {
  return { name: name, samples: 0, self: 0, time: 0, own: 0, children: new Map() };
}

// Adds a tree of rows [name, samples, self, time, own, children] into a merged node of the same name.
function mergeRows(into, rootRow) {
  const pending = [[into, rootRow]];
  while (pending.length) {
    const [node, row] = pending.pop();
    node.samples += row[1];
    node.self += row[2];
    node.time += row[3];
    node.own += row[4];
    for (const childRow of row[5]) {
      let child = node.children.get(childRow[0]);
      if (!child) {
        child = mergedNode(childRow[0]);
        node.children.set(childRow[0], child);
      }
      pending.push([child, childRow]);
    }
  }
}

// The windows' thread trees summed per thread name, in the order first met.
function rangeTrees(windows, from, to) {
  const threads = new Map();
  let samples = 0;
  for (let i = from; i <= to; i++) {
    for (const [name, threadSamples, leftOut, tree, ownClock] of windows[i].threads) {
      let thread = threads.get(name);
      if (!thread) {
        thread = { root: mergedNode(name), leftOut: 0, ownClock: true };
        threads.set(name, thread);
      }
      thread.leftOut += leftOut;
      // Charged its own CPU time only where every window of the range had it.
      thread.ownClock = thread.ownClock && ownClock === true;
      mergeRows(thread.root, tree);
      samples += threadSamples;
    }
  }
  return { threads: threads, samples: samples, clock: rangeClock(threads) };
}

// The range's threads [charged their own CPU time, timed by the sampler].
function rangeClock(threads) {
  const clock = [0, 0];
  for (const thread of threads.values()) if (thread.root.samples > 0) clock[thread.ownClock ? 0 : 1]++;
  return clock;
}

// A merged node back as rows, heaviest children first.
function nodeRows(root) {
  const rootRow = [root.name, root.samples, root.self, root.time, root.own, []];
  const pending = [[root, rootRow]];
  while (pending.length) {
    const [node, row] = pending.pop();
    const children = Array.from(node.children.values()).sort((a, b) => b.samples - a.samples);
    for (const child of children) {
      const childRow = [child.name, child.samples, child.self, child.time, child.own, []];
      row[5].push(childRow);
      pending.push([child, childRow]);
    }
  }
  return rootRow;
}

// The flame graph's views of a range: all threads merged, then each thread.
function rangeFlameViews(range) {
  const all = mergedNode(data.timeline.allThreads);
  let leftOut = 0;
  for (const thread of range.threads.values()) {
    all.samples += thread.root.samples;
    all.time += thread.root.time;
    leftOut += thread.leftOut;
    for (const top of thread.root.children.values()) mergeUnder(all, top);
  }
  const views = [{ label: names[all.name], samples: all.samples, leftOut: leftOut, clock: range.clock, tree: nodeRows(all) }];
  for (const thread of range.threads.values()) {
    views.push({ label: names[thread.root.name], samples: thread.root.samples, leftOut: thread.leftOut,
      clock: thread.ownClock ? [1, 0] : [0, 1], tree: nodeRows(thread.root) });
  }
  return views;
}

// Adds the merged tree top under parent, each node into the child of its name on the same path.
function mergeUnder(parent, top) {
  const pending = [[parent, top]];
  while (pending.length) {
    const [into, node] = pending.pop();
    let same = into.children.get(node.name);
    if (!same) {
      same = mergedNode(node.name);
      into.children.set(node.name, same);
    }
    same.samples += node.samples;
    same.self += node.self;
    same.time += node.time;
    same.own += node.own;
    for (const child of node.children.values()) pending.push([same, child]);
  }
}

// The range's hot methods: the windows' own totals summed, exact where a window's trees left nodes out.
function rangeMethods(windows, from, to) {
  const totals = new Map();
  for (let i = from; i <= to; i++) {
    for (const [name, samples, self, time, own] of windows[i].methods) {
      let row = totals.get(name);
      if (!row) {
        row = [name, 0, 0, 0, 0, null, null, null];
        totals.set(name, row);
      }
      row[1] += samples;
      row[2] += self;
      row[3] += time;
      row[4] += own;
    }
  }
  const rows = Array.from(totals.values()).sort((a, b) => b[2] - a[2] || b[1] - a[1]);
  return { count: rows.length, rows: rows.slice(0, 5000) };
}

// Adds the methods of one thread's tree, the thread's own root left out.
function addMethods(threadRoot, totals) {
  const onPath = new Map();
  const pending = [];
  for (const child of threadRoot.children.values()) pending.push([child, false]);
  while (pending.length) {
    const [node, leaving] = pending.pop();
    if (leaving) {
      const n = onPath.get(node.name);
      if (n === 1) onPath.delete(node.name);
      else onPath.set(node.name, n - 1);
      continue;
    }
    let row = totals.get(node.name);
    if (!row) {
      row = [node.name, 0, 0, 0, 0, null, null, null];
      totals.set(node.name, row);
    }
    if (!onPath.has(node.name)) {
      row[1] += node.samples;
      row[3] += node.time;
    }
    row[2] += node.self;
    row[4] += node.own;
    onPath.set(node.name, (onPath.get(node.name) || 0) + 1);
    pending.push([node, true]);
    for (const child of node.children.values()) pending.push([child, false]);
  }
}

// Thread rows: the range's samples and top methods by self samples; the last sample is not known per window.
function rangeThreads(range) {
  const rows = [];
  for (const thread of range.threads.values()) {
    const own = new Map();
    addMethods(thread.root, own);
    const top = Array.from(own.values()).filter((r) => r[2] > 0).sort((a, b) => b[2] - a[2] || b[1] - a[1])
      .slice(0, 3).map((r) => [r[0], r[2]]);
    rows.push({ name: names[thread.root.name], samples: thread.root.samples, treeSamples: thread.root.samples,
      lastSampleTime: null, cpuNanos: thread.ownClock ? thread.root.time : null, top: top });
  }
  return rows;
}
