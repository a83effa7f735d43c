// The diff page's tables: methods, threads, heap types and allocation
// sites, each run beside the other and the change, sortable by any column.
const DIFF_ROWS_SHOWN = 40;

// A table of rows under columns {label, value(row), show(row), text, title}; sorted by
// the column at first, descending; a click on a heading sorts by it, again the other way.
function diffTable(id, columns, rows, first) {
  const state = { column: first, descending: true, all: false };
  const head = el('tr');
  columns.forEach((column, i) => {
    const button = el('button', { type: 'button', text: column.label, onclick: () => sortBy(i) });
    head.append(el('th', { className: column.text ? '' : 'num', 'data-column': String(i), title: column.title || '' }, [button]));
  });
  const tbody = el('tbody');
  const more = el('button', { type: 'button', className: 'more', onclick: () => { state.all = true; fill(); } });
  const table = el('table', { id: id, className: 'diff-table' }, [el('thead', {}, [head]), tbody]);

  function sortBy(i) {
    state.descending = state.column === i ? !state.descending : !columns[i].text;
    state.column = i;
    fill();
  }

  function fill() {
    const column = columns[state.column];
    const sign = state.descending ? -1 : 1;
    // A column with a rank (the changes beyond chance) puts its higher ranks first either way.
    const sorted = rows.slice().sort((a, b) => {
      if (column.rank && column.rank(a) !== column.rank(b)) return column.rank(b) - column.rank(a);
      const x = column.value(a);
      const y = column.value(b);
      return (column.text ? x.localeCompare(y) : x - y) * sign;
    });
    head.querySelectorAll('th').forEach((th, i) => {
      if (i === state.column) th.setAttribute('aria-sort', state.descending ? 'descending' : 'ascending');
      else th.removeAttribute('aria-sort');
    });
    tbody.textContent = '';
    const shown = state.all ? sorted : sorted.slice(0, DIFF_ROWS_SHOWN);
    for (const row of shown) {
      tbody.append(el('tr', {}, columns.map((column) => {
        const value = column.value(row);
        const cell = el('td', { className: column.text ? 'name' : 'num', text: column.show ? column.show(row) : value });
        if (!column.text) cell.dataset.value = String(value);
        if (column.change) {
          const tested = column.chance === undefined || beyondChance(column.chance(row));
          cell.classList.add(!tested || value === 0 ? 'same' : value > 0 ? 'grew' : 'shrank');
          if (column.chance) cell.append(el('span', { className: 'sureness', text: sureness(column.chance(row)) }));
        }
        if (column.status) {
          const status = column.status(row);
          if (status) cell.append(' ', el('span', { className: 'status ' + status, text: status }));
        }
        return cell;
      })));
    }
    more.hidden = shown.length === sorted.length;
    more.textContent = 'Show all ' + count(sorted.length) + ' rows';
  }
  fill();
  return [table, more];
}

function fraction(part, whole) {
  return whole ? part / whole : 0;
}

// "new" for a thing only the after-run has, "gone" for one only the before-run has.
function presence(before, after) {
  return before === 0 && after !== 0 ? 'new' : after === 0 && before !== 0 ? 'gone' : '';
}

// The shares of rows [.., before, .., after] from index, and their change; with
// chanceAt, the row's chance there says whether the change is beyond chance,
// and otherAt the chance of the row's other share, which ranks next.
function shareColumns(label, index, beforeTotal, afterTotal, chanceAt, otherAt) {
  const before = (r) => fraction(r[index], beforeTotal);
  const after = (r) => fraction(r[index + 2], afterTotal);
  const change = { label: label + ' change', value: (r) => after(r) - before(r), show: (r) => points(after(r) - before(r)), change: true,
    title: 'after share less before share, in percentage points' };
  if (chanceAt !== undefined) {
    change.chance = (r) => r[chanceAt];
    change.rank = (r) => (beyondChance(r[chanceAt]) ? 2 : beyondChance(r[otherAt]) ? 1 : 0);
    change.title += '; beyond chance first, with how sure the page is that sampling alone did not make the change';
  }
  return [
    { label: label + ' before', value: before, show: (r) => share(r[index], beforeTotal) + ' (' + count(r[index]) + ')' },
    { label: label + ' after', value: after, show: (r) => share(r[index + 2], afterTotal) + ' (' + count(r[index + 2]) + ')' },
    change,
  ];
}

function renderDiffMethods() {
  const body = sectionBody('methods');
  const rows = data.methods.rows;
  const s = data.summary;
  if (rows.length === 0) {
    body.append(note('Neither run sampled a method.'));
    return;
  }
  const columns = [{ label: 'Method', value: (r) => names[r[0]], text: true,
    status: (r) => presence(r[1], r[3]) }]
    .concat(shareColumns('Self', 2, s.before.treeSamples, s.after.treeSamples, 6, 5),
      shareColumns('Total', 1, s.before.treeSamples, s.after.treeSamples, 5, 6));
  const omitted = data.methods.count - rows.length;
  body.append(el('p', { className: 'hint', text: 'Per method over all threads, from the call trees, as shares of each run\'s samples: self, the samples it was the innermost frame of; total, the samples it was on the stack in (each sample once). A method only one run sampled is marked new or gone. A change is coloured where it is more than sampling alone gives at the two runs\' sample counts, at ' + data.confidencePercent + '% confidence, corrected for all methods tested (as the flame graph\'s frames); the rest are about the same. Sorted by the change of the self share, the methods whose self share changed beyond chance first, then those whose total share did (slower in what they call); click a heading to sort by it, again the other way.' + (omitted > 0 ? ' The ' + count(omitted) + ' methods that changed least are left out.' : '') }),
    ...diffTable('methods-table', columns, rows, 3));
}

