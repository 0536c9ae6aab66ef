// The browser build end to end: build-web/index.html opened from the disk in headless
// Chromium, driven through the DevTools protocol. The warning before the program, once; the
// menu in the page's text, the answer typed there, the help window on the canvas, the walk's
// mirror symmetry read back from the canvas, the warning shown again holding every key, T, Z, X
// and an Alt key, a hidden page and a page with no room, Esc and the parting text, and a run
// again; a second visit that answers with no number: the auto-detection notice and its tone; a
// random session whose every present is checked against the whole frame; a phone with touch
// alone, from the warning to the parting text by taps, Esc apart and taken only when meant; and
// the page served compressed as make serve-web serves it.
// Prints the page's figures as it goes.
//
// Usage: node tests/web/e2e.mjs [path/to/index.html]
// The browser is /usr/bin/chromium, or QV_CHROMIUM, or the first `chromium` on PATH; no browser
// is ever downloaded.

import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import {cpu as cpuOf, launch, screenOf, sleep} from './browser.mjs';
import {COMMAND_KEYS, MENU, PARTING} from './texts.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pagePath = path.resolve(process.argv[2] ?? path.join(here, '../../build-web/index.html'));
const pageUrl = pathToFileURL(pagePath).href;

function figure(text) {
  console.log(`figure: ${text}`);
}

// ---- The browser and the page ------------------------------------------------------------------

let browser;
let page;
let errors = [];

// Opens the page in a new tab of `context` (the browser's own, whose storage the visits share,
// unless another is given), accepting the warning if it shows and `accept` is set.
async function visit({context = browser, query = '', accept = true} = {}) {
  page = await context.newPage();
  errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl + query, {waitUntil: 'load'});
  if (accept && await page.$eval('#warning', (e) => !e.hidden)) await page.click('#warning-go');
}

async function text() {
  return page.$eval('#out', (e) => e.textContent);
}

async function waitFor(what, fn, timeout = 15000) {
  try {
    await page.waitForFunction(fn, {timeout, polling: 50});
  } catch (e) {
    throw new Error(`${what}: not within ${timeout} ms (page text: ${JSON.stringify(await text())})`);
  }
}

async function answer(line) {
  await waitFor('the answer line', () => !document.getElementById('answer').hidden);
  await page.type('#answer', line);
  await page.keyboard.press('Enter');
}

// What the picture canvas holds, summed up in the page: its size, a checksum, the lit pixels,
// the box they fill, the pixels unlike their mirror image about (mx / 2, my / 2), and how many
// pixels differ from the picture saved under `compareWith`.
async function picture({mirror = null, save = null, compareWith = null} = {}) {
  return page.evaluate(
      (mirror, save, compareWith) => {
        const c = Module.qvPage.picture();
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const w = c.width;
        const h = c.height;
        const at = (x, y) => ((d[(y * w + x) * 4] << 16) | (d[(y * w + x) * 4 + 1] << 8) |
                              d[(y * w + x) * 4 + 2]);
        let sum = 0;
        let lit = 0;
        let white = 0;
        let box = null;
        for (let y = 0; y < h; ++y) {
          for (let x = 0; x < w; ++x) {
            const p = at(x, y);
            sum = (sum * 31 + p) >>> 0;
            if (p === 0) continue;
            ++lit;
            if (p === 0xffffff) ++white;
            if (!box) box = {x0: x, x1: x, y0: y, y1: y};
            box.x0 = Math.min(box.x0, x);
            box.x1 = Math.max(box.x1, x);
            box.y0 = Math.min(box.y0, y);
            box.y1 = Math.max(box.y1, y);
          }
        }
        const r = {width: w, height: h, sum, lit, white, box};
        if (mirror) {
          // (x, y) mirrors to (mx - x, my - y): compare where all four images are on the canvas.
          let across = 0;
          let down = 0;
          for (let y = 0; y <= mirror.my; ++y) {
            for (let x = 0; x <= mirror.mx; ++x) {
              if (at(x, y) !== at(mirror.mx - x, y)) ++across;
              if (at(x, y) !== at(x, mirror.my - y)) ++down;
            }
          }
          r.across = across;
          r.down = down;
        }
        window.qvSaved = window.qvSaved || {};
        if (save) window.qvSaved[save] = new Uint8ClampedArray(d);
        if (compareWith) {
          const other = window.qvSaved[compareWith];
          let differ = 0;
          for (let i = 0; i < d.length; i += 4) {
            if (d[i] !== other[i] || d[i + 1] !== other[i + 1] || d[i + 2] !== other[i + 2]) ++differ;
          }
          r.differ = differ;
        }
        return r;
      },
      mirror, save, compareWith);
}

