// What the page tests share: opening the page in a fresh browser, reading its windows and its
// canvas as any page is read, and the probe's view of the same screen for comparison.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { findChromium, launch } from './browser.mjs';

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}

export const pageFile = path.resolve(option('--page') ?? 'build/web/moravel.html');
export const probe = option('--probe') ?? 'build/release/bin/moravel-probe';
export const artefacts = path.resolve(option('--artefacts') ?? 'build/web/artefacts');
export const pageUrl = pathToFileURL(pageFile).href;

// ctest counts 77 as skipped.
if (!findChromium()) {
  console.log('# SKIP: no chromium to open the page in');
  process.exit(77);
}
if (!fs.existsSync(pageFile)) {
  console.error(`${pageFile} is missing: make web builds it`);
  process.exit(1);
}

// The decoration the page draws around the main window, as the probe's frame command takes it.
export const kFrame = [4, 46, 4, 4];
export const kStage = [24, 186, 239];

export { launch };

// A page opened from file:// with the network switched off, its requests recorded.
export async function openPage(browser, { width = 1024, height = 700, scale = 1 } = {}) {
  const page = await browser.newPage();
  page.requests = [];
  page.errors = [];
  page.onEvent('Network.requestWillBeSent', (event) => page.requests.push(event.request.url));
  page.onEvent('Runtime.exceptionThrown', (event) => page.errors.push(
    event.exceptionDetails.exception?.description ?? event.exceptionDetails.text));
  await page.send('Network.emulateNetworkConditions', {
    offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.viewport(width, height, scale);
  await page.open(pageUrl);
  await untilOpen(page);
  return page;
}

export function untilOpen(page) {
  return page.until("document.querySelector('.mv-window:not([hidden]) canvas')");
}

// The windows on the page, main first: outer rectangles in CSS pixels.
export function windowRects(page) {
  return page.evaluate(`[...document.querySelectorAll('.mv-window:not([hidden])')].map((w) => {
    const r = w.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height,
             title: w.querySelector('.mv-title').textContent };
  })`);
}

// The main window's client area as its canvas holds it: RGB bytes, rows top-down.
export async function clientPixels(page) {
  const { width, height, data } = await page.evaluate(`(() => {
    const canvas = document.querySelector('.mv-window canvas');
    const client = canvas.parentElement;
    const width = client.clientWidth, height = client.clientHeight;
    const rgba = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 0x8000) {
      text += String.fromCharCode(...rgba.subarray(i, i + 0x8000));
    }
    return { width, height, data: btoa(text) };
  })()`);
  const rgba = Buffer.from(data, 'base64');
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return { width, height, rgb };
}

// The state of a menu item as the page shows it, by its caption as shown ("开始（B）").
export function menuItem(page, caption) {
  return page.evaluate(`(() => {
    const item = [...document.querySelectorAll('.mv-window .mv-item')]
      .find((e) => e.querySelector('.mv-text').textContent === ${JSON.stringify(caption)});
    if (!item) return null;
    return { visible: !item.hidden, checked: item.classList.contains('mv-checked'),
             enabled: !item.classList.contains('mv-disabled') };
  })()`);
}

// Where to click on something the user sees: a menu of the menu bar by the start of its
// caption, a menu item by its caption, or any element by a selector.
export async function centreOf(page, what, text = '') {
  const point = await page.evaluate(`(() => {
    const text = ${JSON.stringify(text)};
    const candidates = ${JSON.stringify(what)} === 'menu'
      ? [...document.querySelectorAll('.mv-top')].filter((e) => e.textContent.startsWith(text))
      : ${JSON.stringify(what)} === 'item'
      ? [...document.querySelectorAll('.mv-text')].filter((e) => e.textContent === text)
      : [...document.querySelectorAll(${JSON.stringify(what)})]
          .filter((e) => e.textContent.startsWith(text));
    const found = candidates.find((e) => e.getClientRects().length);
    if (!found) return null;
    const r = found.getClientRects()[0];
    return { x: r.left + Math.min(r.width / 2, 20), y: r.top + r.height / 2 };
  })()`);
  if (!point) throw new Error(`nothing to click: ${what} "${text}"`);
  return point;
}

// Resolves after `count` animation frames: time for timers to fire, measured in events.
export function frames(page, count) {
  return page.evaluate(`new Promise((resolve) => {
    let left = ${count};
    const next = () => (--left <= 0 ? resolve(true) : requestAnimationFrame(next));
    requestAnimationFrame(next);
  })`);
}

function readBmp(file) {
  const bytes = fs.readFileSync(file);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  if (bits !== 24 && bits !== 32) throw new Error(`${file}: ${bits} bits a pixel`);
  const height = Math.abs(rawHeight);
  const step = bits / 8;
  const stride = Math.ceil((width * step) / 4) * 4;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = offset + (rawHeight < 0 ? y : height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const at = row + x * step;
      const o = (y * width + x) * 3;
      rgb[o] = bytes[at + 2];
      rgb[o + 1] = bytes[at + 1];
      rgb[o + 2] = bytes[at];
    }
  }
  return { width, height, rgb };
}

// Runs the probe on a screen of the viewport's size with the page's decoration. `steps` are
// script lines; each "dump" among them gives one picture, each "state" one parsed object.
export function runProbe(viewport, steps) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'moravel-probe-'));
  try {
    const dumps = [];
    const lines = [`screen ${viewport.width * 15} ${viewport.height * 15} 15 15`,
                   `frame ${kFrame.join(' ')}`];
    for (const step of steps) {
      if (step === 'dump') {
        const file = path.join(work, `dump-${dumps.length}.bmp`);
        dumps.push(file);
        lines.push(`dump window ${file}`);
      } else {
        lines.push(step);
      }
    }
    const out = execFileSync(probe, [], { input: lines.join('\n') + '\n', encoding: 'utf8' });
    return { pictures: dumps.map(readBmp),
             states: out.split('\n').filter((line) => line.startsWith('{"ticks"'))
               .map((line) => JSON.parse(line)) };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// The first pixel where two pictures differ, or null when they are the same.
export function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return `sizes differ: ${a.width} x ${a.height} against ${b.width} x ${b.height}`;
  }
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      const pixel = i / 3;
      return `pixel (${pixel % a.width}, ${Math.floor(pixel / a.width)}): ` +
             `${[...a.rgb.subarray(i, i + 3)]} against ${[...b.rgb.subarray(i, i + 3)]}`;
    }
  }
  return null;
}

// The probe's outer rectangle of the main window, in the page's pixels.
export function probeWindow(state) {
  const pixels = (twips) => Math.round(twips / 15);
  return { left: pixels(state.form.left), top: pixels(state.form.top),
           width: pixels(state.form.width), height: pixels(state.form.height) };
}
