// Leak suspects. Over a profile's snapshots: the sites whose live objects
// grow in most windows and are partly old, largest growth in bytes first,
// each with its curve. From one report alone: the live objects older than an
// age chosen among those recorded, by site, largest first.

function renderLeaks() {
  const body = sectionBody('leaks');
  const leaks = data.leaks;
  if (data.summary.heapEstimate) body.append(heapEstimate());
  if (leaks.note) body.append(note(leaks.note));
  if (leaks.mode === 'series') renderLeakSeries(body, leaks);
  else if (leaks.mode === 'ages') renderLeakAges(body, leaks);
  else if (!leaks.note) body.append(note('No ages of live objects were recorded in this report (heap tracking off, or a report of an older run), and it has no snapshots: there is nothing to judge leaks by.'));
}

function renderLeakSeries(body, leaks) {
  const snapshots = leaks.times.length - 1;
  const old = leaks.oldAge > 0 ? 'older than ' + duration(leaks.oldAge) : 'of any age (no ages recorded)';
  body.append(el('p', { className: 'hint', text: 'Over ' + count(snapshots) + ' snapshots: sites whose live objects grew in more than two thirds of the windows they span (at least 3 snapshots), ending larger than they began, with at least a quarter of their live objects ' + old + '. Largest growth in bytes first. The last point of each curve is this report' + (leaks.endCollected ? ', whose heap was counted after a full collection (a snapshot\'s heap still holds what died since the last collection).' : '.') }));
  if (leaks.suspects.length === 0) {
    body.append(note('No site is a leak suspect.'));
    return;
  }
  const head = el('tr', {}, ['Growth', 'Type', 'Objects grown', 'Bytes grown', 'Live now: < 1 min / < 1 h / older', 'Allocation stack']
    .map((label, i) => el('th', { className: i === 2 || i === 3 ? 'num' : '', text: label })));
  const tbody = el('tbody');
  leaks.suspects.forEach((suspect) => {
    const spread = suspect.spread ? suspect.spread.map(count).join(' / ') : '\u2014';
    tbody.append(el('tr', { className: 'leak-row' }, [
      el('td', { className: 'leak-curve-cell' }, [leakCurve(suspect, leaks.times)]),
      el('td', { className: 'name leak-type', text: suspect.type }, suspect.error ? [el('div', { className: 'hint leak-error', text: 'live now: ' + objectsEstimate(suspect.objects, suspect.error) + ' objects (' + samplesText(suspect.error) + ')' })] : []),
      el('td', { className: 'num leak-growth-objects', text: '+' + count(suspect.growthObjects) }),
      el('td', { className: 'num leak-growth-bytes', text: '+' + byteSize(suspect.growthBytes) }),
      el('td', { className: 'num leak-spread', text: spread }),
      el('td', { className: 'name' }, [leakStack(suspect.stack)])]));
  });
  body.append(el('table', { id: 'leaks-table' }, [el('thead', {}, [head]), tbody]));
  if (leaks.suspectsFound > leaks.suspects.length) body.append(note('The ' + count(leaks.suspectsFound - leaks.suspects.length) + ' suspects of least growth are not shown.'));
}

// The live bytes of one site at each snapshot it spans, as a small polyline.
function leakCurve(suspect, times) {
  const width = 120, height = 32, values = suspect.curveBytes;
  const curve = svg('svg', { class: 'leak-curve', width: String(width), height: String(height),
    viewBox: '0 0 ' + width + ' ' + height });
  const largest = Math.max(1, ...values);
  const step = values.length > 1 ? (width - 4) / (values.length - 1) : 0;
  const points = values.map((v, i) => (2 + i * step).toFixed(1) + ',' + (height - 2 - (height - 4) * v / largest).toFixed(1));
  curve.append(svg('polyline', { points: points.join(' '), class: 'leak-line' }));
  const title = svg('title');
  const first = times[suspect.first], last = times[times.length - 1];
  title.textContent = byteSize(values[0]) + ' \u2192 ' + byteSize(values[values.length - 1]) + ' over ' + values.length + ' snapshots' + (first > 0 && last > first ? ' (' + duration(last - first) + ')' : '') + '; objects grew in ' + suspect.grew + ' of ' + suspect.windows + ' windows';
  curve.append(title);
  return curve;
}

// The allocating method, with the stack above it one click away.
function leakStack(stack) {
  const innermost = stack.length ? names[stack[stack.length - 1]] : '(no stack)';
  const block = el('details', { className: 'leak-stack' }, [el('summary', { text: innermost })]);
  const list = el('ol', { className: 'leak-frames' });
  for (let i = stack.length - 1; i >= 0; i--) list.append(el('li', { text: names[stack[i]] }));
  block.append(list);
  return block;
}

function renderLeakAges(body, leaks) {
  body.append(note('Growth needs snapshots (-Dqelt.trace.interval=SECONDS): this report alone shows the live objects older than an age, by allocation site.'));
  const select = el('select', { id: 'leak-age', 'aria-label': 'Minimum age' });
  leaks.ages.forEach((age, i) => select.append(el('option', { value: String(i), text: 'older than ' + duration(age) })));
  select.value = String(leaks.ages.length > 1 ? 1 : 0);
  const head = el('tr', {}, ['Type', 'Objects that old', 'Bytes that old', 'Live objects', 'Allocation stack']
    .map((label, i) => el('th', { className: i === 1 || i === 2 || i === 3 ? 'num' : '', text: label })));
  const tbody = el('tbody');
  const table = el('table', { id: 'leak-ages-table' }, [el('thead', {}, [head]), tbody]);
  const empty = note('No live object is that old.');
  const draw = () => {
    const at = Number(select.value);
    const rows = leaks.sites.filter((site) => site.agedObjects[at] > 0)
      .sort((a, b) => b.agedBytes[at] - a.agedBytes[at] || b.agedObjects[at] - a.agedObjects[at]).slice(0, 50);
    tbody.replaceChildren(...rows.map((site) => el('tr', { className: 'leak-row' }, [
      el('td', { className: 'name leak-type', text: site.type }),
      el('td', { className: 'num leak-aged-objects', text: count(site.agedObjects[at]) }),
      el('td', { className: 'num leak-aged-bytes', text: byteSize(site.agedBytes[at]) }),
      el('td', { className: 'num leak-live', text: objectsEstimate(site.objects, site.error), title: samplesText(site.error) }),
      el('td', { className: 'name' }, [leakStack(site.stack)])])));
    empty.hidden = rows.length > 0;
  };
  select.addEventListener('change', draw);
  body.append(el('p', { className: 'hint' }, [el('label', { text: 'Live objects ' }), select]), table, empty);
  draw();
}
