// What the browser tests share: finding Debian's Chromium (never downloaded), starting it
// headless at a size, and the CPU time that all of its processes have used.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

// QV_CHROMIUM, or the first `chromium` on PATH, or /usr/bin/chromium.
export function findChromium() {
  if (process.env.QV_CHROMIUM) return process.env.QV_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

export async function launch(width = 1280, height = 960) {
  const args = [`--window-size=${width},${height}`, '--autoplay-policy=user-gesture-required'];
  // Chromium's sandbox refuses to start as root; as any other user it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    defaultViewport: {width, height},
  });
}

const ticksPerSecond =
    Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}).trim()) || 100;

// The CPU seconds (user and system) of the browser's process and all its descendants, from
// /proc.
export function browserCpuSeconds(browser) {
  const root = browser.process().pid;
  const tree = new Set([root]);
  const stats = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      stats.push({pid: Number(entry), ppid: Number(fields[1]),
                  ticks: Number(fields[11]) + Number(fields[12])});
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
  let ticks = 0;
  for (const s of stats) {
    if (tree.has(s.pid)) ticks += s.ticks;
  }
  return ticks / ticksPerSecond;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The share of one core that `page`'s main thread (its task time, from the DevTools protocol)
// and the whole browser used over `seconds` of real time, in percent.
export async function cpu(browser, page, seconds) {
  const m0 = await page.metrics();
  const b0 = browserCpuSeconds(browser);
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const m1 = await page.metrics();
  const b1 = browserCpuSeconds(browser);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  return {
    page: (100 * (m1.TaskDuration - m0.TaskDuration)) / wall,
    browser: (100 * (b1 - b0)) / wall,
  };
}

// The picture's area as the user sees it, from a screenshot: the area's place in device pixels,
// the 4:3 box the picture fills in it, whether the bars around the box are black and the box is
// lit, where the box is an exact multiple of the picture how many of its pixels are not a copy
// of the picture pixel they stand for, and whether the page's bar or keys overlap the area.
export async function screenOf(page) {
  const shot = await page.screenshot({encoding: 'base64'});
  return page.evaluate(async (shot) => {
    const ratio = window.devicePixelRatio || 1;
    const r = document.getElementById('screen').getBoundingClientRect();
    // Each edge rounded to its device pixel, so that an area below a bar of a fractional height
    // ends where the page does.
    const [ax, ay] = [Math.round(r.left * ratio), Math.round(r.top * ratio)];
    const [aw, ah] = [Math.round(r.right * ratio) - ax, Math.round(r.bottom * ratio) - ay];
    const image = new Image();
    image.src = `data:image/png;base64,${shot}`;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const cx = c.getContext('2d');
    cx.drawImage(image, 0, 0);
    const sd = cx.getImageData(0, 0, c.width, c.height).data;
    const p = Module.qvPage.picture();
    const pd = p.getContext('2d').getImageData(0, 0, p.width, p.height).data;
    let bw = aw;
    let bh = Math.floor((aw * 3) / 4);
    if (bh > ah) {
      bh = ah;
      bw = Math.floor((ah * 4) / 3);
    }
    const bx = (aw - bw) >> 1;
    const by = (ah - bh) >> 1;
    let barLit = 0;
    let boxLit = 0;
    let notCopies = null;
    const kx = bw / p.width;
    const ky = bh / p.height;
    const exact = Number.isInteger(kx) && Number.isInteger(ky);
    if (exact) notCopies = 0;
    for (let y = 0; y < ah; ++y) {
      for (let x = 0; x < aw; ++x) {
        const i = ((ay + y) * c.width + ax + x) * 4;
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
    const overlaps = [];
    for (const id of ['bar', 'keys']) {
      const e = document.getElementById(id);
      if (e.hidden || getComputedStyle(e).display === 'none') continue;
      const o = e.getBoundingClientRect();
      if (o.left < r.right && r.left < o.right && o.top < r.bottom && r.top < o.bottom) {
        overlaps.push(id);
      }
    }
    return {area: [ax, ay, aw, ah], box: [bx, by, bw, bh], barLit, boxLit, notCopies, overlaps};
  }, shot);
}
