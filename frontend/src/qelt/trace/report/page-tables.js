// The hot-methods table (sortable by each column), the threads and the heap histogram.
const METHOD_ROWS_SHOWN = 40;

// The JVM reports -3 for a frame in native code, and other negative numbers where it knows no line.
function lineName(line) {
  return line === -3 ? 'native' : line < 0 ? 'no line' : 'line ' + line;
}

function linesText(lines) {
  return lines.map(([line, samples]) => lineName(line) + ': ' + count(samples)).join(', ');
}

const METHOD_COLUMNS = [
  { label: 'Method', value: (r) => names[r[0]], text: true },
  { label: 'Samples', value: (r) => r[1], shareOfTotal: true },
  { label: 'Self samples', value: (r) => r[2], shareOfTotal: true },
  { label: 'CPU ms', value: (r) => r[3], show: (r) => cpuMs(r[3]) },
  { label: 'Self CPU ms', value: (r) => r[4], show: (r) => cpuMs(r[4]) },
  { label: 'Hottest lines', value: (r) => (r[5] && r[5].length ? r[5][0][1] : 0), show: (r) => (r[5] ? linesText(r[5]) : UNKNOWN) },
  { label: 'Frames (per frame, as the agent bills it)', value: (r) => billed(r[6]), show: (r) => billedText(r[6]) },
  { label: 'CPU ms (per frame, as the agent bills it)', value: (r) => billed(r[7]), show: (r) => (r[7] === null ? UNKNOWN : cpuMs(r[7])) },
];

// A range of the timeline has call trees only: its rows carry null for the lines and the bills.
const UNKNOWN = '\u2014';

function billed(value) {
  return value === null ? -1 : value;
}

function billedText(value) {
  return value === null ? UNKNOWN : count(value);
}

function renderMethods() {
  // Rows count each sample once, from the call trees, so their shares are of the trees' samples.
  drawMethods(data.methods, data.summary.treeSamples, data.notes.cpu || 'No method was sampled.', '', data.summary.clock);
}

