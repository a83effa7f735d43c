// The timeline of a profile's snapshots: small charts along one time axis
// (samples per window, per thread, live heap per snapshot), and the choice
// of a window or a range of them, which re-draws the flame graph, the hot
// methods and the threads from the windows' call trees summed here. Trees
// are merged and walked with stacks of their own, never by recursion.
const CHART = { width: 1000, height: 64, left: 64, right: 36, top: 6, axis: 18 };
const THREADS_CHARTED = 5;
const THREAD_COLORS = ['#b4461f', '#2f7fb5', '#4e9a3a', '#c28a12', '#7b4fa6', '#9aa3ad'];
const MOST_TICKS = 7;

function renderTimeline() {
  const section = document.getElementById('timeline');
  const timeline = data.timeline;
  if (!timeline) {
    // A folder without snapshots: no section, and no link to one.
    section.hidden = true;
    document.querySelector('nav a[href="#timeline"]').hidden = true;
    return;
  }
  const windows = timeline.windows;
  const state = { windows: windows, slots: timeSlots(windows), from: -1, to: -1, dragFrom: -1, charts: [] };
  const body = sectionBody('timeline');
  const total = windows.reduce((sum, w) => sum + w.samples, 0);
  const threads = chartedThreads(windows);
  state.shown = el('p', { id: 'timeline-shown', className: 'range-shown' });
  body.append(el('p', { id: 'timeline-summary', className: 'hint', 'data-samples': String(total),
    text: count(windows.length) + ' snapshots, ' + count(total) + ' samples in their windows. Click a window, or drag across several, to show only those in the flame graph, the hot methods and the threads.' }),
  rangeControls(state), state.shown);
  if (total > 0) {
    body.append(chartBlock(state, 'Samples per window, all threads', samplesChart(state)),
      chartBlock(state, 'Samples per window, by thread', threadsChart(state, threads), threadLegend(threads)));
  } else {
    body.append(note('The windows hold no samples: CPU sampling was off in this run, or no Java thread ran.'));
  }
  // Without heap tracking every snapshot counts nothing live: a flat line would say the heap was empty.
  if (windows.some((w) => w.heap && w.objects > 0)) {
    body.append(chartBlock(state, 'Live objects per snapshot', heapChart(state, 'objects', count)),
      chartBlock(state, 'Live bytes per snapshot', heapChart(state, 'bytes', byteSize)),
      el('p', { className: 'hint', text: 'The heap of a snapshot is counted without a collection first: it includes objects that died since the last one.' }));
  } else {
    body.append(note('The snapshots count no live objects: the heap was not tracked in this run, or held nothing of a listed size.'));
  }
  const schedule = scheduleSummary(windows);
  if (schedule) body.append(el('p', { id: 'timeline-schedule', className: 'note', text: schedule }));
  if (windows.some((w) => !w.known)) body.append(note('A window drawn hatched starts at a snapshot that is no longer in the folder (removed to keep the newest, or never completed): its samples cannot be told apart from the earlier ones.'));
  listenToCharts(state);
  showRange(state, -1, -1, false);
}

// Each window's span on the axis: its times where every window has them, else equal steps.
function timeSlots(windows) {
  const plot = CHART.width - CHART.left - CHART.right;
  const timed = windows.every((w) => w.start >= 0 && w.end >= w.start);
  const first = timed ? Math.min(...windows.map((w) => w.start)) : 0;
  const last = timed ? Math.max(...windows.map((w) => w.end)) : windows.length;
  const x = (t) => CHART.left + plot * (t - first) / Math.max(1, last - first);
  const spans = windows.map((w, i) => {
    const x0 = timed ? x(w.start) : x(i);
    return { x0: x0, x1: Math.max(timed ? x(w.end) : x(i + 1), x0 + 1) };
  });
  return { timed: timed, first: first, last: last, spans: spans };
}

function chartBlock(state, title, chart, legend) {
  state.charts.push(chart);
  return el('figure', { className: 'timeline-chart' }, [el('figcaption', { text: title }), chart, legend || null]);
}

