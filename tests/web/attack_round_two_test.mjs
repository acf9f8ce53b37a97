// dorvish-web under a second round of attacks, against an installed tree: floods of control
// frames and of pipelined requests whose answers are never read, frames too fast, fragments
// and unmasked frames, a host that is full but working told apart from a broken one, Ctrl-C,
// each visitor's memory, the longest conversation, privileges, and stalling visitors from
// several addresses. Each is a regression test with its figures printed; every flood is
// bounded in bytes and time, on loopback only.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix node --test tests/web/attack_round_two_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import readline from 'node:readline';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { frame } from './websocket_client.mjs';
import {
  prefix, startServer, stopServer, until, sleep, programsOf, memoryOf, scratchDir, converse, greeted, stopClean,
  asRoot, userArgs,
} from './server_support.mjs';

const mib = (kibibytes) => `${Math.round(kibibytes / 1024)} MiB`;

// Writes `chunk` over and over, never reading, for at most `ms` or `most` bytes; meanwhile
// samples the server's resident memory. Resolves with the bytes the kernel took and the peak.
async function flood(server, socket, chunk, { ms = 5000, most = 32 << 20 } = {}) {
  const end = Date.now() + ms;
  let queued = 0;
  let peak = memoryOf(server.child.pid).rss;
  const sampler = setInterval(() => { try { peak = Math.max(peak, memoryOf(server.child.pid).rss); } catch { /* gone */ } }, 100);
  try {
    while (Date.now() < end && queued < most && !socket.destroyed) {
      if (!socket.write(chunk)) await Promise.race([new Promise((resolve) => socket.once('drain', resolve)), sleep(50)]);
      queued += chunk.length;
    }
  } finally {
    clearInterval(sampler);
  }
  return { written: socket.bytesWritten, peak };
}

// A TCP connection to the server that reads nothing.
function rawConnection(server, localAddress) {
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress });
    socket.once('error', reject);
    socket.on('connect', () => { socket.removeListener('error', reject); socket.on('error', () => {}); socket.pause(); resolve(socket); });
  });
}

const pings = (count) => Buffer.concat(Array.from({ length: count }, () => frame(Buffer.alloc(0), { opcode: 9 })));

