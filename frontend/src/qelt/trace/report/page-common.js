// Shared helpers of the report page. Every name shown comes from the
// profiled program: text goes into the page through textContent and
// attributes only, never as markup. Where the page's words differ from the
// agent's (self for direct, own for real time), package-info.java says so.
const data = JSON.parse(document.getElementById('report-data').textContent);
const names = data.names;

function el(tag, props, children) {
  const node = document.createElement(tag);
  if (props) {
    for (const key of Object.keys(props)) {
      if (key === 'text') node.textContent = props[key];
      else if (key === 'className') node.className = props[key];
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), props[key]);
      else node.setAttribute(key, props[key]);
    }
  }
  for (const child of children || []) {
    if (child !== null && child !== undefined) node.append(child);
  }
  return node;
}

// An SVG element with its attributes; text goes in through textContent, as everywhere.
function svg(tag, attributes) {
  const node = document.createElementNS('http://www.w3.org/2000/svg', tag);
  for (const key of Object.keys(attributes || {})) node.setAttribute(key, attributes[key]);
  return node;
}

function sectionBody(id) {
  return document.querySelector('#' + id + ' .body');
}

function note(text) {
  return el('p', { className: 'note', text: text });
}

// What the host said of the heap histogram when it could not count live objects alone.
function heapNote() {
  return el('p', { className: 'note warning heap-note', text: 'Heap histogram: ' + data.summary.heapNote });
}

// After an attach or a restart the heap table holds only what was allocated since.
function heapCoverage() {
  return el('p', { className: 'note heap-coverage', text: 'Heap coverage: ' + data.summary.heapCoverage + ': profiling was started after the JVM (by attach, or again after a stop), so objects allocated before then are not counted.' });
}

// With heap sampling every heap number is an estimate, at the interval the run sampled at.
function heapEstimate() {
  return el('p', { className: 'note heap-estimate', text: 'Heap sampling: ' + data.summary.heapEstimate + '.' });
}

// A sampled estimate with its 95% range, error as the data give it:
// [samples, low objects, high objects, low bytes, high bytes, too few
// samples]; null where the numbers are exact or the folder holds no errors
// (an older one), which shows the number alone, as does a range that is the
// number itself (objects each sure to be sampled).
function objectsEstimate(objects, error) {
  if (!error || (!error[5] && error[1] === objects && error[2] === objects)) return count(objects);
  return count(objects) + (error[5] ? ' (too few samples)' : ' (' + count(error[1]) + '\u2013' + count(error[2]) + ')');
}

function bytesEstimate(bytes, error) {
  if (!error || error[5] || (error[3] === bytes && error[4] === bytes)) return byteSize(bytes);
  return byteSize(bytes) + ' (' + byteSize(error[3]) + '\u2013' + byteSize(error[4]) + ')';
}

function samplesText(error) {
  if (!error) return '';
  return count(error[0]) + (error[0] === 1 ? ' sample' : ' samples') + (error[5] ? ': too few to say how many' : '');
}

function count(n) {
  return Number(n).toLocaleString('en-US');
}

// A CPU time of the data, in nanoseconds, as milliseconds.
function cpuMs(ns) {
  const ms = ns / 1e6;
  return (ms >= 100 || ms === 0 ? count(Math.round(ms)) : ms.toFixed(ms >= 10 ? 1 : 2)) + ' ms';
}

// Whose clock the times of threads counted [own, sampler] come from, in a few words.
function clockWord(clock) {
  if (!clock || clock[0] === 0) return 'sampler CPU';
  if (clock[1] === 0) return 'own CPU';
  return 'CPU (own clocks; the sampler\'s for ' + count(clock[1]) + (clock[1] === 1 ? ' thread)' : ' threads)');
}

// What the times of threads counted [own, sampler] are: threadTimes false for
// a folder without threads-cpu.txt, the threads' own CPU times.
function clockNote(clock, threadTimes) {
  const own = clock ? clock[0] : 0;
  const sampler = clock ? clock[1] : 0;
  const readings = 'cpu.txt\'s times are the sampler\'s readings of its own CPU clock, from one sample of a thread to the next';
  if (own === 0) {
    return 'CPU times are the sampler\'s readings, as in cpu.txt: they measure the sampler\'s work, not the sampled thread\'s (' +
      (threadTimes === false ? 'this folder has no threads-cpu.txt with the threads\' own CPU times' : 'no sampled thread has a reading of its own clock') + ').';
  }
  let text = 'CPU times are each thread\'s own CPU time, from its own clock, spread evenly over its samples; ' + readings + '.';
  if (sampler > 0) {
    text += ' ' + count(sampler) + ' of the ' + count(own + sampler) + ' sampled threads have no reading of their own clock: their times are the sampler\'s readings.';
  }
  return text;
}

function share(part, whole) {
  if (!whole) return '0%';
  const percent = 100 * part / whole;
  return (percent >= 10 ? percent.toFixed(1) : percent.toFixed(2)) + '%';
}

function byteSize(n) {
  const units = ['bytes', 'KiB', 'MiB', 'GiB', 'TiB'];
  let value = Number(n);
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return unit === 0 ? count(value) + ' bytes' : value.toFixed(value >= 100 ? 0 : 1) + ' ' + units[unit];
}

function duration(ms) {
  if (ms < 1000) return ms + ' ms';
  const seconds = ms / 1000;
  if (seconds < 120) return seconds.toFixed(1) + ' s';
  return Math.floor(seconds / 60) + ' min ' + Math.round(seconds % 60) + ' s';
}

// "pkg.Outer$Inner.method((I)V)" -> "Outer$Inner.method": what fits in a frame.
// A hidden class's name ends in its address ("Demo$$Lambda$1.0x7f3a"), which
// says nothing alone, so the part before it stays. A name that begins with
// "(" is the host's cut frame (isCutName): its signature comes after that.
function shortName(display) {
  const paren = display.indexOf('(', 1);
  const parts = (paren > 0 ? display.slice(0, paren) : display).split('.');
  let keep = 2;
  if (parts.length > 2 && /^0x[0-9a-f]+$/i.test(parts[parts.length - 2])) keep = 3;
  return parts.slice(-keep).join('.');
}

// The frame the host puts where a trace of a stack deeper than a sample holds
// leaves frames out: the stack's outermost frames are its callers, its
// innermost frames its callees.
function isCutName(display) {
  return display.startsWith('(deep stack).');
}

function isJdkName(display) {
  return /^(java|javax|jdk|sun|com\.sun)\./.test(display);
}

function hashOf(text) {
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (hash * 31 + text.charCodeAt(i)) | 0;
  return Math.abs(hash);
}
