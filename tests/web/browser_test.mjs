// End-to-end test of dorvish-web in a real browser: Debian's chromium, driven by
// playwright-core, against an installed tree.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix DORVISH_WEB_OUT=build node --test tests/web/browser_test.mjs
//
// DORVISH_WEB_PREFIX is the install prefix (its bin/dorvish-web is started on a free
// loopback port, with TMPDIR pointing at a scratch directory in which nothing may be made, and
// each visitor's program watched); DORVISH_WEB_OUT is where the screenshot goes. Every wait is bounded.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  WAIT_MS, startServer, stopServer, running, until, leftovers, processesOf, programsOf,
} from './server_support.mjs';
import { launchBrowser, screenRows as screenLines } from './page_driver.mjs';

const outDir = process.env.DORVISH_WEB_OUT || process.cwd();

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
});

// One visitor: a browser tab on the page.
// Every address the page asks for is recorded in `requests`.
// The close code of every WebSocket the page opens is kept in window.dorvishCloseCodes, and
// every complaint of the browser about the page (a script error, a resource refused or not
// found) in `problems`.
async function visit(server, viewport = { width: 900, height: 760 }) {
  const context = await browser.newContext({ viewport });
  await context.addInitScript(() => {
    const Native = window.WebSocket;
    window.dorvishCloseCodes = [];
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        this.addEventListener('close', (event) => window.dorvishCloseCodes.push(event.code));
      }
    };
  });
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  const requests = [];
  const problems = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('websocket', (socket) => requests.push(socket.url()));
  // A missing favicon is the one failed request a page may have; any other is a problem.
  page.on('response', (response) => {
    if (response.status() >= 400 && new URL(response.url()).pathname !== '/favicon.ico') problems.push(`${response.status()} ${response.url()}`);
  });
  page.on('console', (message) => {
    if (message.type() === 'error' && !/the server responded with a status of 404/.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(server.url);
  return { page, context, requests, problems };
}
const closeCodes = (page) => page.evaluate(() => window.dorvishCloseCodes);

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
    assert.deepEqual(first.problems, [], 'the page runs under its Content-Security-Policy without a complaint');
    assert.equal(programsOf(server).length, 1, 'one visitor, one program');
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
    await until('the first visitor\'s program to go', () => programsOf(server).length === 0);
    await first.page.screenshot({ path: path.join(outDir, 'web-screenshot.png') });

    // The next visitor is asked about the template's name, not the name just given.
    const second = await visit(server);
    await startUp(second.page);
    assert.doesNotMatch(await transcript(second.page), /Alice/);
    // Closing the tab ends the conversation and its program.
    assert.equal(programsOf(server).length, 1);
    await second.context.close();
    await until('the closed tab\'s program to go', () => programsOf(server).length === 0);

    // The first tab's button starts a new conversation in the same page.
    await first.page.click('#again');
    await startUp(first.page);
    assert.match(await transcript(first.page), /Are you Bob\?/);
    await first.context.close();
    await until('the program to go', () => programsOf(server).length === 0);
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
  assert.deepEqual(processesOf(server), []);
});

test('twenty visitors at once each talk to the goodbye', async () => {
  // All from this machine's one address, so its limit is raised to let them in.
  const server = await startServer(['--per-address', '20']);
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
    await until('every visitor\'s program to go', () => programsOf(server).length === 0);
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

// Asks the server for a WebSocket upgrade with the given Origin (and Host, when given);
// resolves to the HTTP status.
function upgradeStatus(url, origin, host) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, {
      headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==', ...(origin ? { Origin: origin } : {}),
        ...(host ? { Host: host } : {}),
      },
      timeout: WAIT_MS,
    });
    request.on('upgrade', (response, socket) => { socket.destroy(); resolve(response.statusCode); });
    request.on('response', (response) => { response.resume(); resolve(response.statusCode); });
    request.on('timeout', () => request.destroy(new Error('no answer to the upgrade')));
    request.on('error', reject);
  });
}

