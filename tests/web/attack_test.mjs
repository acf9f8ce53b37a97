// dorvish-web under attack, against an installed tree: what a careless or hostile visitor can
// send (a flood of input it never reads, a frame announcing 200 MiB, many connections from
// one address, half-sent requests, a NUL now and then to hold a slot), each as a regression
// test with its figure printed, and the limits that answer it with the page's close codes.
//
//   DORVISH_WEB_PREFIX=/scratch/prefix node --test tests/web/attack_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import { frame } from './websocket_client.mjs';
import {
  startServer, until, sleep, leftovers, programsOf, memoryOf, scratchDir, converse, greeted, stopClean,
} from './server_support.mjs';

const mib = (kibibytes) => `${Math.round(kibibytes / 1024)} MiB`;

test('each way a conversation ends gives the page its close code', async () => {
  const cases = [
    { name: 'BYE: the program ended', args: [], code: 1000,
      act: async (visitor) => { await visitor.until(/>>$/); await visitor.say('yes'); visitor.send('bye\r'); } },
    { name: 'a message over the limit: too much input at once', args: [], code: 4003,
      act: async (visitor) => { await visitor.until(/>>$/); visitor.send('x'.repeat(5000)); } },
    { name: 'nothing typed: the idle limit', args: ['--idle', '2'], code: 4000, act: async () => {} },
    { name: 'every conversation taken: the server is busy', args: ['--maxforks', '1'], code: 4001,
      act: async (visitor, server) => { await visitor.until(/>>$/); visitor.other = await converse(server); } },
  ];
  for (const c of cases) {
    const server = await startServer(c.args);
    try {
      const visitor = await converse(server);
      await c.act(visitor, server);
      const target = visitor.other || visitor;
      assert.equal(await target.closedWithin(10000), c.code, `${c.name}: ${target.closeReason}`);
      visitor.destroy();
      visitor.other?.destroy();
      await until(`${c.name}: the directory to go`, () => programsOf(server).length === 0);
    } finally {
      await stopClean(server);
    }
  }
});

