// The CPU flame graph: the root on top, callees below, each frame as wide as
// its share of the samples of the frame zoomed into. Frames narrower than
// half a pixel are not drawn (their samples stay in their parent's width),
// which bounds the work on big profiles. Call trees are as deep as the
// stacks sampled, so every walk of one keeps its own stack, never the
// script's.
const FRAME_HEIGHT = 17;
const MIN_FRAME_PX = 0.5;
const LABEL_MIN_PX = 36;
// What another page drawing this flame graph may supply: node(row, node) to
// read more of a row into its node, color(node) for a frame's colour, and
// tip(node, flame) for the tooltip's lines below the name. Unset, as in
// report.html, the defaults below are used. A second graph on one page
// gives its own as flame.hooks, with label(node) for a frame's text and
// matchText(found, total, flame) for what the search found.
const flameHooks = { node: null, color: null, tip: null };

function hooksOf(flame) {
  return flame.hooks || flameHooks;
}

// The flame graph drawn, which another view (the timeline) may re-draw from views of its own.
let cpuFlame = null;

function renderFlame() {
  const body = sectionBody('cpu');
  if (data.notes.cpu) {
    body.append(note(data.notes.cpu));
    return;
  }
  const flame = flameView(data.flame);
  cpuFlame = flame;
  useThreadChoices(flame);
  flame.onMethod = openMethodView;
  flame.onView = drawMethodView;
  flame.fillPicker(flame, data.flame);
  flame.methodButton = el('button', { id: 'flame-method', type: 'button', text: 'Callers and callees', hidden: '' });
  flame.methodButton.addEventListener('click', () => openMethodView(flame.zoom.name));
  body.append(el('div', { className: 'controls' }, [flame.picker, flame.pickList, flame.search, flame.reset, flame.methodButton, flame.match]),
    flame.matchList, flame.empty, flame.chart, flame.leftOut,
    el('p', { className: 'hint', text: 'Click a frame to zoom into it; click a frame above it (or the root) to zoom out. Shift-click a frame (or zoom into it and press Callers and callees) for its method\'s callers and callees, below the hot methods. The search takes text, or a regular expression written /like this/ (/like this/i for any case).' }),
    flame.clockNote, flame.tip);
  listenToFlame(flame);
  showFlameView(flame, 0);
}

// The flame graph's state and elements: the tree of the view shown, the
// node zoomed into, the search, and the nodes drawn by their frames' index.
function flameView(views) {
  const picker = el('select', { id: 'flame-view', 'aria-label': 'Threads shown' });
  fillFlamePicker(picker, views);
  const empty = note('No samples in this range.');
  empty.hidden = true;
  return {
    views: views, view: null, zoom: null, query: '', frames: [], drawnWidth: 0,
    picker: picker, empty: empty,
    search: el('input', { id: 'flame-search', type: 'search', placeholder: 'Search methods', 'aria-label': 'Search methods' }),
    match: el('span', { id: 'flame-match' }),
    matchList: el('div', { id: 'flame-match-methods', className: 'hint' }),
    reset: el('button', { id: 'flame-reset', type: 'button', text: 'Zoom out' }),
    chart: el('div', { id: 'flame', role: 'img', 'aria-label': 'CPU flame graph' }),
    tip: el('div', { id: 'flame-tip' }),
    leftOut: el('p', { className: 'hint' }),
    clockNote: el('p', { className: 'hint clock-note', text: clockNote(views[0].clock, data.summary.threadTimes) }),
  };
}

function fillFlamePicker(picker, views) {
  picker.textContent = '';
  views.forEach((view, i) => {
    const label = (i === 0 ? 'All threads merged' : 'Thread ' + view.label) + ' \u2014 ' + count(view.samples) + ' samples';
    picker.append(el('option', { value: String(i), text: label }));
  });
}

// Shows other views in the same chart, the thread picked before where they have it.
function redrawFlame(flame, views) {
  const picked = flame.views[Number(flame.picker.value)];
  const same = picked ? views.findIndex((view) => view.label === picked.label) : -1;
  flame.views = views;
  flame.clockNote.textContent = clockNote(views[0].clock, data.summary.threadTimes);
  const empty = views[0].samples === 0;
  flame.empty.hidden = !empty;
  flame.chart.hidden = empty;
  if (flame.fillPicker) {
    flame.fillPicker(flame, views);
    repickThreads(flame);
    return;
  }
  fillFlamePicker(flame.picker, views);
  flame.picker.value = String(Math.max(0, same));
  showFlameView(flame, Math.max(0, same));
}

