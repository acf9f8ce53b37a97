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
import os from 'node:os';
import path from 'node:path';

const prefix = process.env.DORVISH_WEB_PREFIX;
assert.ok(prefix, 'DORVISH_WEB_PREFIX must name the install prefix');
const command = process.env.DORVISH_WEB_COMMAND || path.join(prefix, 'bin', 'dorvish-web');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'dorvish-web-command-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// A directory of links to the given commands only, to stand for a PATH that lacks the others.
function pathWith(...commands) {
  const dir = fs.mkdtempSync(path.join(scratch, 'bin-'));
  for (const name of commands) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).stdout.trim();
    assert.ok(found, `${name} must be installed for this test`);
    fs.symlinkSync(found, path.join(dir, name));
  }
  return dir;
}

// A copy of the install without its page.
function installWithoutPage() {
  const copy = path.join(scratch, 'no-page');
  fs.cpSync(prefix, copy, { recursive: true, verbatimSymlinks: true });
  fs.rmSync(path.join(copy, 'share', 'dorvish', 'web'), { recursive: true });
  return path.join(copy, path.relative(prefix, command));
}

// Runs dorvish-web from another directory, through a link of its own, so that only its real
// path can lead it to the install.
function run(args, { env = {}, program = command } = {}) {
  const link = path.join(fs.mkdtempSync(path.join(scratch, 'link-')), 'dw');
  fs.symlinkSync(program, link);
  const result = spawnSync(link, args, { cwd: scratch, encoding: 'utf8', timeout: 10000, env: { ...process.env, ...env } });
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
  { name: 'websocketd missing', args: [], env: () => ({ PATH: pathWith('readlink', 'socat') }), status: 2, stderr: /^dorvish-web: websocketd is missing: install the package 'websocketd'\n$/ },
  { name: 'socat missing', args: [], env: () => ({ PATH: pathWith('readlink', 'websocketd') }), status: 2, stderr: /^dorvish-web: socat is missing: install the package 'socat'\n$/ },
  { name: 'the page not installed', args: [], program: installWithoutPage, status: 2, stderr: /^dorvish-web: the page is not installed \(.*\/share\/dorvish\/web\/index\.html is missing\): build with web\/node_modules present \(npm ci in web\/\)\n$/ },
];

for (const c of cases) {
  test(`dorvish-web: ${c.name}`, () => {
    const result = run(c.args, {
      env: typeof c.env === 'function' ? c.env() : c.env,
      program: c.program ? c.program() : command,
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
    const result = run(['--port', String(taken.address().port)], { env: { TMPDIR: tmp } });
    assert.equal(result.status, 1, JSON.stringify(result));
    assert.match(result.stdout, /address already in use/);
    assert.match(result.stderr, /\ndorvish-web: websocketd ended with status \d+\n$/);
    assert.deepEqual(fs.readdirSync(tmp), [], 'its directory is removed');
  } finally {
    taken.close();
  }
});
