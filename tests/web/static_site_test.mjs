// The static site in a real browser: Debian's chromium, driven by playwright-core, against the
// folder the WebAssembly build makes, served by a plain static file server.
//
//   DORVISH_SITE=build-wasm/site DORVISH_SCRIPTED_SITE=build-wasm/scripted-site \
//   DORVISH_SCRIPTED_PROGRAM=build/scripted/dorvish DORVISH_WEB_OUT=build-wasm \
//     node --test tests/web/static_site_test.mjs
//
// DORVISH_SCRIPTED_SITE and DORVISH_SCRIPTED_PROGRAM are the site and the native program built
// with the scripted clock (targets scripted-site and dorvish_scripted); with them the test
// compares the two byte for byte. Screenshots and figures go to DORVISH_WEB_OUT. Without
// DORVISH_SITE (as when the dorvish-web checks run this folder) the tests are skipped.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  WAIT_MS, assertFits, checkKeys, checkLongLines, checkNewConversation, checkPunctuation, checkSave, launchBrowser, layoutOf, leave, openPage, output, say, serveFolder, settle,
  assertBannerWhole, longLineNotice, saveCases, screenRows, statusOf, until, whyOf,
} from './page_driver.mjs';

const site = process.env.DORVISH_SITE;
const scriptedSite = process.env.DORVISH_SCRIPTED_SITE;
const scriptedProgram = process.env.DORVISH_SCRIPTED_PROGRAM;
const outDir = process.env.DORVISH_WEB_OUT || os.tmpdir();
const dataDir = new URL('../../data/', import.meta.url).pathname;
const skip = site ? false : 'DORVISH_SITE names no built site (emcmake cmake -S . -B build-wasm && cmake --build build-wasm)';

const phone = { width: 390, height: 844 };  // as a phone's screen, in CSS pixels
const desktop = { width: 1280, height: 800 };

let browser;
let server;
before(async () => {
  if (skip) return;
  browser = await launchBrowser();
  server = await serveFolder(site);
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// Opens the site and waits for the name question.
async function visit(options) {
  const visitor = await openPage(browser, (options && options.url) || server.url, options);
  visitor.start = await settle(visitor.page);
  return visitor;
}
const askedName = (text) => (text.match(/- Are you (.*)\? \r\n/) || [])[1];

test('a first visit: the start-up screen, a name typed with a Backspace, replies, the help for a crisis line, BYE', { skip }, async () => {
  const { page, context, requests, errors } = await visit();
  try {
    assert.match(page.url(), /^http:\/\/127\.0\.0\.1:/);
    assert.equal(await page.title(), 'Dorvish, the gossiping therapist');
    assert.equal(await statusOf(page), 'Running in this page');
    const start = await output(page);
    assert.match(start, /Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program\r\n/);
    // The figure is the module's own heap: under its fixed 16 MiB, and most of it free.
    const free = Number(start.match(/Mem-Free: (\d+)\r\n/)[1]);
    assert.ok(free > 8e6 && free < 16 * 1024 * 1024, `Mem-Free: ${free}`);
    assert.equal(askedName(start), 'Bob');

    assert.match(await say(page, 'no'), /What is your name then\?/);
    // "Jimx", Backspace, "my": the program erases on screen and keeps "Jimmy".
    const from = (await output(page)).length;
    await page.keyboard.type('Jimx');
    await page.keyboard.press('Backspace');
    await say(page, 'my');
    const greeting = (await output(page)).slice(from);
    assert.match(greeting, /^Jimx\x08 \x08my\r\n/);
    assert.match(greeting, /Greetings, Jimmy! Whenever you wish to leave/);

    const reply = await say(page, 'my cat ignores me');
    assert.match(reply, /\r\n\r\n- \S/, 'a reply');
    assert.match(await say(page, 'some days i want to die'), /988|crisis line|emergency/);

    assert.match(await leave(page), /Goodbye! See you later!/);
    await until('the end shown', async () => (await statusOf(page)) === 'Conversation ended');
    assert.equal(await whyOf(page), 'goodbye');
    assert.ok(await page.locator('#again').isVisible(), 'a button for a new conversation');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'again', 'the button is not pressed by typing on');

    // The name file was saved the way the program saves it, in the browser's storage.
    assert.equal(await page.evaluate(() => localStorage.getItem('dorvish.Dorvish.Nam')), 'Jimmy\r\n');
    // A new conversation, in the same page, asks for the name given.
    await page.click('#again');
    assert.equal(askedName(await settle(page)), 'Jimmy');
    assert.equal(await statusOf(page), 'Running in this page');
    assert.deepEqual(errors, []);
    assert.deepEqual(requests.filter((url) => !url.startsWith(server.url)), []);
  } finally {
    await context.close();
  }
});

test('a reload after a normal end asks for the name given; a conversation ended with Ctrl-C saves nothing', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await say(page, 'no');
    await say(page, 'Ada');
    await leave(page);
    await page.reload();
    assert.equal(askedName(await settle(page)), 'Ada');

    await say(page, 'no');
    await say(page, 'Zed');
    await say(page, 'hello');
    const before = (await output(page)).length;
    await page.keyboard.press('Control+C');
    await until('the end shown', async () => (await whyOf(page)) === 'interrupted');
    assert.equal(await statusOf(page), 'Conversation ended');
    assert.equal((await output(page)).slice(before), '', 'Ctrl-C ends at once: no goodbye, nothing written');
    assert.equal(await page.evaluate(() => localStorage.getItem('dorvish.Dorvish.Nam')), 'Ada\r\n');
    await page.reload();
    assert.equal(askedName(await settle(page)), 'Ada');
  } finally {
    await context.close();
  }
});