function listenToFlame(flame) {
  flame.chart.addEventListener('click', (event) => {
    const node = frameNodeAt(flame, event.target);
    if (!node) return;
    if (flame.onMethod && node.parent && !isCutName(node.name) && (event.shiftKey || event.ctrlKey || event.metaKey)) flame.onMethod(node.name);
    else zoomFlame(flame, node);
  });
  flame.chart.addEventListener('mousemove', (event) => {
    const node = frameNodeAt(flame, event.target);
    if (node) showFlameTip(flame, node, event);
    else hideFlameTip(flame);
  });
  flame.chart.addEventListener('mouseleave', () => hideFlameTip(flame));
  flame.search.addEventListener('input', () => {
    flame.query = flame.search.value.trim().toLowerCase();
    flame.matcher = searchMatcher(flame.search.value.trim());
    markFlameMatches(flame);
  });
  flame.picker.addEventListener('change', () => {
    if (flame.onPick) flame.onPick();
    else showFlameView(flame, Number(flame.picker.value));
  });
  flame.reset.addEventListener('click', () => {
    flame.zoom = flame.view;
    drawFlame(flame);
  });
  // Widths follow the chart's: it narrows when a scroll bar comes, on the page or its own.
  new ResizeObserver(() => {
    if (flame.chart.clientWidth !== flame.drawnWidth) drawFlame(flame);
  }).observe(flame.chart);
}

function showFlameView(flame, i) {
  showView(flame, flame.views[i], i === 0 ? 'All threads' : 'Thread ' + flame.views[i].label);
}

// Draws a view, [its rows, samples, clock, leftOut]; scope says which threads it holds, in a
// sentence of the method's view, and rootName, where given, names its root frame.
function showView(flame, view, scope, rootName) {
  flame.view = view.root || flameTree(view.tree); // a graph of another tree gives its nodes made
  if (rootName) flame.view.name = rootName;
  flame.scope = scope;
  flame.leftOutOfView = view.leftOut;
  flame.clock = view.clock;
  flame.zoom = flame.view;
  flame.leftOut.textContent = view.leftOut ? count(view.leftOut) + ' of the lightest frames are left out of this view to keep the page quick.' : '';
  drawFlame(flame);
  if (flame.onView) flame.onView();
}

function zoomFlame(flame, node) {
  flame.zoom = node;
  hideFlameTip(flame);
  drawFlame(flame);
}

// A view's rows, [name, samples, self, time, own, children], as nodes that know their parent and depth.
function flameTree(rootRow) {
  const root = flameNode(rootRow, null);
  const pending = [[root, rootRow]];
  while (pending.length) {
    const [node, row] = pending.pop();
    for (const childRow of row[5]) {
      const child = flameNode(childRow, node);
      node.children.push(child);
      pending.push([child, childRow]);
    }
  }
  return root;
}

function flameNode(row, parent) {
  const node = {
    name: names[row[0]], samples: row[1], self: row[2], time: row[3], own: row[4],
    parent: parent, depth: parent ? parent.depth + 1 : 0, children: [],
  };
  if (flameHooks.node) flameHooks.node(row, node);
  return node;
}

function drawFlame(flame) {
  flame.chart.textContent = '';
  flame.frames = [];
  const width = flame.chart.clientWidth;
  flame.drawnWidth = width;
  for (let a = flame.zoom.parent; a; a = a.parent) addFrame(flame, a, 0, width, 'ancestor');
  const depth = drawSubtree(flame, width);
  flame.chart.style.height = (depth + 1) * FRAME_HEIGHT + 'px';
  if (flame.methodButton) flame.methodButton.hidden = !flame.zoom.parent || isCutName(flame.zoom.name);
  markFlameMatches(flame);
}

// The zoomed node across the whole width, its callees below it; returns the deepest depth drawn.
function drawSubtree(flame, width) {
  let deepest = flame.zoom.depth;
  const pending = [[flame.zoom, 0, width]];
  while (pending.length) {
    const [node, x, w] = pending.pop();
    addFrame(flame, node, x, w, node === flame.zoom ? 'zoom-root' : '');
    deepest = Math.max(deepest, node.depth);
    let childX = x;
    for (const child of node.children) {
      const childWidth = w * child.samples / node.samples;
      if (childWidth >= MIN_FRAME_PX) pending.push([child, childX, childWidth]);
      childX += childWidth;
    }
  }
  return deepest;
}

function addFrame(flame, node, x, w, kind) {
  const frame = el('div', { className: 'frame' + (kind ? ' ' + kind : ''), 'data-index': String(flame.frames.length),
    'data-samples': String(node.samples), 'data-depth': String(node.depth), 'data-name': node.name });
  frame.style.left = x + 'px';
  frame.style.width = w + 'px';
  frame.style.top = node.depth * FRAME_HEIGHT + 'px';
  const hooks = hooksOf(flame);
  frame.style.background = hooks.color ? hooks.color(node) : frameColor(node);
  if (w >= LABEL_MIN_PX) {
    frame.textContent = hooks.label ? hooks.label(node) : node.parent ? shortName(node.name) : node.name;
    frame.classList.add('labelled');
  }
  flame.frames.push(node);
  flame.chart.append(frame);
}

function frameColor(node) {
  if (!node.parent) return '#c9ced4';
  if (isCutName(node.name)) return 'repeating-linear-gradient(135deg, #e4e7eb 0 5px, #cdd2d8 5px 10px)';
  const paren = node.name.indexOf('(');
  const qualified = paren > 0 ? node.name.slice(0, paren) : node.name;
  const hash = hashOf(qualified.slice(0, qualified.lastIndexOf('.') + 1) || qualified);
  if (isJdkName(node.name)) return 'hsl(' + (195 + hash % 30) + ', 45%, ' + (72 + hash % 10) + '%)';
  return 'hsl(' + (12 + hash % 36) + ', 78%, ' + (62 + hash % 12) + '%)';
}