// Waits until the picture has held still for a while (three reads, 300 ms apart, alike).
async function still(what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  let same = 0;
  while (Date.now() < end) {
    const p = await picture();
    if (last && p.sum === last.sum) {
      if (++same >= 2) return p;
    } else {
      same = 0;
    }
    last = p;
    await sleep(300);
  }
  throw new Error(`${what}: the picture does not hold still`);
}

const shots = process.env.QV_SHOTS ?? '/tmp';

// The page's CPU over a stretch of real time: the renderer's main thread and every process of
// the browser, each as a share of one core.
const cpu = (seconds) => cpuOf(browser, page, seconds);

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: build it with make web`);
  browser = await launch(1280, 960);
});

after(async () => {
  if (browser) await browser.close();
});

// ---- The first visit: answer 3 ---------------------------------------------------------------

test('the page, its size, and the folder that make serve-web serves', () => {
  const dir = path.dirname(pagePath);
  let raw = 0;
  let gz = 0;
  for (const name of ['index.html', 'quorvane.js', 'favicon.png']) {
    const bytes = fs.readFileSync(path.join(dir, name));
    raw += bytes.length;
    const zipped = zlib.gzipSync(bytes, {level: 9}).length;
    gz += zipped;
    figure(`${name}: ${bytes.length} bytes, ${zipped} gzipped`);
  }
  figure(`page: ${raw} bytes, ${gz} gzipped`);
  assert.ok(raw < 420_000 && gz < 160_000, `the page is ${raw} bytes, ${gz} gzipped`);
  // One file of program, the WebAssembly inside it: nothing else to fetch from the disk.
  assert.deepEqual(fs.readdirSync(dir).filter((f) => /\.(wasm|data|mem)$/.test(f)), []);
  assert.deepEqual(fs.readdirSync(path.join(dir, 'site')).sort(),
                   ['favicon.png', 'index.html', 'quorvane.js']);
  const png = fs.readFileSync(path.join(dir, 'favicon.png'));
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [32, 32], 'a 32 x 32 favicon');
});

test('the warning comes before the program, until it is accepted, and not after', async () => {
  const fresh = await browser.createBrowserContext();
  await visit({context: fresh, accept: false});
  assert.equal(await page.$eval('#warning', (e) => e.hidden), false, 'the warning shows');
  assert.match(await page.$eval('#warning', (e) => e.textContent), /make the whole picture\s+flash rapidly in changing colours\. They may trigger seizures in people with photosensitive\s+epilepsy\./);
  await sleep(500);
  assert.equal(await text(), '', 'the program waits for the warning to be accepted');
  await page.reload({waitUntil: 'load'});
  assert.equal(await page.$eval('#warning', (e) => e.hidden), false, 'not accepted: shown again');
  await page.screenshot({path: path.join(shots, 'quorvane-web-warning.png')});
  await page.click('#warning-go');
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
  assert.equal(await text(), MENU);
  await page.close();
  await visit({context: fresh, accept: false});
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
  assert.equal(await page.$eval('#warning', (e) => e.hidden), true, 'accepted: not shown again');
  // The link in the bar shows it again, and closing it goes back to the page as it was.
  await page.click('#bar-warning');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), false, 'the link shows it');
  await page.click('#warning-go');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), true);
  assert.equal(await text(), MENU);
  await fresh.close();
});

test('the menu and its question are in the page text', async () => {
  await visit();
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('What type of display? '));
  assert.equal(await text(), MENU);
  const asked = await page.evaluate(() => Module.qvPage.stats.asked);
  figure(`load to menu: ${asked.toFixed(0)} ms`);
});

test('answering 3 shows the help window, a white box at 149..489 x 65..414', async () => {
  await answer('3');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  const s = await page.evaluate(() => Module.qvPage.stats);
  figure(`answer to first frame: ${(s.firstFrame - s.answered).toFixed(0)} ms`);
  assert.equal(await page.$eval('#console', (e) => e.hidden), true, 'the text screen is hidden');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
               'the keyboard focus is on the picture');
  const help = await still('the help window');
  assert.equal(help.width, 640);
  assert.equal(help.height, 480);
  assert.deepEqual(help.box, {x0: 149, x1: 489, y0: 65, y1: 414});
  // Mostly white inside, with its text and border in colour.
  const area = (489 - 149 + 1) * (414 - 65 + 1);
  assert.ok(help.white > area / 2 && help.white < area, `${help.white} white pixels of ${area}`);
  await page.screenshot({path: path.join(shots, 'quorvane-web-help.png')});
});

const screen = () => screenOf(page);

// The height of the page's bar, in CSS pixels.
const barHeight = () => page.$eval('#bar', (e) => Math.ceil(e.getBoundingClientRect().height));

test('the picture fills its area at 4:3, crisp, letterboxed as it resizes, below the bar', async () => {
  const bar = await barHeight();
  await page.setViewport({width: 1280, height: 960 + bar});
  await sleep(300);
  const full = await screen();
  assert.deepEqual([full.area, full.box], [[0, bar, 1280, 960], [0, 0, 1280, 960]]);
  assert.equal(full.notCopies, 0, 'at twice the picture every pixel is a whole 2x2 block');
  assert.deepEqual(full.overlaps, [], 'nothing of the page lies over the picture');
  await page.setViewport({width: 1200, height: 600 + bar});
  await sleep(300);
  const wide = await screen();
  assert.deepEqual(wide.box, [200, 0, 800, 600]);
  assert.equal(wide.barLit, 0, 'the bars are black');
  assert.ok(wide.boxLit > 50000, `the box shows the picture (${wide.boxLit} pixels lit)`);
  await page.screenshot({path: path.join(shots, 'quorvane-web-wide.png')});
  // On a display of two device pixels to the CSS pixel the picture is shown in device pixels.
  // The bar may take two lines at 640 CSS pixels: the picture's area is below what it takes.
  await page.setViewport({width: 640, height: 480 + bar, deviceScaleFactor: 2});
  const narrowBar = await barHeight();
  await page.setViewport({width: 640, height: 480 + narrowBar, deviceScaleFactor: 2});
  await sleep(300);
  const dense = await screen();
  // The bar's height in device pixels is its CSS height doubled and rounded, within the
  // whole CSS pixel the viewport gave it; the picture's area is the rest, at least 960 tall.
  assert.deepEqual([dense.area[0], dense.area[2], dense.area[1] + dense.area[3]],
                   [0, 1280, 960 + 2 * narrowBar], `the area ${dense.area}`);
  assert.ok(dense.area[3] >= 960 && dense.area[1] <= 2 * narrowBar, `the area ${dense.area}`);
  assert.equal(dense.notCopies, 0, 'at two device pixels each picture pixel is a 2x2 block');
  await page.setViewport({width: 1280, height: 960});
  await sleep(300);
});

test('F11 and Alt+Enter toggle full screen and reach the program as nothing', async () => {
  const before = await picture();
  await page.keyboard.press('F11');
  await waitFor('full screen', () => document.fullscreenElement !== null);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await waitFor('back from full screen', () => document.fullscreenElement === null);
  // Any key the program got would have closed the help window.
  await sleep(300);
  assert.equal((await picture()).sum, before.sum, 'the help window is still there');
});

test('the help window waits without using the CPU', async () => {
  const c = await cpu(3);
  figure(`CPU while the help waits: page ${c.page.toFixed(1)} %, browser ${c.browser.toFixed(1)} % of a core`);
  // A wait that polled without sleeping would keep the main thread busy all the time; the
  // bound is loose so that a loaded machine does not trip it.
  assert.ok(c.page < 50, `the page's main thread is busy ${c.page.toFixed(1)} % of the time`);
});

