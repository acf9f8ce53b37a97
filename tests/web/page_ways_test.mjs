// The page served the dorvish-web way, talking over a WebSocket, in Debian's chromium:
//   - against a stand-in server that ends the conversation with each close code dorvish-web
//     gives (or fails in each way it can), the page says why, and fits a phone's window;
//   - against an installed dorvish-web, keys that send escape sequences send nothing and
//     typographic punctuation arrives plain, as in the static site.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix node --test tests/web/page_ways_test.mjs
//
// DORVISH_WEB_PREFIX is an install prefix (cmake --install) with the page; skipped without it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  WAIT_MS, assertFits, checkKeys, launchBrowser, layoutOf, openPage, output, serveFolder, sleep, statusOf,
  until, whyOf,
} from './page_driver.mjs';

const prefix = process.env.DORVISH_WEB_PREFIX;
const pageDir = prefix && ['share/dorvish/web', 'share/games/dorvish/web']
  .map((dir) => path.join(prefix, dir)).find((dir) => fs.existsSync(path.join(dir, 'index.html')));
const skip = pageDir ? false : 'DORVISH_WEB_PREFIX names no install with the page';

let browser;
before(async () => {
  if (!skip) browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

// A WebSocket frame from the server: unmasked, final, of the given opcode.
function frame(opcode, payload) {
  assert.ok(payload.length < 126);
  return Buffer.concat([Buffer.from([0x80 | opcode, payload.length]), payload]);
}
const closeFrame = (code) => frame(8, Buffer.from([code >> 8, code & 0xff]));

// Serves the page and holds its WebSocket until `finish()`, which ends it as `answer(socket)`
// says; or, where `refuse` is an HTTP status, refuses the upgrade with it.
async function standIn({ answer = () => {}, refuse } = {}) {
  const server = await serveFolder(pageDir);
  const upgrades = [];
  const sockets = new Set();
  server.http.on('upgrade', (request, socket) => {
    upgrades.push(request.url);
    sockets.add(socket);
    if (refuse) {
      socket.end(`HTTP/1.1 ${refuse} Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
      return;
    }
    const accept = crypto.createHash('sha1')
      .update(`${request.headers['sec-websocket-key']}258EAFA5-E914-47DA-95CA-C5AB0DC85B11`).digest('base64');
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    socket.write(frame(2, Buffer.from('- Are you Bob? \r\n\r\n>')));
    socket.on('error', () => {});
  });
  const finish = () => { for (const socket of sockets) answer(socket); };
  // Closing the server also drops the conversations it holds, which it no longer tracks.
  const close = () => {
    for (const socket of sockets) socket.destroy();
    return server.close();
  };
  return { ...server, upgrades, close, finish };
}

// How the conversation may end, as the page must tell it.
const endings = [
  { name: 'the program ended (1000)', answer: (s) => s.end(closeFrame(1000)), why: 'goodbye' },
  { name: 'the idle limit (4000)', answer: (s) => s.end(closeFrame(4000)), why: 'idle' },
  { name: 'all conversations in use (4001)', answer: (s) => s.end(closeFrame(4001)), why: 'busy' },
  { name: 'busy for this address (4002)', answer: (s) => s.end(closeFrame(4002)), why: 'busy-address' },
  { name: 'too much input at once (4003)', answer: (s) => s.end(closeFrame(4003)), why: 'too-much-input' },
  { name: 'a close code of no meaning here (1011)', answer: (s) => s.end(closeFrame(1011)), why: 'gone' },
  { name: 'the connection cut', answer: (s) => s.destroy(), why: 'gone' },
];

test('served the dorvish-web way, the page says why the conversation ended, and fits a phone', { skip }, async () => {
  for (const ending of endings) {
    const server = await standIn({ answer: ending.answer });
    const { page, context } = await openPage(browser, server.url, { viewport: { width: 390, height: 844 } });
    try {
      await until(`${ending.name}: connected`, async () => (await statusOf(page)) === 'Connected');
      assert.equal(await output(page), '- Are you Bob? \r\n\r\n>', ending.name);
      server.finish();
      await until(`${ending.name}: the end shown`, async () => (await whyOf(page)) !== '');
      assert.equal(await whyOf(page), ending.why, ending.name);
      assert.equal(await statusOf(page), 'Conversation ended', ending.name);
      assert.ok(await page.locator('#again').isVisible(), ending.name);
      assertFits(await layoutOf(page), ending.name);
    } finally {
      await context.close();
      await server.close();
    }
  }
});

test('served the dorvish-web way, a refused upgrade is busy and no server at all is gone', { skip }, async () => {
  for (const status of [429, 503]) {
    const server = await standIn({ refuse: status });
    const { page, context } = await openPage(browser, server.url, { viewport: { width: 390, height: 844 } });
    try {
      await until(`${status}: the refusal shown`, async () => (await whyOf(page)) !== '');
      assert.equal(await statusOf(page), 'Could not connect', String(status));
      assert.equal(await whyOf(page), 'busy', String(status));
      assertFits(await layoutOf(page), `refused with ${status}`);
    } finally {
      await context.close();
      await server.close();
    }
  }
  // The page loaded, then the server went away: a new conversation finds nobody there.
  const server = await standIn({ answer: (socket) => socket.end(closeFrame(1000)) });
  const { page, context } = await openPage(browser, server.url, { viewport: { width: 390, height: 844 } });
  try {
    await until('connected', async () => (await statusOf(page)) === 'Connected');
    server.finish();
    await until('the first conversation ended', async () => (await whyOf(page)) === 'goodbye');
    await server.close();
    await page.click('#again');
    await until('the server gone shown', async () => (await statusOf(page)) === 'Could not connect');
    await until('the reason', async () => (await whyOf(page)) === 'gone');
  } finally {
    await context.close();
  }
});

// Starts the installed dorvish-web on a free loopback port, with its own scratch TMPDIR.
async function startDorvishWeb() {
  const probe = await serveFolder(os.tmpdir());
  const port = Number(new URL(probe.url).port);
  await probe.close();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-ways-'));
  const child = spawn(path.join(prefix, 'bin', 'dorvish-web'), ['--port', String(port)], {
    env: { ...process.env, TMPDIR: tmp }, stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const url = `http://127.0.0.1:${port}/`;
  await until(`dorvish-web to serve ${url} (${stderr})`, async () => {
    try { return (await fetch(url)).ok; } catch { return false; }
  });
  return {
    url,
    async stop() {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), WAIT_MS);
      await exited;
      clearTimeout(timer);
      fs.rmSync(tmp, { recursive: true, force: true });
    },
  };
}

// What came from the server since `from`, once nothing more has come for a while.
async function quietOutput(page, from) {
  let last = null;
  for (;;) {
    await sleep(250);
    const now = (await output(page)).slice(from);
    if (now === last) return now;
    last = now;
  }
}

const dorvishWebSkip = skip || (fs.existsSync(path.join(prefix, 'bin', 'dorvish-web')) ? false : 'no dorvish-web installed');
test('served by dorvish-web: escape-sequence keys send nothing, typographic punctuation arrives plain', { skip: dorvishWebSkip }, async () => {
  const server = await startDorvishWeb();
  const { page, context } = await openPage(browser, server.url);
  try {
    await until('the name question', async () => (await output(page)).includes('Are you Bob?'));
    await quietOutput(page, 0);
    await checkKeys(page, (from) => quietOutput(page, from));
  } finally {
    await context.close();
    await server.stop();
  }
});
