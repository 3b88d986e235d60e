// The tool's worker: one run of the tool (the module that follows this script in
// the same worker), its console reads answered by the page, its output bytes sent
// to the page as they come, and at its end its status and the sphere.vo it left.
'use strict';

let answerRead = null;
let outFd = 1;
let outBytes = [];

function flushOutput() {
  if (outBytes.length === 0) return;
  postMessage({ type: 'out', fd: outFd, bytes: new Uint8Array(outBytes) });
  outBytes = [];
}

function put(fd, byte) {
  if (byte === null || byte === undefined) return;
  if (fd !== outFd) {
    flushOutput();
    outFd = fd;
  }
  outBytes.push(byte);
  if (byte === 10 || outBytes.length >= 4096) flushOutput();
}

// A read waits for the page's answer: the bytes of a line (at most size), or a key.
function ask(kind, size) {
  flushOutput();
  postMessage({ type: 'read', kind, size });
  return new Promise((resolve) => {
    answerRead = resolve;
  });
}

function startTool(args) {
  let tool = null;
  let ended = false;
  const end = (status) => {
    if (ended) return;
    ended = true;
    flushOutput();
    let file = null;
    try {
      file = tool.FS.readFile('/sphere.vo');
    } catch (_) {
      // The run left no file.
    }
    postMessage({ type: 'exit', status, file }, file ? [file.buffer] : []);
  };
  // exit() ends the run by throwing; what it throws is the end, not a failure.
  self.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });
  self.addEventListener('error', (event) => {
    if (String(event.message).includes('ExitStatus')) event.preventDefault();
  });
  OrbiformTool({
    orbiformConsole: {
      readLine: (size) => ask('line', size),
      readKey: () => ask('key'),
    },
    stdin: () => null,
    stdout: (byte) => put(1, byte),
    stderr: (byte) => put(2, byte),
    print: (text) => postMessage({ type: 'note', text }),
    printErr: (text) => postMessage({ type: 'note', text }),
    onExit: end,
    onAbort: (what) => {
      flushOutput();
      postMessage({ type: 'failed', why: String(what) });
    },
  }).then((module) => {
    tool = module;
    // main through ccall, whose promise holds what main returns once the last of
    // its suspended reads has gone on, or is refused with the status of an exit()
    // called after a read (onExit is for one before any).
    const words = ['orbiform', ...args];
    const argv = module._malloc(4 * (words.length + 1));
    words.forEach((word, i) => module.setValue(argv + 4 * i, module.allocateUTF8(word), 'i32'));
    module.setValue(argv + 4 * words.length, 0, 'i32');
    module.ccall('main', 'number', ['number', 'number'], [words.length, argv], { async: true }).then(end, (error) => {
      if (error && error.name === 'ExitStatus') end(error.status);
      else postMessage({ type: 'failed', why: String(error) });
    });
  });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'start') {
    startTool(message.args);
  } else if (message.type === 'answer') {
    const resolve = answerRead;
    answerRead = null;
    if (resolve) resolve(message.value);
  }
};
