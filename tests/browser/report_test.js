// SPDX-License-Identifier: MIT
// korvane-cli report --html in a real browser, on the log of a simulated shift: korvane-devsim
// plays three fixtures of a line, some boards misbehaving, and korvane-cli station flashes them
// with its wall clock running an hour a second (faketime; the runs keep real time), so that the
// shift spans hours. The page opened from a server that records every request: nothing but the
// page is fetched, no console error, the totals and each fixture's figures as the page says them
// equal the log's, one mark per hour and per fixture, the numbers of each mark in its title.
// Screenshots on screen, in grey and for print, a PDF, and firefox-esr's render.
// Usage: node report_test.js KORVANE_CLI KORVANE_DEVSIM IMAGE
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const harness = require('./harness');

const [cli, devsim, image] = process.argv.slice(2);
const kFaketime = '/usr/bin/faketime';

// The line: 30 boards in each fixture; in A two refuse a block, in B five echo a wrong sum (B
// stands out), C is a little slower and never fails.
const kFixtures = [
  { name: 'fixture-A', args: ['--misbehaving-boards', '5,17', '--refuse-block', '12'] },
  { name: 'fixture-B', args: ['--misbehaving-boards', '3,9,14,22,27', '--wrong-sum', '30'] },
  { name: 'fixture-C', args: ['--reply-delay', '3'] },
];
const kBoardsEach = 30;
// faketime's library is loaded before a sanitized build's runtime; it wraps only the clock.
const kAsanAfterFaketime = [process.env.ASAN_OPTIONS, 'verify_asan_link_order=0']
  .filter((o) => o).join(':');

function run(program, args, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let out = '';
    let err = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('error', reject);
    child.on('exit', (status) => resolve({ status, out, err }));
  });
}

// The simulators up, each with its link in place before the station looks for it.
async function startFixtures(folder) {
  const sims = [];
  for (const fixture of kFixtures) {
    const link = path.join(folder, fixture.name);
    const sim = spawn(devsim, ['--link', fixture.name, '--boards', String(kBoardsEach), '--gap',
      '150', ...fixture.args], { stdio: ['ignore', 'pipe', 'ignore'], cwd: folder });
    sims.push(sim);
    await harness.waitFor(`the fixture ${fixture.name}`, async () => fs.existsSync(link), 10000);
  }
  return sims;
}

async function simulatedShift(folder) {
  if (!fs.existsSync(kFaketime)) harness.skip(`${kFaketime} is not installed (Debian faketime)`);
  const sims = await startFixtures(folder);
  // Named from the folder, so that the page (and the picture of it in docs/) names the fixtures
  // and the log as a user of the line would.
  const ports = kFixtures.flatMap((f) => ['--port', f.name]);
  try {
    const station = await run(kFaketime, ['-f', '@2025-03-04 06:00:00 x3600', cli, 'station',
      image, ...ports, '--boards', String(kBoardsEach * kFixtures.length), '--log', 'shift.jsonl',
      '--station-name', 'line-1', '--order', '1234'],
    { cwd: folder,
      env: { ...process.env, FAKETIME_DONT_FAKE_MONOTONIC: '1', ASAN_OPTIONS: kAsanAfterFaketime } });
    assert.strictEqual(station.status, 6, `the station ended with ${station.status}: ${station.err}`);
  } finally {
    for (const sim of sims) sim.kill('SIGTERM');
  }
  return path.join(folder, 'shift.jsonl');
}

// What the log says, counted here on its own terms.
function logFigures(log) {
  const records = fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
  const ports = new Map();
  const hours = new Map();
  for (const record of records) {
    const fixture = `${record.station} ${record.port}`;  // a station and a port together
    const port = ports.get(fixture) || { boards: 0, confirmed: 0, failed: 0 };
    port.boards += 1;
    port[record.outcome] += 1;
    ports.set(fixture, port);
    const hour = Math.floor(Date.parse(record.time) / 3600000);
    hours.set(hour, (hours.get(hour) || 0) + 1);
  }
  const confirmed = records.filter((r) => r.outcome === 'confirmed').length;
  const first = Math.min(...hours.keys());
  const last = Math.max(...hours.keys());
  const perHour = [];
  for (let hour = first; hour <= last; hour += 1) perHour.push(hours.get(hour) || 0);
  const reasons = new Set(records.filter((r) => r.reason).map((r) => r.reason));
  return { boards: records.length, confirmed, failed: records.length - confirmed, ports, perHour,
    reasons: reasons.size };
}

const percent = (part, whole) => `${(100 * part / whole).toFixed(1)} %`;