// An empty chart with its slots (what a click or a drag picks), its axis and the tallest value's label.
function chartFrame(state, label, top) {
  const chart = svg('svg', { viewBox: '0 0 ' + CHART.width + ' ' + (CHART.height + CHART.axis), role: 'img',
    'aria-label': label, class: 'timeline-svg' });
  const bottom = CHART.height;
  state.slots.spans.forEach((slot, i) => {
    const known = state.windows[i].known;
    chart.append(svg('rect', { class: 'slot' + (known ? '' : ' unknown'), 'data-index': String(i),
      x: slot.x0, y: CHART.top, width: slot.x1 - slot.x0, height: bottom - CHART.top }));
  });
  state.windows.forEach((w, i) => {
    if (!w.late && !w.skipped) return;
    // A notch at the top of the window's end: the snapshot that closes it was late, or came after skipped ones.
    const x = state.slots.spans[i].x1;
    const mark = svg('path', { class: 'schedule-mark ' + (w.late ? 'late' : 'skipped'), 'data-index': String(i),
      d: 'M' + (x - 4) + ' ' + CHART.top + ' h8 l-4 7 z' });
    mark.append(svg('title'));
    mark.firstChild.textContent = scheduleNote(w);
    chart.append(mark);
  });
  chart.append(svg('line', { class: 'axis', x1: CHART.left, x2: CHART.width - CHART.right, y1: bottom, y2: bottom }));
  const max = svg('text', { class: 'axis-label', x: CHART.left - 4, y: CHART.top + 9, 'text-anchor': 'end' });
  max.textContent = top;
  chart.append(max);
  for (const tick of ticks(state)) {
    const text = svg('text', { class: 'axis-label', x: tick.x, y: bottom + 13, 'text-anchor': 'middle' });
    text.textContent = tick.label;
    chart.append(text, svg('line', { class: 'tick', x1: tick.x, x2: tick.x, y1: bottom, y2: bottom + 3 }));
  }
  return chart;
}

// No more than MOST_TICKS labels, evenly spaced in time: local clock time, with the day when the series spans days.
function ticks(state) {
  const slots = state.slots;
  const plot = CHART.width - CHART.left - CHART.right;
  if (!slots.timed) {
    const step = Math.max(1, Math.ceil(state.windows.length / MOST_TICKS));
    const shown = [];
    for (let i = state.windows.length - 1; i >= 0; i -= step) shown.push({ x: slots.spans[i].x1, label: '#' + (i + 1) });
    return shown.reverse();
  }
  const days = new Date(slots.first).toDateString() !== new Date(slots.last).toDateString();
  const count = Math.max(1, Math.min(MOST_TICKS, Math.floor((slots.last - slots.first) / 1000) + 1));
  const shown = [];
  for (let k = 0; k < count; k++) {
    const t = count === 1 ? slots.last : slots.first + (slots.last - slots.first) * k / (count - 1);
    shown.push({ x: CHART.left + (count === 1 ? plot : plot * k / (count - 1)), label: clockTime(t, days) });
  }
  return shown;
}

// What the schedule did at a snapshot: taken late, or after due times skipped.
function scheduleNote(w) {
  const parts = [];
  if (w.late) parts.push('taken ' + duration(w.late) + ' after its due time, ' + clockTime(w.due));
  if (w.skipped) parts.push(count(w.skipped) + (w.skipped === 1 ? ' due time' : ' due times') + ' skipped before it, its window spanning them');
  return 'Snapshot ' + w.name + ': ' + parts.join('; ') + '.';
}

// One line on the snapshots that kept not to their due times; null when all did.
function scheduleSummary(windows) {
  const late = windows.filter((w) => w.late > 0).length;
  const skipped = windows.reduce((sum, w) => sum + w.skipped, 0);
  if (!late && !skipped) return null;
  const said = [];
  if (late) said.push(count(late) + (late === 1 ? ' snapshot was' : ' snapshots were') + ' taken late');
  if (skipped) said.push(count(skipped) + (skipped === 1 ? ' due time was' : ' due times were') + ' skipped');
  return 'Snapshots are due at the start plus whole intervals. ' + said.join(' and ')
    + ', the writing of the one before still going on (marked by a notch at the window\'s end; hover it for the times).';
}

function clockTime(ms, withDay) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  const time = two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds());
  return withDay ? d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + time : time;
}

function windowLabel(windows, from, to) {
  const timed = windows.every((w) => w.start >= 0 && w.end >= 0);
  if (!timed) return 'snapshots ' + windows[from].name + ' to ' + windows[to].name;
  const days = new Date(windows[from].start).toDateString() !== new Date(windows[to].end).toDateString();
  return clockTime(windows[from].start, days) + ' \u2013 ' + clockTime(windows[to].end, days);
}

function barHeight(value, max) {
  return max > 0 ? (CHART.height - CHART.top) * value / max : 0;
}