test('a key closes it and the walk draws an exactly mirror-symmetric picture', async () => {
  await page.keyboard.press('1');
  await sleep(1500);
  const c = await cpu(3);
  figure(`CPU while walking: page ${c.page.toFixed(1)} %, browser ${c.browser.toFixed(1)} % of a core`);
  // Back quote: draw nothing, so that the picture holds still for the checks.
  await page.keyboard.press('Backquote');
  const walk = await still('the walk after back quote');
  assert.ok(walk.lit > 10000, `the walk is not drawn (${walk.lit} pixels lit)`);
  const m = await picture({mirror: {mx: 638, my: 478}, save: 'walk'});
  assert.equal(m.across, 0, 'pixels unlike their mirror image left to right');
  assert.equal(m.down, 0, 'pixels unlike their mirror image top to bottom');
  await page.screenshot({path: path.join(shots, 'quorvane-web-walk.png')});
});

test('while the warning from the bar is shown no key reaches the program; Esc closes it', async () => {
  const before = await picture();
  await page.click('#bar-warning');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), false, 'the notice shows');
  assert.equal(await page.$eval('#bar', (e) => e.inert), true, 'the bar behind it takes nothing');
  // Z would clear the picture and 2 draw circles on it.
  await page.keyboard.press('KeyZ');
  await page.keyboard.press('Digit2');
  await sleep(500);
  assert.equal((await picture()).sum, before.sum, 'a key reached the program under the notice');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), false, 'the notice went');
  // Esc, which would end the run, closes the notice.
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), true, 'Esc closes the notice');
  await sleep(500);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'picture', 'the run ended');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen',
               'the focus is back on the picture');
  // Space works the notice's button, and the program gets nothing of it either.
  await page.click('#bar-warning');
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#warning', (e) => e.hidden), true, 'Space on Close closes it');
  assert.equal(await page.$eval('#bar', (e) => e.inert), false, 'the bar takes clicks again');
  // Keys reach the program again: X shows the other page, a second X this one again.
  await page.keyboard.press('KeyX');
  assert.notEqual((await still('after X')).sum, before.sum, 'X did not reach the program');
  await page.keyboard.press('KeyX');
  assert.equal((await still('after X again')).sum, before.sum, 'the second X');
  assert.deepEqual(errors, []);
});

