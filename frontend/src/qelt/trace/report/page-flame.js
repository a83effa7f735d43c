// The CPU flame graph: the root on top, callees below, each frame as wide as
// its share of the samples of the frame zoomed into. Frames narrower than
// half a pixel are not drawn (their samples stay in their parent's width),
// which bounds the work on big profiles.
const FRAME_HEIGHT = 17;
const MIN_FRAME_PX = 0.5;
const LABEL_MIN_PX = 36;

function flameNode(row, parent) {
  const node = {
    name: names[row[0]], samples: row[1], self: row[2], time: row[3], own: row[4],
    parent: parent, depth: parent ? parent.depth + 1 : 0, children: [],
  };
  for (const child of row[5]) node.children.push(flameNode(child, node));
  return node;
}

function frameColor(node) {
  if (!node.parent) return '#c9ced4';
  const paren = node.name.indexOf('(');
  const qualified = paren > 0 ? node.name.slice(0, paren) : node.name;
  const hash = hashOf(qualified.slice(0, qualified.lastIndexOf('.') + 1) || qualified);
  if (isJdkName(node.name)) return 'hsl(' + (195 + hash % 30) + ', 45%, ' + (72 + hash % 10) + '%)';
  return 'hsl(' + (12 + hash % 36) + ', 78%, ' + (62 + hash % 12) + '%)';
}

function renderFlame() {
  const body = sectionBody('cpu');
  if (data.notes.cpu) {
    body.append(note(data.notes.cpu));
    return;
  }
  const state = { views: data.flame, view: null, zoom: null, query: '', frames: [] };
  const picker = el('select', { id: 'flame-view', 'aria-label': 'Threads shown' });
  data.flame.forEach((view, i) => {
    const label = (i === 0 ? 'All threads merged' : 'Thread ' + view.label) + ' \u2014 ' + count(view.samples) + ' samples';
    picker.append(el('option', { value: String(i), text: label }));
  });
  const search = el('input', { id: 'flame-search', type: 'search', placeholder: 'Search methods', 'aria-label': 'Search methods' });
  const match = el('span', { id: 'flame-match' });
  const reset = el('button', { id: 'flame-reset', type: 'button', text: 'Zoom out' });
  const chart = el('div', { id: 'flame', role: 'img', 'aria-label': 'CPU flame graph' });
  const tip = el('div', { id: 'flame-tip' });
  const leftOut = el('p', { className: 'hint' });
  body.append(el('div', { className: 'controls' }, [picker, search, reset, match]), chart, leftOut,
    el('p', { className: 'hint', text: 'Click a frame to zoom into it; click a frame above it (or the root) to zoom out. Time is CPU milliseconds as the sampler measured them.' }),
    tip);

  function showView(i) {
    const view = state.views[i];
    state.view = flameNode(view.tree, null);
    state.zoom = state.view;
    leftOut.textContent = view.leftOut ? count(view.leftOut) + ' of the lightest frames are left out of this view to keep the page quick.' : '';
    draw();
  }

  function draw() {
    chart.textContent = '';
    state.frames = [];
    const width = chart.clientWidth;
    drawnWidth = width;
    for (let a = state.zoom.parent; a; a = a.parent) addFrame(a, 0, width, 'ancestor');
    const depth = drawTree(state.zoom, 0, width);
    chart.style.height = (depth + 1) * FRAME_HEIGHT + 'px';
    markMatches();
  }

  // Iterative, so that deep stacks cannot exhaust the script's stack.
  function drawTree(top, left, width) {
    let deepest = top.depth;
    const pending = [[top, left, width]];
    while (pending.length) {
      const [node, x, w] = pending.pop();
      addFrame(node, x, w, node === state.zoom ? 'zoom-root' : '');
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

  function addFrame(node, x, w, kind) {
    const frame = el('div', { className: 'frame' + (kind ? ' ' + kind : ''), 'data-index': String(state.frames.length),
      'data-samples': String(node.samples), 'data-depth': String(node.depth), 'data-name': node.name });
    frame.style.left = x + 'px';
    frame.style.width = w + 'px';
    frame.style.top = node.depth * FRAME_HEIGHT + 'px';
    frame.style.background = frameColor(node);
    if (w >= LABEL_MIN_PX) {
      frame.textContent = node.parent ? shortName(node.name) : node.name;
      frame.classList.add('labelled');
    }
    state.frames.push(node);
    chart.append(frame);
  }

  function frameNodeOf(target) {
    const frame = target.closest('.frame');
    return frame ? state.frames[Number(frame.dataset.index)] : null;
  }

  chart.addEventListener('click', (event) => {
    const node = frameNodeOf(event.target);
    if (!node) return;
    state.zoom = node;
    tip.style.display = 'none';
    draw();
  });
  chart.addEventListener('mousemove', (event) => {
    const node = frameNodeOf(event.target);
    if (!node) {
      tip.style.display = 'none';
      return;
    }
    showTip(node, event);
  });
  chart.addEventListener('mouseleave', () => { tip.style.display = 'none'; });

  function showTip(node, event) {
    const total = state.view.samples;
    tip.textContent = '';
    tip.append(el('b', { text: node.name }),
      el('div', { text: count(node.samples) + ' samples (' + share(node.samples, total) + '), ' + count(node.self) + ' in the method itself' }),
      el('div', { text: 'sampler CPU ' + count(node.time) + ' ms, ' + count(node.own) + ' ms in the method itself' }));
    tip.style.display = 'block';
    const x = Math.min(event.clientX + 14, window.innerWidth - tip.offsetWidth - 8);
    tip.style.left = Math.max(4, x) + 'px';
    tip.style.top = (event.clientY + 16) + 'px';
  }

  function matches(node) {
    return state.query !== '' && node.parent !== null && node.name.toLowerCase().includes(state.query);
  }

  // Samples under matching frames, each sample once even where matches nest.
  function matchedSamples(node) {
    if (matches(node)) return node.samples;
    let sum = 0;
    for (const child of node.children) sum += matchedSamples(child);
    return sum;
  }

  function markMatches() {
    chart.querySelectorAll('.frame').forEach((frame) => {
      frame.classList.toggle('match', matches(state.frames[Number(frame.dataset.index)]));
    });
    if (state.query === '') {
      match.textContent = '';
      match.className = '';
      return;
    }
    const found = matchedSamples(state.view);
    match.className = found > 0 ? 'found' : '';
    match.textContent = found > 0
      ? 'matching frames hold ' + count(found) + ' of ' + count(state.view.samples) + ' samples (' + share(found, state.view.samples) + ')'
      : 'no frame matches';
  }

  search.addEventListener('input', () => {
    state.query = search.value.trim().toLowerCase();
    markMatches();
  });
  picker.addEventListener('change', () => showView(Number(picker.value)));
  reset.addEventListener('click', () => {
    state.zoom = state.view;
    draw();
  });
  // Widths follow the chart's: it narrows when a scroll bar comes, on the page or its own.
  let drawnWidth = 0;
  new ResizeObserver(() => {
    if (chart.clientWidth !== drawnWidth) draw();
  }).observe(chart);
  showView(0);
}
