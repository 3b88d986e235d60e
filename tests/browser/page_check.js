// Opens orbiform.html from disk in headless Chromium and uses it as a person
// would: answers typed key by key, -XT ticked, a link with answers opened, every
// export clicked. Checks what the page gives against the native programs: the
// same sphere.vo and export bytes, each export loaded by its checker, the
// shape's pixels in the viewer, a stopped run's messages and file, a run too large
// refused with its size, and not one request that leaves the file.
//
//   node page_check.js --page orbiform.html --tool orbiform --export orbiform-export
//                      [--gltf-dir tests/gltf] [--bench] [--shot picture.png]
//
// Prints one line per check; exits 0 when all pass, 1 when any fails, and prints
// "SKIPPED: why" and exits 0 when the page or the browser is not there. --bench
// prints the time from the last answer of SPHERES 316 x 316 to the viewer's first
// frame instead; --shot saves a picture of the page after a run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { pathToFileURL } = require('url');

const options = {};
for (let i = 2; i < process.argv.length; ++i) {
  const word = process.argv[i].replace(/^--/, '');
  options[word] = ['bench'].includes(word) ? true : process.argv[++i];
}

for (const key of ['page', 'tool', 'export', 'gltf-dir', 'shot']) if (options[key]) options[key] = path.resolve(options[key]);

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(0);
}

if (!options.page || !fs.existsSync(options.page)) {
  skip(`no page at ${options.page} (built by .ci/page with Debian's emscripten)`);
}
let launch;
try {
  ({ launch } = require('./chromium.js'));
} catch (error) {
  skip(`no puppeteer-core in tests/browser/node_modules (npm ci there): ${error.message}`);
}
if (!require('./chromium.js').findChromium()) skip('no chromium on PATH (apt-get install chromium)');

let failures = 0;
function check(ok, what, detail) {
  if (!ok) ++failures;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiform-page-'));
const pageUrl = pathToFileURL(path.resolve(options.page)).href;

// The native tool's run of the same answers: its status, output and sphere.vo.
function nativeRun(args, answers) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  const run = spawnSync(options.tool, args, { cwd: dir, input: Buffer.from(answers, 'latin1') });
  const file = path.join(dir, 'sphere.vo');
  return {
    status: run.status,
    stdout: run.stdout.toString('latin1'),
    stderr: run.stderr.toString('latin1'),
    file: fs.existsSync(file) ? fs.readFileSync(file) : null,
    dir,
  };
}

function nativeExport(input, output, extra) {
  const dir = path.dirname(input);
  const run = spawnSync(options.export, [...extra, input, path.join(dir, output)], { cwd: dir });
  return run.status === 0 ? fs.readFileSync(path.join(dir, output)) : null;
}

async function openPage(browser, hash, downloads) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 760 });
  const state = { offFile: [], errors: [] };
  page.on('request', (request) => {
    if (!/^(file|blob|data|about):/.test(request.url())) state.offFile.push(request.url());
  });
  page.on('pageerror', (error) => state.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') state.errors.push(message.text());
  });
  if (downloads) {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  await page.goto(pageUrl + (hash || ''));
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'console');
  return { page, state };
}

// Types text into the page key by key: "\n" is Enter, "\b" Backspace.
async function typeKeys(page, text) {
  for (const c of text) {
    if (c === '\n') await page.keyboard.press('Enter');
    else if (c === '\b') await page.keyboard.press('Backspace');
    else await page.keyboard.type(c);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

async function runEnd(page, milliseconds) {
  await page.waitForFunction(() => document.body.dataset.runStatus !== undefined, { timeout: milliseconds });
  return Number(await page.evaluate(() => document.body.dataset.runStatus));
}

async function waitForDownload(directory, name, milliseconds) {
  const file = path.join(directory, name);
  const end = Date.now() + milliseconds;
  while (Date.now() < end) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

// The viewer's pixels that are not its background, in the middle third and in all.
async function viewerPixels(page) {
  await page.waitForFunction(() => document.body.dataset.viewer !== undefined, { timeout: 60000 });
  const frame = page.frames().find((f) => f !== page.mainFrame());
  return frame.evaluate(() => {
    const canvas = document.getElementById('view');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, copy.width, copy.height);
    const background = [data[0], data[1], data[2]];
    let all = 0, centre = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = 4 * (y * width + x);
        if (Math.abs(data[i] - background[0]) + Math.abs(data[i + 1] - background[1]) +
            Math.abs(data[i + 2] - background[2]) <= 6) continue;
        ++all;
        if (x >= width / 3 && x < (2 * width) / 3 && y >= height / 3 && y < (2 * height) / 3) ++centre;
      }
    }
    return { all, centre, width, height };
  });
}

