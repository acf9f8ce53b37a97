// dorvish-web's command line against an installed tree, without a browser: its answers to
// --help, --version and wrong options, and its one-line errors when something it needs is
// missing.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix node --test tests/web/command_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { prefix, command, freePort, scratchDir, startServer, stopServer, userArgs } from './server_support.mjs';
import { openSocket } from './websocket_client.mjs';

const scratch = scratchDir('dorvish-web-command-');

// A copy of the install without its page.
function installWithoutPage() {
  const copy = path.join(scratch, 'no-page');
  fs.cpSync(prefix, copy, { recursive: true, verbatimSymlinks: true });
  fs.rmSync(path.join(copy, 'share', 'dorvish', 'web'), { recursive: true });
  return path.join(copy, path.relative(prefix, command));
}

// Runs dorvish-web from another directory, through a link of its own, so that only its real
// path can lead it to the install.
const packageDir = ['lib/dorvish', 'lib/games/dorvish'].map((dir) => path.join(prefix, dir, 'python')).find(fs.existsSync);
const launch = 'import sys; sys.path.insert(0, sys.argv.pop(1)); from dorvish_web.__main__ import main; main()';

// With `python`, runs the server's package itself with those interpreter options instead.
function run(args, { env = {}, program = command, python = null } = {}) {
  const link = path.join(fs.mkdtempSync(path.join(scratch, 'link-')), 'dw');
  fs.symlinkSync(program, link);
  const [file, argv] = python
    ? ['/usr/bin/python3', [...python, '-c', launch, packageDir, ...args]]
    : [link, args];
  const result = spawnSync(file, argv, { cwd: scratch, encoding: 'utf8', timeout: 10000, env: { ...process.env, ...env } });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

const cases = [
  { name: '--version', args: ['--version'], status: 0, stdout: /^dorvish-web \d+\.\d+\.\d+\n$/ },
  { name: '--help', args: ['--help'], status: 0, stdout: /^Usage: dorvish-web \[--port N\][\s\S]*default 8023[\s\S]*default 127\.0\.0\.1/ },
  { name: 'an unknown option', args: ['--colour'], status: 2, stderr: /^dorvish-web: unknown argument '--colour' \(see dorvish-web --help\)\n$/ },
  { name: 'a port out of range', args: ['--port', '70000'], status: 2, stderr: /^dorvish-web: --port: '70000' is not a port number\n$/ },
  { name: 'a port without a value', args: ['--port'], status: 2, stderr: /^dorvish-web: --port needs a value/ },
  { name: 'a zero fork limit', args: ['--maxforks=0'], status: 2, stderr: /^dorvish-web: --maxforks: '0' is not a positive number\n$/ },
  { name: 'an idle limit that is no number', args: [], env: { DORVISH_WEB_IDLE: '5m' }, status: 2, stderr: /^dorvish-web: DORVISH_WEB_IDLE: '5m' is not a positive number of seconds\n$/ },
  { name: 'a per-address limit that is no number', args: ['--per-address', 'many'], status: 2, stderr: /^dorvish-web: --per-address: 'many' is not a positive number\n$/ },
  { name: 'a header timeout of zero', args: ['--header-timeout=0'], status: 2, stderr: /^dorvish-web: --header-timeout: '0' is not a positive number of seconds\n$/ },
  ...['https://chat.example.org/path', 'https://user@chat.example.org', 'chat.example.org', 'ftp://chat.example.org', 'https://chat.example.org:99999'].map((origin) => (
    { name: `an origin that is no origin: ${origin}`, args: ['--origin', origin], status: 2, stderr: /^dorvish-web: --origin: '.*' is not an origin such as https:\/\/chat\.example\.org\n$/ })),
  { name: 'aiohttp missing (python without its site packages)', args: [], python: ['-S'], status: 2, stderr: /^dorvish-web: aiohttp is missing: install the package 'python3-aiohttp'\n$/ },
  { name: 'the page not installed', args: [], program: installWithoutPage, status: 2, stderr: /^dorvish-web: the page is not installed \(.*\/share\/dorvish\/web\/index\.html is missing\): build with web\/node_modules present \(npm ci in web\/\)\n$/ },
];

for (const c of cases) {
  test(`dorvish-web: ${c.name}`, () => {
    const result = run(c.args, {
      env: typeof c.env === 'function' ? c.env() : c.env,
      program: c.program ? c.program() : command,
      python: c.python,
    });
    assert.equal(result.status, c.status, JSON.stringify(result));
    if (c.stdout) assert.match(result.stdout, c.stdout);
    assert.match(result.stderr, c.stderr || /^$/);
  });
}

test('dorvish-web: the port taken by another program', async () => {
  const taken = net.createServer();
  await new Promise((resolve) => taken.listen(0, '127.0.0.1', resolve));
  const tmp = fs.mkdtempSync(path.join(scratch, 'tmp-'));
  try {
    const port = taken.address().port;
    const result = run(['--port', String(port), ...userArgs], { env: { TMPDIR: tmp } });
    assert.equal(result.status, 1, JSON.stringify(result));
    // Only the failure: it never says it serves.
    assert.equal(result.stderr, `dorvish-web: cannot listen on 127.0.0.1 port ${port}: address already in use\n`);
    assert.deepEqual(fs.readdirSync(tmp), [], 'it made nothing');
  } finally {
    taken.close();
  }
});

// TMPDIRs that another local user could swap a file in, and some that are simply unusable: a
// guest conversation needs none, so the server converses with each and makes nothing in it.
const tmpCases = [
  { name: 'writable by everyone and not sticky', tmp: (tmp) => { fs.chmodSync(tmp, 0o777); return tmp; } },
  { name: 'a file', tmp: (tmp) => { fs.writeFileSync(`${tmp}/file`, ''); return `${tmp}/file`; } },
  { name: 'missing', tmp: (tmp) => `${tmp}/missing` },
];

for (const c of tmpCases) {
  test(`dorvish-web: a TMPDIR ${c.name} is never used`, async () => {
    const tmp = fs.mkdtempSync(path.join(scratch, 'tmp-'));
    const server = await startServer([], { tmp: c.tmp(tmp) });
    try {
      const visitor = await openSocket(server.url, { origin: server.url.replace(/\/$/, '') });
      await visitor.until(/Are you Bob\? \r\n\r\n>>$/);
      assert.match(await visitor.say('yes'), /Greetings, Bob!/);
      visitor.send('bye\r');
      assert.equal(await visitor.closedWithin(10000), 1000);
    } finally {
      await stopServer(server);
    }
    const made = fs.readdirSync(tmp).filter((name) => name !== 'file');
    assert.deepEqual(made, [], 'nothing made in it');
  });
}
