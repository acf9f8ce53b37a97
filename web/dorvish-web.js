// The terminal page of Dorvish: an xterm.js terminal joined to one conversation. The page is
// held one of two ways, as its <meta name="dorvish-way"> says:
//   socket   served by dorvish-web: a WebSocket on the page's own address carries keys there
//            and output here, unchanged both ways (binary messages, which dorvish-web passes to
//            and from the program's pipes as they are);
//   in-page  the static site: the program itself, compiled to WebAssembly (dorvish.js and
//            dorvish.wasm beside this page), runs in the page, its files in memory and the name
//            file in the browser's storage.
// Either way the program does its own echo and line editing; this script carries keys there
// and output here, and says in the header how the conversation stands and why it ended.
(function () {
  'use strict';

  const way = document.querySelector('meta[name="dorvish-way"]').content === 'in-page' ? 'in-page' : 'socket';
  const statusLine = document.getElementById('status');
  const reasonLine = document.getElementById('reason');
  const againButton = document.getElementById('again');
  const encoder = new TextEncoder();

  const term = new Terminal({
    cursorBlink: true,
    scrollback: 5000,
    theme: { background: '#101010' },
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  const terminalBox = document.getElementById('terminal');
  term.open(terminalBox);

  // The program breaks its answers at 60 columns. Take the largest font, up to 15 px, at which
  // that many columns fit the terminal's box, so a phone shows whole lines too; never below
  // 10 px, where a narrower window gets its lines broken again rather than unreadable text.
  function fitToBox() {
    const columnsWanted = 60;
    for (let size = 15; ; size -= 0.5) {
      term.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      if (size <= 10 || (proposed && proposed.cols >= columnsWanted)) break;
    }
    fit.fit();
  }
  fitToBox();
  // The box changes size with the window and with the header (a longer status, the button
  // shown): refit whenever it does, so the last rows always stay inside the window.
  new ResizeObserver(fitToBox).observe(terminalBox);
  // Reachable from the developer console and the browser tests.
  window.dorvishTerminal = term;
  window.dorvishWay = way;

  // state: 'connecting', 'connected' or 'ended'; reason: the why, in a few words.
  function showStatus(text, state, reason, why) {
    statusLine.textContent = text;
    statusLine.className = state;
    reasonLine.textContent = reason || '';
    reasonLine.dataset.why = why || '';
    againButton.hidden = state !== 'ended';
    // No cursor in a terminal nobody is typing into any more (a new conversation resets it).
    if (state === 'ended') term.write('\x1b[?25l');
    // The header may have changed height: the terminal takes what is left at once, rather
    // than at the next frame.
    fitToBox();
  }
  // The conversation is over (or never began): the button to start again takes the keys.
  function showEnd(reason, why, title = 'Conversation ended') {
    showStatus(title, 'ended', reason, why);
    againButton.focus();
  }

  // What a key or a paste means to the program. Keys that send escape sequences (arrows,
  // Home, End, function keys, Alt with a key) mean nothing to it and send nothing, nor does
  // Escape alone. Typographic punctuation, as phone keyboards type it, becomes the plain
  // characters the program reads (it ignores bytes above 126). Backspace comes as DEL (127),
  // which the program ignores on a pipe: it gets BS (8), its erase key there.
  const plainPunctuation = {
    '\u2018': "'", '\u2019': "'", '\u201a': "'", '\u2032': "'",
    '\u201c': '"', '\u201d': '"', '\u201e': '"', '\u2033': '"',
    '\u2013': '-', '\u2014': '-', '\u2212': '-',
    '\u2026': '...', '\u00a0': ' ',
  };
  const typographic = new RegExp(`[${Object.keys(plainPunctuation).join('')}]`, 'g');
  function keysFor(data) {
    return data
      .replace(/\x1b(?:\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]|O[\s\S]|[^[O])/g, '')
      .replace(/\x1b/g, '')
      .replace(typographic, (c) => plainPunctuation[c])
      .replace(/\x7f/g, '\b');
  }

  // Every byte the program wrote this conversation, for the browser tests to compare.
  let transcript = [];
  window.dorvishOutput = () => Uint8Array.from(transcript.flatMap((chunk) => Array.from(chunk)));
  function show(bytes) {
    transcript.push(bytes);
    term.write(bytes);
  }

  // --- Served by dorvish-web: the conversation over a WebSocket -------------------------------

  // Why the server closed the conversation, by the close code it gives.
  const closeReasons = {
    1000: ['Dorvish said goodbye', 'goodbye'],
    4000: ['nothing was typed for too long (the idle limit)', 'idle'],
    4001: ['the server is busy: every conversation is in use; try again soon', 'busy'],
    4002: ['too many conversations from your address; try again soon', 'busy-address'],
    4003: ['too much was typed at once (a paste too long)', 'too-much-input'],
  };

  function socketWay() {
    let socket = null;

    // The upgrade failed before any conversation: a busy server answers 429 or 503, which a
    // WebSocket does not tell, so the page itself is asked again to tell busy from gone.
    async function whyNoConnection() {
      try {
        const response = await fetch(window.location.href, { cache: 'no-store' });
        if (response.status === 429 || response.status === 503 || response.ok) {
          return ['the server is busy; try again soon', 'busy'];
        }
      } catch (error) {
        // No answer at all: the server is gone.
      }
      return ['the server is gone', 'gone'];
    }

    function start() {
      showStatus('Connecting\u2026', 'connecting');
      // The conversation is served on the page's own address; a path in front of it (from a
      // reverse proxy) is kept.
      const url = new URL('.', window.location.href);
      url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
      const ws = new WebSocket(url);
      ws.binaryType = 'arraybuffer';
      let opened = false;
      ws.onopen = function () {
        opened = true;
        showStatus('Connected', 'connected');
        term.focus();
      };
      ws.onmessage = function (event) {
        show(new Uint8Array(event.data));
      };
      ws.onclose = async function (event) {
        if (socket !== ws) return;
        socket = null;
        if (!opened) {
          const [reason, why] = await whyNoConnection();
          showEnd(reason, why, 'Could not connect');
          return;
        }
        const [reason, why] = closeReasons[event.code] || ['the server is gone', 'gone'];
        showEnd(reason, why);
      };
      socket = ws;
    }

    // The server refuses a message of 4 KiB or more, so a long paste goes in pieces, which it
    // hands to the program as fast as the program reads them.
    const kPieceBytes = 1024;
    function send(data) {
      if (!socket || socket.readyState !== WebSocket.OPEN) return;
      const bytes = encoder.encode(keysFor(data));
      for (let i = 0; i < bytes.length; i += kPieceBytes) socket.send(bytes.subarray(i, i + kPieceBytes));
    }
    return { start, send };
  }

  // --- The static site: the program runs in the page ------------------------------------------

  const nameFileKey = 'dorvish.Dorvish.Nam';

  // The browser's storage, or null where it is refused (private windows, storage blocked):
  // then the conversation runs from the shipped name file and the name is not remembered.
  function openStorage() {
    try {
      const storage = window.localStorage;
      storage.setItem('dorvish.probe', '1');
      storage.removeItem('dorvish.probe');
      return storage;
    } catch (error) {
      return null;
    }
  }
  // Stored files are kept as one character per byte.
  const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);
  const textOf = (bytes) => String.fromCharCode.apply(null, bytes);

  function inPageWay() {
    const shipped = {};  // the site's files, fetched once
    let compiled = null;  // the compiled module, instantiated afresh for every conversation
    let session = null;
    let storageNoticeShown = false;

    async function fetchBytes(name) {
      const response = await fetch(name);
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return new Uint8Array(await response.arrayBuffer());
    }
    function loadScript(src) {
      return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${src} did not load`));
        document.head.appendChild(script);
      });
    }
    async function loadOnce() {
      if (compiled) return;
      const files = ['Dorvish.dat', 'ai_words.dat', 'Dorvish.Nam'];
      const [module, contents] = await Promise.all([
        fetchBytes('dorvish.wasm').then((bytes) => WebAssembly.compile(bytes)),
        Promise.all(files.map(fetchBytes)),
        loadScript('dorvish.js'),
      ]);
      files.forEach((name, i) => { shipped[name] = contents[i]; });
      compiled = module;
    }

    // One conversation: the module's view of the page (browser.cc calls these).
    function newSession() {
      const s = {
        keys: [],  // typed and not yet read: keys[next] onwards
        next: 0,
        waiting: null,  // resolves the program's wait for a key
        interrupted: false,
        ended: false,
        output: [],
        lastError: '',
        files: Object.assign({}, shipped),
        storage: openStorage(),
      };
      if (s.storage) {
        const stored = s.storage.getItem(nameFileKey);
        if (stored !== null) s.files['Dorvish.Nam'] = bytesOf(stored);
      }
      s.flush = function () {
        if (s.output.length === 0) return;
        show(Uint8Array.from(s.output));
        s.output = [];
      };
      // Read by index, so that a long paste costs its length once, not once a key.
      s.keysLeft = () => s.keys.length - s.next;
      s.takeKey = function () {
        if (s.interrupted) return -4;
        if (s.keysLeft() === 0) return -3;
        const key = s.keys[s.next++];
        if (s.next === s.keys.length) {
          s.keys = [];
          s.next = 0;
        }
        return key;
      };
      s.waitForKey = function () {
        s.flush();
        s.waitingSince = performance.now();
        return new Promise((resolve) => {
          s.waiting = resolve;
        });
      };
      // Hands the program its key once there is one to hand (a key that meant nothing to it,
      // such as an arrow, left nothing to hand).
      s.wake = function () {
        if (!s.waiting || (!s.interrupted && s.keysLeft() === 0)) return;
        const resolve = s.waiting;
        s.waiting = null;
        resolve(s.takeKey());
      };
      s.writeByte = (byte) => { s.output.push(byte); };
      s.writeErrorLine = function (line) {
        s.lastError = line;
        for (const c of line + '\r\n') s.output.push(c.charCodeAt(0) & 0xff);
      };
      s.fileSize = (name) => (name in s.files ? s.files[name].length : -1);
      s.file = (name) => s.files[name];
      s.replaceFile = function (name, bytes) {
        s.files[name] = bytes;
        if (name !== 'Dorvish.Nam' || !s.storage) return;
        try {
          s.storage.setItem(nameFileKey, textOf(bytes));
        } catch (error) {
          s.storage = null;
          storageRefused();
        }
      };
      s.programEnds = function (status) {
        s.flush();
        s.ended = true;
        if (session !== s) return;
        if (status === 0) showEnd('Dorvish said goodbye', 'goodbye');
        else if (s.interrupted) showEnd('ended with Ctrl-C; your name was not saved', 'interrupted');
        else showEnd(s.lastError ? `Dorvish stopped: ${s.lastError}` : `Dorvish stopped with status ${status}`, 'stopped');
      };
      return s;
    }

    function storageRefused() {
      if (storageNoticeShown) return;
      storageNoticeShown = true;
      reasonLine.textContent = 'your name will not be remembered: this browser refuses the page storage';
      reasonLine.dataset.why = 'no-storage';
      fitToBox();
    }

    // A fault of the module (an abort, a trap, an error thrown on the way) ends the
    // conversation with one plain line, never a blank page.
    function crashed(what) {
      // The module's own way of ending its run once the program has ended: not a fault.
      if (what && what.name === 'ExitStatus') return true;
      const s = session;
      if (!s || s.ended) return;
      s.ended = true;
      s.flush();
      const text = String((what && what.message) || what || 'unknown fault').split('\n')[0];
      showEnd(text, 'crashed', 'Dorvish stopped unexpectedly');
    }
    window.addEventListener('error', (event) => {
      if (crashed(event.error || event.message)) event.preventDefault();
    });
    window.addEventListener('unhandledrejection', (event) => {
      if (crashed(event.reason)) event.preventDefault();
    });

    async function start() {
      showStatus('Starting\u2026', 'connecting');
      session = null;
      try {
        await loadOnce();
      } catch (error) {
        showEnd(String(error.message || error), 'no-load', 'Could not start Dorvish');
        return;
      }
      const s = newSession();
      session = s;
      window.dorvishSession = s;
      showStatus('Running in this page', 'connected');
      if (!s.storage) storageRefused();
      term.focus();
      createDorvish({
        dorvishPage: s,
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled), crashed);
          return {};
        },
        print: () => {},
        printErr: () => {},
        onAbort: crashed,
      }).catch(crashed);
    }

    function send(data) {
      const s = session;
      if (!s || s.ended) return;
      if (data.includes('\x03')) {
        // Ctrl-C: the interrupt, ahead of anything still waiting to be read.
        s.interrupted = true;
        s.keys = [];
        s.next = 0;
      } else {
        for (const byte of encoder.encode(keysFor(data))) s.keys.push(byte);
      }
      // When the last line was sent: with waitingSince, how long the program took to answer.
      if (data.includes('\r')) s.lineSentAt = performance.now();
      s.wake();
    }
    return { start, send };
  }

  const conversation = way === 'in-page' ? inPageWay() : socketWay();
  function begin() {
    term.reset();
    transcript = [];
    conversation.start();
  }
  term.onData((data) => conversation.send(data));
  againButton.addEventListener('click', begin);
  begin();
})();
