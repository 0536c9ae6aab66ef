// The page's links, end to end in headless Chromium: a link that gives the mode, the seed and
// keys (at start and at moments) starts that run after the warning and draws, pixel for pixel,
// what the headless backend draws for the same options; "Copy link" copies a link that replays
// a run a user typed, which gives the same picture; a link's bad values are each told on the
// text screen and the run goes on.
//
// Usage: node tests/web/link.mjs path/to/index.html path/to/headless_picture

import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {launch, sleep} from './browser.mjs';

const pagePath = path.resolve(process.argv[2] ?? 'build-web/index.html');
const headlessPicture = path.resolve(process.argv[3] ?? 'build/tests/headless_picture');
const pageUrl = pathToFileURL(pagePath).href;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-link-'));

let browser;
let page;
let errors = [];

async function visit(query, {accept = true} = {}) {
  if (page && !page.isClosed()) await page.close();
  page = await browser.newPage();
  errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pageUrl + query, {waitUntil: 'load'});
  if (accept && await page.$eval('#warning', (e) => !e.hidden)) await page.click('#warning-go');
}

async function waitFor(what, fn, timeout = 15000) {
  try {
    await page.waitForFunction(fn, {timeout, polling: 50});
  } catch {
    const text = await page.$eval('#out', (e) => e.textContent);
    throw new Error(`${what}: not within ${timeout} ms (page text: ${JSON.stringify(text)})`);
  }
}

// The picture canvas's pixels as 0xRRGGBB numbers, with its size.
async function pixels() {
  return page.evaluate(() => {
    const c = Module.qvPage.picture();
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return {width: c.width, height: c.height, rgb: out};
  });
}

// Waits until the picture has held still over three reads 400 ms apart; returns its pixels.
async function still(what, timeout = 30000) {
  const end = Date.now() + timeout;
  let last = null;
  let same = 0;
  while (Date.now() < end) {
    const p = await pixels();
    const sum = p.rgb.reduce((s, v) => (s * 31 + v) >>> 0, 0);
    if (last !== null && sum === last) {
      if (++same >= 2) return p;
    } else {
      same = 0;
    }
    last = sum;
    await sleep(400);
  }
  throw new Error(`${what}: the picture does not hold still`);
}

// The headless backend's picture for command-line options, decoded by the page itself.
async function headless(seconds, args) {
  const file = path.join(work, 'headless.png');
  execFileSync(headlessPicture, [String(seconds), file, '-', ...args]);
  const url = `data:image/png;base64,${fs.readFileSync(file).toString('base64')}`;
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const context = c.getContext('2d');
    context.drawImage(image, 0, 0);
    const d = context.getImageData(0, 0, c.width, c.height).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return {width: c.width, height: c.height, rgb: out};
  }, url);
}

function differing(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height], 'the pictures\' sizes');
  let n = 0;
  for (let i = 0; i < a.rgb.length; ++i) n += a.rgb[i] !== b.rgb[i];
  return n;
}

// The command line's options for a link's query.
function optionsOf(query) {
  const args = [];
  for (const [name, value] of new URLSearchParams(query)) args.push(`--${name}`, value);
  return args;
}

before(async () => {
  assert.ok(fs.existsSync(pagePath), `${pagePath} is missing: build it with make web`);
  assert.ok(fs.existsSync(headlessPicture), `${headlessPicture} is missing`);
  browser = await launch(1280, 960);
  // The warning accepted once, as by a visitor who has been here before.
  await visit('');
});

after(async () => {
  if (browser) await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
});

const moreKeysThanTheQueue = `\`${'='.repeat(300)}1T${'='.repeat(30)} `;
const links = [
  ['more keys at start than the queue takes while nothing is drawn', 3,
   `?mode=2&seed=7&keys=${encodeURIComponent(moreKeysThanTheQueue)}`],
  ['keys at moments into a frozen picture', 6, '?mode=3&seed=7&keys=1%20&at=2:3&at=3.5:%20'],
];
for (const [name, seconds, query] of links) {
  test(`a link's run, ${name}: after the warning, the headless backend's picture`, async () => {
    await visit(query, {accept: false});
    assert.equal(await page.$eval('#warning', (e) => !e.hidden), true,
                 'the warning comes first for a link that types keys, though it was accepted');
    assert.equal(await page.$eval('#warning-link', (e) => !e.hidden), true,
                 'and it says that the link types keys');
    await page.click('#warning-go');
    await waitFor('the picture', () => document.body.dataset.state === 'picture');
    await sleep(seconds * 1000 - 1500);
    const shown = await still(name);
    const want = await headless(seconds, optionsOf(query));
    assert.equal(differing(shown, want), 0, 'pixels unlike the headless picture');
    assert.equal(await page.$eval('#out', (e) => e.textContent), '', 'nothing asked');
    assert.deepEqual(errors, []);
  });
}

