// SPDX-License-Identifier: MIT
// The station's live page in chromium while a line runs: korvane-devsim plays two fixtures,
// one of them failing a board, and `korvane-cli station --status-page` serves the page. The
// page shows one card per fixture, follows each board's outcome within a second of the
// station writing it, ends with each fixture's counts as the station's records give them and
// with the report of those records below, and logs no error. Screenshots of the line under way
// and at its end are written.
// Usage: node live_page_test.js KORVANE_CLI KORVANE_DEVSIM
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { spawn } = require('child_process');
const harness = require('./harness');

const [cli, devsim] = process.argv.slice(2);
const kBoardsPerFixture = 4;
const kBoards = 2 * kBoardsPerFixture;

// A fixture of boards at a real line's pace; the one named `failing` fails its second board.
function startFixture(folder, name, failing) {
  const link = path.join(folder, name);
  const args = ['--serve', '--quiet', '--link', link, '--boards', String(kBoardsPerFixture),
    '--gap', '300', '--baud', '57600'];
  if (failing) args.push('--wrong-sum', '9', '--misbehaving-boards', '2');
  const child = spawn(devsim, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  return { link, child };
}

// The station, with each board's record on standard output as it is written.
function startStation(folder, ports) {
  const image = path.join(folder, 'fw.bin');
  fs.writeFileSync(image, Buffer.alloc(2000, 0x5a));
  const args = ['station', image, '--boards', String(kBoards), '--json', '--status-page', '0'];
  for (const port of ports) args.push('--port', port);
  const child = spawn(cli, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const station = { child, records: [], err: '', url: null, exit: null };
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    station.records.push({ record: JSON.parse(line), at: Date.now() });
  });
  child.stderr.on('data', (chunk) => {
    station.err += chunk;
    const found = /live page is at (http:\S+)/.exec(station.err);
    if (found) station.url = found[1];
  });
  child.on('exit', (code) => { station.exit = code; });
  return station;
}

// What the page shows, as a person reads it.
async function shown(page) {
  return page.evaluate(() => ({
    boards: Number(document.body.dataset.boards || -1),
    link: document.getElementById('live-link').textContent,
    reportBoards: (document.querySelector('#totals [data-figure="boards"]') || {}).textContent,
    reportFixtures: [...document.querySelectorAll('#fixture-table tr[data-fixture]')]
      .map((row) => row.dataset.fixture),
    fixtures: [...document.querySelectorAll('#live-fixtures .live-fixture')].map((card) => ({
      port: card.dataset.port,
      state: card.dataset.state,
      counts: card.querySelector('.counts').textContent,
    })),
  }));
}

harness.check('live page', async ({ page }) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-live-page-'));
  const fixtures = [startFixture(folder, 'a', false), startFixture(folder, 'b', true)];
  let station;
  try {
    await harness.waitFor('the fixtures', async () => fixtures.every((f) => fs.existsSync(f.link)));
    station = startStation(folder, fixtures.map((f) => f.link));
    await harness.waitFor('the page address', async () => station.url || station.exit !== null);
    assert.ok(station.url, `the station did not serve its page:\n${station.err}`);
    await page.goto(station.url);

    // Each board's outcome on the page within a second of its record.
    let slowest = 0;
    let shot = false;
    for (let seen = 1; seen <= kBoards; ++seen) {
      await harness.waitFor(`board record ${seen}`, async () => station.records.length >= seen, 60000);
      const written = station.records[seen - 1].at;
      await harness.waitFor(`board ${seen} on the page`, async () => (await shown(page)).boards >= seen,
        Math.max(0, written + 1000 - Date.now()));
      slowest = Math.max(slowest, Date.now() - written);
      const now = await shown(page);
      assert.strictEqual(now.fixtures.length, 2, 'one card per fixture');
      if (!shot && now.fixtures.some((f) => f.state === 'FAILED')) {
        await harness.waitFor('the report to catch up', async () =>
          (await shown(page)).reportBoards === String(seen), 2000);
        await harness.screenshot(page, 'live-page-under-way');
        shot = true;
      }
    }
    console.log(`live page: slowest update ${slowest} ms after a board's record`);

    await harness.waitFor('the station to end', async () => station.exit !== null, 30000);
    assert.strictEqual(station.exit, 6, `one board failed:\n${station.err}`);
    await harness.waitFor('the last state', async () =>
      (await shown(page)).link === 'the station has ended');
    const last = await shown(page);
    assert.deepStrictEqual(last.fixtures.map((f) => f.port), fixtures.map((f) => f.link));
    for (const fixture of last.fixtures) {
      const records = station.records.map((r) => r.record).filter((r) => r.port === fixture.port);
      const confirmed = records.filter((r) => r.outcome === 'confirmed').length;
      assert.strictEqual(fixture.counts, `${confirmed} confirmed, ${records.length - confirmed} failed`);
    }
    assert.strictEqual(last.fixtures[1].counts, '3 confirmed, 1 failed');
    // The report below is the station's records: every board, one row per fixture.
    await harness.waitFor('the last report', async () =>
      (await shown(page)).reportBoards === String(kBoards));
    const name = station.records[0].record.station;
    assert.deepStrictEqual((await shown(page)).reportFixtures,
      fixtures.map((f) => `${name} ${f.link}`));
    assert.ok(shot, 'the failed board was on the page');
    await harness.screenshot(page, 'live-page-ended');
  } finally {
    if (station && station.exit === null) station.child.kill();
    for (const fixture of fixtures) fixture.child.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}, { viewport: { width: 900, height: 500 } });
