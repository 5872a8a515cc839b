// SPDX-License-Identifier: MIT
// The page's glue: the image from a file, a drop or the maker's link, the port through Web
// Serial, and the run, which is the engine's. The script moves bytes between the port and the
// engine, wakes the engine when its clock says (clock.js) and shows what the engine says.
'use strict';

// The most of a file the page reads: as the tool, anything larger is refused by its size.
const kMaxFileBytes = (1 << 20) + 1;

const texts = KORVANE_TEXTS[korvaneLanguage(navigator.languages)];
const element = (id) => document.getElementById(id);

const page = {
  engine: null,
  image: null,   // {name, bytes, format, sha256, origin, sameOrigin}
  port: null,
  run: null,     // the run on the port: its reader, writer and where it stands
  autoStart: false,
};

function now() {
  return performance.now();
}

function show(id, text) {
  const node = element(id);
  node.textContent = text || '';
  node.hidden = !text;
}

function fillTexts() {
  document.documentElement.lang = texts === KORVANE_TEXTS.zh ? 'zh-CN' : 'en';
  document.title = texts.title;
  for (const node of document.querySelectorAll('[data-text]')) {
    node.textContent = texts[node.dataset.text];
  }
}

function updateButtons() {
  const running = page.run !== null;
  element('start').disabled = running || !page.image || !page.port;
  element('stop').disabled = !running;
  element('connect').disabled = running || !('serial' in navigator);
  element('file').disabled = running;
}

// ---- The image -------------------------------------------------------------------------

function withBytes(bytes, call) {
  const pointer = page.engine._malloc(Math.max(1, bytes.length));
  page.engine.HEAPU8.set(bytes, pointer);
  try {
    return call(pointer);
  } finally {
    page.engine._free(pointer);
  }
}

function withText(text, call) {
  const size = page.engine.lengthBytesUTF8(text) + 1;
  const pointer = page.engine._malloc(size);
  page.engine.stringToUTF8(text, pointer, size);
  try {
    return call(pointer);
  } finally {
    page.engine._free(pointer);
  }
}

async function sha256(bytes) {
  const digest = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

function clearImage() {
  page.image = null;
  show('image-facts', texts.noImage);
  show('image-origin', '');
  element('image-sha').hidden = true;
  show('foreign', '');
  show('refusal', '');
}

function refuse(text, kind) {
  clearImage();
  show('refusal', texts.refusal({ text, kind: kind || 'invalid' }));
  element('refusal').dataset.kind = kind || 'fetch';
  updateButtons();
}

// Reads the bytes as the tool reads a file; `origin` is where a fetched image came from.
async function takeImage(name, bytes, origin) {
  const accepted = withBytes(bytes, (data) =>
    withText(name, (namePointer) => page.engine._korvane_image_load(data, bytes.length, namePointer)));
  if (!accepted) {
    return refuse(page.engine.UTF8ToString(page.engine._korvane_image_refusal()),
      page.engine.UTF8ToString(page.engine._korvane_image_refusal_kind()));
  }
  const image = {
    name,
    bytes: page.engine._korvane_image_bytes(),
    format: page.engine.UTF8ToString(page.engine._korvane_image_format()),
    sha256: await sha256(bytes),
    origin: origin || null,
    sameOrigin: !origin || origin === location.origin,
  };
  page.image = image;
  show('refusal', '');
  show('image-facts', texts.imageFacts(image));
  show('image-origin', origin ? texts.imageOrigin(origin) : '');
  element('sha256').textContent = image.sha256;
  element('image-sha').hidden = false;
  show('foreign', image.sameOrigin ? '' : texts.foreignImage(origin));
  updateButtons();
  maybeStartAtOnce();
}

async function takeFile(file) {
  if (!file || page.run) return;
  const bytes = new Uint8Array(await file.slice(0, kMaxFileBytes).arrayBuffer());
  await takeImage(file.name, bytes, null);
}

// The body of a response, up to the most a file may have.
async function readCapped(response) {
  const reader = response.body.getReader();
  const chunks = [];
  let total = 0;
  while (total < kMaxFileBytes) {
    const { value, done } = await reader.read();
    if (done) break;
    chunks.push(value);
    total += value.length;
  }
  reader.cancel().catch(() => {});
  const bytes = new Uint8Array(Math.min(total, kMaxFileBytes));
  let offset = 0;
  for (const chunk of chunks) {
    const part = chunk.subarray(0, bytes.length - offset);
    bytes.set(part, offset);
    offset += part.length;
  }
  return bytes;
}

// The maker's link: ?image=URL, and &start=1 to start at once (the page's own images only).
async function takeLinkedImage(params) {
  const link = params.get('image');
  if (!link) return;
  let url;
  try {
    url = new URL(link, location.href);
  } catch (error) {
    return refuse(texts.fetchError(link, error.message));
  }
  page.autoStart = params.get('start') === '1' && url.origin === location.origin;
  show('image-facts', texts.loadingImage(url.href));
  let response;
  try {
    response = await fetch(url.href, { cache: 'no-store', credentials: 'same-origin' });
  } catch (error) {
    return refuse(texts.fetchError(url.href, error.message));
  }
  if (!response.ok) {
    return refuse(texts.fetchFailed(url.href, `HTTP ${response.status} ${response.statusText}`.trim()));
  }
  await takeImage(url.href, await readCapped(response), url.origin);
}

function watchFileInputs() {
  element('file').addEventListener('change', (event) => takeFile(event.target.files[0]));
  const drop = element('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    takeFile(event.dataTransfer.files[0]);
  });
}