function checkerOf(name) {
  if (name.endsWith('.glb')) {
    if (!options['gltf-dir'] || !fs.existsSync(path.join(options['gltf-dir'], 'node_modules', 'gltf-validator')))
      return null;
    return ['node', [path.join(options['gltf-dir'], 'validate.js')]];
  }
  if (/\.(stl|ply|obj)$/.test(name)) return ['assimp', ['info']];
  if (name.endsWith('.pov')) return ['povray', ['-D', '-V', '+W64', '+H48', '+FP', '+Ocheck.ppm']];
  if (name.endsWith('.html')) return ['node', [path.join(__dirname, 'viewer_check.js')]];
  return null;
}

function runChecker(name, file) {
  const checker = checkerOf(name);
  if (!checker) return `no checker here for ${name}`;
  const [program, args] = checker;
  const input = name.endsWith('.pov') ? `+I${path.basename(file)}` : file;
  const run = spawnSync(program, [...args, input], { cwd: path.dirname(file), encoding: 'latin1', timeout: 300000 });
  if (run.error && run.error.code === 'ENOENT') return `no ${program} here`;
  return run.status === 0 ? true : `${program} says: ${(run.stdout + run.stderr).trim().split('\n').slice(-6).join(' / ')}`;
}

const EXPORTS = [
  ['shape.glb', []],
  ['shape_instanced.glb', ['--instances']],
  ['shape.stl', []],
  ['shape.obj', []],
  ['shape.ply', []],
  ['shape.pov', []],
  ['shape.html', []],
];

// A SPHERES session typed key by key, a typo taken back with Backspace; every
// export clicked and downloaded.
async function spheresSession(browser) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const { page, state } = await openPage(browser, '', downloads);
  await typeKeys(page, 's16\n12\n0.79\b\n10\n1 -2 0.5\nS');
  const status = await runEnd(page, 60000);
  const answers = 's16\n12\n0.7\n10\n1 -2 0.5\nS';
  const native = nativeRun([], answers);
  check(status === 0 && native.status === 0, 'SPHERES typed: the run ends with status 0', `page ${status}`);
  const text = await page.$eval('#console', (e) => e.textContent);
  check(text.includes('O R B I F O R M') && text.includes('Enter number of horizontal spheres') &&
    text.includes('Thank You for using ORBIFORM.'), 'the banner, the questions and the end show in the console');
  const tail = native.stdout.slice(native.stdout.indexOf('Total #'));
  check(text.includes(tail.trim()), 'the totals are the native tool\'s', tail.trim().split('\n')[0]);
  check(await page.evaluate(() => location.hash) === '#s16,12,0.7,10,1_-2_0.5,S', 'the address holds the answers',
    await page.evaluate(() => location.hash));
  const pixels = await viewerPixels(page);
  await page.click('#download-vo');
  const vo = await waitForDownload(downloads, 'sphere.vo', 10000);
  check(vo !== null && native.file !== null && vo.equals(native.file), 'the downloaded sphere.vo is the native tool\'s bytes',
    `${vo ? vo.length : 'none'} and ${native.file ? native.file.length : 'none'} bytes`);
  check(pixels.centre > 500, 'the shape shows in the viewer', `${pixels.centre} of its pixels in the middle, ${pixels.width}x${pixels.height}`);
  if (options.shot) await page.screenshot({ path: options.shot });
  const input = path.join(native.dir, 'sphere.vo');
  for (const [name, extra] of EXPORTS) {
    await page.click(`button[data-output="${name}"]`);
    const got = await waitForDownload(downloads, name, 120000);
    const expected = nativeExport(input, name, extra);
    check(got !== null && expected !== null && got.equals(expected), `${name}: made in the page, the native exporter's bytes`,
      `${got ? got.length : 'none'} and ${expected ? expected.length : 'none'} bytes`);
    if (name === 'shape.obj') {
      const mtl = await waitForDownload(downloads, 'shape.mtl', 10000);
      const expectedMtl = fs.readFileSync(path.join(native.dir, 'shape.mtl'));
      check(mtl !== null && mtl.equals(expectedMtl), 'shape.mtl: downloaded beside shape.obj, the native bytes');
    }
    if (got) {
      const verdict = runChecker(name, path.join(downloads, name));
      if (verdict === true) check(true, `${name}: its checker loads it`);
      else if (/^no /.test(verdict)) console.log(`skip ${name}: ${verdict}`);
      else check(false, `${name}: its checker loads it`, verdict);
    }
  }
  // Fewer segments, typed in the page's box, for a mesh.
  fs.renameSync(path.join(downloads, 'shape.stl'), path.join(downloads, 'shape_24.stl'));
  await page.click('#resolution', { clickCount: 3 });
  await page.keyboard.type('8');
  await page.click('button[data-output="shape.stl"]');
  const eight = await waitForDownload(downloads, 'shape.stl', 120000);
  const expectedEight = nativeExport(input, 'shape8.stl', ['--resolution=8']);
  check(eight !== null && expectedEight !== null && eight.equals(expectedEight),
    'shape.stl with 8 segments typed in the page: the native exporter\'s --resolution=8 bytes',
    `${eight ? eight.length : 'none'} and ${expectedEight ? expectedEight.length : 'none'} bytes`);
  check(state.offFile.length === 0, 'no request leaves the file', state.offFile.join(' '));
  check(state.errors.length === 0, 'no error in the page', state.errors.join(' / '));
  await page.close();
}

