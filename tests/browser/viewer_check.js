// Opens each of the exporter's .html pages named on the command line in headless
// Chromium and checks what a user sees: the shape's pixels in the middle of the
// picture and none at its border, in a wide and a tall window, no error logged,
// a drag that turns the view, a double-click that frames it again, each kind's
// toggle taking away that kind's pixels, a saved PNG that holds the view and is
// named as the page, the page's title, a zoom in that draws the solids smooth
// (ray-cast spheres, frusta of as many segments as their width needs), and in a
// phone's upright window a panel that leaves the shape in sight. Prints one line
// per check; exits 1 when any fails, 2 when the browser cannot be run.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launch } = require('./chromium.js');

const WIDTH = 640, HEIGHT = 480;
const KIND_NAMES = ['spheres', 'cones', 'polygons'];

// In the page: the canvas's pixels, summed up as the checks want them. A pixel
// is the background's when it is the clear colour; a kind's when its hue is
// within 20 degrees of the kind's colour and it is not grey.
function pixelSummary() {
  const canvas = document.getElementById('view');
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const { data, width, height } = context.getImageData(0, 0, copy.width, copy.height);
  const shape = JSON.parse(document.getElementById('orbiform-shape').textContent);
  const background = [0.97, 0.97, 0.95].map((c) => Math.round(255 * Math.pow(c, 1 / 2.2)));
  const hue = (r, g, b) => {
    const max = Math.max(r, g, b), min = Math.min(r, g, b);
    if (max === 0 || (max - min) / max < 0.2) return null;
    const d = max - min;
    const h = max === r ? (g - b) / d : max === g ? 2 + (b - r) / d : 4 + (r - g) / d;
    return (h * 60 + 360) % 360;
  };
  const kindHues = shape.colours.map((c) => hue(...c.map((x) => Math.pow(x, 1 / 2.2))));
  const result = { width, height, border: 0, centre: 0, shape: 0, kinds: [0, 0, 0], fingerprint: [],
    box: [width, height, -1, -1], runs: 0 };
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (y * width + x);
      const r = data[i], g = data[i + 1], b = data[i + 2];
      const isBackground = Math.abs(r - background[0]) <= 2 && Math.abs(g - background[1]) <= 2 &&
        Math.abs(b - background[2]) <= 2;
      if (isBackground) continue;
      ++result.shape;
      // A run of the shape's pixels along a row starts here.
      const before = i - 4;
      if (x === 0 || (Math.abs(data[before] - background[0]) <= 2 && Math.abs(data[before + 1] - background[1]) <= 2 &&
        Math.abs(data[before + 2] - background[2]) <= 2)) ++result.runs;
      result.box = [Math.min(result.box[0], x), Math.min(result.box[1], y), Math.max(result.box[2], x),
        Math.max(result.box[3], y)];
      if (x < 3 || y < 3 || x >= width - 3 || y >= height - 3) ++result.border;
      if (x >= width / 3 && x < (2 * width) / 3 && y >= height / 3 && y < (2 * height) / 3) ++result.centre;
      const h = hue(r, g, b);
      if (h === null) continue;
      kindHues.forEach((kh, k) => {
        if (Math.min(Math.abs(h - kh), 360 - Math.abs(h - kh)) < 20) ++result.kinds[k];
      });
    }
  }
  // A coarse picture, to tell two views apart: the mean of 16 x 16 blocks.
  for (let by = 0; by < 16; ++by) {
    for (let bx = 0; bx < 16; ++bx) {
      let sum = 0, n = 0;
      for (let y = Math.floor((by * height) / 16); y < Math.floor(((by + 1) * height) / 16); ++y) {
        for (let x = Math.floor((bx * width) / 16); x < Math.floor(((bx + 1) * width) / 16); ++x) {
          const i = 4 * (y * width + x);
          sum += data[i] + data[i + 1] + data[i + 2];
          ++n;
        }
      }
      result.fingerprint.push(sum / Math.max(n, 1) / 3);
    }
  }
  return result;
}

// Two animation frames: the one a change asked for, drawn, and the next.
const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// Does what changes the view, then waits until the page has shown a full
// picture after it (data-pictures counts them) and the next animation frame.
async function fullPicture(page, change) {
  const shown = await page.evaluate(() => Number(document.body.dataset.pictures));
  await change();
  await page.waitForFunction((was) => Number(document.body.dataset.pictures) > was, { timeout: 60000 }, shown);
  await settle(page);
}

function differing(a, b) {
  return a.fingerprint.filter((v, i) => Math.abs(v - b.fingerprint[i]) > 1).length;
}

