// The demonstration driven as a user drives it: every shortcut (each taken from the browser),
// the menus by mouse, keyboard and touch, the About dialog, minimising, closing, ending and
// starting again, and a dropped picture that is no bitmap. Screenshots of the page, an open
// menu and the dialog are kept for looking at.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as support from './support.mjs';

let browser;
before(async () => {
  browser = await support.launch();
});
after(async () => {
  await browser?.close();
});

// A hash of the canvas's client part, computed in the page.
const kCanvasHash = `(() => {
  const canvas = document.querySelector('.mv-window canvas');
  const client = canvas.parentElement;
  const data = canvas.getContext('2d').getImageData(0, 0, client.clientWidth, client.clientHeight).data;
  let hash = 0;
  for (let i = 0; i < data.length; i += 4) hash = (Math.imul(hash, 31) + data[i] + data[i + 1] * 7 + data[i + 2] * 13) | 0;
  return hash;
})()`;

async function checked(page, captions) {
  const states = {};
  for (const caption of captions) states[caption] = (await support.menuItem(page, caption)).checked;
  return Object.keys(states).filter((caption) => states[caption]);
}

const temperatures = ['1', '2', '3', '4', '5'];
const volumes = ['60%', '80%', '100%', '120%', '140%'];

async function clickItem(page, menu, ...path) {
  const top = await support.centreOf(page, 'menu', menu);
  await page.click(top.x, top.y);
  for (const caption of path) {
    const point = await support.centreOf(page, 'item', caption);
    await page.mouse('mouseMoved', point.x, point.y, { button: 'none' });
    if (caption === path[path.length - 1]) await page.click(point.x, point.y);
  }
}

test('every shortcut works, and each keydown is taken from the browser', async () => {
  const page = await support.openPage(browser);
  await page.evaluate(`window.seenKeys = [];
    document.addEventListener('keydown', (e) => seenKeys.push([e.code, e.defaultPrevented]));`);
  await support.frames(page, 2);

  await page.key('Ctrl+B');
  assert.equal((await support.menuItem(page, '开始（B）')).visible, false);
  assert.equal((await support.menuItem(page, '结束（S）')).visible, true);
  const still = await page.evaluate(kCanvasHash);
  await page.until(`${kCanvasHash} !== ${still}`);  // the balls move

  await page.key('Ctrl+S');
  assert.equal((await support.menuItem(page, '开始（B）')).visible, true);
  const stopped = await page.evaluate(kCanvasHash);
  await support.frames(page, 10);
  assert.equal(await page.evaluate(kCanvasHash), stopped, 'stopped balls stay where they are');

  await page.key('Ctrl+T');
  assert.deepEqual(await checked(page, temperatures), ['4']);
  await page.key('Ctrl+L');
  await page.key('Ctrl+L');
  assert.deepEqual(await checked(page, temperatures), ['2']);
  await page.key('Ctrl+V');
  assert.deepEqual(await checked(page, volumes), ['120%']);
  await page.key('Ctrl+M');
  await page.key('Ctrl+M');
  assert.deepEqual(await checked(page, volumes), ['80%']);
  await page.key('Ctrl+O');
  assert.deepEqual(await checked(page, volumes), ['100%']);

  await page.key('Ctrl+A');
  const [main, dialog] = await support.windowRects(page);
  assert.equal(dialog.title, '关于本课件');
  assert.ok(Math.abs(dialog.left + dialog.width / 2 - (main.left + main.width / 2)) <= 1);
  assert.ok(Math.abs(dialog.top + dialog.height / 2 - (main.top + main.height / 2)) <= 1);
  await page.screenshot(path.join(support.artefacts, 'dialog.png'));
  const ok = await support.centreOf(page, '.mv-button', '确定');
  await page.click(ok.x, ok.y);
  assert.equal((await support.windowRects(page)).length, 1);

  await page.key('Ctrl+E');
  await page.until("!document.getElementById('mv-ended').hidden");
  assert.equal(await page.evaluate("document.getElementById('mv-ended-text').textContent"),
               '演示已结束。');
  assert.equal(await page.evaluate("document.querySelectorAll('.mv-window').length"), 0);

  const seen = await page.evaluate('seenKeys');
  assert.deepEqual(seen.map(([code]) => code),
                   ['KeyB', 'KeyS', 'KeyT', 'KeyL', 'KeyL', 'KeyV', 'KeyM', 'KeyM', 'KeyO',
                    'KeyA', 'KeyE']);
  assert.deepEqual(seen.filter(([, prevented]) => !prevented), []);

  const again = await support.centreOf(page, '#mv-again', '重新开始');
  await page.click(again.x, again.y);
  await support.untilOpen(page);
  assert.deepEqual(await checked(page, volumes), ['100%']);
});

