// The diff page's flame graph: report.html's (page-flame.js), drawn from
// the after-run's call trees, each frame coloured by how its share of the
// view's samples changed from the before-run. Rows carry the before-run's
// samples of the same path after report.html's fields.
const NEW_COLOR = 'hsl(45, 95%, 56%)';
const ROOT_COLOR = '#c9ced4';
// Below half a point of change, the darkest shade would only magnify noise.
const LEAST_SCALE = 0.005;
const SAME_COLOR = 'hsl(0, 0%, 93%)';

// A change is more than chance where sampling alone would make it less often
// than the page's confidence leaves (chances are in parts per million,
// corrected for all frames or methods tested; -1: too few samples to test).
function beyondChance(chance) {
  return chance >= 0 && chance < 10000 * (100 - data.confidencePercent);
}

// How sure the page is that a change is more than sampling's, in words.
function sureness(chance) {
  if (chance < 0) return 'too few samples to tell';
  // Sureness far below the confidence says nothing more than "within chance".
  if (!beyondChance(chance)) return 'within chance' + (chance < 50000 ? ' (' + percentSure(chance) + ' sure)' : '');
  return percentSure(chance) + ' sure';
}

function percentSure(chance) {
  if (chance === 0) return 'over 99.9999%';
  const sure = 100 - chance / 10000;
  return (sure >= 99.99 ? sure.toFixed(4) : sure >= 99 ? sure.toFixed(2) : sure.toFixed(1)) + '%';
}

function diffNode(row, node) {
  node.before = row[6];
  node.beforeSelf = row[7];
  node.chance = row[8];
  node.root = node.parent ? node.parent.root : node;
}

function beforeShare(node) {
  return node.root.before ? node.before / node.root.before : 0;
}

function afterShare(node) {
  return node.root.samples ? node.samples / node.root.samples : 0;
}

function shareChange(node) {
  return afterShare(node) - beforeShare(node);
}

function isNewFrame(node) {
  return node.before === 0 && node.parent !== null;
}

// Coloured: a change beyond chance, or a frame of a view the before-run has no sample in.
function isColoured(node) {
  return node.parent !== null && (beyondChance(node.chance) || (isNewFrame(node) && !node.root.before));
}

// The largest change beyond chance of a frame of the view: the darkest shade, found once per view.
function changeScale(root) {
  if (root.changeScale === undefined) {
    let largest = LEAST_SCALE;
    const pending = [root];
    while (pending.length) {
      const node = pending.pop();
      if (isColoured(node) && !isNewFrame(node)) largest = Math.max(largest, Math.abs(shareChange(node)));
      for (const child of node.children) pending.push(child);
    }
    root.changeScale = largest;
  }
  return root.changeScale;
}

function diffColor(node) {
  if (!node.parent) return ROOT_COLOR;
  if (!isColoured(node)) return SAME_COLOR;
  if (isNewFrame(node)) return NEW_COLOR;
  const change = shareChange(node);
  const strength = Math.min(1, Math.abs(change) / changeScale(node.root));
  const lightness = 93 - 45 * strength;
  return change >= 0 ? 'hsl(4, 78%, ' + lightness + '%)' : 'hsl(212, 72%, ' + lightness + '%)';
}

function points(change) {
  const value = 100 * change;
  return (value > 0 ? '+' : value < 0 ? '\u2212' : '\u00b1') + Math.abs(value).toFixed(2) + ' pts';
}

function diffTip(node, flame) {
  const before = node.root.before;
  const after = node.root.samples;
  return [
    'before: ' + (node.before ? count(node.before) + ' samples (' + share(node.before, before) + ')' : 'not sampled: new in after'),
    'after: ' + count(node.samples) + ' samples (' + share(node.samples, after) + ')',
    'change of share: ' + points(shareChange(node)) + ', ' + sureness(node.chance),
    'in the method itself: before ' + count(node.beforeSelf) + ' (' + share(node.beforeSelf, before) + '), after ' +
      count(node.self) + ' (' + share(node.self, after) + ')',
    'after: ' + clockWord(flame.clock) + ' ' + cpuMs(node.time) + ', ' + cpuMs(node.own) + ' in the method itself',
  ];
}

