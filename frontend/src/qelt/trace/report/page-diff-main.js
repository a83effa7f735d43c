// The diff page's summary of both runs, the notes on how they differ in
// kind, the exports, and the order the views are drawn in.
function when(millis) {
  return millis >= 0 ? new Date(millis).toISOString().replace('T', ' ').replace('Z', ' UTC') : null;
}

function renderDiffSummary() {
  const body = sectionBody('summary');
  const { before, after } = data.summary;
  const title = after.program || before.program;
  if (title) {
    document.getElementById('program-title').textContent = title;
    document.title = 'Quarnel comparison: ' + title;
  }
  for (const text of data.notes) body.append(el('p', { className: 'note warning kind-note', text: text }));
  const rows = [
    ['Report folder', (r) => r.folder],
    ['Program', (r) => r.program || 'not recorded'],
    ['Arguments', (r) => (r.arguments === null ? 'not recorded' : r.arguments || 'none')],
    ['Agent options', (r) => (r.agentOptions === null ? 'not recorded' : r.agentOptions)],
    ['Java', (r) => r.javaVersion || 'not recorded'],
    ['CPU compared', (r) => r.cpuSpan],
    ['From', (r) => when(r.startMillis) || 'not recorded'],
    ['Length', (r) => (r.startMillis >= 0 && r.endMillis >= r.startMillis ? duration(r.endMillis - r.startMillis) : 'not recorded')],
    ['Samples compared', (r) => count(r.treeSamples)],
    ['Threads sampled', (r) => count(r.threads)],
    ['Heap', (r) => (!r.tracksHeap ? 'not tracked' : r.heapSampling ? 'sampled about once every ' + r.heapSampling + ': estimates' : 'every object tracked')],
    ['Live objects', (r) => count(r.liveObjects) + ' in ' + count(r.heapTypes) + ' types'],
    ['Live bytes', (r) => byteSize(r.liveBytes)],
    ['Heap counted', (r) => [r.heapCoverage, r.heapNote].filter((x) => x).join('; ') || 'the whole heap, after a collection'],
  ];
  const head = el('tr', {}, ['', 'Before', 'After'].map((label) => el('th', { text: label })));
  const tbody = el('tbody');
  for (const [label, value] of rows) {
    tbody.append(el('tr', {}, [el('th', { text: label }), el('td', { text: value(before) }), el('td', { text: value(after) })]));
  }
  body.append(el('table', { id: 'summary-table' }, [el('thead', {}, [head]), tbody]));
}

function renderDiffExports() {
  const about = {
    'diff-before.cpu.pb.gz': 'the CPU samples compared of the before-run, in the pprof format',
    'diff-after.cpu.pb.gz': 'the CPU samples compared of the after-run, in the pprof format',
  };
  const list = el('ul');
  for (const file of data.exports) {
    list.append(el('li', {}, [el('a', { href: file, text: file }), ' \u2014 ' + (about[file] || '')]));
  }
  sectionBody('exports').append(list,
    el('p', { text: 'Both name functions alike, so pprof compares them: ' }, [
      el('code', { text: 'go tool pprof -top -symbolize=none -sample_index=share -diff_base=diff-before.cpu.pb.gz diff-after.cpu.pb.gz' })]),
    el('p', { className: 'hint', text: 'The sample type share is each sample\'s share of its run\'s samples, in parts per billion: each flat percentage is the change of the method\'s self share in points, as in the methods table above, and the list is in the order of its largest changes (-symbolize=none keeps pprof from cutting the signature off some Java names, which merges overloads). With -sample_index=samples pprof subtracts raw counts, which follow the runs\' lengths more than the program\'s change.' }));
}

for (const [id, render] of [['summary', renderDiffSummary], ['cpu', renderDiffFlame], ['methods', renderDiffMethods],
  ['threads', renderDiffThreads], ['heap', renderDiffHeap], ['exports', renderDiffExports]]) {
  try {
    render();
  } catch (failure) {
    sectionBody(id).append(note('This view could not be drawn: ' + failure));
    console.error(failure);
  }
}