// The width, height and bytes of a PNG file, or null when it is none.
function pngSize(bytes) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (bytes.length < 24 || !bytes.subarray(0, 8).equals(signature) || bytes.toString('latin1', 12, 16) !== 'IHDR')
    return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

async function waitForFile(directory, milliseconds) {
  const end = Date.now() + milliseconds;
  while (Date.now() < end) {
    // A whole file: named .png, and of the same size twice 50 ms apart.
    const done = fs.readdirSync(directory).filter((name) => name.endsWith('.png'));
    if (done.length) {
      const file = path.join(directory, done[0]), size = fs.statSync(file).size;
      await new Promise((resolve) => setTimeout(resolve, 50));
      if (size > 0 && fs.statSync(file).size === size) return file;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

async function checkPage(browser, file, report) {
  const name = path.basename(file);
  const check = (ok, what, detail) => report(ok, `${name}: ${what}${detail ? ` (${detail})` : ''}`);
  const text = fs.readFileSync(file, 'latin1');
  const loadingAt = text.indexOf('id="loading"'), dataAt = text.indexOf('<script type="application/x-orbiform"');
  check(loadingAt > 0 && (dataAt < 0 || loadingAt < dataAt), 'the loading message comes before the data');

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  page.on('request', (request) => {
    if (!request.url().startsWith('file:') && !request.url().startsWith('blob:') && !request.url().startsWith('data:'))
      errors.push(`the page reached out: ${request.url()}`);
  });
  await page.setViewport({ width: WIDTH, height: HEIGHT });
  await page.goto(`file://${path.resolve(file)}`);
  await page.waitForFunction(() => document.body.dataset.state, { timeout: 120000 });
  const state = await page.evaluate(() => document.body.dataset.state);
  check(state === 'ready', 'the page draws the shape', state === 'ready' ? '' : await page.$eval('#loading', (e) => e.textContent));
  if (state !== 'ready') return context.close();
  check(await page.$eval('#loading', (e) => e.hidden), 'the loading message is gone once drawn');
  const counts = await page.evaluate(() => JSON.parse(document.getElementById('orbiform-shape').textContent).counts);
  const stem = name.replace(/\.html$/, '');
  const title = await page.title();
  check(title === `${stem} - orbiform`, 'the title is the page\'s file name', title);

  const first = await page.evaluate(pixelSummary);
  check(first.width === WIDTH && first.height === HEIGHT, 'the picture fills the window', `${first.width}x${first.height}`);
  check(first.centre > 0, 'the shape shows in the middle', `${first.centre} pixels`);
  check(first.border === 0, 'nothing of it at the border', `${first.border} pixels`);

  // Each kind's toggle takes its pixels away, and puts them back.
  for (let k = 0; k < 3; ++k) {
    if (counts[KIND_NAMES[k]] === 0) continue;
    const toggle = `input[data-kind="${KIND_NAMES[k]}"]`;
    await fullPicture(page, () => page.click(toggle));
    const hidden = await page.evaluate(pixelSummary);
    await fullPicture(page, () => page.click(toggle));
    const shown = await page.evaluate(pixelSummary);
    check(first.kinds[k] > 20 && hidden.kinds[k] <= first.kinds[k] / 200,
      `the ${KIND_NAMES[k]} toggle takes their pixels away`, `${first.kinds[k]} then ${hidden.kinds[k]}`);
    check(shown.kinds[k] === first.kinds[k], `and brings them back`, `${shown.kinds[k]}`);
  }

  // A drag turns the shape (below and right of the panel, which stands over the canvas).
  const [x, y] = [WIDTH * 0.6, HEIGHT * 0.75];
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let step = 1; step <= 6; ++step) await page.mouse.move(x + 20 * step, y - 6 * step);
  // Once the button is up and the view stands, its full picture.
  await fullPicture(page, () => page.mouse.up());
  const turned = await page.evaluate(pixelSummary);
  check(differing(first, turned) > 4, 'a drag turns the view', `${differing(first, turned)} of 256 blocks changed`);
  // A double-click frames it as at first.
  await fullPicture(page, () => page.mouse.click(x, y, { count: 2 }));
  const framed = await page.evaluate(pixelSummary);
  check(differing(first, framed) === 0, 'a double-click frames it again', `${differing(first, framed)} blocks differ`);

  // The saved PNG is the view.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'orbiform-png-'));
  try {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {
      behavior: 'allow', downloadPath: downloads, browserContextId: context.id,
    });
    await page.click('#save');
    const saved = await waitForFile(downloads, 30000);
    check(saved !== null && path.basename(saved) === `${stem}.png`, 'Save PNG saves a file named as the page',
      saved ? path.basename(saved) : 'none');
    if (saved) {
      const bytes = fs.readFileSync(saved);
      const size = pngSize(bytes);
      check(size && size.width === WIDTH && size.height === HEIGHT, 'the file is a PNG of the view\'s size',
        size ? `${size.width}x${size.height}` : 'not a PNG');
      // Its pixels are the canvas's.
      const different = await page.evaluate(async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const pixels = (source) => {
          const c = document.createElement('canvas');
          c.width = image.width;
          c.height = image.height;
          const g = c.getContext('2d');
          g.drawImage(source, 0, 0);
          return g.getImageData(0, 0, c.width, c.height).data;
        };
        const a = pixels(image), b = pixels(document.getElementById('view'));
        let n = 0;
        for (let i = 0; i < a.length; i += 4) {
          if (Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]) > 6) ++n;
        }
        return n;
      }, bytes.toString('base64'));
      check(different === 0, 'the PNG holds the view\'s pixels', `${different} differ`);
    }
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  // Framed in a tall window too, once it is framed again.
  await page.setViewport({ width: 300, height: 560 });
  await fullPicture(page, () => page.keyboard.press('f'));
  const tall = await page.evaluate(pixelSummary);
  check(tall.width === 300 && tall.centre > 0 && tall.border === 0, 'framed in a tall window (F)',
    `${tall.width}x${tall.height}: ${tall.centre} pixels in the middle, ${tall.border} at the border`);
  // A zoom in towards the middle: once the view stands, the full picture draws
  // the solids smooth at their new size.
  await page.setViewport({ width: WIDTH, height: HEIGHT });
  await fullPicture(page, () => page.keyboard.press('f'));
  const before = await page.evaluate(pixelSummary);
  await page.mouse.move(WIDTH / 2, HEIGHT / 2);
  await fullPicture(page, async () => {
    for (let i = 0; i < 3; ++i) await page.mouse.wheel({ deltaY: -300 });
  });
  const zoomed = await page.evaluate(pixelSummary);
  const detail = JSON.parse(await page.evaluate(() => document.body.dataset.detail));
  // The solids larger on the screen: longer runs of the shape's pixels along the rows.
  const across = (p) => p.shape / Math.max(p.runs, 1);
  check(across(zoomed) > 1.5 * across(before), 'a zoom in shows the solids larger',
    `${across(before).toFixed(1)} then ${across(zoomed).toFixed(1)} pixels across`);
  if (counts.spheres > 0) {
    check(detail.quads > 0, 'close up, the spheres are ray-cast on quads',
      `${detail.quads} on quads, ${detail.points} on points`);
  }
  if (detail.frusta > 0) {
    check(detail.most >= 12, 'close up, the cones are frusta of many segments', `${detail.fewest}-${detail.most}`);
  }
  check(errors.length === 0, 'no error logged', errors.join('; '));
  await context.close();
}

