// SPDX-License-Identifier: MIT
// The harness itself: chromium loads a page from the static server, its script runs, a console
// error fails the check, a screenshot is written, and firefox-esr renders the same page.
'use strict';

const assert = require('assert');
const fs = require('fs');
const path = require('path');
const harness = require('./harness');

harness.check('browser smoke', async ({ page, errors }) => {
  const server = await harness.serve(path.join(__dirname, 'smoke'));
  try {
    await page.goto(server.url('/'));
    await harness.waitFor('the script to run', async () =>
      (await page.textContent('#status')) === 'ready');
    assert.strictEqual(await page.title(), 'Korvane browser check');
    assert.deepStrictEqual(server.requests.map((r) => r.path).filter((p) => p !== '/favicon.ico'),
      ['/', '/smoke.js']);

    // An error the page logs is caught: the check would fail on it.
    await page.evaluate(() => console.error('deliberate'));
    await harness.waitFor('the console error to be collected', async () => errors.length === 1);
    assert.match(errors[0], /deliberate/);
    errors.length = 0;

    const shot = await harness.screenshot(page, 'smoke-chromium');
    assert.ok(fs.statSync(shot).size > 1000, 'the screenshot has a picture in it');

    const rendered = path.join(harness.outputFolder(), 'smoke-firefox.png');
    await harness.renderWithFirefox(server.url('/'), rendered, { width: 640, height: 480 });
    assert.ok(fs.statSync(rendered).size > 1000, 'firefox-esr rendered the page');
  } finally {
    await server.close();
  }
});
