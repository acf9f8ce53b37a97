// The page served the dorvish-web way, talking over a WebSocket, in Debian's chromium:
//   - against a stand-in server that ends the conversation with each close code of
//     web/close_codes.json (or fails in each way it can), the page says why, and fits a phone's
//     window; after the end keys do nothing and "New conversation" starts the next; a line
//     longer than a line holds is told of, and sent as typed; no service worker is registered;
//   - against an installed dorvish-web, keys that send escape sequences send nothing,
//     typographic punctuation goes as UTF-8, and "Save conversation" downloads what was said.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix node --test tests/web/page_ways_test.mjs
//
// DORVISH_WEB_PREFIX is an install prefix (cmake --install) with the page; skipped without it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {
  WAIT_MS, assertBannerWhole, assertFits, bannerLines, checkKeys, checkLongLines, checkNewConversation, checkPunctuation, checkSave,
  launchBrowser, layoutOf, longLineBytes, openPage, output, quietOutput, saveCases, serveFolder,
  screenRows, sleep, startInstalledDorvishWeb, statusOf, until, whyOf,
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

// The payloads of the frames a browser sends (masked, each whole), appended to `into`.
function readFrames(socket, into) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      if (pending.length < 2) return;
      let length = pending[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (pending.length < 4) return;
        length = pending.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (pending.length < 10) return;
        length = Number(pending.readBigUInt64BE(2));
        at = 10;
      }
      if (pending.length < at + 4 + length) return;
      const mask = pending.subarray(at, at + 4);
      const payload = Buffer.from(pending.subarray(at + 4, at + 4 + length)).map((b, i) => b ^ mask[i % 4]);
      if ((pending[0] & 0x0f) === 2) into.push(payload);
      pending = pending.subarray(at + 4 + length);
    }
  });
}

// Serves the page and holds its WebSocket until `finish()`, which ends it as `answer(socket)`
// says; or, where `refuse` is an HTTP status, refuses the upgrade with it. What the page sends
// is kept in `received`.
async function standIn({ answer = () => {}, refuse, greeting = ['- Are you Bob? \r\n\r\n>'] } = {}) {
  const server = await serveFolder(pageDir);
  const upgrades = [];
  const received = [];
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
    socket.on('error', () => {});
    readFrames(socket, received);
    // Each piece of the greeting a message of its own, a moment apart.
    (async () => {
      for (const piece of greeting) {
        if (socket.destroyed) return;
        socket.write(frame(2, Buffer.from(piece)));
        await sleep(50);
      }
    })();
  });
  const finish = () => { for (const socket of sockets) answer(socket); };
  // Closing the server also drops the conversations it holds, which it no longer tracks.
  const close = () => {
    for (const socket of sockets) socket.destroy();
    return server.close();
  };
  return { ...server, upgrades, received: () => Buffer.concat(received), close, finish };
}

// How the conversation may end, as the page must tell it: every code of the table the server
// and the page share, with its reason, then a code the table does not hold and a cut.
const closeCodes = JSON.parse(fs.readFileSync(new URL('../../web/close_codes.json', import.meta.url))).codes;
const endings = [
  ...Object.entries(closeCodes).map(([code, { why, reason }]) => (
    { name: `${why} (${code})`, answer: (s) => s.end(closeFrame(Number(code))), why, reason })),
  { name: 'a close code the table does not hold (4999)', answer: (s) => s.end(closeFrame(4999)), why: 'gone', reason: 'the server is gone' },
  { name: 'the connection cut', answer: (s) => s.destroy(), why: 'gone', reason: 'the server is gone' },
];

