// The static site offline and updated, in Debian's chromium: its service worker keeps the site
// after the first visit, so a reload with the server stopped still converses; and a new build
// served in its place is taken whole (page, script, module, data) once the page reloads, the
// old version's cache gone.
//
//   DORVISH_SITE=build-wasm/site node --test tests/web/offline_test.mjs
//
// The site is copied to a scratch folder, whose copy becomes the "new build": its files
// changed and its service worker made again by web/site-worker.cmake, as the build makes it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, leave, openPage, output, say, serveFolder, settle, statusOf, until } from './page_driver.mjs';

const site = process.env.DORVISH_SITE;
const workerScript = new URL('../../web/site-worker.cmake', import.meta.url).pathname;
const workerTemplate = new URL('../../web/service-worker.js', import.meta.url).pathname;
const skip = site ? false : 'DORVISH_SITE names no built site (emcmake cmake -S . -B build-wasm && cmake --build build-wasm)';

let browser;
let scratch;
before(async () => {
  if (skip) return;
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-offline-'));
});
after(async () => {
  if (browser) await browser.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

function copySite(name) {
  const dir = path.join(scratch, name);
  fs.cpSync(site, dir, { recursive: true });
  return dir;
}
const askedName = (text) => (text.match(/- Are you (.*)\? \r\n/) || [])[1];

// The service worker in charge, and every file of the site in its cache.
async function workerReady(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.scriptURL;
  });
}
// Waits for the page to run the new build's script (marked by the test) with a conversation.
function newBuildRuns(page) {
  return until('the new build in the page', async () => {
    try {
      return await page.evaluate(() => window.dorvishTestBuild === 'new' && !!window.dorvishSession);
    } catch {
      return false;  // between two documents
    }
  });
}
const cacheNames = (page) => page.evaluate(() => caches.keys());
const cacheName = (dir) => fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8').match(/'(dorvish-site-[0-9a-f]+)'/)[1];

test('after the first visit the site converses with its server stopped', { skip }, async () => {
  const dir = copySite('offline');
  const server = await serveFolder(dir);
  const { page, context, errors } = await openPage(browser, server.url);
  try {
    await settle(page);
    await workerReady(page);
    assert.deepEqual(await cacheNames(page), [cacheName(dir)]);
    await server.close();
    // Nobody at the address any more: the reload is answered by the worker alone.
    assert.equal(await fetch(server.url).then(() => 'answered', () => 'refused'), 'refused');
    await page.reload();
    assert.equal(askedName(await settle(page)), 'Bob');
    assert.equal(await statusOf(page), 'Running in this page');
    await say(page, 'no');
    assert.match(await say(page, 'Olga'), /Greetings, Olga!/);
    assert.match(await say(page, 'my cat ignores me'), /\r\n\r\n- \S/);
    assert.match(await leave(page), /Goodbye!/);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await server.close();
  }
});

// A WebAssembly custom section, which any module may carry at its end and which changes
// nothing it does: a mark that this is the new build's module.
function customSection(name, payload) {
  const body = Buffer.concat([Buffer.from([name.length]), Buffer.from(name), Buffer.from(payload)]);
  assert.ok(body.length < 128);
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

test('a new build served in place of the old is taken whole after a reload, and the old cache dropped', { skip }, async () => {
  const dir = copySite('update');
  const server = await serveFolder(dir);
  const { page, context, errors } = await openPage(browser, server.url);
  try {
    await settle(page);
    await workerReady(page);
    const oldCache = cacheName(dir);

    // The new build: each kind of file changed, and its worker made again.
    fs.appendFileSync(path.join(dir, 'dorvish.js'), '\nwindow.dorvishTestBuild = "new";\n');
    fs.appendFileSync(path.join(dir, 'dorvish.wasm'), customSection('dorvish-test', 'new build'));
    fs.writeFileSync(path.join(dir, 'Dorvish.Nam'), 'Vera\r\n');
    const index = path.join(dir, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', '<meta name="dorvish-test-build" content="new">\n<title>'));
    const made = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${workerTemplate}`, '-P', workerScript], { encoding: 'utf8' });
    assert.equal(made.status, 0, made.stderr);
    const newCache = cacheName(dir);
    assert.notEqual(newCache, oldCache);
    const newWasm = fs.readFileSync(path.join(dir, 'dorvish.wasm'));

    // The reload finds the new worker; the page, nothing typed yet, reloads itself from it.
    await page.reload();
    await newBuildRuns(page);
    const now = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      const wasm = await (await cache.match('dorvish.wasm')).arrayBuffer();
      return {
        meta: document.querySelector('meta[name="dorvish-test-build"]')?.content,
        caches: await caches.keys(),
        wasmBytes: wasm.byteLength,
        worker: navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL,
      };
    });
    assert.deepEqual(now.caches, [newCache], 'the old cache dropped');
    assert.equal(now.meta, 'new', 'the new page');
    assert.equal(now.wasmBytes, newWasm.length, 'the new module');
    assert.equal(askedName(await settle(page)), 'Vera', 'the new data');
    assert.match(await say(page, 'yes'), /Greetings, Vera!/);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await server.close();
  }
});

test('a new build found while a conversation is under way waits for it to end', { skip }, async () => {
  const dir = copySite('waiting');
  const server = await serveFolder(dir);
  const { page, context } = await openPage(browser, server.url);
  try {
    await settle(page);
    await workerReady(page);
    // Reloaded, the page is the worker's: a first visit's page never is.
    await page.reload();
    await settle(page);
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
    await say(page, 'yes');
    const oldCache = cacheName(dir);
    fs.appendFileSync(path.join(dir, 'dorvish.js'), '\nwindow.dorvishTestBuild = "new";\n');
    const made = spawnSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${workerTemplate}`, '-P', workerScript], { encoding: 'utf8' });
    assert.equal(made.status, 0, made.stderr);
    // The browser looks for a new worker; it installs and waits.
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until('the new worker installed', () => page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration()).waiting));
    const from = (await output(page)).length;
    assert.match(await say(page, 'my cat ignores me'), /\r\n\r\n- \S/, 'the conversation goes on');
    assert.ok((await output(page)).length > from);
    assert.deepEqual((await cacheNames(page)).sort(), [oldCache, cacheName(dir)].sort(), 'both versions cached');
    assert.equal(await page.evaluate(() => window.dorvishTestBuild), undefined, 'the old version runs on');
    await leave(page);
    await until('the end', async () => (await statusOf(page)) === 'Conversation ended');
    // The next conversation is the new build's, in a reloaded page.
    await page.click('#again');
    await newBuildRuns(page);
    assert.deepEqual(await cacheNames(page), [cacheName(dir)]);
    assert.equal(askedName(await settle(page)), 'Bob');
  } finally {
    await context.close();
    await server.close();
  }
});