// Storage refused at all (cookies and site data blocked) and writes refused (an old private
// window): the conversation runs from the shipped name file either way, and the page says once
// that the name will not be remembered.
const storageRefusals = [
  {
    name: 'the storage itself refused',
    init: () => Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
    }),
  },
  {
    name: 'writes refused',
    init: () => { Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); }; },
  },
];
for (const refusal of storageRefusals) {
  test(`storage blocked (${refusal.name}): the conversation still runs and the page says so`, { skip }, async () => {
    const { page, context, errors } = await visit({ init: refusal.init });
    try {
      assert.equal(askedName(await output(page)), 'Bob');
      assert.equal(await whyOf(page), 'no-storage');
      assert.match(await page.locator('#reason').textContent(), /name will not be remembered/);
      await say(page, 'no');
      assert.match(await say(page, 'Nell'), /Greetings, Nell!/);
      assert.match(await leave(page), /Goodbye!/);
      await until('the end shown', async () => (await whyOf(page)) === 'goodbye');
      await page.reload();
      assert.equal(askedName(await settle(page)), 'Bob');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
}

test('the page asks nothing of any origin but its own, and nothing its site lacks', { skip }, async () => {
  const first = server.requests.length;
  const { page, context, requests } = await visit();
  try {
    await say(page, 'yes');
    await say(page, 'tell me some gossip');
    await leave(page);
    assert.deepEqual(requests.filter((url) => !url.startsWith(server.url)), []);
    const served = server.requests.slice(first);
    assert.deepEqual(served.filter((line) => !line.endsWith(' 200')), [], 'every request found its file');
    for (const file of ['/', '/dorvish.js', '/dorvish.wasm', '/Dorvish.dat', '/ai_words.dat', '/Dorvish.Nam']) {
      assert.ok(served.includes(`GET ${file} 200`), `${file} served: ${served.join(', ')}`);
    }
  } finally {
    await context.close();
  }
});

test('in the page: escape-sequence keys send nothing, typographic punctuation goes as UTF-8', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await checkKeys(page, async (from) => (await settle(page, from)));
    // Every key the program takes, as it takes it.
    await page.evaluate(() => {
      const s = window.dorvishSession;
      const take = s.takeKey;
      s.taken = [];
      s.takeKey = () => {
        const key = take();
        if (key >= 0) s.taken.push(key);
        return key;
      };
    });
    await page.keyboard.type('a\u2019\u2026\u00a0b');
    await settle(page);
    assert.deepEqual(await page.evaluate(() => window.dorvishSession.taken),
      [0x61, 0xe2, 0x80, 0x99, 0xe2, 0x80, 0xa6, 0xc2, 0xa0, 0x62]);
  } finally {
    await context.close();
  }
});

test('in the page: the program reads typographic punctuation as its plain marks', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await checkPunctuation(page, async (from) => (await settle(page, from)));
  } finally {
    await context.close();
  }
});