test('served the dorvish-web way, the page says why the conversation ended, and fits a phone', { skip }, async () => {
  for (const ending of endings) {
    const server = await standIn({ answer: ending.answer });
    const { page, context } = await openPage(browser, server.url, { viewport: { width: 390, height: 844 } });
    try {
      await until(`${ending.name}: connected`, async () => (await statusOf(page)) === 'Connected');
      await until(`${ending.name}: greeted`, async () => (await output(page)) === '- Are you Bob? \r\n\r\n>');
      server.finish();
      await until(`${ending.name}: the end shown`, async () => (await whyOf(page)) !== '');
      assert.equal(await whyOf(page), ending.why, ending.name);
      assert.equal(await page.locator('#reason').textContent(), ending.reason, ending.name);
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

test('served the dorvish-web way on a phone, the banner breaks between words though it comes in pieces', { skip }, async () => {
  // Each line cut inside a word, and again just before the word the row cannot hold.
  const pieces = bannerLines.flatMap((line) => [line.slice(0, 30), line.slice(30, 58), `${line.slice(58)}\r\n`]);
  const server = await standIn({ greeting: pieces });
  const { page, context } = await openPage(browser, server.url, { viewport: { width: 390, height: 844 } });
  try {
    await until('the banner', async () => (await output(page)) === pieces.join(''));
    const { cols } = await layoutOf(page);
    assert.ok(cols < bannerLines[0].length, `a phone's terminal narrower than the banner (${cols})`);
    assertBannerWhole(await screenRows(page), cols);
  } finally {
    await context.close();
    await server.close();
  }
});

test('served the dorvish-web way, keys after the end do nothing and New conversation starts the next', { skip }, async () => {
  const server = await standIn({ answer: (socket) => socket.end(closeFrame(1000)) });
  const { page, context } = await openPage(browser, server.url);
  try {
    await until('connected', async () => (await statusOf(page)) === 'Connected');
    await checkNewConversation(page, async () => {
      server.finish();
      await until('the end', async () => (await statusOf(page)) === 'Conversation ended');
    }, 'Connected');
    assert.equal(server.upgrades.length, 4, 'one conversation for each start, none for the keys after an end');
  } finally {
    await context.close();
    await server.close();
  }
});

test('served the dorvish-web way, a line longer than a line holds is told of and sent as typed', { skip }, async () => {
  const server = await standIn();
  const { page, context } = await openPage(browser, server.url);
  try {
    await until('connected', async () => (await statusOf(page)) === 'Connected');
    const expected = longLineBytes();
    let sentSoFar = 0;
    // Each case is sent once its Enter has come.
    await checkLongLines(page, async (c) => {
      await until(`${c.name}: sent`, () => server.received().filter((b) => b === 13).length > sentSoFar);
      sentSoFar++;
    });
    assert.deepEqual(server.received(), expected);
    // No service worker in the page dorvish-web serves.
    assert.equal(await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
  } finally {
    await context.close();
    await server.close();
  }
});

const dorvishWebSkip = skip || (fs.existsSync(path.join(prefix, 'bin', 'dorvish-web')) ? false : 'no dorvish-web installed');
const startDorvishWeb = () => startInstalledDorvishWeb(prefix);
// Opens the page of the dorvish-web `server` and waits for the name question.
async function visitDorvishWeb(server, options) {
  const visitor = await openPage(browser, server.url, options);
  await until('the name question', async () => (await output(visitor.page)).includes('Are you Bob?'));
  await quietOutput(visitor.page, 0);
  return visitor;
}

test('served by dorvish-web: escape-sequence keys send nothing', { skip: dorvishWebSkip }, async () => {
  const server = await startDorvishWeb();
  const { page, context } = await visitDorvishWeb(server);
  try {
    await checkKeys(page, (from) => quietOutput(page, from));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('served by dorvish-web: the program reads typographic punctuation as its plain marks', { skip: dorvishWebSkip }, async () => {
  const server = await startDorvishWeb();
  const { page, context } = await visitDorvishWeb(server);
  try {
    await checkPunctuation(page, (from) => quietOutput(page, from));
  } finally {
    await context.close();
    await server.stop();
  }
});

test('served by dorvish-web: Save conversation downloads what was said, in the visitor\'s line ends', { skip: dorvishWebSkip }, async () => {
  const server = await startDorvishWeb();
  try {
    for (const c of saveCases) {
      const { page, context, requests } = await visitDorvishWeb(server, { init: c.init });
      try {
        await checkSave(page, (from) => quietOutput(page, from), c.lineEnd, requests);
      } finally {
        await context.close();
      }
    }
  } finally {
    await server.stop();
  }
});
