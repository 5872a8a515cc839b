// SPDX-License-Identifier: MIT
// The web page in Debian's chromium on a real Web Serial port that reaches korvane-devsim
// (tests/browser/web_serial_port.py), checked on the simulator's record: the frames of a .bin
// and a HEX image byte for byte against korvane-cli's, a refusing, a silent and an unplugged
// device, Stop mid-run, a reset pulse on a port without modem lines, the maker's link that
// starts at once and one from another origin that waits, and the refusals of bad images.
//
//   node page_test.js CASE PAGE-FOLDER KORVANE-CLI KORVANE-DEVSIM SAMPLES-FOLDER
'use strict';

const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const harness = require('../browser/harness');

const [caseName, pageFolder, cliPath, devsimPath, samples] = process.argv.slice(2);
const demoBin = path.join(samples, 'demo.bin');
const demoHex = path.join(samples, 'demo.hex');

// ---- The simulator's record ----------------------------------------------------------------

function readReport() {
  try {
    return JSON.parse(fs.readFileSync(process.env.KORVANE_DEVSIM_REPORT, 'utf8'));
  } catch (error) {
    return null;  // not written yet, or being written
  }
}

// The simulator's whole record: it is stopped, and writes its report as it exits.
async function finalReport() {
  process.kill(Number(process.env.KORVANE_DEVSIM_PID), 'SIGTERM');
  return harness.waitFor('the simulator\'s report', async () => {
    const report = readReport();
    return report && report.exit_code !== undefined ? report : null;
  });
}

async function endedDownload() {
  const report = await finalReport();
  assert.strictEqual(report.downloads.length, 1, 'one download, the one the page made');
  return report.downloads[0];
}

function frameBytes(download) {
  return download.frames.map((frame) => frame.bytes);
}

