// The viewer page's load in headless Chromium, for the benchmark: from the
// start of its navigation to its first frame drawn, in a 1280 x 720 window.
// Prints "first frame s: T"; exits 1 when the page shows no shape, 2 when the
// browser cannot be run.
'use strict';
const path = require('path');
const { launch } = require('./chromium.js');

async function main(file) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`file://${path.resolve(file)}`, { timeout: 600000 });
    await page.waitForFunction(() => document.body.dataset.state, { timeout: 600000, polling: 100 });
    const state = await page.evaluate(() => document.body.dataset.state);
    if (state !== 'ready') {
      console.log(`the page did not draw: ${await page.$eval('#loading', (e) => e.textContent)}`);
      return 1;
    }
    const milliseconds = await page.evaluate(() => window.orbiformFirstFrame);
    console.log(`first frame s: ${(milliseconds / 1000).toFixed(2)}`);
    return 0;
  } finally {
    await browser.close();
  }
}

main(process.argv[2]).then((status) => process.exit(status), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(2);
});
