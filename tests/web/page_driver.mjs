// What the tests of the static site share: Debian's chromium through playwright-core, a plain
// static file server on a free loopback port, and ways to hold a conversation with the page
// and read back exactly the bytes the program wrote. Every wait is bounded.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { WAIT_MS, sleep, until } from './wait.mjs';

export { WAIT_MS, sleep, until };

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');


export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timeout: WAIT_MS,
  });
}


const contentTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Serves the files of `dir` as any static host would: no special headers. Every request is
// recorded as "METHOD /path STATUS"; `override(pathname, response)` may answer one itself.
export async function serveFolder(folder, override = () => false) {
  const dir = path.resolve(folder);
  const requests = [];
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(dir, pathname.endsWith('/') ? `${pathname}index.html` : pathname);
    const done = (status) => requests.push(`${request.method} ${pathname} ${status}`);
    if (override(pathname, response)) return done('overridden');
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return done(404);
    }
    response.writeHead(200, { 'content-type': contentTypes[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
    done(200);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { url, requests, http: server, close };
}

// Opens the page in a context of its own (its own storage); every address the page asks for
// is recorded in `requests`.
export async function openPage(browser, url, { viewport = { width: 1000, height: 760 }, deviceScaleFactor = 1, init } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('websocket', (socket) => requests.push(socket.url()));
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  return { page, context, requests, errors };
}

// Every byte the program has written this conversation, one character per byte.
export const output = (page) => page.evaluate(() => String.fromCharCode(...window.dorvishOutput()));
export const statusOf = (page) => page.locator('#status').textContent();
export const whyOf = (page) => page.locator('#reason').getAttribute('data-why');

// In the page itself: the program waits for a key with nothing left to read, or has ended.
async function settled(page) {
  return page.evaluate(() => {
    const s = window.dorvishSession;
    return !!s && (s.ended || (s.waiting !== null && s.keysLeft() === 0));
  });
}

// Waits for the program to wait for a key (or end); returns what it wrote since `from`.
export async function settle(page, from = 0) {
  await until('the program to wait for a key or end', () => settled(page));
  return (await output(page)).slice(from);
}

// Types a line and Enter; returns what the program wrote in answer (its echo included).
export async function say(page, line) {
  const from = (await output(page)).length;
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  return settle(page, from);
}

// Says BYE until the program lets go, answering the question it may have pending.
export async function leave(page) {
  for (let attempt = 0; attempt < 10; attempt++) {
    const answer = await say(page, 'bye');
    if (answer.includes('Goodbye!')) return answer;
    await say(page, 'yes');
  }
  assert.fail('the program never let go of the conversation');
}

// Where the page's parts are, and whether they all stay inside the window.
export async function layoutOf(page) {
  return page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect();
    const term = window.dorvishTerminal;
    const screen = box('.xterm-screen');
    const header = box('header');
    const fontSizes = [...document.querySelectorAll('header *')]
      .filter((e) => e.offsetParent !== null && e.textContent.trim() !== '')
      .map((e) => parseFloat(getComputedStyle(e).fontSize));
    return {
      width: innerWidth,
      height: innerHeight,
      pageScrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
      headerBottom: header.bottom,
      screenTop: screen.top,
      screenBottom: screen.bottom,
      screenRight: screen.right,
      terminalFont: term.options.fontSize,
      smallestHeaderFont: Math.min(...fontSizes),
      cols: term.cols,
      buttonShown: !document.getElementById('again').hidden,
    };
  });
}

// The page fits its window: nothing scrolls, the terminal's every row and column is inside
// the window and below the header, every text readable, and the program's 60-column lines
// whole where the window is wide enough for them at a readable size.
export function assertFits(layout, state) {
  const where = `${state}: ${JSON.stringify(layout)}`;
  assert.equal(layout.pageScrolls, false, `the page scrolls (${where})`);
  assert.ok(layout.screenTop >= layout.headerBottom - 0.5, `the terminal under the header (${where})`);
  assert.ok(layout.screenBottom <= layout.height + 0.5, `the terminal's last row inside the window (${where})`);
  assert.ok(layout.screenRight <= layout.width + 0.5, `the terminal's last column inside the window (${where})`);
  assert.ok(layout.terminalFont >= 10, `the terminal's text readable (${where})`);
  assert.ok(layout.smallestHeaderFont >= 12, `the header's text readable (${where})`);
  if (layout.width >= 380) assert.ok(layout.cols >= 60, `60 columns (${where})`);
}

// Keys that send escape sequences reach the program as nothing; typographic punctuation as
// its plain characters. What the program echoes is exactly what it received.
const keyCases = [
  { keys: ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'], name: 'arrows' },
  { keys: ['Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete'], name: 'the editing block' },
  { keys: ['F1', 'F2', 'F5', 'F12'], name: 'function keys' },
  { keys: ['Escape', 'Alt+x', 'Shift+ArrowLeft', 'Control+ArrowRight'], name: 'Escape and modified keys' },
];
// Types each case between an "a" and a "b" and checks what the program echoed, through
// `echoed(from)`: the bytes written since `from`, once the program has taken them all in.
export async function checkKeys(page, echoed) {
  for (const c of keyCases) {
    const before = (await output(page)).length;
    await page.keyboard.type('a');
    for (const key of c.keys) await page.keyboard.press(key);
    await page.keyboard.type('b');
    assert.equal((await echoed(before)), 'ab', c.name);
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await echoed(before);
  }
  const before = (await output(page)).length;
  await page.keyboard.type('I\u2019m sad \u2026 \u201creally\u201d \u2013 ok\u2014fine \u2018yes\u2019');
  assert.equal(await echoed(before), 'I\'m sad ... "really" - ok-fine \'yes\'');
}

