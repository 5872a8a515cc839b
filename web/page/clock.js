// SPDX-License-Identifier: MIT
// The engine's clock: a dedicated worker wakes the page when the run's next deadline comes.
// A hidden tab's own timers fire once a second at best, far too late for a 10 ms sync period;
// a worker's are not held back so.
'use strict';

let timer = null;

self.onmessage = (event) => {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  const delay = event.data.delay;
  if (delay === null || delay === undefined) return;
  timer = setTimeout(() => {
    timer = null;
    self.postMessage('due');
  }, Math.max(0, delay));
};
