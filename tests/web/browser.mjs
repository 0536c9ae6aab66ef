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