// GRIDS with the extended options, -XT ticked first; then its link in a new page
// makes the same file with no key typed.
async function gridsSession(browser) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const { page, state } = await openPage(browser, '', downloads);
  await page.click('#option-xt');
  await page.waitForFunction(() => document.activeElement.id === 'console' &&
    document.getElementById('console-text').textContent.includes('Extended options ON'));
  const answers = 'g8\n2\n5\n6\n1\n4\n0.5\n0.2\n10\n0 0 0\nP';
  await typeKeys(page, answers);
  const status = await runEnd(page, 60000);
  const native = nativeRun(['-XT'], answers);
  check(status === 0, 'GRIDS -XT typed: the run ends with status 0', `page ${status}`);
  await page.click('#download-vo');
  const vo = await waitForDownload(downloads, 'sphere.vo', 10000);
  check(vo !== null && native.file !== null && vo.equals(native.file), 'GRIDS -XT: sphere.vo is the native tool\'s bytes');
  const hash = await page.evaluate(() => location.hash);
  check(hash === '#-XT:g8,2,5,6,1,4,0.5,0.2,10,0_0_0,P', 'the address holds -XT and the answers', hash);
  check(state.offFile.length === 0, 'no request leaves the file', state.offFile.join(' '));
  await page.close();

  const again = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const linked = await openPage(browser, hash, again);
  const linkedStatus = await runEnd(linked.page, 60000);
  await linked.page.click('#download-vo');
  const linkedVo = await waitForDownload(again, 'sphere.vo', 10000);
  check(linkedStatus === 0 && linkedVo !== null && vo !== null && linkedVo.equals(vo),
    'the link makes the same sphere.vo again, with no key typed',
    `status ${linkedStatus}, ${linkedVo ? linkedVo.length : 'no'} bytes`);
  check(await linked.page.$eval('#option-xt', (e) => e.checked), 'the link ticks -XT');

  // An example link of the page, followed in the same page, starts its run.
  await linked.page.waitForFunction(() => document.body.dataset.viewer !== undefined, { timeout: 60000 });
  await linked.page.click('#hint a:last-of-type');
  await linked.page.waitForFunction(() => document.body.dataset.runStatus === undefined);
  const exampleStatus = await runEnd(linked.page, 60000);
  const example = nativeRun([], 'pF6\n40\n0.2\n1\n0.2\n10\n0 0 0\nS');
  const text = await linked.page.$eval('#console-text', (e) => e.textContent);
  check(exampleStatus === 0 && !(await linked.page.$eval('#option-xt', (e) => e.checked)) &&
    text.includes(example.stdout.slice(example.stdout.indexOf('Total #')).trim()),
    'the SPIRALS example link, followed in the page, runs it again without -XT');
  await linked.page.close();
}

// -CT ticked, and an answer with the bytes the address writes as %XX: the link
// gives back the very bytes typed.
async function ctdsLink(browser) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const typed = await openPage(browser, '', downloads);
  await typed.page.click('#option-ct');
  await typed.page.waitForFunction(() =>
    document.getElementById('console-text').textContent.includes('CTDS output option ON'));
  const answers = 's4\n4\n1\n10\n0 0 0 ,_%\n5\n';
  await typeKeys(typed.page, answers);
  const status = await runEnd(typed.page, 60000);
  const hash = await typed.page.evaluate(() => location.hash);
  check(status === 0 && hash === '#-CT:s4,4,1,10,0_0_0_%2C%5F%25,5,', 'SPHERES -CT typed: the address holds its bytes', hash);
  await typed.page.close();
  const linked = await openPage(browser, hash, downloads);
  await runEnd(linked.page, 60000);
  await linked.page.click('#download-vo');
  const vo = await waitForDownload(downloads, 'sphere.vo', 10000);
  const native = nativeRun(['-CT'], answers);
  check(vo !== null && native.file !== null && vo.equals(native.file), 'its link makes the native -CT sphere.vo',
    `${vo ? vo.length : 'none'} and ${native.file ? native.file.length : 'none'} bytes`);
  await linked.page.close();
}