// The table of methods (count, rows) whose shares are of total, in place of what the section showed;
// clock: the threads [charged their own CPU time, timed by the sampler] its times come from.
function drawMethods(methods, total, emptyText, extraHint, clock) {
  const body = sectionBody('methods');
  body.textContent = '';
  const rows = methods.rows;
  if (rows.length === 0) {
    body.append(note(emptyText));
    return;
  }
  const state = { column: 2, descending: true, all: false };
  const head = el('tr');
  METHOD_COLUMNS.forEach((column, i) => {
    const button = el('button', { type: 'button', text: column.label, onclick: () => sortBy(i) });
    head.append(el('th', { className: column.text ? '' : 'num', 'data-column': String(i) }, [button]));
  });
  const tbody = el('tbody');
  const table = el('table', { id: 'methods-table' }, [el('thead', {}, [head]), tbody]);
  const more = el('button', { type: 'button', className: 'more', onclick: () => { state.all = true; fill(); } });
  const omitted = methods.count - rows.length;
  body.append(el('p', { className: 'hint', text: 'Per method over all threads, from the call trees: the samples it was on the stack in (each sample once, however often the method recurs in it), the samples it was the innermost frame of (self), the CPU time those samples stand for, and the lines the method stood at when innermost. The last two columns are the agent\'s bill, which counts a method once per frame: a recursive method is billed for every level of it on the stack. ' + clockNote(clock, data.summary.threadTimes) + ' Click a heading to sort, a row for the method\'s callers and callees.' + (omitted > 0 ? ' The ' + count(omitted) + ' least sampled methods are left out.' : '') + extraHint }),
    table, more);

  function sortBy(i) {
    state.descending = state.column === i ? !state.descending : !METHOD_COLUMNS[i].text;
    state.column = i;
    fill();
  }

  function fill() {
    const column = METHOD_COLUMNS[state.column];
    const sign = state.descending ? -1 : 1;
    const sorted = rows.slice().sort((a, b) => {
      const x = column.value(a);
      const y = column.value(b);
      const order = column.text ? x.localeCompare(y) : x - y;
      return order * sign || b[2] - a[2];
    });
    head.querySelectorAll('th').forEach((th, i) => {
      if (i === state.column) th.setAttribute('aria-sort', state.descending ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
    });
    tbody.textContent = '';
    const shown = state.all ? sorted : sorted.slice(0, METHOD_ROWS_SHOWN);
    for (const row of shown) tbody.append(methodRow(row, total));
    more.hidden = shown.length === sorted.length;
    more.textContent = 'Show all ' + count(sorted.length) + ' methods';
  }
  fill();
  drawMethodView();  // the method's view, if one is open, below the table drawn anew
}

function methodRow(row, total) {
  const cells = METHOD_COLUMNS.map((column) => {
    const value = column.value(row);
    if (column.text) return el('td', { className: 'name method-cell' }, [methodLabel(value)]);
    if (column.show) return el('td', { className: 'num', 'data-value': String(value), text: column.show(row) });
    const cell = el('td', { className: 'num', 'data-value': String(value), text: count(value) });
    if (column.shareOfTotal) cell.append(el('span', { className: 'share', text: share(value, total) }));
    return cell;
  });
  // A row opens the method's callers and callees below the table (page-method.js).
  const name = names[row[0]];
  return el('tr', { className: 'method-row', tabindex: '0', onclick: () => openMethodView(name),
    onkeydown: (event) => { if (event.key === 'Enter') openMethodView(name); } }, cells);
}

function renderThreads() {
  drawThreads(data.threads, data.summary.countedSamples, 'The sampling report lists no thread.', data.summary.clock);
}

// The threads table, shares of total, in place of what the section showed; a null last sample is not
// known, a null CPU time (cpuNanos) is a thread without a reading of its own clock.
function drawThreads(threads, total, emptyText, clock) {
  const body = sectionBody('threads');
  body.textContent = '';
  if (threads.length === 0) {
    body.append(note(emptyText));
    return;
  }
  const tbody = el('tbody');
  const sorted = threads.slice().sort((a, b) => b.samples - a.samples);
  for (const thread of sorted) {
    const top = thread.top.map(([name, self]) => shortName(names[name]) + ' ' + count(self)).join(', ');
    const name = el('td', { className: 'name', text: thread.name });
    if (thread.samples > thread.treeSamples) name.append(restartNote(thread));
    else if (thread.earlierTrees > 0) name.append(keptNote(thread));
    tbody.append(el('tr', {}, [
      name,
      el('td', { className: 'num', text: count(thread.samples) }, [el('span', { className: 'share', text: share(thread.samples, total) })]),
      el('td', { className: 'num thread-cpu', 'data-value': thread.cpuNanos === null ? '' : String(thread.cpuNanos),
        text: thread.cpuNanos === null ? 'no reading' : cpuMs(thread.cpuNanos) }),
      el('td', { className: 'num', text: thread.samples && thread.lastSampleTime !== null ? count(thread.lastSampleTime) + ' ms' : '\u2014' }),
      el('td', { text: thread.samples ? top : 'no counted sample' }),
    ]));
  }
  const head = el('tr', {}, ['Thread', 'Samples', 'CPU time (the thread\'s own clock)', 'Last sample (sampler CPU ms, as in cpu.txt)', 'Top methods (self samples)']
    .map((label, i) => el('th', { className: i >= 1 && i <= 3 ? 'num' : '', text: label })));
  body.append(el('p', { className: 'hint clock-note', text: 'CPU time: what the thread\'s own clock says it used in the profile. The last sample: the sampler\'s reading of its own clock, as cpu.txt gives it. ' + clockNote(clock, data.summary.threadTimes) }),
    el('table', { id: 'threads-table' }, [el('thead', {}, [head]), tbody]));
}

// The agent starts a thread's call tree over when a sample's outermost
// frame differs from the tree's root (a stack deeper than the trace depth,
// or new code at the thread's base, as Thread.exit as a thread ends). It
// keeps the earlier trees, one for each outermost method, in
// cpu-earlier.txt; a folder without them (an older one) has the samples
// before in the bills but not in the tree, the flame graph or the exports.
function keptNote(thread) {
  const trees = thread.earlierTrees === 1 ? 'its earlier tree is' : 'its ' + count(thread.earlierTrees) + ' earlier trees are';
  return el('div', { className: 'hint restart', text: 'Call tree started over with a new outermost method; ' + trees +
    ' kept, each under its outermost method: no sample is lost.' });
}

function restartNote(thread) {
  const lost = thread.samples - thread.treeSamples;
  return el('div', { className: 'hint restart', text: 'Call tree started over: ' + count(lost) + ' of ' +
    count(thread.samples) + ' samples are not in it (a stack deeper than the trace depth, or new code at the ' +
    'thread\'s base), nor in the flame graph and the exports.' });
}

function renderHeap() {
  const body = sectionBody('heap');
  if (data.summary.heapNote) body.append(heapNote());
  if (data.summary.heapCoverage) body.append(heapCoverage());
  if (data.summary.heapEstimate) body.append(heapEstimate());
  if (data.notes.heap) {
    body.append(note(data.notes.heap));
    return;
  }
  const rows = data.heap.rows;
  const largest = rows[0][2];
  const age = data.summary.heapMinAge;
  body.append(el('p', { className: 'hint', text: 'Live objects when the reports were written' + (age > 0 ? ' that were at least ' + age + ' ms old' : age === 0 ? ' of any age (minimum age 0 ms)' : '') + ', by type. ' + data.notes.heapListed + (data.heap.count > rows.length ? ' The ' + count(data.heap.count - rows.length) + ' smallest types of heap.txt are not shown here.' : '') }));
  const tbody = el('tbody');
  const sampled = rows.some((row) => row[4]);
  for (const [type, objects, bytes, site, error] of rows) {
    const bar = el('div', { className: 'bar' });
    bar.style.width = (100 * bytes / largest) + '%';
    const name = el('td', { className: 'name', text: type });
    if (site >= 0) name.append(' ', el('a', { href: '#site-' + site, text: 'allocation sites' }));
    const cells = [name, el('td', { className: 'num heap-objects', text: objectsEstimate(objects, error) }),
      el('td', { className: 'num heap-bytes', text: bytesEstimate(bytes, error), title: count(bytes) + ' bytes' })];
    if (sampled) cells.push(el('td', { className: 'num heap-samples', text: error ? count(error[0]) : '' }));
    cells.push(el('td', { className: 'bar-cell' }, [bar]));
    tbody.append(el('tr', { className: error && error[5] ? 'thin' : '' }, cells));
  }
  const estimated = data.summary.heapSampling > 0 ? ' (estimated)' : '';
  const labels = ['Type', 'Objects' + estimated, 'Bytes' + estimated].concat(sampled ? ['Samples'] : [], ['']);
  const head = el('tr', {}, labels.map((label, i) => el('th', { className: i >= 1 && i < labels.length - 1 ? 'num' : '', text: label })));
  if (sampled) body.append(el('p', { className: 'hint heap-errors', text: data.notes.heapErrors }));
  body.append(el('table', { id: 'heap-table' }, [el('thead', {}, [head]), tbody]));
}