function renderDiffThreads() {
  const body = sectionBody('threads');
  if (data.threads.length === 0) {
    body.append(note('Neither sampling report lists a thread.'));
    return;
  }
  const s = data.summary;
  const rows = data.threads.map(([name, before, after, inBefore, inAfter, cpuBefore, cpuAfter]) =>
    [name, before, 0, after, 0, inBefore, inAfter, cpuBefore, cpuAfter]);
  const status = (r) => (r[5] && !r[6] ? 'ended' : !r[5] && r[6] ? 'born' : '');
  const columns = [{ label: 'Thread', value: (r) => r[0], text: true, status: status }]
    .concat(shareColumns('Samples', 1, s.before.treeSamples, s.after.treeSamples), [
      { label: 'CPU before', value: (r) => r[7], show: (r) => cpuMs(r[7]), title: 'the CPU time the samples of the threads of this name stand for, before' },
      { label: 'CPU after', value: (r) => r[8], show: (r) => cpuMs(r[8]), title: 'the same, after' },
    ]);
  body.append(el('p', { className: 'hint', text: 'The threads of each name in both runs, their samples as shares of the run\'s, and the CPU time those samples stand for. A thread only the before-run lists has ended; one only the after-run lists was born.' }),
    el('p', { className: 'hint clock-note', text: 'Before: ' + clockNote(s.before.clock) }),
    el('p', { className: 'hint clock-note', text: 'After: ' + clockNote(s.after.clock) }),
    ...diffTable('threads-table', columns, rows, 3));
}

// Each run's estimate with its range where it has one (page-common.js); a
// change both runs' ranges could hold is said to be within them, as sampling
// alone may make it.
function heapColumns(first) {
  const change = (r, i) => r[first + i + 2] - r[first + i];
  const error = (r, side) => r[first + 4 + side];
  return [
    { label: 'Objects before', value: (r) => r[first], show: (r) => objectsEstimate(r[first], error(r, 0)) },
    { label: 'Objects after', value: (r) => r[first + 2], show: (r) => objectsEstimate(r[first + 2], error(r, 1)) },
    { label: 'Objects change', value: (r) => change(r, 0), show: (r) => signed(change(r, 0), count) + withinRanges(r, first), change: true },
    { label: 'Bytes before', value: (r) => r[first + 1], show: (r) => bytesEstimate(r[first + 1], error(r, 0)) },
    { label: 'Bytes after', value: (r) => r[first + 3], show: (r) => bytesEstimate(r[first + 3], error(r, 1)) },
    { label: 'Bytes change', value: (r) => change(r, 1), show: (r) => signed(change(r, 1), byteSize), change: true },
  ];
}

// A side's range of objects: its error's, the number itself for a run that
// tracked every allocation, none for a sampled run without errors.
function objectRange(r, first, side) {
  const error = r[first + 4 + side];
  const objects = r[first + 2 * side];
  const run = side === 0 ? data.summary.before : data.summary.after;
  if (error) return error[5] ? null : [error[1], error[2]];
  return run.heapSampling ? null : [objects, objects];
}

function withinRanges(r, first) {
  if (!r[first + 4] && !r[first + 5]) return '';
  if ((r[first + 4] && r[first + 4][5]) || (r[first + 5] && r[first + 5][5])) return ' (too few samples)';
  const before = objectRange(r, first, 0), after = objectRange(r, first, 1);
  return before && after && before[0] <= after[1] && after[0] <= before[1] ? ' (within the ranges)' : '';
}

function signed(value, format) {
  return (value > 0 ? '+' : value < 0 ? '\u2212' : '') + format(Math.abs(value));
}

function renderDiffHeap() {
  const body = sectionBody('heap');
  const s = data.summary;
  for (const [side, run] of [['before', s.before], ['after', s.after]]) {
    if (run.heapSampling) body.append(note('The ' + side + '-run sampled the heap about once every ' + run.heapSampling + ' allocated: its numbers are estimates.'));
  }
  const types = data.heap.rows;
  if (types.length === 0) {
    body.append(note('Neither run has a heap histogram: heap tracking was off, or no type held 1,024 bytes.'));
    return;
  }
  const status = (r, at) => presence(r[at + 1], r[at + 3]);
  const typeColumns = [{ label: 'Type', value: (r) => r[0], text: true, status: (r) => status(r, 0) }].concat(heapColumns(1));
  body.append(el('p', { className: 'hint', text: 'Live objects by type in both runs, when each wrote its reports. A type only one run lists is marked new or gone; the histograms leave out types holding less than 1,024 bytes, so one may only have fallen below that. Sorted by the change of bytes.' + (data.heap.count > types.length ? ' The ' + count(data.heap.count - types.length) + ' types that changed least are left out.' : '') }),
    ...diffTable('heap-table', typeColumns, types, 6));
  const sites = data.sites.rows;
  body.append(el('h3', { text: 'Allocation sites' }));
  if (sites.length === 0) {
    body.append(note('Neither run recorded allocation sites.'));
    return;
  }
  const siteColumns = [{ label: 'Type', value: (r) => r[0], text: true, status: (r) => status(r, 1) },
    { label: 'Allocated in', value: (r) => names[r[1]], text: true }].concat(heapColumns(2));
  body.append(el('p', { className: 'hint', text: 'Live objects by type and the method that allocated them (over all its callers), from the allocation-site trees of both runs.' + (data.sites.count > sites.length ? ' The ' + count(data.sites.count - sites.length) + ' sites that changed least are left out.' : '') }),
    ...diffTable('sites-table', siteColumns, sites, 7));
}
