// The page's CPU in a browser: build/web/moravel.html running (after Ctrl+B) against the same
// page stopped with a bare 10 ms timer that draws nothing, in two headless chromiums side by
// side, sampled over the same seconds ROUNDS times. A third browser shows what the browser's
// frames alone cost: the same page stopped, with a timer that changes one 8 px square every
// 10 ms. CPU is that of each browser's whole process tree (browser, renderer, GPU and utility
// processes). Writes its section into
// docs/performance.md between <!-- web --> and <!-- /web -->.
//   node bench/web_cpu.mjs [PAGE]     default build/web/moravel.html
//   SECONDS_PER_SAMPLE (default 4) and ROUNDS (default 5) set the samples.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch } from '../apps/web/tests/browser.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const pageFile = path.resolve(process.argv[2] ?? path.join(root, 'build/web/moravel.html'));
const seconds = Number(process.env.SECONDS_PER_SAMPLE ?? 4);
const rounds = Number(process.env.ROUNDS ?? 5);
// Linux's USER_HZ, the unit of /proc/PID/stat's times.
const ticksPerSecond = 100;

// utime + stime of a process and all its descendants, in clock ticks.
function treeTicks(pid) {
  const parents = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [candidate, time] of times) {
    for (let at = candidate; at > 1; at = parents.get(at) ?? 0) {
      if (at === pid) {
        total += time;
        break;
      }
    }
  }
  return total;
}

// Counts the ticks that put pixels on a canvas: the first putImageData of each task.
const kCountTicks = `(() => {
  window.benchTicks = 0;
  let inTask = false;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (!inTask) { ++benchTicks; inTask = true; queueMicrotask(() => { inTask = false; }); }
    return put.apply(this, args);
  };
})()`;

// One 8 px square whose colour changes every 10 ms: the browser makes a frame for each change
// it shows, as it does for the running demonstration's canvas.
const kChangingSquare = `(() => {
  const square = document.createElement('div');
  Object.assign(square.style, { position: 'fixed', left: '0', top: '0', width: '8px',
                                height: '8px', background: '#000' });
  document.body.append(square);
  let on = false;
  setInterval(() => { on = !on; square.style.background = on ? '#fff' : '#000'; }, 10);
})()`;

async function open(browser) {
  const page = await browser.newPage();
  await page.viewport(1024, 700);
  await page.open(pathToFileURL(pageFile).href);
  await page.until("document.querySelector('.mv-window:not([hidden]) canvas')");
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const running = await launch();
const bare = await launch();
const square = await launch();
try {
  const demonstration = await open(running);
  await demonstration.evaluate(kCountTicks);
  await demonstration.key('Ctrl+B');
  const timer = await open(bare);
  await timer.evaluate('setInterval(() => {}, 10)');
  const changing = await open(square);
  await changing.evaluate(kChangingSquare);
  await sleep(1000);  // past the start-up of both

  const samples = [];
  for (let round = 0; round < rounds; ++round) {
    const start = [treeTicks(running.pid), treeTicks(bare.pid), process.hrtime.bigint(),
                   await demonstration.evaluate('benchTicks'), treeTicks(square.pid)];
    await sleep(seconds * 1000);
    const end = [treeTicks(running.pid), treeTicks(bare.pid), process.hrtime.bigint(),
                 await demonstration.evaluate('benchTicks'), treeTicks(square.pid)];
    const wall = Number(end[2] - start[2]) / 1e9;
    samples.push({ running: (end[0] - start[0]) / ticksPerSecond / wall,
                   bare: (end[1] - start[1]) / ticksPerSecond / wall,
                   ticks: (end[3] - start[3]) / wall,
                   square: (end[4] - start[4]) / ticksPerSecond / wall });
  }
  const ratios = samples.map((s) => s.running / s.bare).sort((a, b) => a - b);
  const ratio = median(ratios);
  const squareRatios = samples.map((s) => s.square / s.bare).sort((a, b) => a - b);
  const ofSquare = samples.map((s) => s.running / s.square).sort((a, b) => a - b);
  const percent = (value) => `${(value * 100).toFixed(1)}%`;
  const section = [
    '<!-- web -->',
    '## The page in a browser',
    '',
    `Measured ${new Date().toISOString().slice(0, 10)} on ${os.cpus().length} cores by ` +
      '`bench/web_cpu.mjs` in headless chromium (software rendering, `--disable-gpu`), viewport ' +
      '1024 x 700. Three browsers run side by side and are sampled over the same ' +
      `${seconds} s, ${rounds} times: one shows moravel.html running (after Ctrl+B), another ` +
      'the same page stopped with a bare 10 ms timer that draws nothing, and the third the same ' +
      'page stopped with a timer that changes the colour of one 8 px square every 10 ms, which ' +
      'shows what the browser\'s own frames cost when anything on a page changes that often. ' +
      'CPU is the share of one ' +
      'core taken by each browser\'s whole process tree; the ratio is the median of the rounds\' ' +
      'ratios.',
    '',
    '| figure | measured | against | goal |',
    '|---|---|---|---|',
    `| CPU while running | ${percent(median(samples.map((s) => s.running)))} | ` +
      `${ratio.toFixed(2)}x the bare timer's ${percent(median(samples.map((s) => s.bare)))} ` +
      `(rounds ${ratios[0].toFixed(2)}x to ${ratios[ratios.length - 1].toFixed(2)}x) | <= 3x |`,
    `| CPU of the changing square | ${percent(median(samples.map((s) => s.square)))} | ` +
      `${median(squareRatios).toFixed(2)}x the bare timer (rounds ${squareRatios[0].toFixed(2)}x ` +
      `to ${squareRatios[squareRatios.length - 1].toFixed(2)}x); the running page is ` +
      `${median(ofSquare).toFixed(2)}x it (${ofSquare[0].toFixed(2)}x to ` +
      `${ofSquare[ofSquare.length - 1].toFixed(2)}x) | |`,
    `| ticks a second while running | ${median(samples.map((s) => s.ticks)).toFixed(1)} | ` +
      '100 nominal | >= 95 |',
    `| size of moravel.html | ${(fs.statSync(pageFile).size / 1024).toFixed(0)} KiB | | |`,
    '',
    'Reproduce: `make web && node bench/web_cpu.mjs`.',
    '<!-- /web -->',
  ].join('\n');
  console.log(section);
  const file = path.join(root, 'docs', 'performance.md');
  let text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '# Performance\n';
  if (text.includes('<!-- web -->') && text.includes('<!-- /web -->')) {
    text = text.split('<!-- web -->')[0] + section + text.split('<!-- /web -->')[1];
  } else {
    text = text.trimEnd() + '\n\n' + section + '\n';
  }
  fs.writeFileSync(file, text);
} finally {
  await running.close();
  await bare.close();
  await square.close();
}