test('Z clears, T scatters pixels, X shows the other page again', async () => {
  await page.keyboard.press('KeyZ');
  const cleared = await still('after Z');
  assert.equal(cleared.lit, 0, 'Z leaves the screen clear');
  await page.keyboard.press('KeyT');
  const scattered = await still('after T');
  assert.ok(scattered.lit > 1000, `T scattered ${scattered.lit} pixels`);
  const m = await picture({mirror: {mx: 638, my: 478}});
  assert.equal(m.across + m.down, 0, 'the scatter is mirror-symmetric');
  await page.keyboard.press('KeyX');
  await still('after X');
  const back = await picture({compareWith: 'walk'});
  assert.equal(back.differ, 0, 'X shows the page the walk was drawn on, as it was');
});

test('Alt+3 is the extended key 0, 122, not also the text 3', async () => {
  // 122 acts as Z and clears the screen; a "3" delivered too would draw arcs on it.
  await page.keyboard.down('Alt');
  await page.keyboard.press('Digit3');
  await page.keyboard.up('Alt');
  await sleep(500);
  const p = await still('after Alt+3');
  assert.equal(p.lit, 0, `after Alt+3 ${p.lit} pixels are lit`);
});

test('J wipes the screen in bands of colour, in emulated time', async () => {
  // The page shows a new picture only while the wipe draws: the last one marks its end.
  const t0 = await page.evaluate(() => performance.now());
  await page.keyboard.press('KeyJ');
  let last = await page.evaluate(() => [Module.qvPage.stats.frames, performance.now()]);
  let lastChange = last[1];
  for (let quiet = 0; quiet < 10;) {
    await sleep(50);
    const now = await page.evaluate(() => [Module.qvPage.stats.frames, performance.now()]);
    if (now[0] !== last[0]) {
      lastChange = now[1];
      quiet = 0;
    } else {
      ++quiet;
    }
    last = now;
  }
  figure(`diamond wipe of 640 x 480: ${(lastChange - t0).toFixed(0)} ms from the key`);
  const wiped = await picture();
  assert.ok(wiped.lit > 640 * 480 * 0.9, `the wipe coloured ${wiped.lit} pixels`);
});

