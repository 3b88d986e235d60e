// Opens one of the exporter's .html pages in headless Chromium and checks the
// text it shows against what is expected: its title, the input's name at the
// head of the panel and the answers' table, each given as the hexadecimal of
// its UTF-8 bytes in a JSON file ({ "title", "name", "answers": [[name,
// value], ...] }, the table's first rows); and that no script of the names or the answers ran. Prints
// one line per check; exits 1 when any fails, 2 when the browser cannot be run.
//
//   node page_text_check.js PAGE EXPECTED.json
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./chromium.js');

const text = (hex) => Buffer.from(hex, 'hex').toString('utf8');
const shown = (s) => JSON.stringify(s);

async function main(file, expectedFile) {
  const expected = JSON.parse(fs.readFileSync(expectedFile, 'utf8'));
  let failed = false;
  const check = (ok, what, detail) => {
    console.log(`${ok ? 'ok' : 'FAILED'}  ${what}${detail ? ` (${detail})` : ''}`);
    if (!ok) failed = true;
  };
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`file://${path.resolve(file)}`);
    await page.waitForFunction(() => document.body.dataset.state, { timeout: 120000 });
    const seen = await page.evaluate(() => ({
      state: document.body.dataset.state,
      title: document.title,
      name: document.getElementById('shape-name').textContent,
      answers: [...document.querySelectorAll('#answers tr')].map((row) => [...row.cells].map((c) => c.textContent)),
      injected: window.injected !== undefined || document.querySelector('b, i, img') !== null,
    }));
    check(seen.state === 'ready', 'the page draws the shape', seen.state);
    check(seen.title === text(expected.title), 'the title', `${shown(seen.title)}, expected ${shown(text(expected.title))}`);
    check(seen.name === text(expected.name), 'the input\'s name', `${shown(seen.name)}, expected ${shown(text(expected.name))}`);
    const want = expected.answers.map(([n, v]) => [text(n), text(v)]);
    check(JSON.stringify(seen.answers.slice(0, want.length)) === JSON.stringify(want), 'the answers, first',
      `${shown(seen.answers)}, expected ${shown(want)}`);
    check(!seen.injected, 'no markup or script of the names or the answers ran');
    check(errors.length === 0, 'no error logged', errors.join('; '));
  } finally {
    await browser.close();
  }
  return failed ? 1 : 0;
}

main(process.argv[2], process.argv[3]).then((status) => process.exit(status), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(2);
});
