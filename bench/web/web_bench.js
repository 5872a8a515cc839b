// SPDX-License-Identifier: MIT
// The web page's download against the line's limit, beside korvane-cli's, in the same run:
// both against korvane-devsim pacing 19200 baud, timed on the device's clock from the first
// command frame's first byte to the closing frame's last. The page runs in Debian's chromium on
// a real Web Serial port (run inside tests/browser/web_serial_port.py, --pace); the tool gets a
// paced simulator of its own. Exits 1 when the page's median is more than kTarget times the
// tool's.
//
//   node web_bench.js PAGE-FOLDER KORVANE-CLI KORVANE-DEVSIM IMAGE RUNS
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const harness = require('../../tests/browser/harness');

const [pageFolder, cliPath, devsimPath, image, runsText] = process.argv.slice(2);
const runs = Number(runsText) || 5;
const kTarget = 1.05;
const kByteMs = (10 / 19200) * 1000;  // one byte, with its start and stop bits, at 19200 baud

function readDownloads(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8')).downloads;
  } catch (error) {
    return [];
  }
}

// The download's time on the device's clock, and every byte on the line in that time.
function figures(download) {
  const start = download.frames[0].first_ms - kByteMs;
  const elapsed = download.frames[download.frames.length - 1].time_ms - start;
  let bytes = 0;
  for (const frame of download.frames) bytes += frame.bytes.length / 2;
  for (const reply of download.replies) {
    if (reply.time_ms > start) bytes += reply.written.length / 2;
  }
  return { elapsed, limit: bytes * kByteMs };
}

async function nthDownload(file, count) {
  const downloads = await harness.waitFor(`download ${count} in the simulator's report`, async () => {
    const list = readDownloads(file);
    return list.length >= count ? list : null;
  }, 30000);
  return downloads[count - 1];
}

async function pageRuns(page) {
  const server = await harness.serve(pageFolder, { port: Number(process.env.KORVANE_HTTP_PORT) });
  await page.goto(server.url('/index.html'));
  await harness.waitFor('the page', async () => (await page.getAttribute('body', 'data-ready')) === 'true');
  await page.setInputFiles('#file', image);
  const results = [];
  for (let run = 1; run <= runs; ++run) {
    await harness.waitFor('Start', async () => !(await page.isDisabled('#start')));
    await page.evaluate(() => delete document.body.dataset.finished);
    await page.click('#start');
    await harness.waitFor('the outcome', async () =>
      (await page.getAttribute('body', 'data-finished')) !== null, 30000);
    const outcome = await page.getAttribute('#outcome', 'data-outcome');
    if (outcome !== 'confirmed') throw new Error(`page run ${run}: ${await page.textContent('#outcome')}`);
    results.push(figures(await nthDownload(process.env.KORVANE_DEVSIM_REPORT, run)));
    console.error(`page run ${run}: ${results[run - 1].elapsed.toFixed(1)} ms`);
  }
  await server.close();
  return results;
}

async function cliRuns() {
  const report = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-web-bench-')), 'cli.json');
  const devsim = spawn(devsimPath, ['--pace', '--serve', '--quiet', '--report', report],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const pty = await new Promise((resolve) => {
    devsim.stdout.once('data', (chunk) => resolve(String(chunk).split('\n')[0].trim()));
  });
  const results = [];
  for (let run = 1; run <= runs; ++run) {
    const cli = spawn(cliPath, ['flash', image, '--port', pty], { stdio: 'ignore' });
    const status = await new Promise((resolve) => cli.on('exit', resolve));
    if (status !== 0) throw new Error(`korvane-cli run ${run} ended with ${status}`);
    results.push(figures(await nthDownload(report, run)));
    console.error(`korvane-cli run ${run}: ${results[run - 1].elapsed.toFixed(1)} ms`);
  }
  devsim.kill('SIGTERM');
  return results;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

harness.check('web page benchmark', async ({ page }) => {
  const pageFigures = await pageRuns(page);
  const cliFigures = await cliRuns();
  const row = (name, list) => {
    const elapsed = median(list.map((f) => f.elapsed));
    const limit = median(list.map((f) => f.limit));
    return { name, elapsed, limit, ratio: elapsed / limit };
  };
  const rows = [row('the page (chromium, Web Serial)', pageFigures), row('korvane-cli', cliFigures)];
  console.log(`${runs} runs each, medians, on the device's clock (first command frame to closing frame)`);
  console.log('| | download | the line\'s limit | ratio |');
  console.log('|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.name} | ${r.elapsed.toFixed(1)} ms | ${r.limit.toFixed(1)} ms | ${r.ratio.toFixed(3)} |`);
  }
  const relative = rows[0].elapsed / rows[1].elapsed;
  console.log(`| the page / korvane-cli | ${relative.toFixed(3)} | | target <= ${kTarget} |`);
  if (relative > kTarget) throw new Error(`the page took ${relative.toFixed(3)} times the tool's time`);
});