function samplesChart(state) {
  const max = Math.max(0, ...state.windows.map((w) => w.samples));
  const chart = chartFrame(state, 'Samples per window', count(max));
  state.windows.forEach((w, i) => {
    const slot = state.slots.spans[i];
    if (!w.known) return;
    const h = barHeight(w.samples, max);
    const bar = svg('rect', { class: w.samples ? 'window-bar' : 'window-bar empty-window', 'data-index': String(i),
      'data-samples': String(w.samples), x: slot.x0 + 0.5, width: Math.max(1, slot.x1 - slot.x0 - 1),
      y: CHART.height - Math.max(h, w.samples ? 0 : 3), height: Math.max(h, w.samples ? 1 : 3) });
    bar.append(svg('title'));
    bar.firstChild.textContent = windowLabel(state.windows, i, i) + ': ' + (w.samples ? count(w.samples) + ' samples' : 'no samples');
    chart.append(bar);
  });
  return chart;
}

// The busiest threads of the whole series by name index, the rest summed as "other threads".
function chartedThreads(windows) {
  const totals = new Map();
  for (const w of windows) for (const [name, samples] of w.threads) totals.set(name, (totals.get(name) || 0) + samples);
  const sorted = Array.from(totals.entries()).sort((a, b) => b[1] - a[1]);
  return { shown: sorted.slice(0, THREADS_CHARTED).map(([name]) => name), others: sorted.length > THREADS_CHARTED };
}

function threadsChart(state, threads) {
  const max = Math.max(0, ...state.windows.map((w) => w.samples));
  const chart = chartFrame(state, 'Samples per window by thread', count(max));
  state.windows.forEach((w, i) => {
    const slot = state.slots.spans[i];
    const parts = threads.shown.map(() => 0).concat([0]);
    for (const [name, samples] of w.threads) {
      const at = threads.shown.indexOf(name);
      parts[at < 0 ? parts.length - 1 : at] += samples;
    }
    let y = CHART.height;
    parts.forEach((samples, part) => {
      if (!samples) return;
      const h = barHeight(samples, max);
      y -= h;
      const bar = svg('rect', { class: 'thread-bar', 'data-index': String(i), 'data-samples': String(samples),
        x: slot.x0 + 0.5, width: Math.max(1, slot.x1 - slot.x0 - 1), y: y, height: h, fill: THREAD_COLORS[part] });
      bar.append(svg('title'));
      bar.firstChild.textContent = threadLabel(threads, part) + ': ' + count(samples) + ' samples';
      chart.append(bar);
    });
  });
  return chart;
}

function threadLabel(threads, part) {
  return part < threads.shown.length ? names[threads.shown[part]] : 'other threads';
}

function threadLegend(threads) {
  const legend = el('div', { className: 'timeline-legend' });
  const parts = threads.shown.length + (threads.others ? 1 : 0);
  for (let part = 0; part < parts; part++) {
    const swatch = el('span', { className: 'swatch' });
    swatch.style.background = THREAD_COLORS[part < threads.shown.length ? part : THREAD_COLORS.length - 1];
    legend.append(el('span', { className: 'legend-item' }, [swatch, threadLabel(threads, part)]));
  }
  return legend;
}

// A point per snapshot at its end; the line breaks where a snapshot has no heap.txt.
function heapChart(state, key, format) {
  const max = Math.max(0, ...state.windows.map((w) => (w.heap ? w[key] : 0)));
  const chart = chartFrame(state, 'Live ' + key + ' per snapshot', format(max));
  let line = [];
  const flush = () => {
    if (line.length > 1) chart.append(svg('polyline', { class: 'heap-line', points: line.join(' ') }));
    line = [];
  };
  state.windows.forEach((w, i) => {
    if (!w.heap) {
      flush();
      return;
    }
    const x = state.slots.spans[i].x1;
    const y = CHART.height - barHeight(w[key], max);
    line.push(x + ',' + y);
    const point = svg('circle', { class: 'heap-point', cx: x, cy: y, r: 3, 'data-index': String(i), 'data-value': String(w[key]) });
    point.append(svg('title'));
    // A sampled heap's point tells its range (page-common.js).
    const shown = w.error ? (key === 'objects' ? objectsEstimate(w.objects, w.error) : bytesEstimate(w.bytes, w.error)) : format(w[key]);
    point.firstChild.textContent = clockTime(w.end, false) + ': ' + shown;
    chart.append(point);
  });
  flush();
  return chart;
}

