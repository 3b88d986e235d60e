// The viewer page's speed in headless Chromium, for the benchmark: the first
// whole picture (from the start of the navigation until a pixel read back from
// the canvas, which waits for the drawing to end, after the page says it is
// ready) and the time of each frame of a drag that turns the view (from the
// move until the frame it asked for has been drawn), in a 1280 x 720 window.
//
//   node page_timing.js PAGE [SCRIPT]
//
// SCRIPT, a viewer script of another version, stands in for the page's own, so
// that two versions draw the same solids in one run. Prints "renderer: R",
// "first picture s: T" and "frame s: T1 T2 ..."; exits 1 when the page shows no
// shape, 2 when the browser cannot be run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch } = require('./chromium.js');

const TURNS = 4;

// A copy of page in a fresh directory, with script in the place of its own.
function withScript(page, script) {
  const text = fs.readFileSync(page, 'latin1');
  const at = text.lastIndexOf('<script>\n'), end = text.indexOf('</script>', at);
  if (at < 0 || end < 0) throw new Error(`${page} holds no viewer script`);
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiform-page-'));
  const copy = path.join(directory, path.basename(page));
  fs.writeFileSync(copy, text.slice(0, at + 9) + fs.readFileSync(script, 'latin1') + text.slice(end), 'latin1');
  return copy;
}

// In the page: waits until what was asked of the canvas so far has been drawn.
function drawnBy() {
  const gl = document.getElementById('view').getContext('webgl2');
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  return performance.now();
}

async function main(file, script) {
  const page = script ? withScript(file, script) : file;
  const browser = await launch();
  try {
    const tab = await browser.newPage();
    tab.setDefaultTimeout(1800000);
    await tab.setViewport({ width: 1280, height: 720 });
    await tab.goto(`file://${path.resolve(page)}`, { timeout: 1800000 });
    await tab.waitForFunction(() => document.body.dataset.state, { timeout: 1800000, polling: 100 });
    const state = await tab.evaluate(() => document.body.dataset.state);
    if (state !== 'ready') {
      console.log(`the page did not draw: ${await tab.$eval('#loading', (e) => e.textContent)}`);
      return 1;
    }
    const renderer = await tab.evaluate(() => {
      const gl = document.getElementById('view').getContext('webgl2');
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
    console.log(`renderer: ${renderer}`);
    console.log(`first picture s: ${((await tab.evaluate(drawnBy)) / 1000).toFixed(2)}`);
    // A drag in the lower right, clear of the panel, a step per frame.
    const [x, y] = [900, 500];
    await tab.mouse.move(x, y);
    await tab.mouse.down();
    const frames = [];
    for (let step = 1; step <= TURNS; ++step) {
      const start = Date.now();
      await tab.mouse.move(x + 15 * step, y - 4 * step);
      await tab.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      await tab.evaluate(drawnBy);
      frames.push((Date.now() - start) / 1000);
    }
    await tab.mouse.up();
    console.log(`frame s: ${frames.map((s) => s.toFixed(3)).join(' ')}`);
    return 0;
  } finally {
    await browser.close();
    if (script) fs.rmSync(path.dirname(page), { recursive: true, force: true });
  }
}

main(process.argv[2], process.argv[3]).then((status) => process.exit(status), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(2);
});
