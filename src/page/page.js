// The page: the tool's dialogue in the console pane, its answers kept in the
// address, and at the run's end the shape in the exporter's own viewer page and
// every export to download, each made by the exporter in a worker.
'use strict';

const NO_CHARACTER_KEY = 256;  // run/console.h: a key that sends no character
const ENTER = 10;
const BACKSPACE = 8;
// The largest sphere.vo a run may make here: the file is held in memory by the
// tool's worker, then by the page and by each export's worker (a copy each).
const MOST_FILE_BYTES = 640e6;

const $ = (id) => document.getElementById(id);
const consolePre = $('console');
const consoleText = $('console-text');
const consoleLine = $('console-line');
const utf8 = new TextEncoder();

function workerUrl(...scriptIds) {
  const text = scriptIds.map((id) => $(id).textContent).join('\n;\n');
  return URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
}
const toolWorkerUrl = workerUrl('tool-worker', 'tool-module');
const exportWorkerUrl = workerUrl('export-worker', 'export-module');

// ---- The answers as an address: "#-CT-XT:g4,0,1,4,1,2,0.5,10,1_2_3," ----
// A line's end is ",", a space "_"; letters, digits, ".", "+" and "-" are
// themselves and every other byte is %XX, so the bytes come back exactly.

function encodeAnswers(bytes) {
  let text = '';
  for (const b of bytes) {
    const c = String.fromCharCode(b);
    if (b === ENTER) text += ',';
    else if (b === 32) text += '_';
    else if (/[A-Za-z0-9.+-]/.test(c)) text += c;
    else text += '%' + b.toString(16).toUpperCase().padStart(2, '0');
  }
  return text;
}

function decodeAnswers(text) {
  const bytes = [];
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === ',') bytes.push(ENTER);
    else if (c === '_') bytes.push(32);
    else if (c === '%' && /^[0-9A-Fa-f]{2}$/.test(text.substr(i + 1, 2))) {
      bytes.push(parseInt(text.substr(i + 1, 2), 16));
      i += 2;
    } else bytes.push(...utf8.encode(c));
  }
  return bytes;
}

function addressOf(options, bytes) {
  const words = [];
  if (options.ct) words.push('-CT');
  if (options.xt) words.push('-XT');
  return '#' + (words.length ? words.join('') + ':' : '') + encodeAnswers(bytes);
}

