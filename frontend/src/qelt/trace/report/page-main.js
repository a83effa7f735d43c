// Each view is drawn on its own: one that fails says so and the others still show.
for (const [id, render] of [['summary', renderSummary], ['cpu', renderFlame], ['methods', renderMethods],
  ['threads', renderThreads], ['heap', renderHeap], ['sites', renderSites], ['leaks', renderLeaks],
  ['filters', renderFilters], ['exports', renderExports], ['timeline', renderTimeline]]) {
  try {
    render();
  } catch (failure) {
    sectionBody(id).append(note('This view could not be drawn: ' + failure));
    console.error(failure);
  }
}