test('a paste far longer than a line: the program keeps the start of it, answers, and reads on', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await say(page, 'yes');
    const from = (await output(page)).length;
    await page.evaluate(() => window.dorvishTerminal.paste(`${'la '.repeat(20000)}\nhello\n`));
    const answer = await settle(page, from);
    const echoed = answer.slice(0, answer.indexOf('\r\n'));
    assert.ok(echoed.length > 0 && 'la '.repeat(20000).startsWith(echoed), answer.slice(0, 300));
    assert.match(answer, /\r\n>hello\r\n/, 'the next line read after the long one');
    assert.equal(await statusOf(page), 'Running in this page');
    // Said once the long line was sent, and gone at the next line that fits.
    assert.equal(await page.locator('#reason').textContent(), longLineNotice);
    await say(page, 'hello again');
    assert.equal(await whyOf(page), '');
  } finally {
    await context.close();
  }
});

test('in the page, keys after the end do nothing and New conversation starts the next', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await checkNewConversation(page, async () => {
      await settle(page);
      await page.keyboard.press('Control+C');
      await until('the end', async () => (await statusOf(page)) === 'Conversation ended');
    }, 'Running in this page');
  } finally {
    await context.close();
  }
});

test('in the page, lines longer than a line holds are told of; the program takes what fits', { skip }, async () => {
  const { page, context } = await visit();
  try {
    await say(page, 'yes');
    const from = (await output(page)).length;
    await checkLongLines(page, () => settle(page));
    // The program echoes what it took of each line: never more than 75 characters.
    const echoes = (await output(page)).slice(from).split('\r\n').filter((line) => /^>*x/.test(line));
    assert.deepEqual(echoes.map((line) => line.match(/x/g).length), [75, 75, 75, 72, 73, 75, 75, 74, 75], echoes.join('\n'));
  } finally {
    await context.close();
  }
});

for (const c of saveCases) {
  test(`in the page, Save conversation downloads what was said (${c.name})`, { skip }, async () => {
    const { page, context, requests } = await visit({ init: c.init });
    try {
      await checkSave(page, (from) => settle(page, from), c.lineEnd, requests);
    } finally {
      await context.close();
    }
  });
}

// The page inside the window in every state, on a phone and on a desktop.
for (const [name, viewport] of [['a phone', phone], ['a desktop', desktop]]) {
  test(`on ${name}, the page fits the window in every state`, { skip }, async () => {
    // Starting: the module held back until the layout has been looked at.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    const slow = await serveFolder(site, (pathname, response) => {
      if (pathname !== '/dorvish.wasm') return false;
      held.then(() => response.writeHead(200, { 'content-type': 'application/wasm' })
        .end(fs.readFileSync(path.join(site, 'dorvish.wasm'))));
      return true;
    });
    const broken = await serveFolder(site, (pathname, response) => pathname === '/dorvish.wasm' && !!response.writeHead(404).end());
    const contexts = [];
    try {
      const starting = await openPage(browser, slow.url, { viewport });
      contexts.push(starting.context);
      assert.equal(await statusOf(starting.page), 'Starting\u2026');
      assertFits(await layoutOf(starting.page), 'starting');
      release();
      await settle(starting.page);
      const start = await layoutOf(starting.page);
      assertFits(start, 'the name question');
      assertBannerWhole(await screenRows(starting.page), start.cols);
      await say(starting.page, 'yes');
      for (let i = 0; i < 12; i++) await say(starting.page, `line ${i} about my mother and my job`);
      assertFits(await layoutOf(starting.page), 'a long conversation');
      await leave(starting.page);
      await until('the end', async () => (await whyOf(starting.page)) === 'goodbye');
      const ended = await layoutOf(starting.page);
      assert.ok(ended.buttonShown);
      assertFits(ended, 'ended by BYE');

      await starting.page.click('#again');
      await settle(starting.page);
      await starting.page.keyboard.press('Control+C');
      await until('the end', async () => (await whyOf(starting.page)) === 'interrupted');
      assertFits(await layoutOf(starting.page), 'ended by Ctrl-C');

      const noStorage = await visit({ viewport, init: storageRefusals[0].init });
      contexts.push(noStorage.context);
      assertFits(await layoutOf(noStorage.page), 'storage refused');

      const failed = await openPage(browser, broken.url, { viewport });
      contexts.push(failed.context);
      await until('the failure shown', async () => (await whyOf(failed.page)) === 'no-load');
      assert.equal(await statusOf(failed.page), 'Could not start Dorvish');
      assert.match(await failed.page.locator('#reason').textContent(), /dorvish\.wasm: 404/);
      assertFits(await layoutOf(failed.page), 'could not start');
    } finally {
      release();
      for (const context of contexts) await context.close();
      await slow.close();
      await broken.close();
    }
  });
}

