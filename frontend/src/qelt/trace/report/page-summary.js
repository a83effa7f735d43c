// The summary, the filters and the list of exports.
function renderSummary() {
  const s = data.summary;
  if (s.program) {
    document.getElementById('program-title').textContent = s.program;
    document.title = 'Quarnel profile: ' + s.program;
  }
  const rows = [
    ['Program', s.program || 'not recorded'],
    ['Arguments', s.arguments === null ? 'not recorded' : (s.arguments || 'none')],
    ['Agent options', s.agentOptions === null ? 'not recorded' : s.agentOptions],
    ['Java', s.javaVersion],
    ['Started', s.startMillis >= 0 ? new Date(s.startMillis).toISOString().replace('T', ' ').replace('Z', ' UTC') : null],
    ['Duration', s.startMillis >= 0 && s.endMillis >= s.startMillis ? duration(s.endMillis - s.startMillis) : null],
    ['Samples counted', count(s.countedSamples) + treeNote(s)],
    ['Threads', count(s.threads)],
    ['Classes loaded', s.classes >= 0 ? count(s.classes) : null],
    ['Live objects', (s.heapSampling > 0 ? 'estimated ' : '') + objectsEstimate(s.liveObjects, s.liveError) + ' in ' + count(s.heapTypes) + ' types' + (s.liveError ? ' (' + samplesText(s.liveError) + ')' : '')],
    ['Live bytes', (s.heapSampling > 0 ? 'estimated ' : '') + bytesEstimate(s.liveBytes, s.liveError) + (s.liveBytes >= 1024 ? ' (' + count(s.liveBytes) + ' bytes)' : '')],
    ['Heap sampling', s.heapSampling > 0 ? 'about once every ' + s.heapSamplingSize + ' allocated: the heap numbers are estimates' : null],
    ['Heap minimum age', s.heapMinAge >= 0 ? s.heapMinAge + ' ms' : null],
    ['Heap coverage', s.heapCoverage],
    ['Heap counted', s.heapCollected ? 'after a full collection the dump asked for' : null],
    ['Report folder', s.folder],
  ];
  if (s.heapNote) sectionBody('summary').append(heapNote());
  if (data.notes.depthCut) sectionBody('summary').append(note(data.notes.depthCut));
  const grid = el('dl', { className: 'summary-grid' });
  for (const [label, value] of rows) {
    if (value === null || value === undefined) continue;
    grid.append(el('dt', { text: label }), el('dd', { text: value }));
  }
  sectionBody('summary').append(grid);
}

// The call trees restart when a thread's outermost method changes; without
// the earlier trees (an older folder) they hold fewer samples than were counted.
function treeNote(s) {
  return s.treeSamples === s.countedSamples ? '' : ' (' + count(s.treeSamples) + ' of them in the call trees)';
}

function renderFilters() {
  const body = sectionBody('filters');
  if (data.filters === null) {
    body.append(note('The method filters of this run were not recorded with the reports.'));
  } else if (data.filters.length === 0) {
    body.append(note('No method filters: every method was sampled.'));
  } else {
    const list = el('ul');
    for (const [filter, meaning] of data.filters) {
      list.append(el('li', {}, [el('code', { text: filter }), ': ' + meaning]));
    }
    body.append(list);
  }
}

function renderExports() {
  const about = {
    'cpu.collapsed': 'collapsed stacks, one line per stack with its sample count, for flame-graph tools',
    'cpu.pb.gz': 'CPU profile in the pprof format: go tool pprof -top cpu.pb.gz',
    'heap.pb.gz': 'live-heap profile in the pprof format, from the allocation sites: go tool pprof -top heap.pb.gz',
  };
  const list = el('ul');
  for (const file of data.exports) {
    list.append(el('li', {}, [el('a', { href: file, text: file }), ' \u2014 ' + (about[file] || '')]));
  }
  sectionBody('exports').append(data.exports.length ? list : note('No export was written.'));
}
