// The browser build end to end: build-web/index.html opened from the disk in headless
// Chromium, driven through the DevTools protocol. The menu in the page's text, the answer typed
// there, the help window on the canvas, the walk's mirror symmetry read back from the canvas,
// T, Z, X and an Alt key, Esc and the parting text; then a second visit that answers with no
// number: the auto-detection notice and its tone. Prints the page's figures as it goes.
//
// Usage: node tests/web/e2e.mjs [path/to/index.html]
// The browser is /usr/bin/chromium, or QV_CHROMIUM, or the first `chromium` on PATH; no browser
// is ever downloaded.

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const pagePath = path.resolve(process.argv[2] ?? path.join(here, '../../build-web/index.html'));
const pageUrl = pathToFileURL(pagePath).href;

const PARTING = `Seriously though, we're a bit strapped this month.
Send us a gift in return for this fine product.
Smokes, tapes, money, kugerands, twigs, fine inscense,
money, guitars, friends, whatever you can spare.
Enjoy it.

     Dovin Corvash
     1407 Larkspur Lane
     Fennimore, WI 53809

P.S. - please, please, please, we are starving college
       students with no shame.  send gift today, it's easy.

P.P.S. - this is untested in color or VGA, please let me know
         how it turns out.
`;
const MENU = `1 - EGA   640 x 350 x 16
2 - VGA   640 x 350
3 - VGA   640 x 480

What type of display? `;

function findChromium() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

function figure(text) {
  console.log(`figure: ${text}`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The browser and the page ------------------------------------------------------------------

let browser;
let page;
let errors = [];

async function visit() {
  page = await browser.newPage();
  errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl, {waitUntil: 'load'});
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
        const c = document.getElementById('picture');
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

// The page's CPU over a stretch of real time: the renderer's main thread (the program and the
// drawing, from the DevTools protocol's task time) and every process of the browser (from
// /proc), each as a share of one core.
function browserCpuSeconds() {
  const root = browser.process().pid;
  const tree = new Set([root]);
  let ticks = 0;
  const stats = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      stats.push({pid: Number(entry), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
    } catch {
      // gone meanwhile
    }
  }
  for (let grew = true; grew;) {
    grew = false;
    for (const s of stats) {
      if (!tree.has(s.pid) && tree.has(s.ppid)) {
        tree.add(s.pid);
        grew = true;
      }
    }
  }
  for (const s of stats) {
    if (tree.has(s.pid)) ticks += s.ticks;
  }
  const hz = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).trim()) || 100;
  return ticks / hz;
}