test('a page with no room draws nothing and goes on: 1 x 600 and back, then the walk', async () => {
  await page.setViewport({width: 1, height: 600});
  await sleep(500);
  await page.keyboard.press('Digit1');
  await sleep(500);
  await page.setViewport({width: 1280, height: 960});
  const before = await page.evaluate(() => Module.qvPage.stats.frames);
  await sleep(1000);
  assert.ok((await page.evaluate(() => Module.qvPage.stats.frames)) > before, 'the walk goes on');
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'picture');
  assert.deepEqual(errors, []);
});

test('behind another tab the page presents nothing; in front again it goes on', async () => {
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor('hidden', () => document.hidden, 5000);
  const hidden0 = await page.evaluate(() => Module.qvPage.stats.frames);
  await sleep(1000);
  const hidden1 = await page.evaluate(() => Module.qvPage.stats.frames);
  assert.equal(hidden1, hidden0, 'pictures presented while hidden');
  await other.close();
  await page.bringToFront();
  await waitFor('shown', () => !document.hidden, 5000);
  await sleep(500);
  assert.ok((await page.evaluate(() => Module.qvPage.stats.frames)) > hidden1, 'no picture since');
});

test('Record records the picture and its tone and offers the file when stopped', async () => {
  const folder = fs.mkdtempSync(path.join(shots, 'recording-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  await page.keyboard.press('1');
  await page.click('#bar-record');
  await waitFor('the button says it records',
                () => document.getElementById('bar-record').getAttribute('aria-pressed') === 'true' &&
                      document.body.dataset.recording === '1');
  assert.equal(await page.$eval('#bar-record', (e) => e.textContent), 'Stop recording');
  // "[" at its floor sounds the tone while it records.
  await sleep(800);
  await page.keyboard.press('BracketLeft');
  await sleep(1200);
  await page.click('#bar-record');
  await waitFor('the button back', () => document.getElementById('bar-record').textContent === 'Record');
  let file = null;
  for (let i = 0; i < 100 && !file; ++i) {
    await sleep(100);
    file = fs.readdirSync(folder).find((f) => /^quorvane-\d{8}-\d{6}\.(webm|mp4)$/.test(f)) ?? null;
  }
  assert.ok(file, `no recording was offered: ${fs.readdirSync(folder).join(', ')}`);
  const where = path.join(folder, file);
  const probe = (args) => execFileSync('ffprobe', ['-v', 'error', ...args, where]).toString().trim();
  const frames = Number(probe(['-count_frames', '-select_streams', 'v', '-show_entries',
                               'stream=nb_read_frames', '-of', 'csv=p=0']));
  figure(`recording: ${file}, ${fs.statSync(where).size} bytes, ${frames} frames`);
  assert.ok(frames >= 10, `the recording holds ${frames} frames`);
  assert.match(probe(['-show_entries', 'stream=codec_type', '-of', 'csv=p=0']), /audio/,
               'the recording has no sound track');
  const pcm = execFileSync('ffmpeg', ['-v', 'error', '-i', where, '-map', '0:a', '-f', 's16le',
                                      '-ac', '1', '-']);
  let loud = 0;
  for (let i = 0; i + 1 < pcm.length; i += 2) loud = Math.max(loud, Math.abs(pcm.readInt16LE(i)));
  assert.ok(loud > 3000, `the tone is not in the sound track (loudest ${loud})`);
  await session.detach();
});

test('Esc ends it: the canvas goes and the page shows the exact parting text', async () => {
  await page.keyboard.press('Escape');
  await waitFor('the end', () => document.body.dataset.state === 'ended');
  assert.equal(await page.$eval('#screen', (e) => e.hidden), true, 'the canvas is gone');
  assert.equal(await page.$eval('#console', (e) => e.hidden), false, 'the text screen is back');
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  assert.deepEqual(errors, []);
  await page.screenshot({path: path.join(shots, 'quorvane-web-end.png')});
});

test('Run again, below the parting text, starts a new run on a clear text screen, no reload', async () => {
  assert.equal(await page.$eval('#again', (e) => !e.hidden && document.activeElement === e), true,
               'Run again shows, with the focus');
  await page.evaluate(() => { window.qvSameDocument = true; });
  await page.click('#again');
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
  assert.equal(await text(), MENU);
  assert.equal(await page.$eval('#again', (e) => e.hidden), true, 'Run again goes');
  await answer('3');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  const help = await still('the help window of the new run');
  assert.deepEqual(help.box, {x0: 149, x1: 489, y0: 65, y1: 414});
  await page.keyboard.press('Escape');
  await waitFor('the end', () => document.body.dataset.state === 'ended');
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  assert.equal(await page.evaluate(() => window.qvSameDocument), true, 'the page was loaded anew');
  assert.deepEqual(errors, []);
  await page.close();
});

// ---- The second visit: no number ----------------------------------------------------------------

test('reloaded, an answer with no number detects the display and sounds the tone', async () => {
  await visit();
  await answer('x');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  assert.equal(await text(), `${MENU}x\nAuto-detection....\n`);
  const s = await page.evaluate(() => Module.qvPage.stats);
  // The beep: 880 Hz, sounding since the page has had keys, then silence.
  assert.deepEqual(s.tones.slice(0, 2), [{hz: 880, sounding: 880}, {hz: 0, sounding: 0}]);
  assert.notEqual(await page.evaluate(() => Module.qvPage.audioState()), 'none');
  await still('the help window');
  // Esc at the help window closes it and, as the next command, ends the program.
  await page.keyboard.press('Escape');
  await waitFor('the end', () => document.body.dataset.state === 'ended');
  assert.equal(await text(), `${MENU}x\nAuto-detection....\n${PARTING}`);
  assert.deepEqual(errors, []);
});

// ---- A random session, every present checked ---------------------------------------------------

// Keys of the program's commands (all but Esc) as the keyboard names them.
test('a random session: every changed-rectangles present equals a whole present', async () => {
  // A small generator of our own, seeded, so that a failing session can be run again.
  let seed = Number(process.env.QV_SEED ?? Date.now() % 100000);
  figure(`random session seed: ${seed} (QV_SEED)`);
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  await visit({query: '?check-presents'});
  // 640 x 350 in a window that is no multiple of it, so that the view mixes pixels too.
  await page.setViewport({width: 1000, height: 700});
  await answer('1');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  await page.keyboard.press('Digit1');
  for (let i = 0; i < 60; ++i) {
    if (i % 20 === 10) {
      // Behind another tab for a while: shown again, the page must get the whole picture.
      const other = await browser.newPage();
      await other.bringToFront();
      await sleep(400);
      await other.close();
      await page.bringToFront();
    }
    const key = COMMAND_KEYS[random(COMMAND_KEYS.length)];
    if (random(4) === 0) await page.keyboard.down('Shift');
    await page.keyboard.press(key);
    await page.keyboard.up('Shift');
    await sleep(40 + random(200));
  }
  await sleep(500);
  const s = await page.evaluate(() => Module.qvPage.stats);
  figure(`random session: ${s.checked} presents checked, ${s.rects} rectangles`);
  assert.ok(s.checked > 100, `only ${s.checked} presents checked`);
  assert.equal(s.unlike, 0, 'pixels unlike the whole frame after changed-rectangle presents');
  assert.deepEqual(errors, []);
  await page.close();
});

// ---- A phone: touch alone ----------------------------------------------------------------------

test('a phone with touch alone: from the warning to the parting text by taps', async () => {
  const fresh = await browser.createBrowserContext();
  page = await fresh.newPage();
  errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.emulate({
    viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
    userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Mobile',
  });
  await page.goto(pageUrl, {waitUntil: 'load'});
  await page.tap('#warning-go');
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
  for (const k of ['Digit3', 'Enter']) {
    await page.waitForSelector(`#keys-question [data-key="${k}"]`, {visible: true});
  }
  await page.screenshot({path: path.join(shots, 'quorvane-web-phone-question.png')});
  await page.tap('#keys-question [data-key="Digit3"]');
  await page.tap('#keys-question [data-key="Enter"]');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  const help = await still('the help window');
  assert.deepEqual(help.box, {x0: 149, x1: 489, y0: 65, y1: 414});

  // Portrait: the picture across the whole width, the keys below it, each a labelled button.
  const portrait = await screen();
  assert.deepEqual([portrait.area[2], portrait.box[2]], [1170, 1170], 'the whole width');
  assert.deepEqual(portrait.overlaps, []);
  const keys = await page.$$eval('#keys-picture [data-key]', (all) =>
    all.map((b) => [b.dataset.key, b.getAttribute('aria-label'), b.tagName]));
  for (const k of ['Escape', 'Space', 'KeyQ', 'KeyA', 'Digit1', 'KeyX', 'KeyJ']) {
    const b = keys.find((x) => x[0] === k);
    assert.ok(b && b[2] === 'BUTTON' && b[1].length > 3, `the key ${k}: ${JSON.stringify(b)}`);
  }
  assert.ok(await page.$('#bar [data-key="F11"]'), 'full screen is a key of the bar');
  await page.screenshot({path: path.join(shots, 'quorvane-web-phone-help.png')});

  // A tap on the picture closes the help window, and the walk begins.
  await page.tap('#screen');
  await sleep(1000);
  const walk = await picture();
  assert.notDeepEqual(walk.box, help.box, 'the help window is closed');
  assert.ok(walk.lit > 1000, `the walk draws (${walk.lit} pixels lit)`);
  await page.tap('#keys-picture [data-key="Digit2"]');
  await sleep(500);

  // Landscape: the keys beside the picture, the picture as tall as the page allows.
  await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
                          hasTouch: true});
  await sleep(500);
  const landscape = await screen();
  assert.deepEqual(landscape.overlaps, []);
  const [kx] = await page.$eval('#keys', (e) => [e.getBoundingClientRect().left]);
  assert.ok(kx * 3 >= landscape.area[0] + landscape.area[2], 'the keys are beside the picture');
  assert.equal(landscape.box[3], landscape.area[3], 'the picture is as tall as its area');
  await page.screenshot({path: path.join(shots, 'quorvane-web-phone-landscape.png')});
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                          hasTouch: true});

  // Esc, which ends the run, is not beside Space: a row of its own, well below it.
  const [space, esc] = await page.$$eval(
      '#keys-picture [data-key="Space"], #keys-picture [data-key="Escape"]',
      (all) => all.map((b) => b.getBoundingClientRect().toJSON()));
  assert.ok(esc.top >= space.bottom + 10, `Esc at ${JSON.stringify(esc)}, Space at ${JSON.stringify(space)}`);

  // Q passes the palette; a tap on Esc only arms it, and the pass goes on.
  await page.tap('[data-key="KeyQ"]');
  await sleep(500);
  await page.tap('[data-key="Escape"]');
  await sleep(500);
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'picture', 'one tap ended the run');
  assert.match(await page.$eval('[data-key="Escape"]', (b) => b.className + ' ' + b.textContent),
               /armed.*again/, 'the armed Esc says so');
  // A second tap sends it: it ends the pass and, as the next command, the program.
  await page.tap('[data-key="Escape"]');
  await waitFor('the end', () => document.body.dataset.state === 'ended');
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  // The parting text as an 80-column terminal shows it, scrolled sideways: every line of it is
  // one line on the page, none broken.
  const lines = await page.$eval('#text', (e) => {
    const style = getComputedStyle(e);
    return [e.getBoundingClientRect().height / parseFloat(style.lineHeight),
            document.getElementById('console').scrollWidth > document.getElementById('console').clientWidth];
  });
  const count = `${MENU}3\n${PARTING}`.split('\n').length - 1;  // it ends with a newline
  assert.equal(Math.round(lines[0]), count, 'lines of the text screen');
  assert.equal(lines[1], true, 'the text screen scrolls sideways');
  await page.screenshot({path: path.join(shots, 'quorvane-web-phone-end.png')});

  // Run again by a tap; then Esc held down ends the new run at the help window.
  await page.tap('#again');
  for (const k of ['Digit3', 'Enter']) {
    await page.waitForSelector(`#keys-question [data-key="${k}"]`, {visible: true});
    await page.tap(`#keys-question [data-key="${k}"]`);
  }
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  await still('the help window of the new run');
  const held = await page.$('#keys-picture [data-key="Escape"]');
  await held.touchStart();
  await sleep(1200);
  await held.touchEnd();
  await waitFor('the end of the new run', () => document.body.dataset.state === 'ended', 5000);
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  assert.deepEqual(errors, []);
  await fresh.close();
});

