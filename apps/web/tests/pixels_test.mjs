// The canvas holds exactly what the probe's window holds on the same screen, frame for frame:
// after opening, after a volume step and after going back to 100%, while stopped.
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

for (const [width, height] of [[1024, 700], [640, 480]]) {
  test(`canvas equals the probe's window on a ${width} x ${height} screen`, async () => {
    const page = await support.openPage(browser, { width, height });
    const { pictures } = support.runProbe({ width, height },
                                          ['load', 'dump', 'key Ctrl+V', 'dump', 'key Ctrl+O', 'dump']);
    const steps = ['opening', 'Ctrl+V', 'Ctrl+O'];
    for (const [i, step] of steps.entries()) {
      if (i > 0) await page.key(step);
      const shown = await support.clientPixels(page);
      assert.equal(support.firstDifference(shown, pictures[i]), null, `after ${step}`);
    }
  });
}
