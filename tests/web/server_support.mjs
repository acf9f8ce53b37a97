// What the web tests share: starting the installed dorvish-web on a free loopback port with a
// scratch TMPDIR of its own (in which nothing may ever be made), stopping it, and finding what
// it leaves behind (files, processes) and what it costs (memory). Every wait is bounded.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { WAIT_MS, sleep, until } from './wait.mjs';
import { openSocket } from './websocket_client.mjs';

export { WAIT_MS, sleep, until };

export const prefix = process.env.DORVISH_WEB_PREFIX;
assert.ok(prefix, 'DORVISH_WEB_PREFIX must name the install prefix');
export const command = process.env.DORVISH_WEB_COMMAND || path.join(prefix, 'bin', 'dorvish-web');

const scratchDirs = [];
process.on('exit', () => { for (const dir of scratchDirs) fs.rmSync(dir, { recursive: true, force: true }); });



export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// A private scratch directory, removed when the tests end.
export function scratchDir(name = 'dorvish-web-test-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), name));
  scratchDirs.push(dir);
  return dir;
}

// As root, dorvish-web runs its programs as the user it is given, and that user must reach
// the installed program: every folder above the prefix is made passable.
export const asRoot = process.getuid() === 0;
export const userArgs = asRoot ? ['--user', 'nobody'] : [];
if (asRoot) {
  for (let dir = path.resolve(prefix); dir !== path.dirname(dir); dir = path.dirname(dir)) {
    const { mode } = fs.statSync(dir);
    if (!(mode & 0o001)) fs.chmodSync(dir, (mode & 0o7777) | 0o111);
  }
}

// Starts dorvish-web (or `command`) with its own scratch TMPDIR (or `tmp`); resolves once the
// page is served.
export async function startServer(extraArgs = [], { host = '127.0.0.1', tmp = scratchDir(), command: program = command } = {}) {
  const port = await freePort();
  const child = spawn(program, ['--port', String(port), ...userArgs, ...extraArgs], {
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
  return { child, tmp, url, port, exited, stderr: () => stderr };
}

export const running = (server) => server.child.exitCode === null && server.child.signalCode === null;

// Stops a server with SIGTERM and waits (bounded) for it to exit.
export async function stopServer(server) {
  if (!running(server)) return server.exited;
  server.child.kill('SIGTERM');
  const timer = setTimeout(() => server.child.kill('SIGKILL'), WAIT_MS);
  const how = await server.exited;
  clearTimeout(timer);
  return how;
}

// Everything under the server's TMPDIR, as relative paths: a guest conversation makes no file
// and no directory, so there should never be any.
export function leftovers(server) {
  const found = [];
  const walk = (dir, rel) => {
    let names = [];
    try { names = fs.readdirSync(dir); } catch { return; /* removed while we looked */ }
    for (const name of names) {
      found.push(path.join(rel, name));
      const full = path.join(dir, name);
      try { if (fs.lstatSync(full).isDirectory()) walk(full, path.join(rel, name)); } catch { /* just removed */ }
    }
  };
  walk(server.tmp, '');
  return found;
}

// A process's parent and state from /proc/PID/stat, or null once it is gone.
function statOf(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { state: fields[0], ppid: Number(fields[1]) };
  } catch { return null; }
}

// The conversations' programs: the server's children, and any seen before that still live
// (a program left behind by a killed server is no longer its child).
export function programsOf(server) {
  server.known ??= new Set();
  for (const name of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    if (statOf(name)?.ppid === server.child.pid) server.known.add(Number(name));
  }
  for (const pid of server.known) {
    const stat = statOf(pid);
    if (!stat || stat.state === 'Z') server.known.delete(pid);
  }
  return [...server.known];
}
// The server, while it runs, and its programs.
export const processesOf = (server) => [...(running(server) ? [server.child.pid] : []), ...programsOf(server)];

// A process's memory in KiB: its proportional set size and its resident size.
export function memoryOf(pid) {
  const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)[1]);
  return { pss: field('Pss'), rss: field('Rss') };
}


// Opens a conversation from the page's own origin, optionally from another loopback address.
export function converse(server, options = {}) {
  return openSocket(server.url, { origin: server.url.replace(/\/$/, ''), ...options });
}

// A visitor who gets the start-up screen and is greeted after answering "yes".
export async function greeted(server, options) {
  const visitor = await converse(server, options);
  await visitor.until(/Are you Bob\? \r\n\r\n>>$/);
  assert.match(await visitor.say('yes'), /Greetings, Bob!/);
  return visitor;
}

// Stops the server and checks that it left no process and no directory.
export async function stopClean(server) {
  const how = await stopServer(server);
  assert.deepEqual(how, { code: 0, signal: null }, `dorvish-web ended with ${JSON.stringify(how)}`);
  assert.deepEqual(processesOf(server), []);
  assert.deepEqual(leftovers(server), []);
}

