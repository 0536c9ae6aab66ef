// The page's CPU, side by side with a bare page in the same run: a benchmark, not a test. The
// bare page puts a whole 640 x 480 ImageData on a canvas that fills the window at every
// animation frame, and a least page changes one 2 x 2 rectangle at every frame; the page is
// measured walking, in a palette pass (Q), frozen (space), with
// the help window waiting, and walking while another tab is in front. All of the browser's
// processes are counted, over SECONDS each, in headless Chromium at 1280 x 960.
//
// Usage: node tests/web/bench.mjs [path/to/index.html] [SECONDS]
// QV_BENCH_HEIGHT sets the window's height (960 by default; 990 leaves the picture its exact
// double, 1280 x 960, below the page's bar).

import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {cpu, launch, sleep} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const pagePath = path.resolve(process.argv[2] ?? path.join(here, '../../build-web/index.html'));
const seconds = Number(process.argv[3] ?? 6);

// A page with one canvas of w x h pixels, shown with the CSS `style`, whose image is filled
// with a new colour at every animation frame and put by putImageData(image, `put`).
const canvasPage = (w, h, style, options, put) => `<!DOCTYPE html><html>
<body style="margin:0;background:#000;overflow:hidden">
<canvas id="c" width="${w}" height="${h}" style="display:block;${style}"></canvas><script>
const c = document.getElementById('c').getContext('2d'${options});
const image = c.createImageData(${w}, ${h});
const px = new Uint32Array(image.data.buffer);
let n = 0;
(function frame() {
  px.fill(0xff000000 | (n++ & 0xff) << 8);
  c.putImageData(image, ${put});
  requestAnimationFrame(frame);
})();
</script></body></html>`;

const BARE = canvasPage(640, 480, 'width:100vw;height:100vh;image-rendering:pixelated', '',
                        '0, 0');

// The least a picture that changes at every frame costs here: a small canvas, shown at its
// size, in which one 2 x 2 rectangle is put at every animation frame. Whatever the page does,
// a frame with a change costs the browser about this much on top of the program's own work.
const LEAST = canvasPage(160, 120, '', ', {alpha: false}', '0, 0, n % 150, n % 110, 2, 2');

const browser = await launch(1280, Number(process.env.QV_BENCH_HEIGHT ?? 960));
try {
  // The bare page, before and after the page, so that a machine whose load drifts shows it.
  async function bare(html = BARE) {
    const tab = await browser.newPage();
    await tab.setContent(html);
    await sleep(1000);
    const c = await cpu(browser, tab, seconds);
    await tab.close();
    return c.browser;
  }
  const bareBefore = await bare();
  const least = await bare(LEAST);

  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    localStorage.setItem('quorvane.warning-accepted', '1');
  });
  await tab.goto(pathToFileURL(pagePath).href, {waitUntil: 'load'});
  await tab.waitForFunction(() => !document.getElementById('answer').hidden);
  await tab.type('#answer', '3');
  await tab.keyboard.press('Enter');
  await tab.waitForFunction(() => document.body.dataset.state === 'picture');
  await sleep(1500);
  const figures = {};
  figures['help waiting'] = await cpu(browser, tab, seconds);
  await tab.keyboard.press('Digit1');
  await sleep(1000);
  figures.walking = await cpu(browser, tab, seconds);
  const other = await browser.newPage();
  await other.bringToFront();
  await sleep(1000);
  const hidden = await tab.evaluate(() => document.hidden);
  figures[`walking, hidden (${hidden ? 'hidden' : 'NOT hidden'})`] = await cpu(browser, tab, seconds);
  await other.close();
  await tab.bringToFront();
  await sleep(500);
  await tab.keyboard.press('KeyQ');
  await sleep(1000);
  figures['palette pass (Q)'] = await cpu(browser, tab, seconds);
  // Space ends the pass and, as the next command, freezes the picture.
  await tab.keyboard.press('Space');
  await sleep(1000);
  figures.frozen = await cpu(browser, tab, seconds);
  await tab.keyboard.press('Escape');
  await tab.close();

  const bareAfter = await bare();
  const bareCpu = (bareBefore + bareAfter) / 2;
  console.log(`bare page: ${bareBefore.toFixed(1)} % and ${bareAfter.toFixed(1)} % of a core ` +
              `(all the browser's processes), ${seconds} s each`);
  console.log(`${'least change a frame (2x2 of 160x120)'.padEnd(34)} ` +
              `${(least / bareCpu).toFixed(2)} x the bare page (browser ${least.toFixed(1)} %)`);
  for (const [name, c] of Object.entries(figures)) {
    console.log(`${name.padEnd(34)} ${(c.browser / bareCpu).toFixed(2)} x the bare page ` +
                `(browser ${c.browser.toFixed(1)} %, page's main thread ${c.page.toFixed(1)} %)`);
  }
} finally {
  await browser.close();
}
