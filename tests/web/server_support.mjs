// What the web tests share: starting the installed dorvish-web on a free loopback port with a
// scratch TMPDIR of its own, stopping it, and finding what it leaves behind (directories,
// processes) and what it costs (memory). Every wait is bounded.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { WAIT_MS, sleep, until } from './wait.mjs';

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

// Starts dorvish-web with its own scratch TMPDIR (or `tmp`); resolves once the page is served.
export async function startServer(extraArgs = [], { host = '127.0.0.1', tmp = scratchDir() } = {}) {
  const port = await freePort();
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

// Everything under the server's TMPDIR, as relative paths.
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
export const visitorDirs = (server) => leftovers(server).filter((name) => /\/visitor\.[^/]+$/.test(name));

// Processes of this server: naming its scratch TMPDIR on their command line or working in it
// (the programs, even in a directory since removed), and the server itself.
export function processesOf(server) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').replace(/\0/g, ' ');
      let cwd = '';
      try { cwd = fs.readlinkSync(`/proc/${pid}/cwd`); } catch { /* a process just gone */ }
      if (cmdline.includes(server.tmp) || cwd.startsWith(server.tmp) || Number(pid) === server.child.pid) {
        found.push(`${pid} ${cmdline}`);
      }
    } catch { /* a process just gone */ }
  }
  return running(server) ? found : found.filter((line) => !line.startsWith(`${server.child.pid} `));
}
// The conversations' programs: the processes working in the server's TMPDIR.
export const programsOf = (server) =>
  processesOf(server).filter((line) => !line.startsWith(`${server.child.pid} `)).map((line) => Number(line.split(' ')[0]));

// A process's memory in KiB: its proportional set size and its resident size.
export function memoryOf(pid) {
  const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)[1]);
  return { pss: field('Pss'), rss: field('Rss') };
}