test('empty PINGs from a visitor who never reads: the server stays small and cuts it off', async () => {
  const server = await startServer([]);
  try {
    const other = await greeted(server, { localAddress: '127.0.0.2' });
    const before = memoryOf(server.child.pid);
    const attacker = await converse(server);
    await attacker.until(/>>$/);
    attacker.socket.pause();
    const { written, peak } = await flood(server, attacker.socket, pings(10000), { ms: 8000 });
    console.log(`PINGs never read: ${mib(written / 1024)} of them taken in 8 s; server RSS ${mib(before.rss)} before, ` +
      `at most ${mib(peak)} meanwhile`);
    // Their PONGs are held nowhere: the server does not grow with the flood.
    assert.ok(peak - before.rss < 8 * 1024, `server RSS grew by ${peak - before.rss} KiB`);
    assert.match(await other.say('I think you are my friend'), /^- \S/m, 'another conversation goes on');
    attacker.destroy();
    other.destroy();
    await until('every program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

// Request heads as aiohttp's parser takes them: lines ended by CR LF, by bare LFs, or both.
const headEnds = [['CR LF', '\r\n', '\r\n'], ['bare LF', '\n', '\n'], ['CR LF, then a bare LF', '\r\n', '\n']];

test('pipelined requests whose answers are never read: the server stops reading them', async () => {
  const server = await startServer([]);
  try {
    for (const [name, line, last] of headEnds) {
      const before = memoryOf(server.child.pid);
      const socket = await rawConnection(server);
      const request = `GET /healthz HTTP/1.1${line}Host: x${line}${last}`;
      const { written, peak } = await flood(server, socket, Buffer.from(request.repeat(2000)));
      socket.destroy();
      await sleep(500);
      const after = memoryOf(server.child.pid);
      console.log(`pipelined GET /healthz never read, heads ended by ${name}: ${mib(written / 1024)} taken in 5 s; ` +
        `server RSS ${mib(before.rss)} before, at most ${mib(peak)} meanwhile, ${mib(after.rss)} after`);
      assert.ok(peak - before.rss < 64 * 1024, `${name}: server RSS grew by ${peak - before.rss} KiB`);
      assert.ok(written < 16 << 20, `${name}: ${written} bytes of requests taken`);
      assert.ok((await fetch(new URL('healthz', server.url))).ok);
    }
  } finally {
    await stopClean(server);
  }
});

// Connections that ask for the page's largest file and read none of it, with receive buffers
// as small as the kernel allows, so that what is not taken stays with the server: a Python
// helper, since node cannot set a socket's receive buffer.
const SLOW_READERS = `
import socket, sys
port, count, size = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
readers = []
for i in range(count):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.bind(('127.0.21.%d' % (i % 2 + 1), 0))
    s.connect(('127.0.0.1', port))
    s.sendall(b'GET /xterm.js HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n')
    readers.append(s)
print('ready', flush=True)
sys.stdin.readline()
taken = []
for s in readers:
    s.settimeout(5)
    got = 0
    try:
        while True:
            data = s.recv(65536)
            got += len(data)
            if not data or got >= size:
                break
    except OSError:
        pass
    taken.append(got)
print(' '.join(map(str, taken)), flush=True)
`;

test('downloads never read: the server holds little of them, and cuts them off', async () => {
  const server = await startServer(['--header-timeout', '2']);
  const size = fs.statSync(path.join(prefix, 'share', 'dorvish', 'web', 'xterm.js')).size;
  const helper = spawn('/usr/bin/python3', ['-c', SLOW_READERS, String(server.port), '128', String(size)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: helper.stdout })[Symbol.asyncIterator]();
  try {
    const before = memoryOf(server.child.pid);
    assert.equal((await lines.next()).value, 'ready');
    let peak = before.rss;
    for (let i = 0; i < 10; i += 1) { await sleep(100); peak = Math.max(peak, memoryOf(server.child.pid).rss); }
    await sleep(2500);
    helper.stdin.write('read\n');
    const taken = (await lines.next()).value.split(' ').map(Number);
    const whole = taken.filter((bytes) => bytes >= size).length;
    console.log(`128 downloads of xterm.js (${size} bytes) never read: server RSS ${mib(before.rss)} before, at most ` +
      `${mib(peak)} meanwhile; ${whole} of them taken whole after the 2 s header timeout`);
    // Before: the whole file waited in memory for each of them, 50 MiB for 128.
    assert.ok(peak - before.rss < 16 * 1024, `server RSS grew by ${peak - before.rss} KiB`);
    assert.equal(whole, 0, 'a visitor that reads nothing for the header timeout is cut off');
    const page = await fetch(new URL('xterm.js', server.url));
    assert.equal((await page.arrayBuffer()).byteLength, size, 'a visitor who reads gets the file whole');
    // HEAD answers with the head alone, so the next request on the connection is read as one.
    const answer = await new Promise((resolve) => {
      const socket = net.connect({ host: '127.0.0.1', port: server.port });
      let text = '';
      socket.on('data', (chunk) => { text += chunk.toString('latin1'); if (/ok: \d+ of/.test(text)) socket.end(); });
      socket.on('close', () => resolve(text));
      socket.on('error', () => {});
      socket.write('HEAD /xterm.js HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n\r\n');
      setTimeout(() => socket.destroy(), 3000);
    });
    assert.match(answer, new RegExp(`^HTTP/1.1 200 OK\r\n[^]*Content-Length: ${size}\r\n[^]*?\r\n\r\nHTTP/1.1 200 OK\r\n`));
  } finally {
    helper.kill();
    await stopClean(server);
  }
});

test('PINGs as fast as they go, their PONGs read: slowed, then closed; others are not kept waiting', async () => {
  const server = await startServer([]);
  try {
    const attackers = await Promise.all([1, 2, 3, 4].map((n) => converse(server, { localAddress: `127.0.${50 + n}.1` })));
    await Promise.all(attackers.map((a) => a.until(/>>$/)));
    const started = Date.now();
    const floods = attackers.map((a) => flood(server, a.socket, pings(1000), { ms: 15000 }));
    await sleep(1000);
    const came = Date.now();
    const visitor = await greeted(server, { localAddress: '127.0.0.3' });
    const greetedAfter = Date.now() - came;
    const asked = Date.now();
    await visitor.say('I think you are my friend');
    const repliedAfter = Date.now() - asked;
    const codes = await Promise.all(attackers.map((a) => a.closedWithin(20000)));
    const closedAfter = Date.now() - started;
    await Promise.all(floods);
    console.log(`four PING floods that read their PONGs: a new visitor greeted in ${greetedAfter} ms, a reply in ` +
      `${repliedAfter} ms; the flooders closed with ${[...new Set(codes)].join(', ')} within ${closedAfter} ms`);
    assert.deepEqual(codes, [4004, 4004, 4004, 4004]);
    visitor.destroy();
    await until('every program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('frames that break the rules end the conversation with their close code', async () => {
  const fragments = (count, size) => Buffer.concat(Array.from({ length: count }, (_, i) =>
    frame(Buffer.alloc(size, 'x'), { opcode: i ? 0 : 2, fin: i === count - 1 })));
  const cases = [
    { name: '64 KB in 16 fragments', bytes: fragments(16, 4096), code: 4003 },
    { name: 'two fragments of 3 KB', bytes: fragments(2, 3072), code: 4003 },
    { name: 'an unmasked frame', bytes: frame(Buffer.from('hello\r'), { masked: false }), code: 1002 },
    { name: 'a fragmented PING', bytes: frame(Buffer.alloc(0), { opcode: 9, fin: false }), code: 1002 },
  ];
  const server = await startServer([]);
  try {
    for (const c of cases) {
      const visitor = await converse(server);
      await visitor.until(/>>$/);
      const before = visitor.received.length;
      visitor.socket.write(c.bytes);
      assert.equal(await visitor.closedWithin(5000), c.code, `${c.name}: ${visitor.closeReason}`);
      assert.ok(!visitor.text().slice(before).includes('x'), `${c.name}: nothing of it reached the program`);
      await until(`${c.name}: the program to end`, () => programsOf(server).length === 0);
    }
    // Fragments within the limit make one line.
    const visitor = await greeted(server);
    visitor.socket.write(Buffer.concat([frame(Buffer.from('I think you'), { fin: false }), frame(Buffer.from(' are my friend\r'), { opcode: 0 })]));
    await visitor.until(/>I think you are my friend\r\n/);
    // A message of the whole limit, 4096 bytes, is taken, whole or in fragments.
    const full = Buffer.from(`${'x'.repeat(4095)}\r`);
    visitor.socket.write(frame(full));
    visitor.socket.write(Buffer.concat([frame(full.subarray(0, 2048), { fin: false }), frame(full.subarray(2048), { opcode: 0 })]));
    visitor.send('I like you\r');
    await visitor.until(/>I like you\r\n/);
    assert.equal(visitor.closeCode, null, `closed: ${visitor.closeReason}`);
    visitor.destroy();
    await until('the program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

// HAProxy's agent check: one line for each connection.
function agent(port) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const socket = net.connect({ host: '127.0.0.1', port });
    let line = '';
    socket.on('data', (chunk) => { line += chunk; });
    socket.on('error', reject);
    socket.on('close', () => resolve({ line, ms: Date.now() - started }));
    socket.setTimeout(5000, () => socket.destroy());
  });
}

// A free port for the agent check, other than the page's.
function freePortNot(taken) {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => resolve(port === taken ? freePortNot(taken) : port)); });
  });
}

// A copy of the install, to break.
function installCopy() {
  const copy = path.join(scratchDir('dorvish-web-copy-'), 'prefix');
  fs.cpSync(prefix, copy, { recursive: true, verbatimSymlinks: true });
  for (let dir = copy; asRoot && dir !== path.dirname(dir); dir = path.dirname(dir)) fs.chmodSync(dir, fs.statSync(dir).mode | 0o111);
  return copy;
}

const health = async (server) => {
  const response = await fetch(new URL('healthz', server.url));
  return `${response.status} ${await response.text()}`;
};

test('a full host says ok and drain; a broken one fails /healthz and says down', async () => {
  const port = await freePortNot(0);
  const server = await startServer(['--maxforks', '2', '--agent-port', String(port)]);
  try {
    assert.deepEqual([await health(server), (await agent(port)).line], ['200 ok: 2 of 2 conversations free\n', 'ready up\n']);
    const visitors = [await greeted(server), await greeted(server, { localAddress: '127.0.0.2' })];
    assert.deepEqual([await health(server), (await agent(port)).line], ['200 ok: 0 of 2 conversations free\n', 'drain\n']);
    assert.match(await visitors[0].say('I think you are my friend'), /^- \S/m, 'the full host goes on conversing');
    // The agent answers while the event loop has PINGs to take.
    const attacker = await converse(server, { localAddress: '127.0.0.4' });
    const floods = flood(server, attacker.socket, pings(1000), { ms: 3000 });
    const times = [];
    for (let i = 0; i < 10; i++) times.push((await agent(port)).ms);
    await floods;
    console.log(`the agent check during a PING flood: answered in ${Math.min(...times)} to ${Math.max(...times)} ms`);
    for (const v of [...visitors, attacker]) v.destroy();
  } finally {
    await stopClean(server);
  }
  const copy = installCopy();
  const template = path.join(copy, 'share', 'dorvish', 'Dorvish.dat');
  const broken = await startServer(['--agent-port', String(port)], { command: path.join(copy, 'bin', 'dorvish-web') });
  try {
    assert.equal(await health(broken), '200 ok: 64 of 64 conversations free\n');
    fs.renameSync(template, `${template}.gone`);
    assert.deepEqual([await health(broken), (await agent(port)).line], ['503 unavailable: a conversation cannot start\n', 'down\n']);
    const visitor = await converse(broken);
    assert.equal(await visitor.closedWithin(5000), 1011);
    assert.match(broken.stderr(), new RegExp(`cannot start a conversation: the template ${template} cannot be read\n`));
    fs.renameSync(`${template}.gone`, template);
    assert.match(await health(broken), /^200 ok/);
  } finally {
    await stopClean(broken);
  }
});

test('the program not runnable: /healthz fails from the start', async () => {
  const copy = installCopy();
  const program = path.join(copy, 'lib', 'dorvish', 'dorvish');
  fs.writeFileSync(program, '#!/bin/sh\nexit 1\n');
  const server = await startServer([], { command: path.join(copy, 'bin', 'dorvish-web') });
  try {
    assert.equal(await health(server), '503 unavailable: a conversation cannot start\n');
    assert.match(server.stderr(), /does not run \(it fails --version\)/);
  } finally {
    await stopClean(server);
  }
});

test('Ctrl-C ends the conversation as on a terminal, nothing after it taken', async () => {
  const server = await startServer([]);
  try {
    for (const keys of ['\x03', 'I think\x03 you are my friend\r']) {
      const visitor = await greeted(server);
      const [pid] = programsOf(server);
      const ended = new Promise((resolve) => { const timer = setInterval(() => { if (!fs.existsSync(`/proc/${pid}`)) { clearInterval(timer); resolve(); } }, 20); });
      visitor.send(keys);
      assert.equal(await visitor.closedWithin(5000), 4006, visitor.closeReason);
      assert.equal(visitor.closeReason, 'Ctrl-C ended the conversation');
      assert.ok(!/friend/.test(visitor.text()), 'nothing after Ctrl-C reached the program');
      await ended;
    }
  } finally {
    await stopClean(server);
  }
});

test('each visitor\'s program has a memory limit of its own, and Mem-Free shows it', async () => {
  for (const [args, limit] of [[[], 64], [['--memory', '24'], 24]]) {
    const server = await startServer(args);
    try {
      const visitor = await converse(server);
      await visitor.until(/Are you Bob\?/);
      const free = Number(/Mem-Free: (\d+)/.exec(visitor.text())[1]);
      const [pid] = programsOf(server);
      const limits = fs.readFileSync(`/proc/${pid}/limits`, 'latin1');
      console.log(`--memory ${limit}: Mem-Free ${free} bytes (${(free / 1048576).toFixed(1)} MiB)`);
      assert.match(limits, new RegExp(`Max address space\\s+${limit * 1048576}\\s+${limit * 1048576}\\s+bytes`));
      assert.ok(free > 0 && free <= limit * 1048576, `Mem-Free ${free} within ${limit} MiB`);
      visitor.destroy();
    } finally {
      await stopClean(server);
    }
  }
});

test('a conversation kept alive by typing ends at its longest time', async () => {
  const server = await startServer(['--longest', '3', '--idle', '60']);
  try {
    const visitor = await greeted(server);
    const started = Date.now();
    const typing = setInterval(() => visitor.send(' '), 500);
    try {
      assert.equal(await visitor.closedWithin(10000), 4005);
    } finally {
      clearInterval(typing);
    }
    console.log(`a space every 0.5 s, longest time 3 s: closed with 4005 after ${Date.now() - started} ms`);
    await until('the program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('a refused request names no software and carries the security headers; the backlog is as set', async () => {
  const server = await startServer([]);
  try {
    const answer = await new Promise((resolve) => {
      const socket = net.connect({ host: '127.0.0.1', port: server.port });
      let text = '';
      socket.on('data', (chunk) => { text += chunk; });
      socket.on('close', () => resolve(text));
      socket.on('error', () => {});
      socket.on('connect', () => socket.write('HELLO THERE\r\n\r\n'));
    });
    const head = answer.split('\r\n\r\n')[0];
    assert.match(head, /^HTTP\/1\.[01] 400 /);
    assert.match(head, /\r\nServer: dorvish-web\r\n/);
    assert.doesNotMatch(head, /aiohttp|Python/i);
    assert.match(head, /\r\nContent-Security-Policy: default-src 'none';/);
    assert.match(head, /\r\nX-Frame-Options: SAMEORIGIN\r\n/);
    // A listening socket's Send-Q is its backlog.
    const listening = execFileSync('ss', ['-Hltn', `sport = :${server.port}`], { encoding: 'utf8' });
    const backlog = Math.min(1024, Number(fs.readFileSync('/proc/sys/net/core/somaxconn', 'latin1')));
    assert.equal(Number(listening.trim().split(/\s+/)[2]), backlog, listening);
  } finally {
    await stopClean(server);
  }
});

test('what a visitor puts in an upgrade never reaches the log', async () => {
  const server = await startServer([]);
  try {
    const headers = [['Sec-WebSocket-Protocol: chat, ' + 'x'.repeat(3000)], ['Sec-WebSocket-Extensions: permessage-deflate'],
      ['Sec-WebSocket-Protocol: a', 'Sec-WebSocket-Protocol: b']];
    for (let round = 0; round < 10; round += 1) {
      for (const extra of headers) {
        const visitor = await converse(server, { headers: extra });
        await visitor.until(/>>$/);
        visitor.destroy();
      }
    }
    await until('every program to end', () => programsOf(server).length === 0);
    assert.equal(server.stderr().split('\n').filter(Boolean).length, 1, `only the serving line: ${server.stderr().slice(0, 500)}`);
  } finally {
    await stopClean(server);
  }
});

test('each program runs with no new privileges, and as root only as the user named', async () => {
  const server = await startServer([]);
  try {
    const visitor = await converse(server);
    await visitor.until(/>>$/);
    const [pid] = programsOf(server);
    const status = fs.readFileSync(`/proc/${pid}/status`, 'latin1');
    assert.match(status, /^NoNewPrivs:\s+1$/m);
    if (asRoot) {
      assert.match(status, /^Uid:\s+65534\s+65534\s+65534\s+65534$/m, 'the programs run as nobody');
      assert.match(status, /^CapEff:\s+0+$/m);
    }
    visitor.destroy();
  } finally {
    await stopClean(server);
  }
});

test('visitors that stall from seven addresses are all cut off soon, their programs gone', async () => {
  const server = await startServer([]);
  try {
    const reader = await greeted(server, { localAddress: '127.0.70.1' });
    const stallers = await Promise.all(Array.from({ length: 56 }, async (_, i) => {
      const visitor = await greeted(server, { localAddress: `127.0.${71 + (i % 7)}.1` });
      visitor.socket.pause(); // reads nothing more, and stays
      return visitor;
    }));
    const started = Date.now();
    const flood = 'hello there\r'.repeat(80);
    for (const s of stallers) for (let i = 0; i < 100; i++) s.send(flood);
    await until('every staller to be cut off', () => programsOf(server).length === 1, 60000);
    const cut = Date.now() - started;
    console.log(`56 stalling visitors from seven addresses: all cut off, their programs gone, within ${cut} ms`);
    assert.match(await reader.say('hello there'), /^- \S/m, 'the reader goes on');
    for (const s of stallers) s.destroy();
    reader.destroy();
    await until('every program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('as root, dorvish-web refuses to start without --user', { skip: !asRoot && 'not root' }, () => {
  const result = execFileSync('sh', ['-c', `"$0" --port 1 2>&1; echo "status $?"`, path.join(prefix, 'bin', 'dorvish-web')], { encoding: 'utf8' });
  assert.equal(result, 'dorvish-web: refusing to run the visitors\' programs as root: name an unprivileged user with --user\nstatus 2\n');
  assert.ok(userArgs.length);
});
