// What the tests of the static site share: Debian's chromium through playwright-core, a plain
// static file server on a free loopback port, and ways to hold a conversation with the page
// and read back exactly the bytes the program wrote. Every wait is bounded.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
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
    const terminal = box('.xterm');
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
      terminalLeft: terminal.left,
      terminalRight: terminal.right,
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
  // A wide window: 80 columns, the terminal in the middle.
  if (layout.width >= 1000) {
    assert.equal(layout.cols, 80, `80 columns (${where})`);
    assert.ok(Math.abs(layout.terminalLeft - (layout.width - layout.terminalRight)) <= 1, `centred (${where})`);
  }
}

// The terminal's rows as shown, without the empty rows below the last text.
export async function screenRows(page) {
  const rows = await page.evaluate(() => {
    const buffer = window.dorvishTerminal.buffer.active;
    const all = [];
    for (let i = 0; i < buffer.length; i++) all.push(buffer.getLine(i).translateToString(true));
    return all;
  });
  while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
  return rows;
}
// The start-up banner's lines, as the program writes them.
export const bannerLines = [
  '  Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program',
  '            v1.00  Talk it over. Type BYE when you have had enough.',
];
// Every word of the banner whole on the screen: a line may be broken between words, never
// inside one, and on a terminal wide enough it is not broken at all.
export function assertBannerWhole(rows, cols) {
  for (const line of bannerLines) {
    if (line.length <= cols) {
      assert.ok(rows.includes(line), `${line} on one row: ${rows.join('|')}`);
      continue;
    }
    const words = rows.flatMap((row) => row.split(' '));
    for (const word of line.trim().split(/ +/)) assert.ok(words.includes(word), `${word} whole: ${rows.join('|')}`);
  }
}

// Keys that send escape sequences reach the program as nothing. What the program echoes is
// exactly what it received.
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
}

// Typographic punctuation, as phone keyboards type it, goes to the program as UTF-8 and the
// program reads it as its plain marks, echoing those.
export async function checkPunctuation(page, echoed) {
  const before = (await output(page)).length;
  await page.keyboard.type('I\u2019m sad \u2026 \u201creally\u201d \u2013 ok\u2014fine \u2018yes\u2019');
  assert.equal(await echoed(before), 'I\'m sad ... "really" - ok-fine \'yes\'');
}


const activeId = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// After the end, keys do nothing (a visitor typing on must not start a conversation by
// accident); "New conversation" starts one on a click, or on Enter or Space once Tab has
// chosen it. `end()` ends the conversation running and waits for the end to show; `running`
// is the status of a conversation under way.
export async function checkNewConversation(page, end, running) {
  for (const how of ['click', 'Enter', ' ']) {
    await end();
    const name = how === 'click' ? 'a click' : `Tab, then ${how === ' ' ? 'Space' : how}`;
    assert.notEqual(await activeId(page), 'again', `${name}: the button is not given the focus`);
    const written = (await output(page)).length;
    await page.keyboard.type('yes and more');
    await page.keyboard.press('Enter');
    await page.keyboard.press(' ');
    await sleep(300);
    assert.equal(await statusOf(page), 'Conversation ended', `${name}: keys after the end start nothing`);
    assert.equal((await output(page)).length, written, `${name}: keys after the end reach nothing`);
    if (how === 'click') {
      await page.click('#again');
    } else {
      await page.keyboard.press('Tab');
      assert.equal(await activeId(page), 'again', `${name}: Tab chooses the button`);
      await page.keyboard.press(how === ' ' ? 'Space' : how);
    }
    await until(`${name}: a new conversation`, async () => (await statusOf(page)) === running);
  }
}