// ---- A full type-ahead queue: the Esc typed after it is never lost ------------------------------

test('20 J then Esc: the run ends with the parting text once the wipes are done', async () => {
  if (page && !page.isClosed()) await page.close();
  await visit();
  await answer('3');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  await still('the help window');
  await page.keyboard.press('Digit1');
  for (let i = 0; i < 20; ++i) await page.keyboard.press('KeyJ');
  await page.keyboard.press('Escape');
  // Up to 15 wipes of about 1.5 s each run first.
  await waitFor('the end', () => document.body.dataset.state === 'ended', 60000);
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  // The keys that found the queue full warned once with a short 1200 Hz tone, then silence.
  const tones = (await page.evaluate(() => Module.qvPage.stats.tones)).map((t) => t.hz);
  assert.deepEqual(tones.slice(0, 2), [1200, 0], `tones ${JSON.stringify(tones)}`);
  assert.deepEqual(errors, []);
});

// ---- make serve-web: the page compressed --------------------------------------------------------

// GET of `url` with these headers: the status, the headers and the bytes as sent.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers,
                                   body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

test('make serve-web sends the page gzipped, as its size is counted, and the page runs from it', async () => {
  const site = path.join(path.dirname(pagePath), 'site');
  const server = spawn(path.join(here, '../../scripts/serve-web'), ['--port', '0', site],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      server.stdout.on('data', (c) => {
        out += c;
        const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
        if (m) resolve(m[0]);
      });
      server.on('exit', (code) => reject(new Error(`scripts/serve-web ended (${code}): ${out}`)));
    });
    for (const name of ['index.html', 'quorvane.js']) {
      const bytes = fs.readFileSync(path.join(site, name));
      const r = await get(url + name, {'Accept-Encoding': 'gzip, deflate, br'});
      assert.equal(r.status, 200, name);
      assert.equal(r.headers['content-encoding'], 'gzip', `${name} is sent as it is`);
      assert.ok(zlib.gunzipSync(r.body).equals(bytes), `${name} unpacks to itself`);
      const counted = zlib.gzipSync(bytes, {level: 9}).length;
      figure(`${name} sent: ${r.body.length} bytes of ${bytes.length}`);
      // Within 1 % of the count: zlib builds differ a little in what level 9 finds.
      assert.ok(r.body.length <= counted * 1.01, `${name}: ${r.body.length} bytes sent, ${counted} counted`);
      // A client that takes no gzip gets the file itself.
      const plain = await get(url + name);
      assert.equal(plain.headers['content-encoding'], undefined);
      assert.ok(plain.body.equals(bytes), `${name} sent plain`);
    }
    assert.equal((await get(url + '../Makefile')).status, 404, 'nothing outside the page');
    assert.equal((await get(url + '%2e%2e%2fMakefile')).status, 404, 'nothing outside the page');
    page = await browser.newPage();
    errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url, {waitUntil: 'load'});
    if (await page.$eval('#warning', (e) => !e.hidden)) await page.click('#warning-go');
    await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
    assert.equal(await text(), MENU);
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    server.kill();
  }
});