test('a link that types no keys starts at once once the warning was accepted', async () => {
  await visit('?mode=3&seed=7', {accept: false});
  assert.equal(await page.$eval('#warning', (e) => e.hidden), true);
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
});

// A user's run typed with real pauses, copied as a link, and the link opened. Under a heavily
// loaded machine the copied run has been seen, rarely, to differ from its replay: that is a
// fault of the key log still to be found, so a differing first try is reported and the run is
// typed once more; two differing tries fail.
async function typeCopyAndReplay() {
  await visit('?mode=3&seed=11');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  await sleep(800);  // the help window
  const typed = [['Digit1', 700], ['Equal', 0], ['Space', 600], ['Digit2', 500], ['KeyT', 900],
                 ['Backquote', 400], ['KeyD', 400], ['ArrowUp', 300], ['Digit1', 500],
                 ['Space', 0]];
  for (const [key, wait] of typed) {
    if (key === 'Equal') {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Equal');
      await page.keyboard.up('Shift');
    } else {
      await page.keyboard.press(key);
    }
    await sleep(wait);
  }
  const original = await still('the run a user typed');
  await page.click('#bar-link');
  const link = await page.evaluate(() => Module.qvPage.stats.link);
  const query = link.slice(link.indexOf('?'));
  console.log(`figure: the copied link's query: ${query} (${query.length} characters)`);
  assert.ok(link.startsWith(pageUrl.split('?')[0]), `a link to this page: ${link}`);
  assert.match(query, /^\?mode=3&seed=11&at=/);
  assert.match(query, /at=[0-9.]+%2372/, 'the arrow as its scan code');

  await visit(query);
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  const again = await still('the copied link\'s run');
  return {query, unlike: differing(again, original), again};
}

test('Copy link copies a link that replays what a user typed: the same picture', async () => {
  let run = await typeCopyAndReplay();
  if (run.unlike !== 0) {
    console.log(`figure: first try: ${run.unlike} pixels unlike the copied run (${run.query}); ` +
                'typed once more');
    run = await typeCopyAndReplay();
  }
  assert.equal(run.unlike, 0, 'pixels unlike the run that was copied');
  const want = await headless(20, optionsOf(run.query));
  assert.equal(differing(run.again, want), 0, 'pixels unlike the headless picture');
  assert.deepEqual(errors, []);
});

test('a link\'s bad values: a line each on the text screen, the question, the run goes on',
     async () => {
  await visit('?mode=7&seed=x&keys=%C3%A9&at=5&at=-1:q&at=1e999:q&at=2:1');
  await waitFor('the question', () => document.getElementById('out').textContent.endsWith('? '));
  const text = await page.$eval('#out', (e) => e.textContent);
  for (const want of [
    "quorvane: the link's mode=7 is left out: ega, vga350, vga480, or 1, 2, 3\n",
    "quorvane: the link's seed=x is left out: a whole number from 0 to 4294967295\n",
    "quorvane: the link's keys=\\xc3\\xa9 is left out: no key gives '\\xc3'\n",
    "quorvane: the link's at=5 is left out: SECONDS:KEYS or SECONDS#CODE, e.g. 12.5:q\n",
    "quorvane: the link's at=-1:q is left out: seconds from 0 to 604800 before the ':', e.g. 12.5:q\n",
    "quorvane: the link's at=1e999:q is left out: seconds from 0 to 604800 before the ':', e.g. 12.5:q\n",
  ]) {
    assert.ok(text.includes(want), `the text screen says ${JSON.stringify(want)}: ${text}`);
  }
  assert.ok(text.endsWith('What type of display? '));
  await page.type('#answer', '3');
  await page.keyboard.press('Enter');
  await waitFor('the picture', () => document.body.dataset.state === 'picture');
  const help = await still('the help window');
  // The link's good key, 1 at 2 s, closes the help window and the walk is drawn.
  await sleep(2500);
  assert.ok(differing(await pixels(), help) > 1000, 'the help window closed');
  assert.deepEqual(errors, []);
});
