// The page opens from file:// with nothing from the network; its main window stands where the
// probe puts it on the same screen, at several viewport sizes and at every volume level, and at
// twice the pixel density the stage is shown enlarged pixel for pixel.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import * as support from './support.mjs';

let browser;
before(async () => {
  browser = await support.launch();
});
after(async () => {
  await browser?.close();
});

test('opens from file:// with no network and no error', async () => {
  const page = await support.openPage(browser);
  const foreign = page.requests.filter((url) => !/^(file|data):/.test(url));
  assert.deepEqual(foreign, []);
  assert.deepEqual(page.errors, []);
  const [main] = await support.windowRects(page);
  assert.equal(main.title, 'Moravel');
});

for (const [width, height] of [[1024, 700], [800, 600], [1366, 768], [705, 500]]) {
  test(`window at 5/7 of a ${width} x ${height} viewport, centred, at every volume level`,
       async () => {
    const page = await support.openPage(browser, { width, height });
    // From level 3 down to 1, then up to 5, as the shortcuts step.
    const keys = ['Ctrl+M', 'Ctrl+M', 'Ctrl+V', 'Ctrl+V', 'Ctrl+V', 'Ctrl+V'];
    const { states } = support.runProbe({ width, height },
                                        ['load', 'state', ...keys.flatMap((k) => [`key ${k}`, 'state'])]);
    const seen = [(await support.windowRects(page))[0]];
    for (const key of keys) {
      await page.key(key);
      seen.push((await support.windowRects(page))[0]);
    }
    seen.forEach((rect, i) => {
      const expected = support.probeWindow(states[i]);
      assert.deepEqual({ left: rect.left, top: rect.top, width: rect.width, height: rect.height },
                       expected, `after ${i} steps (volume ${states[i].members.m_lVolume})`);
    });
    assert.deepEqual(states.map((s) => s.members.m_lVolume), [3, 2, 1, 2, 3, 4, 5]);
  });
}

test('at device scale factor 2 the stage shows enlarged by 2, pixel for pixel', async () => {
  const page = await support.openPage(browser, { width: 800, height: 600, scale: 2 });
  const logical = await support.clientPixels(page);
  const probed = support.runProbe({ width: 800, height: 600 }, ['load', 'dump']).pictures[0];
  assert.equal(support.firstDifference(logical, probed), null);
  const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
  const client = await page.evaluate(`(() => {
    const r = document.querySelector('.mv-window canvas').parentElement.getBoundingClientRect();
    return { left: r.left, top: r.top };
  })()`);
  // The screenshot's device pixels, read back through a canvas of their own size.
  const device = await page.evaluate(`(async () => {
    const image = new Image();
    image.src = 'data:image/png;base64,${data}';
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = ${logical.width * 2};
    canvas.height = ${logical.height * 2};
    const context = canvas.getContext('2d');
    context.drawImage(image, -${client.left * 2}, -${client.top * 2});
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 0x8000) {
      text += String.fromCharCode(...rgba.subarray(i, i + 0x8000));
    }
    return btoa(text);
  })()`);
  const rgba = Buffer.from(device, 'base64');
  const width = logical.width * 2;
  const enlarged = { width, height: logical.height * 2, rgb: Buffer.alloc(rgba.length / 4 * 3) };
  const expected = { width, height: logical.height * 2, rgb: Buffer.alloc(rgba.length / 4 * 3) };
  for (let y = 0; y < enlarged.height; ++y) {
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 3;
      const from = ((y >> 1) * logical.width + (x >> 1)) * 3;
      for (let c = 0; c < 3; ++c) {
        enlarged.rgb[o + c] = rgba[(y * width + x) * 4 + c];
        expected.rgb[o + c] = logical.rgb[from + c];
      }
    }
  }
  assert.equal(support.firstDifference(enlarged, expected), null);
});
