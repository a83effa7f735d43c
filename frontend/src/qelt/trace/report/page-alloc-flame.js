// The live-heap flame graph: the allocation-site trees of every type merged
// by call path into one tree, drawn, searched and zoomed as the CPU flame
// graph is (page-flame.js). Each path ends in the type allocated, a frame of
// its own below the method that allocated it, so a method that allocates
// several types shows each as its own frame. The sites hold live objects
// only (a freed object leaves the agent's table), so the graph is of what
// is live; no allocated total of objects since freed is recorded.
const ALLOC_TYPE_KEY = '\u0000type ';

// Into the sites section, above the trees; a folder without a tree that has an allocation stack draws nothing.
function renderAllocFlame(body) {
  if (!(data.sites || []).some((site) => site.tree[5].length > 0)) return;
  const sampled = data.summary.heapSampling > 0;
  const views = [allocView(data.sites, 2, 'Width: live bytes'), allocView(data.sites, 1, 'Width: live objects')];
  const flame = allocFlameView(views, sampled);
  body.append(el('h3', { text: 'Live heap by allocation path' }),
    el('div', { className: 'controls' }, [flame.picker, flame.search, flame.reset, flame.match]),
    flame.chart, flame.leftOut,
    el('p', { className: 'hint', text: 'Every type\'s allocation sites merged by call path: a frame is as wide as the live ' +
      'bytes (or objects) allocated under it, and each path ends in the type allocated (the green frames), below the ' +
      'method that allocated it. The sites hold only live objects: bytes allocated and since freed are not recorded. ' +
      'Click a frame to zoom into it; click a frame above it (or the root) to zoom out.' }),
    flame.tip);
  if (sampled) flame.tip.before(el('p', { className: 'hint alloc-estimate', text: 'With heap sampling every width is an estimate: hover a frame for its 95% range.' }));
  listenToFlame(flame);
  showFlameView(flame, 0);
}

function allocFlameView(views, sampled) {
  const picker = el('select', { id: 'alloc-flame-view', 'aria-label': 'Frame widths' });
  views.forEach((view, i) => picker.append(el('option', { value: String(i), text: view.label })));
  return {
    views: views, view: null, zoom: null, query: '', frames: [], drawnWidth: 0,
    picker: picker, empty: note(''),
    search: el('input', { id: 'alloc-flame-search', type: 'search', placeholder: 'Search methods and types', 'aria-label': 'Search methods and types' }),
    match: el('span', { id: 'alloc-flame-match' }),
    reset: el('button', { id: 'alloc-flame-reset', type: 'button', text: 'Zoom out' }),
    chart: el('div', { id: 'alloc-flame', role: 'img', 'aria-label': 'Live heap flame graph' }),
    tip: el('div', { id: 'alloc-flame-tip' }),
    leftOut: el('p', { className: 'hint' }),
    hooks: { color: allocColor, label: allocLabel, tip: (node, flame) => allocTip(node, flame, sampled), matchText: allocMatchText },
  };
}

// The merged tree with frame widths from one measure of the site rows: 1 objects, 2 bytes.
function allocView(sites, measure, label) {
  const root = allocNode('All live objects with an allocation stack', null, false);
  for (const site of sites) mergeSiteTree(root, site);
  setAllocWidths(root, measure);
  const leftOut = sites.reduce((sum, site) => sum + (site.leftOut || 0), 0);
  return { root: root, label: label, unit: measure === 2 ? byteSize : (n) => count(n) + ' objects', leftOut: leftOut };
}

function allocNode(name, parent, isType) {
  return { name: name, parent: parent, depth: parent ? parent.depth + 1 : 0, children: [], byKey: new Map(), isType: isType,
    objects: 0, bytes: 0, ownObjects: 0, ownBytes: 0, error: null, ownError: null, types: 0, errorSamples: 0, samples: 0, self: 0 };
}

function allocChild(parent, key, name, isType) {
  let child = parent.byKey.get(key);
  if (!child) {
    child = allocNode(name, parent, isType);
    parent.byKey.set(key, child);
    parent.children.push(child);
  }
  return child;
}