async function checkFigures(page, expected) {
  const figure = (name) => page.textContent(`#totals [data-figure="${name}"]`);
  assert.strictEqual(await figure('boards'), String(expected.boards));
  assert.strictEqual(await figure('confirmed'), String(expected.confirmed));
  assert.strictEqual(await figure('failed'), String(expected.failed));
  assert.strictEqual(await figure('yield'), percent(expected.confirmed, expected.boards));
  for (const [port, counts] of expected.ports) {
    const row = page.locator(`#fixture-table tr[data-fixture="${port}"]`);
    assert.strictEqual(await row.count(), 1, `a row for ${port}`);
    for (const name of ['boards', 'confirmed', 'failed'])
      assert.strictEqual(await row.locator(`[data-figure="${name}"]`).textContent(),
        String(counts[name]), `${port}: ${name}`);
    assert.strictEqual(await row.locator('[data-figure="yield"]').textContent(),
      percent(counts.confirmed, counts.boards));
  }
  const standsOut = await page.$$eval('#fixture-table tr.stands-out', (rows) =>
    rows.map((row) => row.dataset.fixture));
  assert.deepStrictEqual(standsOut, ['line-1 fixture-B']);
}

async function checkCharts(page, expected) {
  const hours = await page.$$eval('#chart-hours g.hour', (marks) => marks.map((g) => ({
    boards: Number(g.dataset.boards),
    title: g.querySelector('title').textContent,
    height: g.getBoundingClientRect().height,
  })));
  assert.deepStrictEqual(hours.map((h) => h.boards), expected.perHour, 'a mark for each hour');
  for (const hour of hours) {
    assert.match(hour.title, new RegExp(`: ${hour.boards} boards: \\d+ confirmed, \\d+ failed`));
    if (hour.boards > 0) assert.ok(hour.height > 10, `the bar of ${hour.title} is drawn`);
  }
  const fixtures = await page.$$eval('#chart-fixtures g.fixture', (marks) =>
    marks.map((g) => ({ name: g.dataset.fixture, yield: g.dataset.yield,
      width: g.getBoundingClientRect().width })));
  assert.deepStrictEqual(fixtures.map((f) => f.name).sort(), [...expected.ports.keys()].sort());
  for (const fixture of fixtures) {
    const counts = expected.ports.get(fixture.name);
    assert.strictEqual(fixture.yield, percent(counts.confirmed, counts.boards));
    assert.ok(fixture.width > 300, `the bar of ${fixture.name} is drawn`);
  }
  assert.strictEqual(await page.locator('#chart-reasons g.reason').count(), expected.reasons);
  const binned = await page.$$eval('#chart-times g.bin', (bins) =>
    bins.reduce((sum, g) => sum + Number(g.dataset.boards), 0));
  assert.strictEqual(binned, expected.boards, 'every board in the distribution of times');
}

async function pictures(page, url) {
  const out = harness.outputFolder();
  await harness.screenshot(page, 'report-chromium');
  // In grey, as a printer without colour or a reader without hue would see it.
  await page.addStyleTag({ content: 'html { filter: grayscale(1); }' });
  await harness.screenshot(page, 'report-grey');
  await page.addStyleTag({ content: 'html { filter: none; }' });
  await page.emulateMedia({ media: 'print' });
  await harness.screenshot(page, 'report-print');
  const pdf = path.join(out, 'report.pdf');
  await page.pdf({ path: pdf, format: 'A4', printBackground: true });
  assert.ok(fs.statSync(pdf).size > 10000, 'the page prints');
  const firefox = path.join(out, 'report-firefox.png');
  await harness.renderWithFirefox(url, firefox, { width: 1100, height: 1400 });
  assert.ok(fs.statSync(firefox).size > 10000, 'firefox-esr rendered the page');
}

harness.check('report page', async ({ page, context }) => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-report-page-'));
  try {
    const log = await simulatedShift(folder);
    const made = spawnSync(cli, ['report', 'shift.jsonl', '--html', 'shift.html'], { cwd: folder });
    assert.strictEqual(made.status, 0, String(made.stderr));
    const expected = logFigures(log);

    const fetched = [];
    await context.route('**/*', (route) => {
      fetched.push(route.request().url());
      return route.continue();
    });
    const server = await harness.serve(folder);
    try {
      await page.setViewportSize({ width: 1100, height: 900 });
      await page.goto(server.url('/shift.html'));
      assert.deepStrictEqual(fetched, [server.url('/shift.html')], 'the page fetches nothing');
      await checkFigures(page, expected);
      await checkCharts(page, expected);
      await pictures(page, server.url('/shift.html'));
    } finally {
      await server.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
