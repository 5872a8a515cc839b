// SPDX-License-Identifier: MIT
// The page's words in its two languages. English is the command-line tool's (its state and
// refusal texts come from the engine as they are); Chinese is the window's where the window
// has the words, and a translation where it has not. The browser's language chooses.
'use strict';

const KORVANE_TEXTS = {
  en: {
    title: 'Korvane: flash a board from the browser',
    lead: 'Writes a firmware image (a .bin of 1 to 5120 bytes, or Intel HEX) into the chip ' +
      'through its serial boot loader, at 19200 baud 8N1.',
    chooseImage: 'Choose an image',
    dropHint: 'or drop the file here',
    noImage: 'no image yet',
    loadingImage: (url) => `fetching ${url}`,
    imageFacts: (facts) => `${facts.name}: ${facts.bytes} bytes, ${facts.format}`,
    imageOrigin: (origin) => `from ${origin}`,
    foreignImage: (origin) => `This image comes from another site (${origin}). ` +
      'Check it, then press Start.',
    sha256: 'SHA-256 of the file',
    connect: 'Connect',
    connected: 'port granted',
    noPort: 'no port',
    noSerial: 'This browser has no Web Serial: use Chromium, Chrome or Edge over https or ' +
      'on localhost.',
    reset: 'Reset pulse',
    resetNone: 'none',
    resetMs: 'ms',
    resetInverted: 'line rests raised',
    start: 'Start',
    stop: 'Stop',
    fetchFailed: (url, status) => `${url}: ${status}`,
    fetchError: (url, why) => `${url}: cannot be fetched (${why})`,
    openFailed: (why) => `cannot open the port: ${why}`,
    portLost: 'the port was unplugged',
    leaveWarning: 'A download is running: leaving now stops it half way.',
    state: (state) => state.text,
    refusal: (refusal) => refusal.text,
  },
  zh: {
    title: 'Korvane 单片机串口固件下载',
    lead: '通过芯片的串口引导程序写入固件（1 到 5120 字节的 .bin 文件，或 Intel HEX 文件），' +
      '波特率 19200，8N1。',
    chooseImage: '添加文件',
    dropHint: '或把文件拖到这里',
    noImage: '尚未添加文件!',
    loadingImage: (url) => `正在获取 ${url}`,
    imageFacts: (facts) => `${facts.name}：${facts.bytes} 字节，${facts.format === 'binary' ? '二进制' : facts.format}`,
    imageOrigin: (origin) => `来自 ${origin}`,
    foreignImage: (origin) => `此文件来自其他网站（${origin}）。请核对后按“开始下载”。`,
    sha256: '文件的 SHA-256',
    connect: '连接串口',
    connected: '已获准使用串口',
    noPort: '尚未打开串口!',
    noSerial: '此浏览器不支持 Web Serial：请在 https 或本机地址上使用 Chromium、Chrome 或 Edge。',
    reset: '复位脉冲',
    resetNone: '无',
    resetMs: '毫秒',
    resetInverted: '线路平时为高',
    start: '开始下载',
    stop: '停止下载',
    fetchFailed: (url, status) => `${url}：${status}`,
    fetchError: (url, why) => `${url}：无法获取（${why}）`,
    openFailed: (why) => `串口被占用或是不存在（${why}）`,
    portLost: '串口已拔出',
    leaveWarning: '正在下载：现在离开会中断下载。',
    state: (state) => {
      switch (state.phase) {
        case 'resetting': return '正在复位.....';
        case 'waiting': return '开始下载.....';
        case 'handshake':
        case 'transfer':
        case 'closing': return `正在下载..... ${state.blocksConfirmed}/40`;
        case 'confirmed': return state.reason ? '下载完成！' : '下载完成！校验无误！';
        case 'failed': return `flash下载失败！${KORVANE_TEXTS.zh.failure[state.failure] || state.reason}`;
        case 'no-greeting': return `flash下载失败！芯片无应答（${state.seconds.toFixed(2)} 秒）`;
        case 'interrupted': return `下载已停止（已确认 ${state.blocksConfirmed}/40 块）`;
        default: return '';
      }
    },
    failure: {
      refused: '芯片拒收数据块',
      'wrong-echo': '芯片回送的校验和有误',
      restarted: '握手后芯片重新开始',
      silent: '芯片无响应',
      'hung-up': '串口已断开（适配器被拔出？）',
      'read-failed': '读取串口失败',
      'write-failed': '写入串口失败',
      'reset-failed': '无法切换复位线',
      'closing-unsent': '所有数据块已确认，但结束帧未能发出',
    },
    refusal: (refusal) => ({
      empty: '文件为空，请重新选择文件！',
      'too-long': '文件太长，请重新选择文件！',
    })[refusal.kind] || `文件有误：${refusal.text}`,
  },
};

// The language the browser asks for first that the page has; English otherwise.
function korvaneLanguage(languages) {
  for (const language of languages || []) {
    const code = String(language).toLowerCase().split('-')[0];
    if (KORVANE_TEXTS[code]) return code;
  }
  return 'en';
}
