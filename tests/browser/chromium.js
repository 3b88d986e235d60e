// Starts Debian's chromium headless for the checks, with software WebGL and
// nothing that reaches the network; a fresh profile each time.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// The browser: ORBIFORM_CHROMIUM, or chromium (or chromium-browser) on PATH.
function findChromium() {
  if (process.env.ORBIFORM_CHROMIUM) return process.env.ORBIFORM_CHROMIUM;
  for (const directory of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (_) {
        // not here
      }
    }
  }
  return null;
}

async function launch() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no chromium on PATH (apt-get install chromium), nor ORBIFORM_CHROMIUM');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiform-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // The sandbox cannot start as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, args, headless: true, defaultViewport: null,
    ignoreDefaultArgs: ['--enable-automation'] });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

module.exports = { findChromium, launch };