// The node of the frame under the pointer, or null off the frames.
function frameNodeAt(flame, target) {
  const frame = target.closest('.frame');
  return frame ? flame.frames[Number(frame.dataset.index)] : null;
}

function showFlameTip(flame, node, event) {
  const tip = flame.tip;
  const total = flame.view.samples;
  tip.textContent = '';
  const hooks = hooksOf(flame);
  const lines = hooks.tip ? hooks.tip(node, flame) : [
    count(node.samples) + ' samples (' + share(node.samples, total) + '), ' + count(node.self) + ' in the method itself',
    clockWord(flame.clock) + ' ' + cpuMs(node.time) + ', ' + cpuMs(node.own) + ' in the method itself'];
  if (isCutName(node.name)) lines.push('the stack was deeper than a sample holds: the frames between its outermost ones (above) and its innermost ones (below) are left out');
  tip.append(el('b', { text: node.name }), ...lines.map((line) => el('div', { text: line })));
  tip.style.display = 'block';
  const x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 8);
  tip.style.left = Math.max(4, x) + 'px';
  tip.style.top = (event.clientY + 16) + 'px';
}

function hideFlameTip(flame) {
  flame.tip.style.display = 'none';
}

// What the search box holds as a test of a name: a regular expression
// written /like this/ (flags after the last slash), else text in any case;
// null for an empty box; { error } for an expression that does not compile.
function searchMatcher(text) {
  if (text === '') return null;
  const written = /^\/(.+)\/([a-z]*)$/.exec(text);
  if (!written) {
    const lower = text.toLowerCase();
    return { test: (name) => name.toLowerCase().includes(lower) };
  }
  try {
    const expression = new RegExp(written[1], written[2].replace(/[gy]/g, ''));
    return { test: (name) => expression.test(name) };
  } catch (failure) {
    return { error: failure.message };
  }
}

function flameMatches(flame, node) {
  const matcher = flame.matcher !== undefined ? flame.matcher : searchMatcher(flame.query);
  return matcher !== null && !matcher.error && node.parent !== null && matcher.test(node.name);
}

// Samples under matching frames of the whole view, each sample once even where matches nest.
function matchedSamples(flame) {
  let sum = 0;
  const pending = [flame.view];
  while (pending.length) {
    const node = pending.pop();
    if (flameMatches(flame, node)) sum += node.samples;
    else for (const child of node.children) pending.push(child);
  }
  return sum;
}

function markFlameMatches(flame) {
  flame.chart.querySelectorAll('.frame').forEach((frame) => {
    frame.classList.toggle('match', flameMatches(flame, flame.frames[Number(frame.dataset.index)]));
  });
  const match = flame.match;
  if (flame.matchList) flame.matchList.textContent = '';
  if (flame.query === '') {
    match.textContent = '';
    match.className = '';
    return;
  }
  if (flame.matcher && flame.matcher.error) {
    match.className = 'error';
    match.textContent = 'not a regular expression: ' + flame.matcher.error;
    return;
  }
  const found = matchedSamples(flame);
  const total = flame.view.samples;
  match.className = found > 0 ? 'found' : '';
  const hooks = hooksOf(flame);
  if (hooks.matchText) match.textContent = hooks.matchText(found, total, flame);
  else match.textContent = found > 0
    ? 'matching frames hold ' + count(found) + ' of ' + count(total) + ' samples (' + share(found, total) + ')'
    : 'no frame matches';
  if (flame.matchList && flame.onMethod && found > 0) listMatchedMethods(flame);
}

// The methods the search matched, busiest first, each a way to its callers and callees.
const MATCHED_METHODS_SHOWN = 8;

function listMatchedMethods(flame) {
  const samples = new Map();
  const pending = [[flame.view, new Set()]];
  while (pending.length) {
    const [node, above] = pending.pop();
    let inside = above;
    if (flameMatches(flame, node) && !above.has(node.name)) {  // each sample once per method, at its outermost frame
      samples.set(node.name, (samples.get(node.name) || 0) + node.samples);
      inside = new Set(above).add(node.name);
    }
    for (const child of node.children) pending.push([child, inside]);
  }
  const methods = Array.from(samples).sort((a, b) => b[1] - a[1]);
  flame.matchList.append('Callers and callees of: ');
  methods.slice(0, MATCHED_METHODS_SHOWN).forEach(([name, n], i) => {
    const link = methodLabel(name, 'button');
    link.classList.add('method-link');
    link.type = 'button';
    link.addEventListener('click', () => flame.onMethod(name));
    flame.matchList.append(i > 0 ? ', ' : '', link, ' ' + count(n));
  });
  if (methods.length > MATCHED_METHODS_SHOWN) flame.matchList.append(' and ' + count(methods.length - MATCHED_METHODS_SHOWN) + ' more');
}
