// The CPU flame graph's choice of threads: all merged, a pool (threads whose
// names differ only in a trailing number, "exec-1" to "exec-18"), one
// thread, or several picked by hand; threads listed by samples. A choice of
// more than one thread is their trees merged by path (page-range.js).

// "exec-12" -> "exec-": the name a pool's threads share; null for a name without a trailing number.
function poolStem(name) {
  const found = /^(.*?)\d+$/.exec(name);
  return found && found[1] !== '' ? found[1] : null;
}

function trailingNumber(name) {
  return Number(/\d+$/.exec(name)[0]);
}

// The picker's choices of views (all merged first, then each thread): { label, picks } with picks the views' indices.
function threadChoices(views) {
  const threads = views.slice(1).map((view, i) => ({ view: view, index: i + 1 }))
    .sort((a, b) => b.view.samples - a.view.samples || a.index - b.index);
  const pools = new Map();
  for (const thread of threads) {
    const stem = poolStem(thread.view.label);
    if (stem === null) continue;
    if (!pools.has(stem)) pools.set(stem, []);
    pools.get(stem).push(thread.index);
  }
  const choices = [{ label: 'All threads merged \u2014 ' + count(views[0].samples) + ' samples', picks: [0] }];
  for (const [stem, picks] of pools) {
    if (picks.length < 2) continue;
    picks.sort((a, b) => trailingNumber(views[a].label) - trailingNumber(views[b].label));
    const samples = picks.reduce((sum, i) => sum + views[i].samples, 0);
    choices.push({ label: 'Pool ' + stem + '* (' + picks.length + ' threads) \u2014 ' + count(samples) + ' samples', picks: picks, pool: stem });
  }
  for (const thread of threads) {
    choices.push({ label: 'Thread ' + thread.view.label + ' \u2014 ' + count(thread.view.samples) + ' samples', picks: [thread.index] });
  }
  return choices;
}

// Gives the report's flame graph its choices of threads and the checklist to pick several.
function useThreadChoices(flame) {
  flame.fillPicker = fillThreadChoices;
  flame.onPick = () => {
    const choice = flame.choices[Number(flame.picker.value)];
    setPickedBoxes(flame, choice.picks[0] === 0 ? [] : choice.picks);
    showThreadChoice(flame, choice);
  };
  flame.pickList = el('details', { id: 'flame-threads', className: 'thread-pick' }, [el('summary', { text: 'Pick threads' })]);
  flame.pickList.addEventListener('change', () => {
    const picks = Array.from(flame.pickList.querySelectorAll('input:checked')).map((box) => Number(box.value));
    showPicked(flame, picks);
  });
}

function fillThreadChoices(flame, views) {
  flame.choices = threadChoices(views);
  flame.picker.textContent = '';
  flame.choices.forEach((choice, i) => flame.picker.append(el('option', { value: String(i), text: choice.label })));
  const boxes = flame.pickList.querySelector('.thread-boxes');
  if (boxes) boxes.remove();
  const list = el('div', { className: 'thread-boxes' });
  for (const choice of flame.choices) {
    if (choice.picks.length !== 1 || choice.picks[0] === 0) continue;
    const i = choice.picks[0];
    list.append(el('label', {}, [el('input', { type: 'checkbox', value: String(i) }), ' ' + views[i].label + ' (' + count(views[i].samples) + ')']));
  }
  flame.pickList.hidden = list.childElementCount < 2;
  flame.pickList.append(list);
}

function setPickedBoxes(flame, picks) {
  flame.pickList.querySelectorAll('input').forEach((box) => { box.checked = picks.includes(Number(box.value)); });
}

// The threads ticked in the checklist: one of the picker's choices where one has the same threads, else a choice of their own.
function showPicked(flame, picks) {
  if (picks.length === 0) picks = [0];
  const same = flame.choices.findIndex((choice) => choice.picks.length === picks.length && choice.picks.every((i) => picks.includes(i)));
  flame.picker.querySelectorAll('option.picked').forEach((option) => option.remove());
  let choice = flame.choices[same];
  if (same >= 0) {
    flame.picker.value = String(same);
  } else {
    const samples = picks.reduce((sum, i) => sum + flame.views[i].samples, 0);
    choice = { label: picks.length + ' threads picked \u2014 ' + count(samples) + ' samples', picks: picks };
    flame.picker.append(el('option', { className: 'picked', value: 'picked', text: choice.label }));
    flame.picker.value = 'picked';
  }
  showThreadChoice(flame, choice);
}

// Shows a choice: one view as it is, several merged; remembered by their labels for a redraw of other views.
function showThreadChoice(flame, choice) {
  flame.picks = choice.picks.map((i) => flame.views[i].label);
  if (choice.picks.length === 1) {
    showFlameView(flame, choice.picks[0]);
    return;
  }
  showMergedViews(flame, choice.picks.map((i) => flame.views[i]), choice.pool ? 'pool ' + choice.pool + '*' : choice.picks.length + ' threads');
}

// The views' trees summed by path under one root, drawn as a view of its own.
function showMergedViews(flame, views, what) {
  const root = mergedNode(views[0].tree[0]);
  const clock = [0, 0];
  let leftOut = 0;
  for (const view of views) {
    mergeRows(root, view.tree);
    clock[0] += view.clock[0];
    clock[1] += view.clock[1];
    leftOut += view.leftOut;
  }
  const merged = { label: what, samples: root.samples, leftOut: leftOut, clock: clock, tree: nodeRows(root) };
  const scope = 'Threads of ' + what + ' (' + views.map((view) => view.label).join(', ') + ')';
  showView(flame, merged, scope, scope);
}

// After a redraw from other views (a range of the timeline), the choice of the same threads where they have them.
function repickThreads(flame) {
  const labels = flame.picks || [];
  const picks = labels.map((label) => flame.views.findIndex((view, i) => i > 0 && view.label === label)).filter((i) => i > 0);
  if (picks.length === 0 || picks.length !== labels.length) {
    flame.picker.value = '0';
    setPickedBoxes(flame, []);
    showThreadChoice(flame, flame.choices[0]);
    return;
  }
  setPickedBoxes(flame, picks);
  showPicked(flame, picks);
}