function renderDiffFlame() {
  flameHooks.node = diffNode;
  flameHooks.color = diffColor;
  flameHooks.tip = diffTip;
  const body = sectionBody('cpu');
  const gone = el('div', { id: 'flame-gone' });
  body.append(el('p', { className: 'hint', text: 'CPU compared: before, ' + data.summary.before.cpuSpan + '; after, ' + data.summary.after.cpuSpan + '.' }));
  if (!data.flame[0].samples) {
    body.append(note('The after-run has no CPU sample: there is no flame graph to draw.'), gone);
    showGone(gone, data.flame[0]);
    return;
  }
  const flame = flameView(data.flame);
  body.append(flameLegend(), el('div', { className: 'controls' }, [flame.picker, flame.search, flame.reset, flame.match]),
    flame.chart, flame.leftOut,
    el('p', { className: 'hint', text: 'Click a frame to zoom into it; click a frame above it (or the root) to zoom out. Hover a frame for its samples in both runs.' }),
    flame.clockNote, gone, flame.tip);
  listenToFlame(flame);
  flame.picker.addEventListener('change', () => showGone(gone, data.flame[Number(flame.picker.value)]));
  showFlameView(flame, 0);
  showGone(gone, data.flame[0]);
}

function flameLegend() {
  const swatch = (color, label) => {
    const box = el('span', { className: 'swatch' });
    box.style.background = color;
    return el('span', { className: 'legend-item' }, [box, label]);
  };
  return el('div', { className: 'diff-legend' }, [
    el('p', { className: 'hint', text: 'Frames are as wide as their samples in the after-run. A frame\'s colour is the change of its share of the view\'s samples from before to after (its samples over all samples of the run, so runs of different lengths compare), where that change is more than sampling alone gives at the two runs\' sample counts: red grew, blue shrank, the darker the more, the darkest being the largest such change in the view; amber frames were not sampled in the before-run. Frames only the before-run sampled have no width here: they are listed below the graph.' }),
    el('p', { className: 'hint', id: 'chance-note', text: 'How sure: each frame\'s shares are compared by a two-proportion z-test, and a change is coloured where sampling alone would give one as large less than ' + (100 - data.confidencePercent) + '% of the time (' + data.confidencePercent + '% confidence), corrected for the many frames of the view tested at once (Benjamini-Hochberg: where nothing changed, any frame is coloured by chance at most ' + (100 - data.confidencePercent) + '% of the time, yet one real change is not lost among hundreds of frames). Frames with fewer than 8 samples in both runs together are not tested. Anything else is drawn about the same, however its numbers differ.' }),
    el('div', { className: 'legend' }, [swatch('hsl(4, 78%, 48%)', 'grew'), swatch('hsl(4, 78%, 80%)', 'grew a little'),
      swatch(SAME_COLOR, 'about the same (within chance)'), swatch('hsl(212, 72%, 80%)', 'shrank a little'),
      swatch('hsl(212, 72%, 48%)', 'shrank'), swatch(NEW_COLOR, 'new in after')]),
  ]);
}

// The paths of the view that only the before-run sampled, each by its outermost frame.
function showGone(box, view) {
  box.textContent = '';
  if (!view.goneCount) {
    box.append(el('p', { className: 'hint', text: 'No frame of the before-run is gone from this view.' }));
    return;
  }
  const list = el('ul', { id: 'gone-list' });
  for (const [name, caller, samples, chance] of view.gone) {
    list.append(el('li', { className: beyondChance(chance) ? 'beyond-chance' : 'within-chance' }, [el('code', { text: names[name] }),
      ' \u2014 ' + (caller >= 0 ? 'called from ' + shortName(names[caller]) : 'outermost') + ', ' + count(samples) +
      ' samples before (' + share(samples, view.beforeSamples) + '), none after: ' + sureness(chance)]));
  }
  const more = view.goneCount - view.gone.length;
  box.append(el('h3', { text: 'Gone in after: frames the before-run sampled here and the after-run did not' }), list);
  if (more > 0) box.append(el('p', { className: 'hint', text: count(more) + ' more, with fewer samples, are not listed.' }));
}