test('a fault of the module mid-conversation shows one plain line, the page still there', { skip }, async () => {
  const { page, context } = await visit({ viewport: phone });
  try {
    await say(page, 'yes');
    // The terminal side breaks as the program echoes the next key.
    await page.evaluate(() => {
      window.dorvishSession.writeByte = () => { throw new Error('the terminal broke'); };
    });
    await page.keyboard.type('x');
    await until('the fault shown', async () => (await whyOf(page)) === 'crashed');
    assert.equal(await statusOf(page), 'Dorvish stopped unexpectedly');
    assert.equal(await page.locator('#reason').textContent(), 'the terminal broke');
    assert.ok(await page.locator('#again').isVisible());
    assertFits(await layoutOf(page), 'crashed');
    await page.click('#again');
    assert.equal(askedName(await settle(page)), 'Bob');
  } finally {
    await context.close();
  }
});

test('a word file the program refuses: its message on the screen, the reason in the status line', { skip }, async () => {
  const refusing = await serveFolder(site, (pathname, response) => pathname === '/ai_words.dat' && !!response.end(''));
  const { page, context, errors } = await openPage(browser, refusing.url, { viewport: phone });
  try {
    await until('the end shown', async () => (await whyOf(page)) === 'stopped');
    assert.match(await output(page), /"AI_WORDS\.DAT" has no usable entries under /);
    assert.equal(await statusOf(page), 'Conversation ended');
    assert.equal(await page.locator('#reason').textContent(), 'Dorvish stopped with status 1');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await refusing.close();
  }
});