test('only the page\'s own origin, and names given with --origin, may open a conversation', async () => {
  const server = await startServer(['--origin', 'https://chat.example.org']);
  try {
    const own = new URL(server.url).origin;
    const port = new URL(server.url).port;
    const cases = [
      { name: 'the page itself', origin: own, status: 101 },
      { name: 'the page at localhost, on a loopback address', origin: `http://localhost:${port}`, status: 101 },
      { name: 'the page itself, in capitals', origin: own.toUpperCase(), status: 101 },
      { name: 'a name given with --origin (a reverse proxy)', origin: 'https://chat.example.org', status: 101 },
      { name: 'that name with its default port', origin: 'https://chat.example.org:443', status: 101 },
      { name: 'that name on another scheme', origin: 'http://chat.example.org', status: 403 },
      { name: 'another site', origin: 'http://elsewhere.example', status: 403 },
      { name: 'the same host on another port', origin: own.replace(/:\d+$/, ':1'), status: 403 },
      { name: 'no origin at all', origin: null, status: 403 },
      { name: 'a page whose name was rebound to this address, Host to match',
        origin: `http://rebound.example:${port}`, host: `rebound.example:${port}`, status: 403 },
      { name: 'user information before another host', origin: `http://127.0.0.1:${port}@elsewhere.example`, status: 403 },
      { name: 'user information before this host', origin: `http://elsewhere.example@127.0.0.1:${port}`, status: 403 },
      { name: 'a sandboxed page', origin: 'null', status: 403 },
    ];
    for (const c of cases) assert.equal(await upgradeStatus(server.url, c.origin, c.host), c.status, c.name);
    await until('the accepted upgrades\' programs to go', () => programsOf(server).length === 0);
    // The operator is told once per refused page which --origin would let it in.
    assert.match(server.stderr(), /\ndorvish-web: refused a conversation from a page at http:\/\/elsewhere\.example \(if that is this server, give --origin http:\/\/elsewhere\.example\)\n/);
    for (let i = 0; i < 3; i++) await upgradeStatus(server.url, 'http://elsewhere.example');
    assert.equal(server.stderr().split('http://elsewhere.example (').length, 2, 'said once');
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
});

test('an IPv6 address when asked: the page and a conversation on [::1]', async () => {
  const server = await startServer(['--listen', '::1'], { host: '[::1]' });
  try {
    const visitor = await visit(server);
    await startUp(visitor.page);
    await visitor.context.close();
  } finally {
    await stopServer(server);
  }
});

test('the idle limit ends a quiet conversation; the fork limit turns the next visitor away', async () => {
  // The idle limit leaves the second visitor time to arrive while the first still holds the one
  // place, also on a loaded machine.
  const server = await startServer(['--idle', '6', '--maxforks', '1']);
  try {
    const quiet = await visit(server);
    await startUp(quiet.page);
    const turnedAway = await visit(server);
    await until('the second visitor to be told the server is busy',
      async () => (await closeCodes(turnedAway.page)).includes(4001));
    assert.ok(await turnedAway.page.locator('#again').isVisible(), 'a button to try again');
    await until('the idle limit', async () => (await closeCodes(quiet.page)).includes(4000), 20000);
    assert.ok(await quiet.page.locator('#again').isVisible(), 'a button for a new conversation');
    await until('the idle visitor\'s program to go', () => programsOf(server).length === 0);
  } finally {
    await stopServer(server);
  }
});

test('a 300 KB paste is taken at the program\'s pace, and the conversation ends on BYE', async () => {
  const server = await startServer();
  try {
    const visitor = await visit(server);
    await startUp(visitor.page);
    await say(visitor.page, 'yes');
    const started = Date.now();
    await visitor.page.evaluate(() => window.dorvishTerminal.paste('I think you are my friend\n'.repeat(11500)));
    // The page sends a paste in pieces the server takes (a message of 4 KiB or more would be
    // refused with 4003), so the program answers every line and the conversation goes on.
    let last = '';
    let still = 0;
    const outcome = await until('the paste to be refused or answered', async () => {
      if ((await closeCodes(visitor.page)).includes(4003)) return 'refused (close code 4003)';
      const text = await transcript(visitor.page);
      still = text === last ? still + 1 : 0;
      last = text;
      // Answered: at a prompt, and nothing more arriving for a second.
      return still >= 20 && /\n>$/.test(text) ? 'answered' : null;
    }, 120000);
    console.log(`a 300 KB paste in the page: ${outcome} after ${Date.now() - started} ms`);
    assert.equal(outcome, 'answered');
    // The answers filled the terminal's scrollback, where rows no longer count up; cleared, the
    // rows of what follows can be told apart again.
    await visitor.page.evaluate(() => window.dorvishTerminal.clear());
    assert.match(await leave(visitor.page), /Goodbye! See you later!/);
    assert.equal((await closeCodes(visitor.page)).at(-1), 1000);
    await visitor.context.close();
    await until('the program to go', () => programsOf(server).length === 0);
  } finally {
    await stopServer(server);
  }
  assert.deepEqual(leftovers(server), []);
});

test('a killed program ends its conversation; SIGTERM to dorvish-web ends the rest and leaves nothing behind', async () => {
  const server = await startServer();
  try {
    const visitors = [];
    for (let i = 0; i < 3; i++) {
      const visitor = await visit(server);
      await startUp(visitor.page);
      visitor.program = programsOf(server).find((pid) => !visitors.some((other) => other.program === pid));
      visitors.push(visitor);
    }
    assert.equal(programsOf(server).length, 3, 'one process per visitor');
    await say(visitors[0].page, 'yes');

    // The program killed: the server sees it go, the page shows the end.
    process.kill(visitors[1].program, 'SIGKILL');
    await until('the page to show the end', async () => (await statusOf(visitors[1].page)) === 'Conversation ended');
    assert.deepEqual(await closeCodes(visitors[1].page), [1000]);
    await until('its program to go', () => programsOf(server).length === 2);
    assert.match(await say(visitors[2].page, 'yes'), /Greetings, Bob!/);

    // The server and the programs of the other two.
    assert.equal(processesOf(server).length, 3, processesOf(server).join('\n'));
    const how = await stopServer(server);
    assert.deepEqual(how, { code: 0, signal: null }, `dorvish-web ended with ${JSON.stringify(how)}`);
    for (const visitor of [visitors[0], visitors[2]]) {
      await until('the page to show the end', async () => (await closeCodes(visitor.page)).length === 1);
      assert.ok(await visitor.page.locator('#again').isVisible());
    }
    assert.deepEqual(leftovers(server), []);
    assert.deepEqual(processesOf(server), []);
  } finally {
    if (running(server)) await stopServer(server);
  }
});
