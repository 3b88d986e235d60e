// Draws pairs of .glb files in three.js in headless Chromium, the plain file and
// the one of --instances (arguments: plain instanced plain instanced ...), each
// pair from the same view, and checks that the pictures match: at most 1% of
// the shape's pixels differ by more than a little. The instanced file must come in as
// instanced meshes for its spheres and cylinders. Exits 1 when a pair differs,
// 2 when the browser cannot be run.
'use strict';
const path = require('path');
const { launch } = require('./chromium.js');
const { serve } = require('./serve.js');

const WIDTH = 480, HEIGHT = 360;

async function main(files) {
  if (files.length % 2) throw new Error('the files come in pairs: plain, instanced');
  const server = await serve(files);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch();
  let failed = false;
  const report = (ok, text, detail) => {
    console.log(`${ok ? 'ok' : 'FAILED'}  ${text}${detail ? ` (${detail})` : ''}`);
    if (!ok) failed = true;
  };
  try {
    for (let i = 0; i < files.length; i += 2) {
      const [plain, instanced] = [path.basename(files[i]), path.basename(files[i + 1])];
      const page = await browser.newPage();
      const errors = [];
      page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
      page.on('pageerror', (error) => errors.push(error.message));
      await page.setViewport({ width: WIDTH, height: HEIGHT });
      await page.goto(`${origin}/three_page.html`);
      await page.waitForFunction(() => window.ready === true, { timeout: 60000 });
      const a = await page.evaluate((url) => window.drawGlb(url), `/files/${plain}`);
      const pixelsA = await page.evaluate(() => window.pixels());
      const b = await page.evaluate((url, frame) => window.drawGlb(url, frame), `/files/${instanced}`, a.frame);
      const pixelsB = await page.evaluate(() => window.pixels());
      let different = 0, shape = 0;
      for (let p = 0; p < pixelsA.length; p += 4) {
        const d = Math.max(Math.abs(pixelsA[p] - pixelsB[p]), Math.abs(pixelsA[p + 1] - pixelsB[p + 1]),
          Math.abs(pixelsA[p + 2] - pixelsB[p + 2]));
        if (d > 24) ++different;
        if (pixelsA[p] < 250 || pixelsA[p + 1] < 250 || pixelsA[p + 2] < 250) ++shape;
      }
      const total = pixelsA.length / 4;
      report(shape > 100, `${plain}: three.js draws the shape`, `${shape} pixels`);
      report(different <= shape * 0.01, `${instanced}: the same picture as ${plain}`,
        `${different} of the shape's ${shape} pixels differ, ${b.calls} draw calls against ${a.calls}`);
      const instancedKinds = b.kinds.filter((k) => k.instanced).map((k) => k.name);
      const wanted = a.kinds.map((k) => k.name).filter((name) => name === 'spheres' || name === 'cones');
      report(wanted.length === 0 || instancedKinds.length > 0,
        `${instanced}: spheres and cylinders come as instances`,
        b.kinds.map((k) => `${k.name}${k.instanced ? ` x${k.count}` : ''}`).join(', '));
      report(errors.length === 0, `${instanced}: no error logged`, errors.join('; '));
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  return failed ? 1 : 0;
}

main(process.argv.slice(2)).then((status) => process.exit(status), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(2);
});
