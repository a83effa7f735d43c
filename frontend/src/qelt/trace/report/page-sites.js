// The allocation-site trees, one per type, expanded node by node. Nodes are
// made when their parent is first opened, and a long list of callees shows
// its heaviest first with the rest one click away, so big trees cost nothing
// until read.
const SITE_CALLEES_SHOWN = 25;

function renderSites() {
  const body = sectionBody('sites');
  if (data.notes.sites) body.append(note(data.notes.sites));
  if (data.summary.heapEstimate) body.append(heapEstimate());
  try {
    renderAllocFlame(body);
  } catch (failure) { // the trees below still show
    body.append(note('The live-heap flame graph could not be drawn: ' + failure));
    console.error(failure);
  }
  if (data.sites.length > 0) body.append(el('h3', { text: 'Allocation sites by type' }));
  const estimated = data.summary.heapSampling > 0 ? 'estimated ' : '';
  data.sites.forEach((site, i) => {
    const root = site.tree;
    const summary = el('summary', {}, [el('span', { className: 'site-type', text: site.type }),
      el('span', { className: 'hint', text: ' \u2014 ' + estimated + objectsEstimate(root[1], root[6]) + ' objects, ' + bytesEstimate(root[2], root[6]) + ' with an allocation stack' + (root[6] ? ' (' + samplesText(root[6]) + ')' : '') + (site.leftOut ? '; ' + count(site.leftOut) + ' of the smallest sites left out' : '') })]);
    const block = el('details', { id: 'site-' + i, className: 'site-block' }, [summary]);
    block.open = i === 0;
    if (root[5].length === 0) {
      block.append(note('No allocation stack was recorded for these objects: the trace depth was 0, or they were made before tracking began.'));
    } else {
      const tree = el('div', { className: 'site-tree', 'data-type': site.type });
      appendCallees(tree, root[5], root[2]);
      block.append(tree);
    }
    body.append(block);
  });
  // A link from the histogram opens the tree it points to.
  window.addEventListener('hashchange', openLinkedSite);
  document.addEventListener('click', (event) => {
    const link = event.target.closest('a[href^="#site-"]');
    if (link) setTimeout(openLinkedSite, 0);
  });
}

function openLinkedSite() {
  const target = location.hash.startsWith('#site-') ? document.getElementById(location.hash.slice(1)) : null;
  if (target && target.tagName === 'DETAILS') target.open = true;
}

function appendCallees(container, callees, typeBytes) {
  const first = callees.slice(0, SITE_CALLEES_SHOWN);
  for (const callee of first) container.append(siteNode(callee, typeBytes));
  if (callees.length > first.length) {
    const more = el('button', { type: 'button', className: 'more site-more', text: 'Show ' + count(callees.length - first.length) + ' more' });
    more.addEventListener('click', () => {
      more.remove();
      for (const callee of callees.slice(first.length)) container.append(siteNode(callee, typeBytes));
    });
    container.append(more);
  }
}

function siteNode(row, typeBytes) {
  const [name, objects, bytes, ownObjects, ownBytes, callees, error, ownError] = row;
  const toggle = el('button', { type: 'button', className: 'toggle', 'aria-expanded': 'false', text: '\u25B6', 'aria-label': 'Show callees' });
  toggle.disabled = callees.length === 0;
  const line = el('div', { className: 'site-row' }, [toggle, el('span', { className: 'site-name', text: names[name] }),
    el('span', { className: 'site-counts', text: objectsEstimate(objects, error) + ' objects, ' + bytesEstimate(bytes, error) + ' (' + share(bytes, typeBytes) + ')' + (error ? ', ' + samplesText(error) : '') }),
    ownObjects > 0 ? el('span', { className: 'site-own', text: 'allocated here: ' + objectsEstimate(ownObjects, ownError) + ' objects, ' + bytesEstimate(ownBytes, ownError) + (ownError ? ', ' + samplesText(ownError) : '') }) : null]);
  const node = el('div', { className: 'site-node' }, [line]);
  let children = null;
  toggle.addEventListener('click', () => {
    const open = toggle.getAttribute('aria-expanded') !== 'true';
    if (open && children === null) {
      children = el('div', { className: 'site-children' });
      appendCallees(children, callees, typeBytes);
      node.append(children);
    }
    children.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
    toggle.textContent = open ? '\u25BC' : '\u25B6';
  });
  return node;
}