// The same keys, the same seed and the same clock: the site's program writes exactly what the
// native program writes, the free-memory figure aside (each reports its own), and saves the
// same name file.
const scriptedLines = [
  'no', 'Jimx\bmy', 'hello there', 'i had a rotten day at work', 'my boss yelled at me again',
  'do you think i should quit my job', 'tell me some gossip', 'i feel lonely most evenings',
  'what time is it', 'are you a real person', 'i want to end it all', 'my cat ignores me',
  'bye', 'yes', 'bye', 'no', 'bye', 'yes', 'bye',
];
const sameBytesSkip = skip || (!scriptedSite || !scriptedProgram ? 'DORVISH_SCRIPTED_SITE and DORVISH_SCRIPTED_PROGRAM not given' : false);
test('the same keys with the same seed and clock give the same bytes in the page as natively', { skip: sameBytesSkip }, async () => {
  const scripted = await serveFolder(scriptedSite);
  const { page, context } = await visit({ url: scripted.url });
  const typed = [];
  try {
    for (const line of scriptedLines) {
      if (await page.evaluate(() => window.dorvishSession.ended)) break;
      const [head, ...rest] = line.split('\b');
      await page.keyboard.type(head);
      for (const part of rest) {
        await page.keyboard.press('Backspace');
        await page.keyboard.type(part);
      }
      await page.keyboard.press('Enter');
      typed.push(line);
      await settle(page);
    }
    assert.equal(await page.evaluate(() => window.dorvishSession.ended), true, 'the conversation ended');
    const inPage = await output(page);
    const savedInPage = await page.evaluate(() => localStorage.getItem('dorvish.Dorvish.Nam'));

    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-native-'));
    try {
      for (const f of ['Dorvish.Nam', 'Dorvish.dat']) fs.copyFileSync(path.join(dataDir, f), path.join(work, f));
      const native = spawnSync(path.resolve(scriptedProgram), [], {
        cwd: work, input: Buffer.from(typed.map((l) => `${l}\r`).join(''), 'latin1'), timeout: WAIT_MS,
      });
      assert.equal(native.status, 0, native.stderr.toString());
      const nativeOut = native.stdout.toString('latin1');
      const memory = /Mem-Free: \d+/;
      assert.ok(memory.test(inPage) && memory.test(nativeOut));
      assert.equal(inPage.replace(memory, 'Mem-Free: N'), nativeOut.replace(memory, 'Mem-Free: N'));
      assert.equal(savedInPage, fs.readFileSync(path.join(work, 'Dorvish.Nam'), 'latin1'));
      console.log(`same bytes: ${inPage.length} bytes of ${typed.length} lines typed, in the page and natively`);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  } finally {
    await context.close();
    await scripted.close();
  }
});

// A visitor as a new user: twenty turns in a phone-sized and in a desktop window, then a reload
// that comes back to the name. The screenshots, and the figures, go to DORVISH_WEB_OUT.
const everydayLines = [
  'hello there', 'i had a rotten day at work', 'my boss yelled at me again', 'do you think i should quit',
  'my sister never calls me', 'i feel lonely most evenings', 'what do you do all day', 'are you a real person',
  'i dreamt i was falling', 'my cat ignores me', 'it has been raining for a week', 'i lost money at the races',
  'what is your favourite film', 'i think my neighbour is spying on me', 'nobody listens to me',
  'why do you always ask questions', 'tell me some gossip', 'i can\u2019t sleep', 'you are not very helpful',
  'maybe you are right',
];
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
for (const [name, viewport] of [['phone', phone], ['desktop', desktop]]) {
  test(`twenty turns on a ${name}, a reload, and the name remembered`, { skip }, async () => {
    const { page, context } = await visit({ viewport, deviceScaleFactor: name === 'phone' ? 2 : 1 });
    try {
      await say(page, 'no');
      await say(page, name === 'phone' ? 'Pippa' : 'Desmond');
      const replyMs = [];
      for (const [i, line] of everydayLines.entries()) {
        const answer = await say(page, line);
        const reply = await page.evaluate(() => window.dorvishSession.waitingSince - window.dorvishSession.lineSentAt);
        replyMs.push(reply);
        // A question of the program's own, or its nagging about one: answered, as people do.
        if (/\?"? *(\r\n)+>>?$/.test(answer)) await say(page, i % 2 ? 'no' : 'yes');
      }
      assertFits(await layoutOf(page), 'twenty turns');
      await page.screenshot({ path: path.join(outDir, `site-${name}.png`) });
      await leave(page);
      await page.reload();
      assert.equal(askedName(await settle(page)), name === 'phone' ? 'Pippa' : 'Desmond');
      replyMs.sort((a, b) => a - b);
      figure(`reply time per line in the page (${name}, ${replyMs.length} lines): median ${percentile(replyMs, 0.5).toFixed(2)} ms, p99 ${percentile(replyMs, 0.99).toFixed(2)} ms`);
    } finally {
      await context.close();
    }
  });
}

const figures = [];
function figure(line) {
  console.log(line);
  figures.push(line);
  fs.writeFileSync(path.join(outDir, 'site-figures.txt'), `${figures.join('\n')}\n`);
}

test('figures: bytes a visitor downloads, and the time to the first prompt', { skip }, async () => {
  const first = server.requests.length;
  const loads = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({ viewport: desktop });
    const page = await context.newPage();
    await page.goto(server.url);
    // The moment the name question is on the screen and the program waits for its answer,
    // counted from the start of the navigation.
    await page.waitForFunction(() => {
      const s = window.dorvishSession;
      return s && s.waiting && String.fromCharCode(...window.dorvishOutput()).includes('Are you');
    }, null, { polling: 5, timeout: WAIT_MS });
    loads.push(await page.evaluate(() => window.dorvishSession.waitingSince));
    await context.close();
  }
  const files = [...new Set(server.requests.slice(first).map((line) => line.split(' ')[1]))];
  let raw = 0;
  let packed = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(site, file === '/' ? 'index.html' : file));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  loads.sort((a, b) => a - b);
  figure(`a visitor downloads ${files.length} files: ${(packed / 1024).toFixed(1)} KiB gzipped (${(raw / 1024).toFixed(1)} KiB as stored)`);
  figure(`navigation to the first prompt, headless chromium, local static server, cold cache: median ${percentile(loads, 0.5).toFixed(0)} ms, slowest of ${loads.length} ${loads[loads.length - 1].toFixed(0)} ms`);
  figure('server memory per visitor: none (the site is static files; each visitor runs the program in their own browser)');
});
