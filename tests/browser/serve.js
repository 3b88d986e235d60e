// A static server on the loopback for the checks' pages, whose modules a
// file:// page may not import: serves this directory (three.js from
// node_modules) and the files given under /files/ by name.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.glb': 'model/gltf-binary', '.json': 'application/json' };

function serve(files) {
  const byName = new Map(files.map((file) => [path.basename(file), path.resolve(file)]));
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = url.startsWith('/files/') ? byName.get(url.slice(7)) : path.join(__dirname, path.normalize(url));
    if (!file || !file.startsWith(url.startsWith('/files/') ? '/' : __dirname) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };
