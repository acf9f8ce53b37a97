// End-to-end test of dorvish-web in a real browser: Debian's chromium, driven by
// playwright-core, against an installed tree.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix DORVISH_WEB_OUT=build node --test tests/web/browser_test.mjs
//
// DORVISH_WEB_PREFIX is the install prefix (its bin/dorvish-web is started on a free
// loopback port, with TMPDIR pointing at a scratch directory so that every visitor directory
// can be watched); DORVISH_WEB_OUT is where the screenshot goes. Every wait is bounded.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(new URL('../../web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const prefix = process.env.DORVISH_WEB_PREFIX;
assert.ok(prefix, 'DORVISH_WEB_PREFIX must name the install prefix');
const command = process.env.DORVISH_WEB_COMMAND || path.join(prefix, 'bin', 'dorvish-web');
const outDir = process.env.DORVISH_WEB_OUT || process.cwd();
const WAIT_MS = 20000;

let browser;
const scratchDirs = [];
before(async () => {
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    timeout: WAIT_MS,
  });
});
after(async () => {
  if (browser) await browser.close();
  for (const dir of scratchDirs) fs.rmSync(dir, { recursive: true, force: true });
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `check` until it returns something truthy; fails after `ms`.
async function until(what, check, ms = WAIT_MS) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) assert.fail(`timed out after ${ms} ms waiting for ${what}`);
    await sleep(50);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Starts dorvish-web with its own scratch TMPDIR; resolves once the page is served.
async function startServer(extraArgs = [], host = '127.0.0.1') {
  const port = await freePort();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-web-test-'));
  scratchDirs.push(tmp);
  const child = spawn(command, ['--port', String(port), ...extraArgs], {
    env: { ...process.env, TMPDIR: tmp },
    stdio: ['ignore', 'inherit', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const url = `http://${host}:${port}/`;
  await until(`dorvish-web to serve ${url} (stderr: ${stderr})`, async () => {
    try { return (await fetch(url)).ok; } catch { return false; }
  });
  assert.ok(stderr.startsWith(`dorvish-web: serving Dorvish at ${url} `), stderr);
  return { child, tmp, url, exited, stderr: () => stderr };
}

// Stops a server with SIGTERM and waits (bounded) for it to exit.
async function stopServer(server) {
  server.child.kill('SIGTERM');
  const timer = setTimeout(() => server.child.kill('SIGKILL'), WAIT_MS);
  const how = await server.exited;
  clearTimeout(timer);
  return how;
}

// Everything the server has in its TMPDIR: its own directory and the visitors' in it.
function leftovers(server) {
  const found = [];
  for (const name of fs.readdirSync(server.tmp)) {
    found.push(name);
    const dir = path.join(server.tmp, name);
    if (fs.statSync(dir).isDirectory()) for (const sub of fs.readdirSync(dir)) found.push(`${name}/${sub}`);
  }
  return found;
}
const visitorDirs = (server) => leftovers(server).filter((name) => /\/visitor\.[^/]+$/.test(name));

// Processes of this server: naming its scratch TMPDIR on their command line (websocketd, the
// visitor scripts) or working in it (socat, the program), even in a directory since removed.
function processesOf(server) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').replace(/\0/g, ' ');
      let cwd = '';
      try { cwd = fs.readlinkSync(`/proc/${pid}/cwd`); } catch { /* a process just gone */ }
      if (cmdline.includes(server.tmp) || cwd.startsWith(server.tmp)) found.push(`${pid} ${cmdline}`);
    } catch { /* a process just gone */ }
  }
  return found;
}

// One visitor: a browser tab on the page.
// Every address the page asks for is recorded in `requests`.
async function visit(server, viewport = { width: 900, height: 760 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('websocket', (socket) => requests.push(socket.url()));
  await page.goto(server.url);
  return { page, context, requests };
}

// The terminal buffer, one string per row, without the empty rows below the last text.
async function screenLines(page) {
  const lines = await page.evaluate(() => {
    const buffer = window.dorvishTerminal.buffer.active;
    const rows = [];
    for (let i = 0; i < buffer.length; i++) rows.push(buffer.getLine(i).translateToString(true));
    return rows;
  });
  while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}
const transcript = async (page) => (await screenLines(page)).join('\n');
// Where the next thing typed will show: the last row with text (the prompt's row).
const mark = async (page) => Math.max(0, (await screenLines(page)).length - 1);

const statusOf = (page) => page.locator('#status').textContent();

// Waits until the program, from row `from` on, has said goodbye (and the page shows the end)
// or shows a prompt (a last row of only ">" or ">>"); returns those rows as text.
async function settle(page, from) {
  return until('the next prompt or the goodbye', async () => {
    const fresh = (await screenLines(page)).slice(from).join('\n');
    if (fresh.includes('Goodbye!')) return (await statusOf(page)) === 'Conversation ended' ? fresh : null;
    return /\n>>?$/.test(fresh) ? fresh : null;
  });
}

// Types a line and Enter; returns the rows from the typed line to the next prompt.
async function say(page, line) {
  const from = await mark(page);
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  return settle(page, from);
}

// Says BYE until the program lets go, answering the question it may have pending.
async function leave(page) {
  for (let attempt = 0; attempt < 10; attempt++) {
    const answer = await say(page, 'bye');
    if (answer.includes('Goodbye!')) return answer;
    await say(page, 'yes');
  }
  assert.fail('the program never let go of the conversation');
}

async function startUp(page) {
  const answer = await settle(page, 0);
  assert.match(answer, /Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program/);
  assert.match(answer, /- Are you Bob\?/);
  assert.equal(await statusOf(page), 'Connected');
}

test('a conversation: start-up, a corrected name, replies, BYE; the next visitor has the template name', async () => {
  const server = await startServer();
  try {
    const first = await visit(server);
    await startUp(first.page);
    assert.equal(visitorDirs(server).length, 1, 'one visitor, one directory');
    assert.equal(await first.page.title(), 'Dorvish, the gossiping therapist');
    // The page needs nothing but its own server: it works with no internet access.
    const own = new URL(server.url).host;
    assert.deepEqual(first.requests.filter((url) => new URL(url).host !== own), []);
    assert.ok(first.requests.some((url) => url.endsWith('/xterm.js')) &&
      first.requests.some((url) => url.startsWith(`ws://${own}/`)), first.requests.join(' '));

    assert.match(await say(first.page, 'no'), /What is your name then\?/);
    // A Backspace in the name: the browser's DEL must reach the program as its erase key.
    const nameRow = await mark(first.page);
    await first.page.keyboard.type('Alicx');
    await first.page.keyboard.press('Backspace');
    await first.page.keyboard.type('e');
    await first.page.keyboard.press('Enter');
    const greeting = await settle(first.page, nameRow);
    assert.match(greeting, /^>>Alice$/m);
    assert.match(greeting, /Greetings, Alice!/);

    // A typed line, a line erased with Ctrl-X before another, and a pasted one, each answered.
    assert.match(await say(first.page, 'I think you are my friend'), /^- \S/m);
    await first.page.keyboard.type('junk');
    await first.page.keyboard.press('Control+X');
    assert.match(await say(first.page, 'hello there'), /^>hello there\n[\s\S]*^- \S/m);
    const pasteRow = await mark(first.page);
    await first.page.evaluate(() => window.dorvishTerminal.paste('what is the time?\n'));
    assert.match(await settle(first.page, pasteRow), /^>what is the time\?\n[\s\S]*^- \S/m);

    assert.match(await leave(first.page), /Goodbye! See you later!/);
    assert.equal(await statusOf(first.page), 'Conversation ended');
    assert.ok(await first.page.locator('#again').isVisible(), 'a button for a new conversation');
    await until('the first visitor directory to go', () => visitorDirs(server).length === 0);
    await first.page.screenshot({ path: path.join(outDir, 'web-screenshot.png') });

    // The next visitor is asked about the template's name, not the name just given.
    const second = await visit(server);
    await startUp(second.page);
    assert.doesNotMatch(await transcript(second.page), /Alice/);
    // Closing the tab ends the conversation and removes its directory.
    assert.equal(visitorDirs(server).length, 1);
    await second.context.close();
    await until('the closed tab\'s directory to go', () => visitorDirs(server).length === 0);

    // The first tab's button starts a new conversation in the same page.
    await first.page.click('#again');
    await startUp(first.page);
    assert.match(await transcript(first.page), /Are you Bob\?/);
    await first.context.close();
    await until('the directory to go', () => visitorDirs(server).length === 0);
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
  assert.deepEqual(processesOf(server), []);
});

test('twenty visitors at once each talk to the goodbye', async () => {
  const server = await startServer();
  try {
    const started = Date.now();
    await Promise.all(Array.from({ length: 20 }, async () => {
      const visitor = await visit(server);
      await startUp(visitor.page);
      await say(visitor.page, 'yes');
      assert.match(await say(visitor.page, 'hello there'), /^- \S/m);
      assert.match(await leave(visitor.page), /Goodbye!/);
      await visitor.context.close();
    }));
    console.log(`twenty simultaneous conversations, from opening the pages to the last goodbye: ${Date.now() - started} ms`);
    await until('every visitor directory to go', () => visitorDirs(server).length === 0);
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
});

test('a phone-sized window shows whole answer lines', async () => {
  const server = await startServer();
  try {
    const phone = await visit(server, { width: 390, height: 760 });
    assert.match(await settle(phone.page, 0), /- Are you Bob\?/);
    const columns = await phone.page.evaluate(() => window.dorvishTerminal.cols);
    // The program breaks its answers at 60 columns; a narrower terminal would break them again.
    assert.ok(columns > 60, `${columns} columns`);
    assert.match(await say(phone.page, 'yes'), /^- Greetings, Bob! Whenever you wish to leave, simply say\n"BYE"\. But first/m);
    await phone.page.screenshot({ path: path.join(outDir, 'web-screenshot-phone.png') });
    await phone.context.close();
  } finally {
    await stopServer(server);
  }
});

// Asks the server for a WebSocket upgrade with the given Origin; resolves to the HTTP status.
function upgradeStatus(url, origin) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, {
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...(origin ? { Origin: origin } : {}),
      },
      timeout: WAIT_MS,
    });
    request.on('upgrade', (response, socket) => { socket.destroy(); resolve(response.statusCode); });
    request.on('response', (response) => { response.resume(); resolve(response.statusCode); });
    request.on('timeout', () => request.destroy(new Error('no answer to the upgrade')));
    request.on('error', reject);
  });
}

