// The exporter's worker: one export of a sphere.vo by the exporter (the module
// that follows this script in the same worker), its files in memory; progress is
// how far the exporter has read its input, pass by pass.
'use strict';

self.onmessage = (event) => {
  const { input, output, options } = event.data;
  const messages = [];
  let status = null;
  OrbiformExport({
    print: (text) => messages.push(text),
    printErr: (text) => messages.push(text),
    onExit: (code) => {
      status = code;
    },
  }).then((exporter) => {
    const FS = exporter.FS;
    FS.writeFile('/sphere.vo', input);
    const size = input.length;
    const read = FS.read;
    let pass = 0;
    let shown = -1;
    FS.read = (stream, buffer, offset, length, position) => {
      const got = read(stream, buffer, offset, length, position);
      if (stream.path === '/sphere.vo' && size > 0) {
        const at = stream.position;
        if (got > 0 && at === got) pass += 1;
        const percent = Math.floor((100 * at) / size);
        if (percent !== shown) {
          shown = percent;
          postMessage({ type: 'progress', pass, percent });
        }
      }
      return got;
    };
    const returned = exporter.callMain([...options, 'sphere.vo', output]);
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
    postMessage({ type: 'done', status, files, messages }, files.map((f) => f.bytes.buffer));
  });
};
