// SPDX-License-Identifier: MIT
// What every browser check shares: Debian's chromium driven by playwright-core, with every
// console error and uncaught exception of a page collected and failing the check; a static
// server on 127.0.0.1 for a folder; screenshots into the check's build folder; and a render of
// a page by firefox-esr's own headless screenshot.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');

const kSkip = 77;
const kChromium = '/usr/bin/chromium';
const kFirefox = '/usr/bin/firefox-esr';

class Skip extends Error {}

// The skip status of the tests, with its reason; the check does not run.
function skip(reason) {
  throw new Skip(reason);
}

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (error) {
    skip('playwright-core is not installed in tests/browser (scripts/setup.sh runs npm ci there)');
  }
}

// Where a check leaves its screenshots: the build folder ctest runs it in.
function outputFolder() {
  const folder = process.env.KORVANE_BROWSER_OUT || process.cwd();
  fs.mkdirSync(folder, { recursive: true });
  return folder;
}

async function screenshot(page, name) {
  const file = path.join(outputFolder(), `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// Headless chromium, its own profile each time. Root needs --no-sandbox.
async function launch(options = {}) {
  if (!fs.existsSync(kChromium)) skip(`${kChromium} is not installed (Debian's chromium)`);
  const { chromium } = loadPlaywright();
  const args = ['--no-first-run', '--disable-background-networking', ...(options.args || [])];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({
    executablePath: kChromium,
    headless: true,
    args,
    env: options.env || process.env,
  });
  const context = await browser.newContext({
    viewport: options.viewport || { width: 800, height: 600 },
    locale: options.locale || 'en-US',
  });
  const errors = [];
  const watched = new WeakSet();
  const watch = (page) => {
    if (!watched.has(page)) watchErrors(page, errors);
    watched.add(page);
  };
  context.on('page', watch);
  const page = await context.newPage();
  watch(page);
  return { browser, context, page, errors };
}

function watchErrors(page, errors) {
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('crash', () => errors.push('the page crashed'));
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
};

// A static server for FOLDER on 127.0.0.1 (a free port unless told). Every request is
// recorded; options.headers adds headers to every answer (CORS for a second origin), and
// options.routes maps a path to a handler (request, response) of the check's own.
function serve(folder, options = {}) {
  const requests = [];
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push({ method: request.method, path: url.pathname, search: url.search });
    for (const [name, value] of Object.entries(options.headers || {})) response.setHeader(name, value);
    const route = (options.routes || {})[url.pathname];
    if (route) return route(request, response);
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) return answer(response, 403, 'forbidden');
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      // The browser asks for an icon of its own accord; a missing one is no fault of a page.
      if (error && url.pathname === '/favicon.ico') return answer(response, 204, '');
      if (error) return answer(response, 404, 'not found');
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port || 0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        url: (p = '/') => origin + p,
        requests,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

function answer(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain' });
  response.end(text);
}

// Runs one check: BODY gets a launched browser (options as launch's) and may throw; the
// process ends 0 when it passed with no console error, 1 when it failed, 77 when it skipped.
function check(name, body, options = {}) {
  (async () => {
    let session;
    try {
      session = await launch(options);
      await body(session);
      if (session.errors.length) throw new Error(`the page reported errors:\n  ${session.errors.join('\n  ')}`);
      console.log(`${name}: passed`);
      process.exitCode = 0;
    } catch (error) {
      if (error instanceof Skip) {
        console.log(`${name}: SKIPPED: ${error.message}`);
        process.exitCode = kSkip;
      } else {
        console.error(`${name}: FAILED: ${error.stack || error}`);
        process.exitCode = 1;
      }
    } finally {
      if (session) await session.browser.close().catch(() => {});
    }
    // A server or child a failed check left open must not keep the process alive.
    process.exit(process.exitCode);
  })();
}

// Waits for CONDITION (an async function) to hold, polling the state itself; fails after
// TIMEOUT ms naming WHAT was awaited.
async function waitFor(what, condition, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// firefox-esr's own render of URL into PNG (its headless --screenshot), for a page that must
// look right beyond chromium too. A fresh profile each time; none of the user's is touched.
function renderWithFirefox(url, png, size = { width: 1024, height: 768 }) {
  if (!fs.existsSync(kFirefox)) skip(`${kFirefox} is not installed (Debian's firefox-esr)`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-firefox-'));
  const args = ['--headless', '--no-remote', '--profile', profile,
    '--window-size', `${size.width},${size.height}`, '--screenshot', path.resolve(png), url];
  return new Promise((resolve, reject) => {
    const firefox = spawn(kFirefox, args, {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, HOME: profile, MOZ_HEADLESS: '1' },
    });
    let stderr = '';
    firefox.stderr.on('data', (chunk) => { stderr += chunk; });
    firefox.on('error', reject);
    firefox.on('exit', (status) => {
      fs.rmSync(profile, { recursive: true, force: true });
      if (status === 0 && fs.existsSync(png)) resolve(png);
      else reject(new Error(`firefox-esr --screenshot ended with ${status}: ${stderr.trim()}`));
    });
  });
}

module.exports = { check, launch, serve, screenshot, skip, waitFor, renderWithFirefox, outputFolder, kSkip };