// One type's rows [name, objects, bytes, ownObjects, ownBytes, callees, error, ownError] added along their paths.
function mergeSiteTree(root, site) {
  if (site.tree[1] === 0 && site.tree[2] === 0) return;
  addAllocCounts(root, site.tree[1], site.tree[2], site.tree[6]);
  addAllocOwn(root, site.type, site.tree);
  const pending = site.tree[5].map((row) => [row, root]);
  while (pending.length) {
    const [row, parent] = pending.pop();
    const name = names[row[0]];
    const node = allocChild(parent, name, name, false);
    addAllocCounts(node, row[1], row[2], row[6]);
    addAllocOwn(node, site.type, row);
    for (const callee of row[5]) pending.push([callee, node]);
  }
}

// A node's counts, the error kept where one type alone is behind them: ranges of several types do not add.
function addAllocCounts(node, objects, bytes, error) {
  node.objects += objects;
  node.bytes += bytes;
  node.types++;
  node.error = node.types === 1 ? error : null;
  if (error) node.errorSamples += error[0];
}

// What was allocated in the row's method itself, as the type's frame below the method.
function addAllocOwn(node, type, row) {
  if (row[3] === 0 && row[4] === 0) return;
  node.ownObjects += row[3];
  node.ownBytes += row[4];
  const leaf = allocChild(node, ALLOC_TYPE_KEY + type, type, true);
  addAllocCounts(leaf, row[3], row[4], row[7]);
  leaf.ownObjects = leaf.objects;
  leaf.ownBytes = leaf.bytes;
  leaf.ownError = leaf.error;
}

// The widths the drawing reads (samples, self) from the measure, heaviest callee first.
function setAllocWidths(root, measure) {
  const pending = [root];
  while (pending.length) {
    const node = pending.pop();
    node.samples = measure === 2 ? node.bytes : node.objects;
    node.self = measure === 2 ? node.ownBytes : node.ownObjects;
    node.children.sort((a, b) => (measure === 2 ? b.bytes - a.bytes || b.objects - a.objects : b.objects - a.objects || b.bytes - a.bytes));
    for (const child of node.children) pending.push(child);
  }
}

function allocColor(node) {
  if (!node.isType) return frameColor(node);
  const hash = hashOf(node.name);
  return 'hsl(' + (105 + hash % 40) + ', 42%, ' + (64 + hash % 12) + '%)';
}

// A type's frame shows its name without the package; a method's as in the CPU graph.
function allocLabel(node) {
  if (!node.parent) return node.name;
  if (node.isType) return node.name.slice(node.name.lastIndexOf('.', node.name.length - 2) + 1);
  return shortName(node.name);
}

function allocTip(node, flame, sampled) {
  const total = flame.view.samples;
  const lines = [(sampled ? 'estimated ' : '') + bytesEstimate(node.bytes, node.error) + ' live, ' +
    objectsEstimate(node.objects, node.error) + (node.objects === 1 ? ' object (' : ' objects (') + share(node.samples, total) + ' of this graph)'];
  if (node.isType) lines.push('objects of this type allocated in ' + node.parent.name.split('(')[0]);
  else if (node.parent && node.ownObjects > 0) lines.push('allocated in the method itself: ' + byteSize(node.ownBytes) + ', ' + count(node.ownObjects) + ' objects');
  if (sampled) lines.push(allocSamplesText(node));
  if (node.parent && !node.isType && node.types > 1) lines.push('objects of ' + count(node.types) + ' types');
  return lines;
}

// Where several types are behind a frame, its samples add but their ranges do not: each type's frame gives its own.
function allocSamplesText(node) {
  if (node.error) return samplesText(node.error);
  if (node.errorSamples === 0) return 'no sampling error recorded for these objects';
  return count(node.errorSamples) + ' samples of ' + count(node.types) + ' types: each type\'s frame below gives its own 95% range';
}

function allocMatchText(found, total, flame) {
  if (found === 0) return 'no frame matches';
  const unit = flame.views[Number(flame.picker.value)].unit;
  return 'matching frames hold ' + unit(found) + ' of ' + unit(total) + ' (' + share(found, total) + ')';
}