// ---- The port --------------------------------------------------------------------------

function takePort(port) {
  page.port = port;
  show('port-state', port ? texts.connected : texts.noPort);
  updateButtons();
  maybeStartAtOnce();
}

async function connect() {
  try {
    takePort(await navigator.serial.requestPort());
  } catch (error) {
    // The user closed the chooser: nothing changes.
  }
}

function watchPorts() {
  if (!('serial' in navigator)) {
    show('port-state', texts.noSerial);
    return Promise.resolve();
  }
  element('connect').addEventListener('click', connect);
  navigator.serial.addEventListener('disconnect', (event) => {
    if (event.target !== page.port) return;
    if (page.run) hangUp(page.run);
    takePort(null);
    show('port-state', texts.portLost);
  });
  // A port granted before is offered at once.
  return navigator.serial.getPorts().then((ports) => takePort(ports[0] || null));
}

// ---- The run ---------------------------------------------------------------------------

function maybeStartAtOnce() {
  if (page.autoStart && page.image && page.image.sameOrigin && page.port && !page.run) {
    page.autoStart = false;
    start();
  }
}

function lineOptions() {
  const e = page.engine;
  return {
    baudRate: e._korvane_line_baud(),
    dataBits: e._korvane_line_data_bits(),
    stopBits: e._korvane_line_stop_bits(),
    parity: e._korvane_line_parity() ? 'even' : 'none',
    flowControl: 'none',
  };
}

async function start() {
  if (page.run || !page.image || !page.port) return;
  const port = page.port;
  const run = { port, reader: null, writer: null, writing: null, signals: Promise.resolve(), over: false };
  page.run = run;
  updateButtons();
  show('outcome', '');
  element('outcome').dataset.outcome = '';
  try {
    await port.open(lineOptions());
  } catch (error) {
    page.run = null;
    updateButtons();
    show('status', '');
    showOutcome('failed', texts.openFailed(error.message));
    return;
  }
  run.writer = port.writable.getWriter();
  const reset = Number(element('reset').value);
  page.engine._korvane_run_start(reset, Number(element('reset-ms').value) || 100,
    element('reset-inverted').checked ? 1 : 0, now());
  readLoop(run);
  pump(run);
}

function stop() {
  if (!page.run) return;
  page.engine._korvane_run_stop(now());
  pump(page.run);
}

function hangUp(run) {
  if (run.over) return;
  page.engine._korvane_run_hang_up(now());
  pump(run);
}

async function readLoop(run) {
  while (!run.over && run.port.readable) {
    run.reader = run.port.readable.getReader();
    try {
      for (;;) {
        const { value, done } = await run.reader.read();
        if (done || run.over) break;
        withBytes(value, (data) => page.engine._korvane_run_receive(data, value.length, now()));
        pump(run);
      }
    } catch (error) {
      // A framing, parity or overrun error leaves the port readable; a lost device does not.
      if (!run.port.readable || error.name === 'NetworkError') hangUp(run);
    } finally {
      run.reader.releaseLock();
      run.reader = null;
    }
  }
}