// korvane-cli's download of the same image against a simulator of its own: the reference.
async function cliDownload(image) {
  const report = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-cli-ref-')), 'ref.json');
  const devsim = spawn(devsimPath, ['--quiet', '--report', report], { stdio: ['ignore', 'pipe', 'inherit'] });
  const pty = await new Promise((resolve) => {
    devsim.stdout.once('data', (chunk) => resolve(String(chunk).split('\n')[0].trim()));
  });
  const cli = spawn(cliPath, ['flash', image, '--port', pty], { stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  cli.stderr.on('data', (chunk) => { said += chunk; });
  const [cliStatus, devsimStatus] = await Promise.all([
    new Promise((resolve) => cli.on('exit', resolve)),
    new Promise((resolve) => devsim.on('exit', resolve)),
  ]);
  assert.strictEqual(cliStatus, 0, `korvane-cli confirmed the reference download: ${said}`);
  assert.strictEqual(devsimStatus, 0, 'the reference simulator saw a complete download');
  return JSON.parse(fs.readFileSync(report, 'utf8')).downloads[0];
}

// ---- The page ------------------------------------------------------------------------------

async function servePage(extraRoutes = {}) {
  const routes = {};
  for (const name of ['demo.bin', 'demo.hex']) {
    routes[`/images/${name}`] = (request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      response.end(fs.readFileSync(path.join(samples, name)));
    };
  }
  Object.assign(routes, extraRoutes);
  return harness.serve(pageFolder, { port: Number(process.env.KORVANE_HTTP_PORT), routes });
}

async function openPage(page, server, search = '') {
  await page.goto(server.url(`/index.html${search}`));
  await harness.waitFor('the page to be ready', async () =>
    (await page.getAttribute('body', 'data-ready')) === 'true');
  assert.match(await page.textContent('#port-state'), /port granted|已获准/,
    'the granted port is offered at once');
}

async function chooseFile(page, file) {
  // What the last image left shown goes first, so that the wait below sees this file's answer.
  await page.evaluate(() => {
    for (const id of ['image-sha', 'refusal']) document.getElementById(id).hidden = true;
  });
  await page.setInputFiles('#file', file);
  await harness.waitFor('the image to be read', async () =>
    !(await page.isHidden('#image-sha')) || !(await page.isHidden('#refusal')));
}

async function outcome(page, timeout = 30000) {
  await harness.waitFor('the run to end', async () =>
    (await page.getAttribute('body', 'data-finished')) !== null, timeout);
  return {
    kind: await page.getAttribute('#outcome', 'data-outcome'),
    text: await page.textContent('#outcome'),
    blocks: Number(await page.getAttribute('#progress', 'value')),
  };
}

async function blocksShown(page, count) {
  await harness.waitFor(`block ${count} to be shown`, async () =>
    Number(await page.evaluate(() => document.getElementById('progress').value)) >= count);
}

// A download as the tool makes it: the same frames, the image stored, confirmed.
async function sameAsTool(page, image, shot) {
  const result = await outcome(page);
  await harness.screenshot(page, shot);
  assert.strictEqual(result.kind, 'confirmed', result.text);
  assert.match(result.text, /^confirmed 40\/40 blocks in \d+\.\d\d s$/);
  assert.strictEqual(result.blocks, 40);
  // The tool's run first: the page's simulator, once stopped, gives up its pty's number.
  const reference = await cliDownload(image);
  const download = await endedDownload();
  assert.ok(download.completed && download.end === 'closing_frame', JSON.stringify(download.end));
  assert.strictEqual(download.frames.length, 49, 'the handshake, 40 blocks, the closing frame');
  assert.deepStrictEqual(frameBytes(download), frameBytes(reference),
    'the page sent korvane-cli\'s frames byte for byte');
  assert.strictEqual(download.image, reference.image, 'the chip holds the same image');
  assert.deepStrictEqual(download.violations, []);
}

// The page served, FILE chosen and Start pressed, with `before` done first.
async function started(page, file = demoBin, before = async () => {}) {
  const server = await servePage();
  await openPage(page, server);
  await chooseFile(page, file);
  await before();
  await page.click('#start');
  return server;
}

async function fileRun({ page }, file, facts, shot) {
  const server = await started(page, file, async () =>
    assert.strictEqual(await page.textContent('#image-facts'), facts));
  await sameAsTool(page, file, shot);
  await server.close();
}

// ---- The cases -----------------------------------------------------------------------------

const cases = {
  bin: (session) => fileRun(session, demoBin, 'demo.bin: 300 bytes, binary', 'page-bin-confirmed'),
  hex: (session) => fileRun(session, demoHex, 'demo.hex: 300 bytes, Intel HEX', 'page-hex-confirmed'),

  // The window's words in Chinese, the tool's reason translated.
  async refused({ page }) {
    const server = await started(page, demoBin, async () =>
      assert.strictEqual(await page.textContent('#start'), '开始下载'));
    const result = await outcome(page);
    await harness.screenshot(page, 'page-refused-chinese');
    assert.strictEqual(result.kind, 'failed');
    assert.strictEqual(result.text, 'flash下载失败！芯片拒收数据块');
    const download = await endedDownload();
    assert.ok(!download.completed);
    // Block 5 was refused: nothing went out after it.
    assert.strictEqual(download.frames.length, 8 + 6);

    // A refused image in the window's words.
    const tooLong = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-page-zh-')), 'big.bin');
    fs.writeFileSync(tooLong, Buffer.alloc(6000, 0x55));
    await chooseFile(page, tooLong);
    assert.strictEqual(await page.textContent('#refusal'), '文件太长，请重新选择文件！');
    assert.ok(await page.isDisabled('#start'));
    await server.close();
  },

  async silent({ page }) {
    const server = await started(page);
    const result = await outcome(page, 30000);
    assert.strictEqual(result.kind, 'failed');
    assert.match(result.text, /^failed: the device fell silent: 10 s during the handshake$/);
    await server.close();
  },

  // The simulator goes away mid-run, as an adapter pulled out of its socket.
  async unplugged({ page }) {
    const server = await started(page);
    await blocksShown(page, 5);
    process.kill(Number(process.env.KORVANE_DEVSIM_PID), 'SIGKILL');
    const result = await outcome(page);
    await harness.screenshot(page, 'page-unplugged');
    assert.strictEqual(result.kind, 'failed');
    assert.match(result.text, /^failed: the port hung up \(adapter unplugged\?\): at block \d+ of 40$/);
    await server.close();
  },

  // Stop mid-run ends the run at once: the frames stop, the port is given back. Leaving the
  // page while the run goes asks first.
  async stop({ page }) {
    const server = await started(page);
    await blocksShown(page, 3);
    await harness.screenshot(page, 'page-running');

    const asked = new Promise((resolve) => page.once('dialog', (dialog) => {
      resolve(dialog.type());
      dialog.dismiss();
    }));
    await page.close({ runBeforeUnload: true });
    assert.strictEqual(await asked, 'beforeunload', 'leaving mid-run asks first');
    assert.ok(!page.isClosed(), 'the page stays when the user says so');

    await page.click('#stop');
    const result = await outcome(page);
    await harness.screenshot(page, 'page-stopped');
    assert.strictEqual(result.kind, 'interrupted');
    const confirmed = result.blocks;
    assert.strictEqual(result.text, `interrupted after ${confirmed}/40 blocks`);
    const download = await endedDownload();
    assert.ok(!download.completed);
    assert.ok(download.frames.length <= 8 + confirmed + 1, 'no frame went out after Stop');
    await server.close();
  },

  // A pseudo-terminal has no modem lines: the reset pulse fails as korvane-cli's does there.
  async reset({ page }) {
    const server = await started(page, demoBin, () => page.selectOption('#reset', '1'));
    const result = await outcome(page);
    assert.strictEqual(result.kind, 'failed');
    assert.match(result.text, /^failed: the reset line could not be switched: /);
    await server.close();
  },

  // The maker's link with start=1, on the page's own origin: the run starts with no click.
  async link({ page }) {
    const server = await servePage();
    await page.goto(server.url('/index.html?image=images/demo.hex&start=1'));
    const result = await outcome(page);
    await harness.screenshot(page, 'page-link-started');
    assert.strictEqual(result.kind, 'confirmed', result.text);
    assert.strictEqual(await page.textContent('#image-facts'),
      `${server.origin}/images/demo.hex: 300 bytes, Intel HEX`);
    assert.strictEqual(await page.textContent('#sha256'),
      require('crypto').createHash('sha256').update(fs.readFileSync(demoHex)).digest('hex'));
    const reference = await cliDownload(demoHex);
    const download = await endedDownload();
    assert.deepStrictEqual(frameBytes(download), frameBytes(reference));
    await server.close();
  },

  // An image of another origin (as CORS lets it) waits for Start, its size, origin and digest
  // shown; the page fetched nothing but the page's files and the image.
  async foreign({ page }) {
    const other = await harness.serve(samples, { headers: { 'Access-Control-Allow-Origin': '*' } });
    const server = await servePage();
    await openPage(page, server, `?image=${encodeURIComponent(other.url('/demo.bin'))}&start=1`);
    await harness.screenshot(page, 'page-foreign-waits');
    assert.strictEqual(await page.isDisabled('#start'), false, 'Start waits for a click');
    assert.strictEqual(await page.getAttribute('body', 'data-finished'), null, 'no run began');
    assert.match(await page.textContent('#foreign'), new RegExp(`another site \\(${other.origin}\\)`));
    assert.strictEqual(await page.textContent('#image-origin'), `from ${other.origin}`);
    assert.strictEqual(await page.textContent('#sha256'),
      require('crypto').createHash('sha256').update(fs.readFileSync(demoBin)).digest('hex'));
    await page.click('#start');
    const result = await outcome(page);
    assert.strictEqual(result.kind, 'confirmed', result.text);
    await endedDownload();  // one download only: none began before the click
    assert.deepStrictEqual(other.requests.map((r) => r.path), ['/demo.bin']);
    const own = server.requests.map((r) => r.path).sort();
    assert.deepStrictEqual(own, ['/clock.js', '/index.html', '/korvane-engine.js',
      '/korvane-engine.wasm', '/korvane.css', '/korvane.js', '/texts.js']);
    await other.close();
    await server.close();
  },

  // Bad images get the tool's refusal, and Start stays off: nothing reaches the port.
  async refusals({ page }) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-page-images-'));
    const tooLong = path.join(work, 'big.bin');
    fs.writeFileSync(tooLong, Buffer.alloc(6000, 0x55));
    const badHex = path.join(work, 'bad.hex');
    fs.writeFileSync(badHex, ':0300000002003ABB\n:00000001FF\n');
    const empty = path.join(work, 'empty.bin');
    fs.writeFileSync(empty, '');
    const server = await servePage();
    await openPage(page, server);
    const refusal = async () => ({
      text: await page.textContent('#refusal'),
      start: await page.isDisabled('#start'),
    });

    await chooseFile(page, tooLong);
    assert.deepStrictEqual(await refusal(),
      { text: 'big.bin: 6000 bytes, more than the 5120 the chip holds', start: true });
    await chooseFile(page, badHex);
    const hex = await refusal();
    assert.match(hex.text, /^bad\.hex:1: /);
    assert.ok(hex.start);
    await chooseFile(page, empty);
    assert.deepStrictEqual(await refusal(), { text: 'empty.bin: the file is empty', start: true });
    await harness.screenshot(page, 'page-refused-image');

    await page.goto(server.url('/index.html?image=images/missing.bin&start=1'));
    await harness.waitFor('the page to be ready', async () =>
      (await page.getAttribute('body', 'data-ready')) === 'true');
    assert.strictEqual(await page.textContent('#refusal'),
      `${server.origin}/images/missing.bin: HTTP 404 Not Found`);
    assert.ok(await page.isDisabled('#start'));
    assert.deepStrictEqual((await finalReport()).downloads, [], 'nothing reached the port');
    await server.close();
  },
};

// A 404 is the case's own doing: the console's note of it is no fault of the page.
const expectedErrors = { refusals: /404 \(Not Found\)/ };

const locales = { refused: 'zh-CN' };

if (!cases[caseName]) {
  console.error(`unknown case ${caseName}: ${Object.keys(cases).join(', ')}`);
  process.exit(64);
}
harness.check(`web page: ${caseName}`, async (session) => {
  if (!fs.existsSync(path.join(pageFolder, 'index.html'))) {
    harness.skip(`the page is not built in ${pageFolder} (web.page_build)`);
  }
  await cases[caseName](session);
  const expected = expectedErrors[caseName];
  if (expected) {
    const rest = session.errors.filter((error) => !expected.test(error));
    session.errors.splice(0, session.errors.length, ...rest);
  }
}, { locale: locales[caseName] || 'en-US' });
