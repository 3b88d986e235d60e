// The exporter's worker: one export of a sphere.vo by the exporter (the module
// that follows this script in the same worker), its files in memory; progress is
// how far the exporter has read its input, pass by pass, and how much it wrote.
'use strict';

self.onmessage = (event) => {
  const { input, output, options } = event.data;
  const messages = [];
  let status = null;
  // Past the memory a page may have the exporter aborts: said, with no file.
  let finished = false;
  const aborted = (what) => {
    if (finished) return;
    finished = true;
    postMessage({ type: 'done', status: -1, files: [], messages: [...messages, `the exporter stopped: ${what}`] });
  };
  OrbiformExport({
    print: (text) => messages.push(text),
    printErr: (text) => messages.push(text),
    onExit: (code) => {
      status = code;
    },
    onAbort: aborted,
  }).then((exporter) => {
    const FS = exporter.FS;
    FS.writeFile('/sphere.vo', input);
    const size = input.length;
    const read = FS.read;
    let pass = 0;
    let shown = -1;
    let percent = 0;
    let written = 0;
    let writtenShown = 0;
    const say = () => postMessage({ type: 'progress', pass, percent, written });
    FS.read = (stream, buffer, offset, length, position) => {
      const got = read(stream, buffer, offset, length, position);
      if (stream.path === '/sphere.vo' && size > 0) {
        const at = stream.position;
        if (got > 0 && at === got) pass += 1;
        percent = Math.floor((100 * at) / size);
        if (percent !== shown) {
          shown = percent;
          say();
        }
      }
      return got;
    };
    // The bytes written to every other file: the output, and the solids kept
    // between the passes.
    const write = FS.write;
    FS.write = (stream, buffer, offset, length, position, canOwn) => {
      const put = write(stream, buffer, offset, length, position, canOwn);
      written += put;
      if (written - writtenShown >= 4e6) {
        writtenShown = written;
        say();
      }
      return put;
    };
    let returned;
    try {
      returned = exporter.callMain([...options, 'sphere.vo', output]);
    } catch (error) {
      aborted(error);
      return;
    }
    if (status === null) status = returned;
    const files = [];
    const names = [output];
    if (output.endsWith('.obj')) names.push(output.replace(/\.obj$/, '.mtl'));
    for (const name of names) {
      try {
        files.push({ name, bytes: FS.readFile('/' + name) });
      } catch (_) {
        // Not written: the messages say why.
      }
    }
    finished = true;
    postMessage({ type: 'done', status, files, messages }, files.map((f) => f.bytes.buffer));
  });
};
