// Method names as a table row shows them: the class and method on one line,
// the package before them in grey, and the signature only where the
// profile holds another method of the same class and name (an overload);
// the full name stays on hover. A name as the agent writes it is
// "pkg.Outer$Inner.method((Ljava/lang/String;I)V)".

// The qualified names ("pkg.Class.method") that more than one sampled signature shares.
const overloadedNames = (() => {
  const seen = new Map();
  for (const name of names) {
    const paren = name.indexOf('(', 1);
    if (paren < 0) continue;
    const qualified = name.slice(0, paren);
    seen.set(qualified, (seen.get(qualified) || 0) + 1);
  }
  return new Set(Array.from(seen).filter(([, n]) => n > 1).map(([qualified]) => qualified));
})();

const DESCRIPTOR_TYPES = { B: 'byte', C: 'char', D: 'double', F: 'float', I: 'int', J: 'long', S: 'short', Z: 'boolean', V: 'void' };

// "(Ljava/lang/String;[II)V" -> "(String, int[], int)"; what it cannot read it returns as written.
function readableParameters(descriptor) {
  const close = descriptor.indexOf(')');
  if (descriptor[0] !== '(' || close < 0) return descriptor;
  const types = [];
  let i = 1;
  while (i < close) {
    let dims = 0;
    while (descriptor[i] === '[') { dims++; i++; }
    let type;
    if (descriptor[i] === 'L') {
      const end = descriptor.indexOf(';', i);
      if (end < 0 || end > close) return descriptor;
      type = descriptor.slice(i + 1, end).split(/[/.]/).pop();
      i = end + 1;
    } else if (DESCRIPTOR_TYPES[descriptor[i]]) {
      type = DESCRIPTOR_TYPES[descriptor[i]];
      i++;
    } else {
      return descriptor;
    }
    types.push(type + '[]'.repeat(dims));
  }
  return '(' + types.join(', ') + ')';
}

// { pkg, method, signature } of a name: pkg "" for a class without one or a
// name that is not a method's (the host's cut frame, a thread's root).
function methodParts(display) {
  const paren = display.indexOf('(', 1);
  if (paren < 0 || isCutName(display)) return { pkg: '', method: display, signature: '' };
  const qualified = display.slice(0, paren);
  const parts = qualified.split('.');
  let keep = 2;
  if (parts.length > 2 && /^0x[0-9a-f]+$/i.test(parts[parts.length - 2])) keep = 3;
  const pkg = parts.length > keep ? parts.slice(0, -keep).join('.') + '.' : '';
  let signature = '';
  if (overloadedNames.has(qualified)) {
    const inner = display.slice(paren + 1, display.endsWith(')') ? -1 : undefined);
    signature = readableParameters(inner);
  }
  return { pkg: pkg, method: parts.slice(-keep).join('.'), signature: signature };
}

// A method's name as an element of one line: class and method first in
// weight, the full name in its title and data-name.
function methodLabel(display, tag) {
  const parts = methodParts(display);
  return el(tag || 'span', { className: 'method-label', title: display, 'data-name': display }, [
    parts.pkg ? el('span', { className: 'method-pkg', text: parts.pkg }) : null,
    el('span', { className: 'method-short', text: parts.method }),
    parts.signature ? el('span', { className: 'method-sig', text: parts.signature }) : null]);
}