// In a phone's upright window (360 x 640) the panel stands clear of the shape.
async function checkNarrow(browser, file, report) {
  const name = path.basename(file);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 360, height: 640 });
  await page.goto(`file://${path.resolve(file)}`);
  await page.waitForFunction(() => document.body.dataset.state, { timeout: 120000 });
  const seen = await page.evaluate(pixelSummary);
  const panel = await page.$eval('#panel', (e) => {
    const r = e.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  });
  const [x0, y0, x1, y1] = seen.box;
  const clear = panel[2] <= x0 || panel[0] > x1 || panel[3] <= y0 || panel[1] > y1;
  report(seen.shape > 0 && clear, `${name}: in a 360 x 640 window the panel leaves the shape in sight ` +
    `(panel ${panel.map(Math.round).join(',')}, shape ${seen.box.join(',')})`);
  await context.close();
}

async function main(files) {
  let failed = false;
  const report = (ok, text) => {
    console.log(`${ok ? 'ok' : 'FAILED'}  ${text}`);
    if (!ok) failed = true;
  };
  const browser = await launch();
  try {
    for (const file of files) {
      await checkPage(browser, file, report);
      await checkNarrow(browser, file, report);
    }
  } finally {
    await browser.close();
  }
  return failed ? 1 : 0;
}

main(process.argv.slice(2)).then((status) => process.exit(status), (error) => {
  console.error(String(error && error.stack ? error.stack : error));
  process.exit(2);
});