test('only the page\'s own origin may open a conversation', async () => {
  const server = await startServer();
  try {
    const own = new URL(server.url).origin;
    const cases = [
      { name: 'the page itself', origin: own, status: 101 },
      { name: 'another site', origin: 'http://elsewhere.example', status: 403 },
      { name: 'the same host on another port', origin: own.replace(/:\d+$/, ':1'), status: 403 },
      { name: 'no origin at all', origin: null, status: 403 },
    ];
    for (const c of cases) assert.equal(await upgradeStatus(server.url, c.origin), c.status, c.name);
    await until('the accepted upgrade\'s directory to go', () => visitorDirs(server).length === 0);
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
});

test('an IPv6 address when asked: the page and a conversation on [::1]', async () => {
  const server = await startServer(['--listen', '::1'], '[::1]');
  try {
    const visitor = await visit(server);
    await startUp(visitor.page);
    await visitor.context.close();
  } finally {
    await stopServer(server);
  }
});

test('the idle limit ends a quiet conversation; the fork limit turns the next visitor away', async () => {
  const server = await startServer(['--idle', '2', '--maxforks', '1']);
  try {
    const quiet = await visit(server);
    await startUp(quiet.page);
    const turnedAway = await visit(server);
    await until('the second visitor to be turned away',
      async () => (await statusOf(turnedAway.page)).startsWith('Could not connect'));
    await until('the idle limit', async () => (await statusOf(quiet.page)) === 'Conversation ended', 10000);
    await until('the idle visitor\'s directory to go', () => visitorDirs(server).length === 0);
  } finally {
    await stopServer(server);
  }
});

// The processes working in a visitor's directory: the visitor script, socat and the program.
function processesIn(server, visitorDir) {
  const dir = path.join(server.tmp, visitorDir);
  const found = {};
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/cwd`) !== dir) continue;
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0');
      found[cmdline[0] === 'socat' ? 'socat' : path.basename(cmdline[cmdline[0] === '/bin/sh' ? 1 : 0])] = Number(pid);
    } catch { /* a process just gone */ }
  }
  return found;
}

test('a killed program ends its conversation; SIGTERM to dorvish-web ends the rest and leaves nothing behind', async () => {
  const server = await startServer();
  const running = () => server.child.exitCode === null && server.child.signalCode === null;
  try {
    await killedAndStopped(server);
  } finally {
    if (running()) await stopServer(server);
  }
});

async function killedAndStopped(server) {
  const visitors = [];
  for (let i = 0; i < 3; i++) {
    const visitor = await visit(server);
    await startUp(visitor.page);
    visitor.dir = visitorDirs(server).find((dir) => !visitors.some((other) => other.dir === dir));
    visitor.processes = processesIn(server, visitor.dir);
    assert.deepEqual(Object.keys(visitor.processes).sort(), ['dorvish', 'dorvish-web-visitor', 'socat']);
    visitors.push(visitor);
  }
  await say(visitors[0].page, 'yes');

  // The program killed: socat and the visitor script see it go, the directory goes with them.
  process.kill(visitors[1].processes.dorvish, 'SIGKILL');
  await until('the page to show the end', async () => (await statusOf(visitors[1].page)) === 'Conversation ended');
  assert.ok(!visitorDirs(server).includes(visitors[1].dir));
  // The visitor script killed: the conversation goes on through socat, and nothing is left to
  // remove the directory but dorvish-web when it stops.
  process.kill(visitors[2].processes['dorvish-web-visitor'], 'SIGKILL');
  assert.match(await say(visitors[2].page, 'yes'), /Greetings, Bob!/);
  assert.ok(visitorDirs(server).includes(visitors[2].dir));

  // websocketd, and the visitor script, socat and program of the first visitor, the last two of the third.
  assert.equal(processesOf(server).length, 6, processesOf(server).join('\n'));
  const how = await stopServer(server);
  assert.deepEqual(how, { code: 0, signal: null }, `dorvish-web ended with ${JSON.stringify(how)}`);
  for (const visitor of [visitors[0], visitors[2]]) {
    await until('the page to show the end', async () => (await statusOf(visitor.page)) === 'Conversation ended');
  }
  assert.deepEqual(leftovers(server), []);
  assert.deepEqual(processesOf(server), []);
}
