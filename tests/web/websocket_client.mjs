// A WebSocket client of our own for the attack tests, on a bare TCP socket, so that a test can
// do what no browser would: announce a frame of any size, send without reading, half-send a
// request, choose its source address and its Origin and Host headers.
import crypto from 'node:crypto';
import net from 'node:net';

// Opens a WebSocket to `url` (http://host:port/); resolves once the server has answered the
// upgrade, with { status, socket } for a refusal or a client for 101.
export function openSocket(url, { origin, host, localAddress, headers = [], timeout = 10000 } = {}) {
  const target = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: target.hostname.replace(/^\[|\]$/g, ''), port: Number(target.port), localAddress });
    const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no answer to the upgrade within ${timeout} ms`)); }, timeout);
    let head = Buffer.alloc(0);
    socket.once('error', (error) => { clearTimeout(timer); reject(error); });
    socket.on('connect', () => {
      socket.write([
        `GET ${target.pathname} HTTP/1.1`, `Host: ${host || target.host}`, 'Upgrade: websocket', 'Connection: Upgrade',
        `Sec-WebSocket-Key: ${crypto.randomBytes(16).toString('base64')}`, 'Sec-WebSocket-Version: 13',
        ...(origin ? [`Origin: ${origin}`] : []), ...headers, '', ''].join('\r\n'));
    });
    const onHead = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      clearTimeout(timer);
      socket.off('data', onHead);
      const status = Number(head.subarray(0, end).toString('latin1').split(' ')[1]);
      if (status !== 101) { socket.destroy(); resolve({ status }); return; }
      resolve(new Client(socket, head.subarray(end + 4)));
    };
    socket.on('data', onHead);
  });
}

// A frame from the client: masked, as the protocol wants, unless `masked` is false; `length`
// may announce more than `payload` holds (the rest is then up to the caller, or never sent).
export function frame(payload, { opcode = 2, length = payload.length, fin = true, masked = true } = {}) {
  let header;
  const bit = masked ? 0x80 : 0;
  if (length < 126) header = Buffer.from([(fin ? 0x80 : 0) | opcode, bit | length]);
  else if (length < 65536) { header = Buffer.alloc(4); header[0] = (fin ? 0x80 : 0) | opcode; header[1] = bit | 126; header.writeUInt16BE(length, 2); }
  else { header = Buffer.alloc(10); header[0] = (fin ? 0x80 : 0) | opcode; header[1] = bit | 127; header.writeBigUInt64BE(BigInt(length), 2); }
  if (!masked) return Buffer.concat([header, Buffer.from(payload)]);
  const mask = crypto.randomBytes(4);
  const body = Buffer.from(payload);
  for (let i = 0; i < body.length; i++) body[i] ^= mask[i % 4];
  return Buffer.concat([header, mask, body]);
}

class Client {
  constructor(socket, rest) {
    this.socket = socket;
    this.received = Buffer.alloc(0); // the program's bytes
    this.closeCode = null; // from the server's close frame
    this.closeReason = '';
    this.pongs = 0; // PONGs from the server
    this.buffer = Buffer.alloc(0);
    this.closed = new Promise((resolve) => socket.once('close', () => resolve(this.closeCode)));
    socket.on('error', () => {});
    socket.on('data', (chunk) => this.feed(chunk));
    if (rest.length) this.feed(rest);
  }

  feed(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      let length = b[1] & 0x7f;
      let at = 2;
      if (length === 126) { if (b.length < 4) return; length = b.readUInt16BE(2); at = 4; }
      else if (length === 127) { if (b.length < 10) return; length = Number(b.readBigUInt64BE(2)); at = 10; }
      if (b.length < at + length) return;
      const opcode = b[0] & 0x0f;
      const payload = b.subarray(at, at + length);
      this.buffer = b.subarray(at + length);
      if (opcode === 2 || opcode === 1 || opcode === 0) this.received = Buffer.concat([this.received, payload]);
      else if (opcode === 9) this.socket.write(frame(payload, { opcode: 10 })); // as every client must
      else if (opcode === 10) this.pongs += 1;
      else if (opcode === 8) {
        this.closeCode = payload.length >= 2 ? payload.readUInt16BE(0) : 1005;
        this.closeReason = payload.subarray(2).toString('utf8');
        this.socket.end(frame(payload.subarray(0, 2), { opcode: 8 }));
      }
    }
  }

  text() { return this.received.toString('latin1'); }
  send(bytes) { this.socket.write(frame(Buffer.from(bytes))); }
  // Waits (bounded) until what the program sent matches `pattern`.
  async until(pattern, ms = 10000) {
    const deadline = Date.now() + ms;
    while (!pattern.test(this.text())) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${pattern}; got ${JSON.stringify(this.text().slice(-300))}`);
      if (this.socket.destroyed) throw new Error(`closed (${this.closeCode}) before ${pattern}; got ${JSON.stringify(this.text().slice(-300))}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  // Types a line and waits for the next prompt after it; returns what came in the meantime.
  async say(line, ms = 10000) {
    const from = this.received.length;
    this.send(`${line}\r`);
    const deadline = Date.now() + ms;
    for (;;) {
      const fresh = this.received.subarray(from).toString('latin1');
      if (/\r\n>>?$/.test(fresh) || fresh.includes('Goodbye!')) return fresh;
      if (Date.now() > deadline || this.socket.destroyed) throw new Error(`no answer to ${JSON.stringify(line)}: ${JSON.stringify(fresh)}`);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
  // Resolves with the close code once the connection is gone, or fails after `ms`.
  async closedWithin(ms) {
    let timer;
    const timeout = new Promise((resolve, reject) => { timer = setTimeout(() => reject(new Error(`still open after ${ms} ms`)), ms); });
    try { return await Promise.race([this.closed, timeout]); } finally { clearTimeout(timer); }
  }
  destroy() { this.socket.destroy(); }
}