// The floating-point stops: the tool's messages, status 3, and the file it leaves.
const STOPS = [
  'g0\n0\n1\n1\n10\n0 0 0\nG',  // a division by zero before the file is made
  's8\n8\n1\n3e38\n3e38 0 0\nS',  // an overflow in the middle of the file, found without hardware flags
];

async function stoppedRun(browser, answers) {
  const native = nativeRun([], answers);
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const { page } = await openPage(browser, '#' + answers.replace(/\n/g, ',').replace(/ /g, '_'), downloads);
  const status = await runEnd(page, 60000);
  check(status === native.status && status === 3, 'a floating-point stop ends the run with the native status', `page ${status}, native ${native.status}`);
  const note = await page.$eval('#stop-note', (e) => e.textContent);
  check(note.trim() === native.stderr.trim(), 'the stop\'s messages are the native ones', JSON.stringify(note));
  const offered = await page.$('#download-vo');
  if (native.file) {
    await page.click('#download-vo');
    const vo = await waitForDownload(downloads, 'sphere.vo', 10000);
    check(vo !== null && vo.equals(native.file), 'the stopped run offers the sphere.vo it left, the native bytes');
  } else {
    check(offered === null, 'the stopped run left no sphere.vo, and none is offered');
  }
  await page.close();
}

// SPHERES 1000 x 1000 (166 MB) runs in the page; a run past what the page can
// hold is refused when its counts are answered, before it starts.
async function sizes(browser) {
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const big = await openPage(browser, '', downloads);
  const answers = 's1000\n1000\n0.7\n10\n0 0 0\nS';
  await typeKeys(big.page, answers);
  const status = await runEnd(big.page, 300000);
  await big.page.click('#download-vo');
  const vo = await waitForDownload(downloads, 'sphere.vo', 120000);
  const native = nativeRun([], answers);
  check(status === 0 && vo !== null && vo.equals(native.file), 'SPHERES 1000 x 1000 runs in the page: the native bytes',
    `${vo ? vo.length : 'no'} bytes`);
  await big.page.close();

  const { page } = await openPage(browser, '', null);
  await typeKeys(page, 's30000\n30000\n');
  await page.waitForFunction(() => document.body.dataset.runStatus === 'refused', { timeout: 10000 });
  const text = await page.$eval('#console-text', (e) => e.textContent);
  check(/would need about \d+ MB \(1800120002 records/.test(text) && !text.includes('Enter Radius'),
    'a run too large is refused at its counts, with the size it would need', text.slice(text.indexOf('This run')).trim());
  await page.close();
}

// SPHERES 316 x 316: from the last answer's key to the viewer's first frame in
// the page, and, in the same run, the same viewer page made by the native
// exporter and opened by itself, from its navigation to its first frame.
async function bench(browser) {
  const { page } = await openPage(browser, '', null);
  await page.setViewport({ width: 1280, height: 720 });
  const answers = 's316\n316\n0.7\n10\n0 0 0\nS';
  await typeKeys(page, answers);
  await runEnd(page, 300000);
  await page.waitForFunction(() => document.body.dataset.viewer !== undefined, { timeout: 300000 });
  const times = await page.evaluate(() => ({ ...document.body.dataset }));
  const size = await page.$eval('#totals', (e) => e.textContent);
  await page.close();

  const native = nativeRun([], answers);
  const html = nativeExport(path.join(native.dir, 'sphere.vo'), 'shape.html', []);
  const alone = await browser.newPage();
  await alone.setViewport({ width: 1280, height: 720 });
  await alone.goto(pathToFileURL(path.join(native.dir, 'shape.html')).href, { timeout: 300000 });
  await alone.waitForFunction(() => window.orbiformFirstFrame !== undefined, { timeout: 300000 });
  const aloneMs = await alone.evaluate(() => window.orbiformFirstFrame);
  await alone.close();
  const pageMs = Number(times.answerToFrameMs);
  console.log(`SPHERES 316 x 316 (${size}; its viewer page ${html ? html.length : '?'} bytes)`);
  console.log(`  in the page, from the last answer: the run ended at ${times.answerToRunEndMs} ms, the viewer's ` +
    `page was made at ${times.answerToViewerPageMs} ms, its first frame drawn at ${pageMs} ms`);
  console.log(`  the same viewer page opened by itself: its first frame at ${Math.round(aloneMs)} ms`);
  console.log(`  page / viewer alone: ${(pageMs / aloneMs).toFixed(2)}`);
}

(async () => {
  const browser = await launch();
  try {
    if (options.bench) {
      await bench(browser);
    } else {
      await spheresSession(browser);
      await gridsSession(browser);
      await ctdsLink(browser);
      for (const answers of STOPS) await stoppedRun(browser, answers);
      await sizes(browser);
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(failures ? 1 : 0);
})().catch((error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(1);
});
