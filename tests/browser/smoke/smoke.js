// SPDX-License-Identifier: MIT
document.getElementById('status').textContent = 'ready';