// Carries out what the engine asks for, shows where it stands and sets the clock for its next
// deadline; once the run is over, gives the port back.
function pump(run) {
  if (run.over) return;
  const e = page.engine;
  for (let move; (move = e._korvane_run_take_signal()) >= 0;) {
    const signal = move >= 2 ? { requestToSend: (move & 1) === 1 } : { dataTerminalReady: (move & 1) === 1 };
    run.signals = run.signals.then(() => run.port.setSignals(signal)).catch((error) => {
      if (run.over) return;
      run.resetFailure = `${e.UTF8ToString(e._korvane_reset_failed_text())}: ${error.message}`;
      e._korvane_run_stop(now());
      pump(run);
    });
  }
  if (!run.writing && e._korvane_run_outbox_size() > 0) {
    const size = e._korvane_run_outbox_size();
    const pointer = e._korvane_run_outbox_data();
    const bytes = e.HEAPU8.slice(pointer, pointer + size);
    run.writing = run.writer.write(bytes).then(() => {
      run.writing = null;
      if (run.over) return;
      e._korvane_run_written(now());
      pump(run);
    }, () => {
      run.writing = null;
      hangUp(run);
    });
  }
  const state = JSON.parse(e.UTF8ToString(e._korvane_run_state(now())));
  showState(state, run);
  if (state.outcome !== 'running') return finish(run, state);
  const deadline = e._korvane_run_next_deadline();
  clock.postMessage({ delay: deadline < 0 ? null : deadline - now() });
}

function showState(state, run) {
  element('progress').value = state.blocksConfirmed;
  if (run.resetFailure && state.phase === 'interrupted') {
    state = { ...state, phase: 'failed', outcome: 'failed', failure: 'reset-failed',
      reason: run.resetFailure, text: `failed: ${run.resetFailure}` };
  }
  if (state.outcome === 'running') return show('status', texts.state(state));
  show('status', '');
  showOutcome(state.outcome, texts.state(state));
}

function showOutcome(outcome, text) {
  const node = element('outcome');
  node.dataset.outcome = outcome;
  show('outcome', text);
}

// The outcome is shown; nothing more of the run goes out or is handled. The last write (the
// closing frame) is let finish before the port is closed.
async function finish(run, state) {
  run.over = true;
  clock.postMessage({ delay: null });
  element('stop').disabled = true;
  await run.writing;
  await run.signals;
  if (run.reader) await run.reader.cancel().catch(() => {});
  // Closing the writer waits until the line has sent what it was given, the closing frame
  // among it; closing the port alone throws away what the line has not sent yet.
  await run.writer.close().catch(() => {});
  // A drain says the bytes left the driver, not that the far end has them: some drivers throw
  // away on close what is still on its way. The closing frame gets its time on the line (a few
  // bytes at 19200 baud) with room to spare before the port closes.
  await new Promise((resolve) => setTimeout(resolve, 50));
  try {
    run.writer.releaseLock();
    await run.port.close();
  } catch (error) {
    // An unplugged port is closed already.
  }
  // Only a closed port can be opened for the next run.
  page.run = null;
  updateButtons();
  document.body.dataset.finished = state.outcome;
}

// ---- The page --------------------------------------------------------------------------

const clock = new Worker('clock.js');
clock.onmessage = () => {
  if (!page.run) return;
  page.engine._korvane_run_time(now());
  pump(page.run);
};

window.addEventListener('beforeunload', (event) => {
  if (!page.run) return;
  event.preventDefault();
  event.returnValue = texts.leaveWarning;
  return texts.leaveWarning;
});

async function main() {
  fillTexts();
  clearImage();
  show('port-state', texts.noPort);
  element('start').addEventListener('click', start);
  element('stop').addEventListener('click', stop);
  watchFileInputs();
  page.engine = await KorvaneEngine();
  await watchPorts();
  await takeLinkedImage(new URLSearchParams(location.search));
  updateButtons();
  document.body.dataset.ready = 'true';
}

main();