async function cpu(seconds) {
  const m0 = await page.metrics();
  const b0 = browserCpuSeconds();
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const m1 = await page.metrics();
  const b1 = browserCpuSeconds();
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  return {
    page: (100 * (m1.TaskDuration - m0.TaskDuration)) / wall,
    browser: (100 * (b1 - b0)) / wall,
  };
}

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: build it with make web`);
  const args = ['--window-size=1280,960', '--autoplay-policy=user-gesture-required'];
  // Chromium's sandbox refuses to start as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    defaultViewport: {width: 1280, height: 960},
  });
});

after(async () => {
  if (browser) await browser.close();
});

// ---- The first visit: answer 3 ---------------------------------------------------------------

test('the page and its size', () => {
  const dir = path.dirname(pagePath);
  let raw = 0;
  let gz = 0;
  for (const name of ['index.html', 'quorvane.js']) {
    const bytes = fs.readFileSync(path.join(dir, name));
    raw += bytes.length;
    const zipped = zlib.gzipSync(bytes, {level: 9}).length;
    gz += zipped;
    figure(`${name}: ${bytes.length} bytes, ${zipped} gzipped`);
  }
  figure(`page: ${raw} bytes, ${gz} gzipped`);
  // One file of program, the WebAssembly inside it: nothing else to fetch from the disk.
  assert.deepEqual(fs.readdirSync(dir).filter((f) => /\.(wasm|data|mem)$/.test(f)), []);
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
  const help = await still('the help window');
  assert.equal(help.width, 640);
  assert.equal(help.height, 480);
  assert.deepEqual(help.box, {x0: 149, x1: 489, y0: 65, y1: 414});
  // Mostly white inside, with its text and border in colour.
  const area = (489 - 149 + 1) * (414 - 65 + 1);
  assert.ok(help.white > area / 2 && help.white < area, `${help.white} white pixels of ${area}`);
  await page.screenshot({path: path.join(process.env.QV_SHOTS ?? '/tmp', 'quorvane-web-help.png')});
});

// The screen canvas as the user sees it: its size, the 4:3 box the picture fills, whether the
// bars around the box are black and the box is lit, and, where the box is an exact multiple of
// the picture, how many of its pixels are not a copy of the picture pixel they stand for.
async function screen() {
  return page.evaluate(() => {
    const s = document.getElementById('screen');
    const p = document.getElementById('picture');
    const sd = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
    const pd = p.getContext('2d').getImageData(0, 0, p.width, p.height).data;
    let bw = s.width;
    let bh = Math.floor((s.width * 3) / 4);
    if (bh > s.height) {
      bh = s.height;
      bw = Math.floor((s.height * 4) / 3);
    }
    const bx = (s.width - bw) >> 1;
    const by = (s.height - bh) >> 1;
    let barLit = 0;
    let boxLit = 0;
    let notCopies = null;
    const kx = bw / p.width;
    const ky = bh / p.height;
    const exact = Number.isInteger(kx) && Number.isInteger(ky);
    if (exact) notCopies = 0;
    for (let y = 0; y < s.height; ++y) {
      for (let x = 0; x < s.width; ++x) {
        const i = (y * s.width + x) * 4;
        const lit = sd[i] | sd[i + 1] | sd[i + 2];
        const inBox = x >= bx && x < bx + bw && y >= by && y < by + bh;
        if (!inBox) {
          if (lit) ++barLit;
          continue;
        }
        if (lit) ++boxLit;
        if (exact) {
          const j = (Math.floor((y - by) / ky) * p.width + Math.floor((x - bx) / kx)) * 4;
          if (sd[i] !== pd[j] || sd[i + 1] !== pd[j + 1] || sd[i + 2] !== pd[j + 2]) ++notCopies;
        }
      }
    }
    return {width: s.width, height: s.height, box: [bx, by, bw, bh], barLit, boxLit, notCopies};
  });
}

test('the picture fills the browser window at 4:3, crisp, letterboxed as it resizes', async () => {
  const full = await screen();
  assert.deepEqual([full.width, full.height, full.box], [1280, 960, [0, 0, 1280, 960]]);
  assert.equal(full.notCopies, 0, 'at twice the picture every pixel is a whole 2x2 block');
  await page.setViewport({width: 1200, height: 600});
  await waitFor('the resize', () => document.getElementById('screen').width === 1200);
  const wide = await screen();
  assert.deepEqual(wide.box, [200, 0, 800, 600]);
  assert.equal(wide.barLit, 0, 'the bars are black');
  assert.ok(wide.boxLit > 50000, `the box shows the picture (${wide.boxLit} pixels lit)`);
  await page.screenshot({path: path.join(process.env.QV_SHOTS ?? '/tmp', 'quorvane-web-wide.png')});
  // On a display of two device pixels to the CSS pixel the canvas is drawn in device pixels.
  await page.setViewport({width: 640, height: 480, deviceScaleFactor: 2});
  await waitFor('the dense display', () => document.getElementById('screen').width === 1280);
  const dense = await screen();
  assert.deepEqual([dense.width, dense.height, dense.notCopies], [1280, 960, 0]);
  await page.setViewport({width: 1280, height: 960});
  await waitFor('the resize back', () => document.getElementById('screen').clientWidth === 1280);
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
  await page.screenshot({path: path.join(process.env.QV_SHOTS ?? '/tmp', 'quorvane-web-walk.png')});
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

test('Esc ends it: the canvas goes and the page shows the exact parting text', async () => {
  await page.keyboard.press('Escape');
  await waitFor('the end', () => document.body.dataset.state === 'ended');
  assert.equal(await page.$eval('#screen', (e) => e.hidden), true, 'the canvas is gone');
  assert.equal(await page.$eval('#console', (e) => e.hidden), false, 'the text screen is back');
  assert.equal(await text(), `${MENU}3\n${PARTING}`);
  assert.deepEqual(errors, []);
  await page.screenshot({path: path.join(process.env.QV_SHOTS ?? '/tmp', 'quorvane-web-end.png')});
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