test('a NUL every 2 s does not hold a conversation past the idle limit; typing does', async () => {
  const server = await startServer(['--idle', '3']);
  try {
    const [nul, typist] = await Promise.all([converse(server), converse(server)]);
    await Promise.all([nul.until(/>>$/), typist.until(/>>$/)]);
    const started = Date.now();
    const ticker = setInterval(() => { nul.send(Buffer.from([0])); typist.send('a'); }, 2000);
    try {
      assert.equal(await nul.closedWithin(10000), 4000);
      console.log(`a NUL every 2 s: closed at the 3 s idle limit after ${Date.now() - started} ms`);
      await sleep(3000);
      assert.ok(!typist.socket.destroyed, 'a letter every 2 s keeps a conversation open');
    } finally {
      clearInterval(ticker);
    }
    typist.destroy();
    await until('the directories to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('16 conversations from one address meet the per-address limit; another address still talks', async () => {
  const server = await startServer([]);
  try {
    const sockets = await Promise.all(Array.from({ length: 16 }, () => converse(server, { localAddress: '127.0.0.8' })));
    const greetedOrRefused = () => sockets.filter((s) => s.closeCode !== null || /Are you Bob\?/.test(s.text())).length;
    await until('every connection to be greeted or refused', () => greetedOrRefused() === 16, 10000);
    const refused = sockets.filter((s) => s.closeCode === 4002).length;
    console.log(`16 conversations from 127.0.0.8: ${16 - refused} conversations, ${refused} closed with 4002`);
    assert.equal(refused, 8);
    for (const s of sockets.filter((s) => s.closeCode === null)) await s.until(/Are you Bob\?/);
    const other = await greeted(server, { localAddress: '127.0.0.2' });
    other.destroy();
    for (const s of sockets) s.destroy();
    await until('every program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('100 clients that flood input without reading, then leave: a new visitor converses at once', async () => {
  const server = await startServer([]);
  try {
    // From 100 addresses in seven networks, so that neither the per-address nor the per-network
    // limit stops them: every one of the 64 conversations is taken, the other 36 are told the
    // server is busy.
    const flood = Buffer.from('hello there\r'.repeat(100)); // 1,200 bytes
    const started = Date.now();
    const clients = await Promise.all(Array.from({ length: 100 }, async (_, i) => {
      const client = await converse(server, { localAddress: `127.0.${10 + (i >> 4)}.${(i & 15) + 1}` });
      client.socket.pause(); // reads nothing more
      for (let sent = 0; sent < 300 * 1000; sent += flood.length) client.send(flood);
      return client;
    }));
    await sleep(2000);
    const peak = memoryOf(server.child.pid);
    console.log(`100 flooding clients, 2 s on: ${programsOf(server).length} programs, server ${mib(peak.rss)} RSS`);
    clients.forEach((client, i) => (i % 2 ? client.destroy() : client.socket.end()));
    const left = Date.now();
    // A visitor told the server is busy tries again, as the page's button lets a person do.
    let visitor = null;
    while (!visitor && Date.now() - left < 5000) {
      visitor = await greeted(server, { localAddress: '127.0.0.3' }).catch(() => sleep(100).then(() => null));
    }
    const greetedAfter = Date.now() - left;
    console.log(`a new visitor greeted ${greetedAfter} ms after the 100 left (${left - started} ms after they came)`);
    assert.ok(greetedAfter < 5000, `greeted after ${greetedAfter} ms`);
    await until('the flooders\' programs to end', () => programsOf(server).length === 1, 10000);
    console.log(`every flooder's program ended ${Date.now() - left} ms after they left`);
    assert.match(await visitor.say('hello there'), /^- \S/m);
    assert.equal(server.stderr().split('\n').filter(Boolean).length, 1, `nothing logged but the serving line: ${server.stderr()}`);
    visitor.destroy();
    await until('every directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('a visitor who reads nothing is cut off, its program gone', async () => {
  const server = await startServer([]);
  try {
    const reader = await greeted(server, { localAddress: '127.0.0.7' });
    const visitor = await greeted(server);
    visitor.socket.pause(); // reads nothing more, and stays
    const started = Date.now();
    const flood = 'hello there\r'.repeat(80);
    for (let i = 0; i < 1000; i++) visitor.send(flood); // answers far beyond what the kernel buffers
    await until('the visitor to be cut off, its program and directory gone',
      () => programsOf(server).length === 1, 20000);
    console.log(`a visitor flooding and reading nothing: cut off, its program gone, after ${Date.now() - started} ms`);
    assert.match(await reader.say('hello there'), /^- \S/m, 'the other conversation goes on');
    visitor.destroy();
    reader.destroy();
    await until('every directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('a visitor gone while the program reads nothing: its process group still ends at once', async () => {
  const server = await startServer([]);
  try {
    const visitor = await greeted(server);
    const [pid] = programsOf(server);
    // A program that takes no input (stopped), its input pipe full and more waiting unread.
    process.kill(pid, 'SIGSTOP');
    for (let i = 0; i < 200; i++) visitor.send('x'.repeat(1000));
    await sleep(500);
    const left = Date.now();
    visitor.destroy();
    await until('the stopped program to be ended', () => programsOf(server).length === 0, 5000);
    console.log(`a stopped program with its input full: ended ${Date.now() - left} ms after its visitor left`);
    await until('the directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

// Lines answered so far: each typed line comes back echoed after the prompt.
const answered = (visitor, line) => visitor.text().split(`>${line}`).length - 1;
// The program's processor time so far, in seconds.
function cpuOf(pid) {
  const text = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

test('a paste is answered in full at once; a firehose is slowed to the input pace', async () => {
  const server = await startServer([]);
  try {
    const visitor = await greeted(server);
    const [pid] = programsOf(server);
    const line = 'I think you are my friend';
    const piece = `${line}\r`.repeat(40); // 1,040 bytes
    let started = Date.now();
    for (let i = 0; i < 16; i++) visitor.send(piece); // a paste of 16 KiB
    await until('every pasted line to be answered', () => answered(visitor, line) === 640 && /\r\n>>?$/.test(visitor.text()), 20000);
    console.log(`a 16 KiB paste: all 640 lines answered in ${Date.now() - started} ms`);
    // Then 300 KB as fast as it goes: beyond the burst of 64 KiB, 4 KiB a second.
    const cpu = cpuOf(pid);
    started = Date.now();
    for (let sent = 0; sent < 300 * 1000; sent += piece.length) visitor.send(piece);
    await sleep(5000);
    const seconds = (Date.now() - started) / 1000;
    const lines = answered(visitor, line) - 640;
    console.log(`a 300 KB firehose: ${lines} lines answered in ${seconds.toFixed(1)} s ` +
      `(${Math.round(lines * 26 / seconds)} bytes/s), the program used ${(cpuOf(pid) - cpu).toFixed(2)} s of processor`);
    assert.ok(lines * 26 <= 48 * 1024 + 4096 * seconds + 2 * 1040, `${lines} lines taken in ${seconds} s`);
    visitor.destroy();
    await until('the program to end', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('a frame announcing 200 MiB is refused unread; the server stays small and others talk on', async () => {
  const server = await startServer([]);
  try {
    const other = await greeted(server);
    const before = memoryOf(server.child.pid);
    const attacker = await converse(server, { localAddress: '127.0.0.4' });
    await attacker.until(/>>$/);
    attacker.socket.write(frame(Buffer.alloc(0), { length: 200 * 1024 * 1024 }).subarray(0, 14));
    // Then as much of the payload as the server takes before it closes.
    const junk = Buffer.alloc(1024 * 1024, 'x');
    for (let i = 0; i < 32 && !attacker.socket.destroyed; i++) {
      attacker.socket.write(junk);
      await sleep(10);
    }
    assert.equal(await attacker.closedWithin(10000), 4003, attacker.closeReason);
    const after = memoryOf(server.child.pid);
    console.log(`a 200 MiB frame announced (32 MiB of it sent): server RSS ${mib(before.rss)} before, ${mib(after.rss)} after`);
    assert.ok(after.rss < 100 * 1024, `server RSS ${after.rss} KiB stays under 100 MiB`);
    assert.match(await other.say('I think you are my friend'), /^- \S/m);
    other.destroy();
    await until('every directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

// Opens a TCP connection that sends half a request and nothing more.
function halfRequest(server, localAddress) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress });
    socket.on('error', () => {});
    socket.resume(); // reads, so that a close from the server is seen
    socket.on('connect', () => socket.write('GET / HTTP/1.1\r\nHost: x\r\n'));
    const opened = Date.now();
    socket.closedAfter = new Promise((done) => socket.on('close', () => done(Date.now() - opened)));
    resolve(socket);
  });
}

test('half-sent requests are cut off at the header timeout', async () => {
  const server = await startServer(['--header-timeout', '2']);
  try {
    const spread = await Promise.all(Array.from({ length: 200 }, (_, i) => halfRequest(server, `127.0.2.${i + 1}`)));
    // And a second request half-sent on a connection kept alive after a first one.
    const second = net.connect({ host: '127.0.0.1', port: server.port });
    second.on('error', () => {});
    let answered = '';
    second.on('data', (chunk) => {
      answered += chunk;
      if (answered.includes('conversations free')) second.write('GET / HTTP/1.1\r\nHost: x\r\n');
    });
    second.on('connect', () => second.write('GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n'));
    const secondClosed = new Promise((done) => second.on('close', () => done(Date.now())));
    assert.ok((await fetch(server.url)).ok, 'the page is served meanwhile');
    const times = await Promise.all(spread.map((s) => s.closedAfter));
    console.log(`200 half-sent requests from 200 addresses: all closed within ${Math.max(...times)} ms (timeout 2 s)`);
    assert.ok(Math.max(...times) < 6000);
    const answeredAt = Date.now();
    assert.match(answered, /^HTTP\/1\.1 200/);
    assert.ok((await secondClosed) - answeredAt < 6000, 'a half-sent second request is cut off too');
  } finally {
    await stopClean(server);
  }
});

test('half-sent requests: 64 held per address, 128 per network, and a visitor from elsewhere gets in', async () => {
  const server = await startServer([]);
  try {
    // 100 each from five addresses of five networks, and 64 each from four addresses of one:
    // with 8 conversations per address, 6 connections each and 16 more an address, two
    // addresses' worth a network.
    const crowd = await Promise.all([1, 2, 3, 4, 5].flatMap((n) =>
      Array.from({ length: 100 }, () => halfRequest(server, `127.0.${20 + n}.1`))));
    const network = await Promise.all(Array.from({ length: 4 * 64 }, (_, i) => halfRequest(server, `127.0.30.${(i % 4) + 1}`)));
    const open = (list) => list.filter((s) => !s.destroyed).length;
    // Well within the 10 s header timeout, which would close them all.
    await until('the connections over the limits to be closed', () => open(crowd) <= 5 * 64 && open(network) <= 128, 5000);
    console.log(`half-sent requests: ${open(crowd)} of 5 x 100 held from five addresses, ` +
      `${open(network)} of 4 x 64 from one /24`);
    const visitor = await greeted(server, { localAddress: '127.0.40.1' });
    visitor.destroy();
    for (const s of [...crowd, ...network]) s.destroy();
  } finally {
    await stopClean(server);
  }
});

// Sends raw bytes as a request; resolves to the status line of the answer ('' if none).
function rawRequest(server, bytes) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port: server.port });
    let answer = '';
    socket.on('error', () => {});
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('close', () => resolve(answer.split('\r\n')[0]));
    socket.on('connect', () => socket.write(bytes));
    socket.setTimeout(10000, () => socket.destroy());
  });
}

test('malformed and oversized requests are refused and stay out of the log', async () => {
  const server = await startServer([]);
  try {
    const headers = (count, size) => Array.from({ length: count }, (_, i) => `X-Junk-${i}: ${'a'.repeat(size)}\r\n`).join('');
    const cases = [
      { name: 'not HTTP', bytes: 'HELLO THERE\r\n\r\n' },
      { name: '100 header lines', bytes: `GET / HTTP/1.1\r\nHost: x\r\n${headers(100, 10)}\r\n` },
      { name: 'a header line of 8 KiB', bytes: `GET / HTTP/1.1\r\nHost: x\r\n${headers(1, 8192)}\r\n` },
      { name: 'a request line of 8 KiB', bytes: `GET /${'a'.repeat(8192)} HTTP/1.1\r\nHost: x\r\n\r\n` },
    ];
    for (const c of cases) assert.match(await rawRequest(server, c.bytes), /^HTTP\/1\.[01] 400 /, c.name);
    assert.ok((await fetch(server.url)).ok);
    assert.equal(server.stderr().split('\n').filter(Boolean).length, 1, `only the serving line: ${server.stderr()}`);
  } finally {
    await stopClean(server);
  }
});

test('nothing of the request reaches the program\'s environment', async () => {
  const server = await startServer([]);
  try {
    const visitor = await converse(server, { headers: ['Cookie: secret=1', 'X-Forwarded-For: 10.1.2.3', 'User-Agent: () { :; }; echo'] });
    await visitor.until(/>>$/);
    const [pid] = programsOf(server);
    const environment = fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').filter(Boolean).sort();
    assert.deepEqual(environment, ['PATH=/usr/bin:/bin']);
    visitor.destroy();
    await until('the directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});

test('/healthz says ok while conversations can start, even with every one taken', async () => {
  const server = await startServer(['--maxforks', '1']);
  try {
    const health = async () => { const r = await fetch(new URL('healthz', server.url)); return `${r.status} ${await r.text()}`; };
    assert.equal(await health(), '200 ok: 1 of 1 conversations free\n');
    const visitor = await converse(server);
    await visitor.until(/>>$/);
    assert.equal(await health(), '200 ok: 0 of 1 conversations free\n', 'a full host is not a broken one');
    visitor.destroy();
    await until('a conversation to be free again', async () => (await health()).startsWith('200 ok: 1 '));
  } finally {
    await stopClean(server);
  }
});

test('the page\'s headers: its own origin only, in frames too, and no server version', async () => {
  const server = await startServer([]);
  try {
    for (const file of ['', 'dorvish-web.js', 'healthz']) {
      const response = await fetch(new URL(file, server.url));
      const csp = response.headers.get('content-security-policy');
      assert.match(csp, /default-src 'none'/);
      assert.match(csp, /frame-ancestors 'self'/);
      assert.equal(response.headers.get('x-frame-options'), 'SAMEORIGIN');
      assert.equal(response.headers.get('server'), 'dorvish-web');
    }
    for (const missing of ['../etc/passwd', 'nothing.js', '.hidden']) {
      assert.equal((await fetch(new URL(missing, server.url))).status, 404, missing);
    }
  } finally {
    await stopClean(server);
  }
});

test('dorvish-web killed: its programs end with it, and nothing is left in its TMPDIR', async () => {
  // In a TMPDIR like /tmp: writable by all, with the sticky bit, and a space in its name.
  const tmp = scratchDir('dorvish web test-');
  fs.chmodSync(tmp, 0o1777);
  const first = await startServer([], { tmp });
  const visitors = await Promise.all([greeted(first), greeted(first, { localAddress: '127.0.0.6' })]);
  assert.equal(programsOf(first).length, 2);
  first.child.kill('SIGKILL');
  await first.exited;
  await until('the programs to end with their server', () => programsOf(first).length === 0, 5000);
  for (const v of visitors) v.destroy();
  assert.deepEqual(leftovers(first), [], 'a guest conversation makes nothing');
});

test('server memory per visitor, measured over 20 conversations', async () => {
  const server = await startServer([]);
  try {
    await greeted(server).then((v) => v.destroy());
    await until('the warm-up conversation to end', () => programsOf(server).length === 0);
    const idle = memoryOf(server.child.pid);
    const visitors = [];
    for (let i = 0; i < 20; i++) visitors.push(await greeted(server, { localAddress: `127.0.3.${i + 1}` }));
    const busy = memoryOf(server.child.pid);
    const programs = programsOf(server).map((pid) => memoryOf(pid));
    const programPss = programs.reduce((sum, m) => sum + m.pss, 0) / programs.length;
    const serverPss = (busy.pss - idle.pss) / visitors.length;
    console.log(`memory per visitor: ${(programPss + serverPss).toFixed(0)} KiB PSS (program ${programPss.toFixed(0)} KiB, ` +
      `server ${serverPss.toFixed(0)} KiB); server alone ${mib(idle.pss)} PSS; one process per visitor`);
    assert.equal(programs.length, 20);
    for (const v of visitors) v.destroy();
    await until('every directory to go', () => programsOf(server).length === 0);
  } finally {
    await stopClean(server);
  }
});