test('menus by mouse: start, a temperature, the step items follow', async () => {
  const page = await support.openPage(browser);
  await page.screenshot(path.join(support.artefacts, 'page.png'));
  await clickItem(page, '演示', '开始（B）');
  assert.equal((await support.menuItem(page, '结束（S）')).visible, true);

  const top = await support.centreOf(page, 'menu', '物理量');
  await page.click(top.x, top.y);
  const temperature = await support.centreOf(page, 'item', '温度高低');
  await page.mouse('mouseMoved', temperature.x, temperature.y, { button: 'none' });
  await page.screenshot(path.join(support.artefacts, 'menu.png'));
  const hottest = await support.centreOf(page, 'item', '5');
  await page.mouse('mouseMoved', hottest.x, hottest.y, { button: 'none' });
  await page.click(hottest.x, hottest.y);
  assert.deepEqual(await checked(page, temperatures), ['5']);
  assert.equal((await support.menuItem(page, '增加温度（T）')).enabled, false);
  assert.equal(await page.evaluate("document.querySelectorAll('.mv-open').length"), 0);

  // A disabled item delivers nothing.
  await clickItem(page, '物理量', '增加温度（T）');
  assert.deepEqual(await checked(page, temperatures), ['5']);
});

test('menus by keyboard: Alt+letter, arrows, Enter, Esc, access letters', async () => {
  const page = await support.openPage(browser);
  await page.key('Alt+P');
  assert.equal(await page.evaluate("document.querySelector('.mv-top.mv-open').textContent.slice(0, 3)"),
               '物理量');
  await page.key('Escape');
  assert.equal(await page.evaluate("document.querySelectorAll('.mv-open').length"), 0);

  await page.key('Alt+P');
  await page.key('ArrowDown');  // 体积大小, after 温度高低
  await page.key('ArrowRight');  // its submenu, 60% first
  for (let i = 0; i < 4; ++i) await page.key('ArrowDown');
  await page.key('Enter');
  assert.deepEqual(await checked(page, volumes), ['140%']);
  assert.equal((await support.menuItem(page, '增加体积（V ）')).enabled, false);

  await page.key('Alt+S');
  await page.key('B');  // 开始 by its access letter
  assert.equal((await support.menuItem(page, '结束（S）')).visible, true);

  await page.key('Alt+S');
  await page.key('ArrowLeft');  // round to the last menu, 帮助
  await page.key('Enter');  // 关于, its first item
  assert.equal((await support.windowRects(page))[1]?.title, '关于本课件');
});

test('touch opens menus and chooses items', async () => {
  const page = await support.openPage(browser);
  await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  const help = await support.centreOf(page, 'menu', '帮助');
  await page.tap(help.x, help.y);
  const about = await support.centreOf(page, 'item', '关于（A）');
  await page.tap(about.x, about.y);
  assert.equal((await support.windowRects(page))[1]?.title, '关于本课件');
});

test('minimised to a bar at the foot of the page, restored with its picture', async () => {
  const page = await support.openPage(browser);
  const before = await page.evaluate(kCanvasHash);
  const minimise = await support.centreOf(page, '.mv-minimise');
  await page.click(minimise.x, minimise.y);
  assert.equal((await support.windowRects(page)).length, 0);
  const bar = await support.centreOf(page, '.mv-task', 'Moravel');
  await page.click(bar.x, bar.y);
  assert.equal((await support.windowRects(page)).length, 1);
  assert.equal(await page.evaluate(kCanvasHash), before);
});

test('closing the main window with About open ends when About closes', async () => {
  const page = await support.openPage(browser);
  await page.key('Ctrl+A');
  const close = await support.centreOf(page, '.mv-window:not(:has(.mv-button)) .mv-close');
  await page.click(close.x, close.y);
  const left = await support.windowRects(page);
  assert.deepEqual(left.map((w) => w.title), ['关于本课件']);
  assert.equal(await page.evaluate("document.getElementById('mv-ended').hidden"), true);
  const ok = await support.centreOf(page, '.mv-button', '确定');
  await page.click(ok.x, ok.y);
  await page.until("!document.getElementById('mv-ended').hidden");
});

test('退出 from the menu ends the demonstration', async () => {
  const page = await support.openPage(browser);
  await clickItem(page, '演示', '退出（E ）');
  await page.until("!document.getElementById('mv-ended').hidden");
  assert.equal(await page.evaluate("document.querySelectorAll('.mv-window').length"), 0);
});

test('a dropped file that is no bitmap starts afresh with the empty field', async () => {
  const page = await support.openPage(browser);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'moravel-drop-'));
  try {
    const bad = path.join(work, 'bad.bmp');
    fs.writeFileSync(bad, Buffer.concat([Buffer.from('BM'), Buffer.alloc(60, 0xA5)]));
    const data = { items: [], files: [bad], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await page.send('Input.dispatchDragEvent', { type, x: 40, y: 300, data });
    }
    await page.until(`(() => {
      const c = document.querySelector('.mv-window canvas');
      if (!c) return false;
      const d = c.getContext('2d').getImageData(0, 0, c.parentElement.clientWidth, c.parentElement.clientHeight).data;
      for (let i = 0; i < d.length; i += 4) if (d[i] !== ${support.kStage[0]} || d[i + 1] !== ${support.kStage[1]} || d[i + 2] !== ${support.kStage[2]}) return false;
      return true;
    })()`);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
  assert.deepEqual(page.errors, []);
});