function parseAddress(hash) {
  let text = hash.replace(/^#/, '');
  const options = { ct: false, xt: false };
  const colon = text.indexOf(':');
  if (colon >= 0) {
    const words = text.slice(0, colon).toUpperCase();
    options.ct = words.includes('-CT');
    options.xt = words.includes('-XT');
    text = text.slice(colon + 1);
  }
  return { options, bytes: decodeAnswers(text) };
}

// ---- The size of a run, before it starts ----
// From the answers as the tool reads them (its counts are 16-bit): the records
// the run will write, and the bytes of each in the dialect, whose numbers are
// fixed with three decimals, as wide as the largest coordinate can be (the
// radii and the offset added up). Answers not given yet count as their largest
// case (smooth, bars) and as small numbers; the estimate is made again at
// every answer, so the last one before the run is made with all of them.

function int16Of(line) {
  const m = /^\s*([+-]?\d+)/.exec(line);
  return m ? Number(BigInt.asIntN(16, BigInt(m[1].slice(0, 40)))) : 0;
}

function magnitudeOf(lines) {
  let most = 0;
  for (const line of lines) {
    for (const word of line.trim().split(/\s+/)) {
      const v = Math.abs(parseFloat(word));
      if (Number.isFinite(v)) most = Math.max(most, Math.min(v, 3.4028235e38));
    }
  }
  return most;
}

// Bytes and records of the run so far answered, or null before its counts.
function estimateOf(r) {
  const n = r.lines.map(int16Of);
  const extended = r.options.xt;
  let spheres, cones, plates = 0, numbers;
  const look = r.look;
  if (r.menu === 's') {
    if (n.length < 2) return null;
    spheres = (Math.max(n[0], 0) + 1) * (Math.max(n[1], 0) + 1);
    cones = look === 'b' ? 0 : spheres;
    numbers = r.lines.slice(2);
  } else if (r.menu === 'g') {
    const counts = extended ? 6 : 2;
    if (n.length < counts) return null;
    const cells = extended ? Math.abs(n[2] - n[1]) * Math.abs(n[5] - n[4]) : Math.max(n[0], 0) * Math.max(n[1], 0);
    if (look === 'p') {
      spheres = cones = 0;
      plates = cells;
    } else {
      spheres = cones = 4 * cells;
    }
    numbers = r.lines.slice(counts);
  } else if (r.menu === 'p') {
    if (n.length < 2) return null;
    spheres = Math.max(Number(BigInt.asIntN(16, BigInt(n[0]) * BigInt(n[1]))), 0) + 1;
    cones = look === 'b' ? 0 : spheres;
    numbers = r.lines.slice(2);
  } else {
    return null;
  }
  const width = Math.max(8, Math.floor(Math.log10(3 * magnitudeOf(numbers) + 1)) + 6);
  const bytes = r.options.ct
    ? spheres * (4 * width + 6)
    : spheres * (28 + 4 * width) + cones * (52 + 8 * width) + plates * (112 + 12 * width);
  return { bytes, records: spheres + cones + plates, width };
}

// ---- One run of the tool ----

let run = null;

function currentOptions() {
  return { ct: $('option-ct').checked, xt: $('option-xt').checked };
}

function showText(text, fd) {
  if (fd === 2) {
    const span = document.createElement('span');
    span.className = 'err';
    span.textContent = text;
    consoleText.appendChild(span);
  } else {
    consoleText.appendChild(document.createTextNode(text));
  }
  consolePre.scrollTop = consolePre.scrollHeight;
}

function startRun(answers) {
  if (run) run.worker.terminate();
  const options = currentOptions();
  consoleText.textContent = '';
  consoleLine.textContent = '';
  resetResult();
  for (const key of Object.keys(document.body.dataset)) delete document.body.dataset[key];
  const worker = new Worker(toolWorkerUrl);
  run = {
    worker,
    options,
    keys: answers.map((b) => ({ code: b, bytes: [b] })),
    read: null,
    line: [],  // the line being edited: the bytes of each character
    rest: null,  // the bytes of a long line past what a read took
    given: [],  // the bytes the tool has read, for the address
    menu: null,
    look: null,
    lines: [],
    out: { 1: new TextDecoder(), 2: new TextDecoder() },
    lastAnswerAt: 0,
    ended: false,
  };
  const args = [];
  if (options.ct) args.push('-CT');
  if (options.xt) args.push('-XT');
  const thisRun = run;
  worker.onmessage = (event) => onToolMessage(thisRun, event.data);
  worker.postMessage({ type: 'start', args });
  history.replaceState(null, '', addressOf(options, []));
  consolePre.focus();
}

function onToolMessage(r, message) {
  if (r !== run) return;
  if (message.type === 'out') {
    showText(r.out[message.fd].decode(message.bytes, { stream: true }), message.fd);
  } else if (message.type === 'read') {
    r.read = message;
    pump(r);
  } else if (message.type === 'exit') {
    r.ended = true;
    r.read = null;
    consoleLine.textContent = '';
    runEnded(r, message.status, message.file);
  } else if (message.type === 'failed') {
    r.ended = true;
    showText('\n[the page could not run the tool: ' + message.why + ']\n', 2);
    document.body.dataset.runStatus = 'failed';
  }
}

function answer(r, value) {
  r.read = null;
  r.lastAnswerAt = performance.now();
  r.worker.postMessage({ type: 'answer', value });
  history.replaceState(null, '', addressOf(r.options, r.given));
}

// Hands the waiting read what the keys typed so far give it.
function pump(r) {
  while (r.read) {
    if (r.read.kind === 'line' && r.rest) {
      giveLine(r, r.rest);
      continue;
    }
    if (r.keys.length === 0) return;
    const key = r.keys.shift();
    if (r.read.kind === 'key') {
      const code = key.code === BACKSPACE && !key.bytes ? 127 : key.code;
      if (code < NO_CHARACTER_KEY) r.given.push(code);
      const letter = code < NO_CHARACTER_KEY ? String.fromCharCode(code).toLowerCase() : '';
      if (r.menu === null) {
        if ('sgp'.includes(letter) && letter) r.menu = letter;
      } else if (letter && 'bsgp'.includes(letter) && (r.menu !== 'p' || r.lines.length > 0)) {
        // The look: Beaded or Smooth, Grids or Plates (a spiral's first key is its direction).
        r.look = letter;
        if (tooLarge(r)) return;
      }
      answer(r, code);
    } else if (key.code === ENTER) {
      const bytes = Uint8Array.from([...r.line.flat(), ENTER]);
      r.line = [];
      consoleLine.textContent = '';
      const text = new TextDecoder().decode(bytes);
      showText(text, 1);
      r.given.push(...bytes);
      r.lines.push(text.slice(0, -1));
      if (tooLarge(r)) return;
      giveLine(r, bytes);
    } else if (key.code === BACKSPACE && !key.bytes) {
      r.line.pop();
      consoleLine.textContent = new TextDecoder().decode(Uint8Array.from(r.line.flat()));
    } else if (key.bytes || key.code < NO_CHARACTER_KEY || key.text) {
      r.line.push(key.bytes || [...utf8.encode(key.text || String.fromCharCode(key.code))]);
      consoleLine.textContent = new TextDecoder().decode(Uint8Array.from(r.line.flat()));
    }
  }
}

function giveLine(r, bytes) {
  const size = r.read.size;
  r.rest = bytes.length > size ? bytes.subarray(size) : null;
  answer(r, bytes.subarray(0, size));
}

// Refuses the run, and ends it, when its file would not fit in the page.
function tooLarge(r) {
  const estimate = estimateOf(r);
  if (!estimate || estimate.bytes <= MOST_FILE_BYTES) return false;
  r.worker.terminate();
  r.ended = true;
  r.read = null;
  const mb = (n) => (n / 1e6).toFixed(0) + ' MB';
  showText(`\n\nThis run is too large for the page: its sphere.vo would need about ${mb(estimate.bytes)}` +
    ` (${estimate.records} records, their numbers ${estimate.width} characters wide), and the page holds` +
    ` ${mb(MOST_FILE_BYTES)}. Make it smaller, or run the tool itself.\n`, 2);
  document.body.dataset.runStatus = 'refused';
  return true;
}

// ---- Keys ----

function keyOf(event) {
  if (event.ctrlKey || event.metaKey || (event.altKey && event.key.length !== 1)) return null;
  if (event.key === 'Enter') return { code: ENTER };
  if (event.key === 'Backspace') return { code: BACKSPACE };
  if (event.key === 'Tab') return { code: 9 };
  if (event.key.length === 1 || [...event.key].length === 1) {
    const code = event.key.codePointAt(0);
    return code < 128 ? { code } : { code: NO_CHARACTER_KEY, text: event.key };
  }
  if (['Shift', 'Control', 'Alt', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock', 'AltGraph', 'Dead',
    'Unidentified', 'Process', 'Compose'].includes(event.key)) return null;
  return { code: NO_CHARACTER_KEY };
}

document.addEventListener('keydown', (event) => {
  const target = event.target;
  if (target instanceof HTMLInputElement && target.type === 'number') return;
  if (target instanceof HTMLInputElement || target instanceof HTMLButtonElement) {
    if (event.key !== 'Enter' && event.key !== ' ' && event.key !== 'Tab') consolePre.focus();
    else return;
  }
  const key = keyOf(event);
  if (!key || !run || run.ended) return;
  event.preventDefault();
  run.keys.push(key);
  pump(run);
});

consolePre.addEventListener('paste', (event) => {
  if (!run || run.ended) return;
  event.preventDefault();
  const text = event.clipboardData.getData('text').replace(/\r\n?/g, '\n');
  for (const c of text) run.keys.push(c === '\n' ? { code: ENTER } : { code: c.codePointAt(0) < 128 ? c.codePointAt(0) : NO_CHARACTER_KEY, text: c });
  pump(run);
});

for (const id of ['option-ct', 'option-xt']) {
  $(id).addEventListener('change', () => startRun([]));
}
$('new-run').addEventListener('click', () => startRun([]));

// ---- The run's end: the shape, the totals, the files ----

function resetResult() {
  $('result').hidden = true;
  $('stop-note').hidden = true;
  $('downloads').textContent = '';
  $('export-progress').hidden = true;
  const box = $('viewer-box');
  box.textContent = '';
  const note = document.createElement('p');
  note.id = 'viewer-note';
  note.textContent = 'The shape appears here when the run ends.';
  box.appendChild(note);
  exportQueue.length = 0;
  if (exporting) exporting.worker.terminate();
  exporting = null;
}

function saveFile(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  a.textContent = `${name} (${sizeText(bytes.length)})`;
  return a;
}

function sizeText(n) {
  if (n < 1e3) return n + ' bytes';
  if (n < 1e6) return (n / 1e3).toFixed(1) + ' kB';
  return (n / 1e6).toFixed(1) + ' MB';
}

const EXPORTS = [
  { label: '.glb', output: 'shape.glb', options: [] },
  { label: '.glb instanced', output: 'shape_instanced.glb', options: ['--instances'] },
  { label: '.stl', output: 'shape.stl', options: [] },
  { label: '.obj + .mtl', output: 'shape.obj', options: [] },
  { label: '.ply', output: 'shape.ply', options: [] },
  { label: '.pov', output: 'shape.pov', options: [] },
  { label: '.html', output: 'shape.html', options: [] },
];

function runEnded(r, status, file) {
  const endedAt = performance.now();
  const text = consoleText.textContent;
  const spheres = /Total # spheres generated\s*=\s*(-?\d+)/.exec(text);
  const cones = /Total # cones or polygons\s*=\s*(-?\d+)/.exec(text);
  $('result').hidden = false;
  $('totals').textContent = spheres
    ? `${spheres[1]} spheres, ${cones ? cones[1] : 0} cones or polygons` + (file ? `; sphere.vo is ${sizeText(file.length)}` : '')
    : `The run ended with status ${status}` + (file ? `; it left a sphere.vo of ${sizeText(file.length)}` : '; it left no sphere.vo');
  if (status !== 0) {
    const errors = [...consoleText.querySelectorAll('.err')].map((e) => e.textContent).join('');
    $('stop-note').hidden = false;
    $('stop-note').textContent = errors.trim();
  }
  document.body.dataset.runStatus = String(status);
  if (!file) return;
  const downloads = $('downloads');
  const vo = saveFile('sphere.vo', file);
  vo.id = 'download-vo';
  downloads.appendChild(vo);
  if (status !== 0 || file.length === 0) return;
  for (const e of EXPORTS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = e.label;
    button.dataset.output = e.output;
    button.addEventListener('click', () => {
      button.disabled = true;
      const segments = Math.round(Number($('resolution').value));
      const resolution = e.output.endsWith('.pov') || segments === 24 || !(segments >= 3 && segments <= 256)
        ? [] : [`--resolution=${segments}`];
      exportFile(file, { ...e, options: [...e.options, ...resolution] }, (result) => {
        button.disabled = false;
        for (const f of result.files) {
          const a = saveFile(f.name, f.bytes);
          button.after(a);
          a.click();
        }
        if (result.status !== 0) showExportFailure(e, result);
      });
    });
    downloads.appendChild(button);
  }
  exportFile(file, EXPORTS[EXPORTS.length - 1], (result) => {
    // The stages of the time from the last answer to the first frame.
    document.body.dataset.answerToRunEndMs = String(Math.round(endedAt - r.lastAnswerAt));
    document.body.dataset.answerToViewerPageMs = String(Math.round(performance.now() - r.lastAnswerAt));
    if (result.status !== 0 || result.files.length === 0) {
      showExportFailure(EXPORTS[EXPORTS.length - 1], result);
      return;
    }
    showViewer(r, result.files[0].bytes);
  });
  consolePre.focus();
}

function showExportFailure(e, result) {
  $('stop-note').hidden = false;
  $('stop-note').textContent = `${e.output}: ` + result.messages.join('\n');
}

// The viewer in a frame of the page's own origin (srcdoc), so that the page sees
// it say that its first frame is drawn.
function showViewer(r, bytes) {
  const box = $('viewer-box');
  box.textContent = '';
  const frame = document.createElement('iframe');
  frame.title = 'The shape';
  frame.srcdoc = new TextDecoder().decode(bytes);
  const watch = () => {
    const view = frame.contentWindow;
    if (view && view.orbiformFirstFrame !== undefined) {
      const at = view.performance.timeOrigin + view.orbiformFirstFrame;
      document.body.dataset.answerToFrameMs = String(Math.round(at - (performance.timeOrigin + r.lastAnswerAt)));
      document.body.dataset.viewer = 'ready';
    } else if (view && view.document.body && view.document.body.dataset.state === 'failed') {
      document.body.dataset.viewer = 'failed';
    } else {
      requestAnimationFrame(watch);
    }
  };
  requestAnimationFrame(watch);
  box.appendChild(frame);
}

// One export at a time, each in a worker of its own that ends with it.
const exportQueue = [];
let exporting = null;

function exportFile(file, e, done) {
  exportQueue.push({ file, e, done });
  if (!exporting) nextExport();
}

function nextExport() {
  const job = exportQueue.shift();
  const progress = $('export-progress');
  if (!job) {
    exporting = null;
    progress.hidden = true;
    return;
  }
  const worker = new Worker(exportWorkerUrl);
  exporting = { worker };
  progress.hidden = false;
  progress.querySelector('progress').value = 0;
  progress.querySelector('span').textContent = `making ${job.e.output}`;
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'progress') {
      progress.querySelector('progress').value = m.percent;
      progress.querySelector('span').textContent = `making ${job.e.output}: sphere.vo read ${m.percent}%` +
        (m.pass > 1 ? ` (pass ${m.pass})` : '') + (m.written >= 1e6 ? `, ${sizeText(m.written)} written` : '');
    } else if (m.type === 'done') {
      worker.terminate();
      job.done(m);
      nextExport();
    }
  };
  worker.onerror = (event) => {
    worker.terminate();
    job.done({ status: -1, files: [], messages: [`the exporter stopped: ${event.message}`] });
    nextExport();
  };
  worker.postMessage({ input: job.file, output: job.e.output, options: job.e.options });
}

// ---- Start: the answers in the address, if any, typed for the run ----
// Again when the address's answers change (a link followed, or pasted in): the
// page's own updates replace the address without this event.
function startFromAddress() {
  const start = parseAddress(location.hash);
  $('option-ct').checked = start.options.ct;
  $('option-xt').checked = start.options.xt;
  startRun(start.bytes);
}
window.addEventListener('hashchange', startFromAddress);
startFromAddress();
