// A method's view, below the hot-methods table: who calls it (its callers
// merged over every path, as an inverted tree) and what it calls (its
// callees merged), over the threads the flame graph shows (all, a thread, a
// pool, those picked, in a range of the timeline when one is chosen).
// Recursion: a sample counts once for the method, at its outermost frame on
// the sample's stack; the callers are those of that frame, the callees lie
// below it, so a recursive call shows among the callees. The method's
// samples are then those of the hot-methods table, and its callers' (and its
// callees' plus its own) add up to them.
const METHOD_VIEW_SHOWN = 30;

// The method shown, by its full name; null while none is.
let methodShown = null;

function openMethodView(name) {
  methodShown = name;
  drawMethodView();
  const view = document.getElementById('method-view');
  if (view) view.scrollIntoView({ block: 'start' });
}

// Draws the view again, as the flame graph's threads or range change.
function drawMethodView() {
  const body = sectionBody('methods');
  let view = document.getElementById('method-view');
  if (!methodShown || !cpuFlame || !cpuFlame.view) {
    if (view) view.remove();
    return;
  }
  if (!view) view = el('div', { id: 'method-view' });
  body.append(view);  // below the table, where a redraw of the table leaves it
  view.textContent = '';
  const calls = methodCalls(cpuFlame.view, methodShown);
  const total = cpuFlame.view.samples;
  const close = el('button', { type: 'button', className: 'method-close', text: 'Close', onclick: () => { methodShown = null; drawMethodView(); } });
  view.append(el('h3', {}, [methodLabel(methodShown), close]),
    el('p', { className: 'method-scope', text: cpuFlame.scope + ': ' + count(calls.samples) + ' of ' + count(total) + ' samples (' + share(calls.samples, total) + '), ' + count(calls.self) + ' in the method itself.' }),
    el('p', { className: 'hint', text: 'Each sample counts once, at the method\'s outermost frame on its stack: a recursive call shows among its callees. Shares are of the method\'s samples. The threads are those the flame graph shows; pick others there.' + (cpuFlame.leftOutOfView ? ' ' + count(cpuFlame.leftOutOfView) + ' of the lightest frames of this view were left out of the page: their samples stay with their callers.' : '') }));
  if (calls.samples === 0) {
    view.append(note('No sample of these threads has this method on its stack.'));
    return;
  }
  view.append(el('div', { className: 'method-trees' }, [
    methodTreeBox('Callers', 'method-callers', calls.callers, calls.samples),
    methodTreeBox('Callees', 'method-callees', calls.callees, calls.samples)]));
}

// Of a flame tree, the method's samples and self samples, its callers as an
// inverted tree and its callees as a tree, each rooted at the method.
function methodCalls(root, name) {
  const callers = callNode(name);
  const callees = callNode(name);
  let self = 0;
  const pending = [[root, false]];
  while (pending.length) {
    const [node, inside] = pending.pop();
    const here = node.parent !== null && node.name === name;
    if (here) self += node.self;
    if (here && !inside) {
      callers.samples += node.samples;
      addCallerPath(callers, node);
      addCallees(callees, node);
    }
    for (const child of node.children) pending.push([child, inside || here]);
  }
  return { samples: callers.samples, self: self, callers: callers, callees: callees };
}

function callNode(name) {
  return { name: name, samples: 0, self: 0, children: new Map() };
}

function childOf(node, name) {
  let child = node.children.get(name);
  if (!child) {
    child = callNode(name);
    node.children.set(name, child);
  }
  return child;
}

// The frame's callers, innermost first, each given the frame's samples; the root (all threads, a thread) ends the path.
function addCallerPath(into, frame) {
  let at = into;
  for (let caller = frame.parent; caller; caller = caller.parent) {
    at = childOf(at, caller.name);
    at.samples += frame.samples;
  }
}

// The frame's subtree merged into the node by name on each path.
function addCallees(into, frame) {
  into.self += frame.self;
  const pending = frame.children.map((child) => [into, child]);
  while (pending.length) {
    const [parent, node] = pending.pop();
    const merged = childOf(parent, node.name);
    merged.samples += node.samples;
    merged.self += node.self;
    for (const child of node.children) pending.push([merged, child]);
  }
}

function methodTreeBox(title, id, root, total) {
  const box = el('div', { className: 'method-tree', id: id }, [el('h4', { text: title })]);
  const list = el('div', { className: 'call-children' });
  fillCallChildren(list, root, total);
  box.append(list);
  return box;
}

// The node's children, heaviest first, each a row that opens onto its own; its self samples last.
function fillCallChildren(list, node, total) {
  const children = Array.from(node.children.values()).sort((a, b) => b.samples - a.samples);
  const shown = children.slice(0, METHOD_VIEW_SHOWN);
  for (const child of shown) list.append(callRow(child, total));
  if (children.length > shown.length) {
    const rest = children.slice(shown.length).reduce((sum, child) => sum + child.samples, 0);
    list.append(el('div', { className: 'call-row call-rest', text: count(children.length - shown.length) + ' more, ' + count(rest) + ' samples' }));
  }
  if (node.self > 0) {
    list.append(el('div', { className: 'call-row call-self', 'data-samples': String(node.self) }, [
      el('span', { className: 'call-counts', text: count(node.self) + ' ' + share(node.self, total) }),
      el('span', { className: 'call-name', text: '(in the method itself)' })]));
  }
}

function callRow(node, total) {
  const wrap = el('div', { className: 'call-node' });
  const open = node.children.size > 0 || node.self > 0;
  const toggle = el('button', { type: 'button', className: 'toggle', 'aria-expanded': 'false', text: '\u25B8' });
  toggle.disabled = !open;
  const row = el('div', { className: 'call-row', 'data-samples': String(node.samples) }, [toggle,
    el('span', { className: 'call-counts', text: count(node.samples) + ' ' + share(node.samples, total) }),
    methodLabel(node.name)]);
  const children = el('div', { className: 'call-children' });
  children.hidden = true;
  toggle.addEventListener('click', () => {
    if (!children.firstChild) fillCallChildren(children, node, total);
    children.hidden = !children.hidden;
    toggle.setAttribute('aria-expanded', String(!children.hidden));
    toggle.textContent = children.hidden ? '\u25B8' : '\u25BE';
  });
  const label = row.querySelector('.method-label');
  if (node.name.indexOf('(', 1) > 0) {
    label.classList.add('method-link');
    label.addEventListener('click', () => openMethodView(node.name));
  }
  wrap.append(row, children);
  return wrap;
}