// Lines typed against the 75 characters a line holds: the status line says when a line sent
// lost its end, and says nothing of one that fitted. Each case is typed and sent with Enter;
// `sent(keys)` waits until the program has taken them.
const longLineCases = [
  { name: '75 characters', keys: ['x'.repeat(75)], cut: false },
  { name: '76 characters', keys: ['x'.repeat(76)], cut: true },
  { name: '80 characters, 10 erased', keys: ['x'.repeat(80), ...Array(10).fill('Backspace')], cut: true },
  { name: '72 characters and an ellipsis (75 as read)', keys: [`${'x'.repeat(72)}\u2026`], cut: false },
  { name: '73 characters and an ellipsis', keys: [`${'x'.repeat(73)}\u2026`], cut: true },
  { name: '90 characters erased with Ctrl-X, then a word', keys: ['x'.repeat(90), 'Control+X', 'word'], cut: false },
  { name: '75 characters and a letter the program drops', keys: [`${'x'.repeat(75)}\u00e9`], cut: false },
  { name: '74 characters and a no-break space', keys: [`${'x'.repeat(74)}\u00a0`], cut: false },
  { name: '75 characters and a no-break space', keys: [`${'x'.repeat(75)}\u00a0`], cut: true },
];
export const longLineNotice = 'lines hold 75 characters; the rest of that line was not sent';
export async function checkLongLines(page, sent) {
  for (const c of longLineCases) {
    for (const key of c.keys) {
      if (key === 'Backspace' || key === 'Control+X') await page.keyboard.press(key);
      else await page.keyboard.type(key);
    }
    await page.keyboard.press('Enter');
    await sent(c);
    const reason = page.locator('#reason');
    if (c.cut) {
      assert.equal(await whyOf(page), 'long-line', c.name);
      assert.equal(await reason.textContent(), longLineNotice, c.name);
    } else {
      assert.notEqual(await whyOf(page), 'long-line', c.name);
    }
  }
}
// What checkLongLines types, as the page sends it: Backspace as BS, Ctrl-X, Enter as CR, and
// UTF-8.
export const longLineBytes = () => Buffer.concat(longLineCases.map((c) => Buffer.concat([
  ...c.keys.map((key) => ({ Backspace: Buffer.from([8]), 'Control+X': Buffer.from([24]) }[key] || Buffer.from(key, 'utf8'))),
  Buffer.from([13]),
])));

// The visitor's system as the page sees it, for the line ends of a saved conversation.
export const onWindows = () => {
  Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'Win32' });
  Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => undefined });
};
export const saveCases = [
  { name: 'on Linux', init: undefined, lineEnd: '\n' },
  { name: 'on Windows', init: onWindows, lineEnd: '\r\n' },
];

// "Save conversation": the conversation so far, start-up screen included, as a download made
// in the page. A name is typed with a correction first, which the file shows as corrected.
export async function checkSave(page, echoed, lineEnd, requests) {
  let from = (await output(page)).length;
  await page.keyboard.type('no');
  await page.keyboard.press('Enter');
  await echoed(from);
  from = (await output(page)).length;
  await page.keyboard.type('Jimx');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('my');
  await page.keyboard.press('Enter');
  assert.match(await echoed(from), /Greetings, Jimmy!/);
  const asked = requests.length;
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  assert.equal(download.suggestedFilename(), 'dorvish-conversation.txt');
  const text = fs.readFileSync(await download.path(), 'utf8');
  assert.deepEqual(requests.slice(asked).filter((url) => !url.startsWith('blob:')), [], 'the file is sent nowhere');
  const lines = text.split(lineEnd);
  assert.equal(lines.pop(), '', 'the last line ended too');
  for (const line of lines) assert.doesNotMatch(line, /[\r\n\x00-\x1f\x7f]/, `plain text, one line: ${JSON.stringify(line)}`);
  assert.ok(lines.includes('  Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program'), text);
  assert.ok(lines.some((line) => /^Mem-Free: \d+$/.test(line)), text);
  assert.ok(lines.includes('- Are you Bob?'), text);
  assert.ok(lines.some((line) => /^>+Jimmy$/.test(line)), `the corrected name as it stands: ${text}`);
  assert.ok(lines.some((line) => line.startsWith('- Greetings, Jimmy!')), text);
  // As many lines as the program ended, and its last, the prompt.
  const written = await output(page);
  assert.equal(lines.length, written.split('\r\n').length, text);
  assert.match(lines[lines.length - 1], /^>+$/);
  // The keys go to the terminal again.
  await page.click('#terminal');
}

// Starts the installed dorvish-web on a free loopback port, with its own scratch TMPDIR. As
// root, dorvish-web refuses to start without a user to run the programs as: they run as
// nobody, who must reach the installed program, so every folder above the prefix is made
// passable.
export async function startInstalledDorvishWeb(prefix) {
  const probe = await serveFolder(os.tmpdir());
  const port = Number(new URL(probe.url).port);
  await probe.close();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-ways-'));
  const userArgs = [];
  if (process.getuid() === 0) {
    userArgs.push('--user', 'nobody');
    for (let dir = path.resolve(prefix); dir !== path.dirname(dir); dir = path.dirname(dir)) {
      const { mode } = fs.statSync(dir);
      if (!(mode & 0o001)) fs.chmodSync(dir, (mode & 0o7777) | 0o111);
    }
  }
  const child = spawn(path.join(prefix, 'bin', 'dorvish-web'), ['--port', String(port), ...userArgs], {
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
export async function quietOutput(page, from) {
  let last = null;
  for (;;) {
    await sleep(250);
    const now = (await output(page)).slice(from);
    if (now === last) return now;
    last = now;
  }
}