// From and to selects and a button back to the whole run: the choice without a pointer.
function rangeControls(state) {
  const options = (select) => state.windows.forEach((w, i) => select.append(el('option', { value: String(i), text: windowLabel(state.windows, i, i) })));
  state.fromSelect = el('select', { id: 'timeline-from', 'aria-label': 'First window shown' });
  state.toSelect = el('select', { id: 'timeline-to', 'aria-label': 'Last window shown' });
  options(state.fromSelect);
  options(state.toSelect);
  const pick = () => {
    const a = Number(state.fromSelect.value);
    const b = Number(state.toSelect.value);
    showRange(state, Math.min(a, b), Math.max(a, b));
  };
  state.fromSelect.addEventListener('change', pick);
  state.toSelect.addEventListener('change', pick);
  state.clear = el('button', { id: 'timeline-clear', type: 'button', text: 'Whole run', onclick: () => showRange(state, -1, -1) });
  return el('div', { className: 'controls' }, [el('label', {}, ['From ', state.fromSelect]),
    el('label', {}, ['to ', state.toSelect]), state.clear]);
}

function slotAt(target) {
  const slot = target.closest ? target.closest('[data-index]') : null;
  return slot ? Number(slot.getAttribute('data-index')) : -1;
}

function listenToCharts(state) {
  for (const chart of state.charts) {
    chart.addEventListener('mousedown', (event) => {
      const i = slotAt(event.target);
      if (i < 0) return;
      event.preventDefault();
      state.dragFrom = i;
      markSlots(state, i, i);
    });
    chart.addEventListener('mouseover', (event) => {
      const i = slotAt(event.target);
      if (state.dragFrom >= 0 && i >= 0) markSlots(state, Math.min(state.dragFrom, i), Math.max(state.dragFrom, i));
    });
    chart.addEventListener('mouseup', (event) => {
      const i = slotAt(event.target);
      if (state.dragFrom < 0) return;
      const from = state.dragFrom;
      state.dragFrom = -1;
      const to = i < 0 ? from : i;
      showRange(state, Math.min(from, to), Math.max(from, to));
    });
  }
  document.addEventListener('mouseup', () => {
    if (state.dragFrom < 0) return;
    state.dragFrom = -1;
    markSlots(state, state.from, state.to);
  });
}

function markSlots(state, from, to) {
  for (const chart of state.charts) {
    chart.querySelectorAll('.slot').forEach((slot) => {
      const i = Number(slot.getAttribute('data-index'));
      slot.classList.toggle('chosen', from >= 0 && i >= from && i <= to);
    });
  }
}

// Shows the windows from..to (-1: the whole run) in the flame graph and the tables; redraw false: they show it already.
function showRange(state, from, to, redraw) {
  state.from = from;
  state.to = to;
  markSlots(state, from, to);
  const whole = from < 0;
  state.clear.disabled = whole;
  state.fromSelect.value = String(whole ? 0 : from);
  state.toSelect.value = String(whole ? state.windows.length - 1 : to);
  document.querySelectorAll('.range-note').forEach((n) => n.remove());
  if (whole) {
    state.shown.textContent = 'Shown below: the whole run.';
    if (redraw === false) return;
    if (cpuFlame) redrawFlame(cpuFlame, data.flame);
    drawMethods(data.methods, data.summary.treeSamples, data.notes.cpu || 'No method was sampled.', '', data.summary.clock);
    drawThreads(data.threads, data.summary.countedSamples, 'The sampling report lists no thread.', data.summary.clock);
    return;
  }
  const range = rangeTrees(state.windows, from, to);
  const label = windowLabel(state.windows, from, to);
  const windows = to - from + 1;
  const unknown = state.windows.slice(from, to + 1).filter((w) => !w.known).length;
  const text = 'Shown: ' + label + ' (' + count(windows) + (windows === 1 ? ' window, ' : ' windows, ') +
    count(range.samples) + ' samples' + (unknown ? '; ' + unknown + ' of them unknown' : '') + ').';
  state.shown.textContent = text;
  const empty = 'No samples in this range.';
  if (cpuFlame) redrawFlame(cpuFlame, rangeFlameViews(range));
  drawMethods(rangeMethods(state.windows, from, to), range.samples, empty, ' In a range of the timeline the lines and the agent\'s bills are not known: only call trees are kept per window.', range.clock);
  drawThreads(rangeThreads(range), range.samples, empty, range.clock);
  for (const id of ['cpu', 'methods', 'threads']) {
    const shown = el('p', { className: 'range-note', text: text + ' ' });
    shown.append(el('a', { href: '#timeline', text: 'Change it in the timeline.' }));
    sectionBody(id).prepend(shown);
  }
}
