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
  const saveButton = document.getElementById('save');
  const encoder = new TextEncoder();

  // A screen reader follows the conversation in the page's own log (see `lines` below), not
  // in xterm's screen reader mode, which ignores text typed through input events (a phone's
  // keyboard, an input method, a typographic mark).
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
  // A wide window gets no more than 80 columns (the widest line the program writes, its
  // banner, takes 77), which the style sheet centres.
  const columnsWanted = 60;
  const columnsAtMost = 80;
  function fitToBox() {
    let proposed;
    for (let size = 15; ; size -= 0.5) {
      term.options.fontSize = size;
      proposed = fit.proposeDimensions();
      if (size <= 10 || (proposed && proposed.cols >= columnsWanted)) break;
    }
    if (!proposed || !(proposed.cols > 0) || !(proposed.rows > 0)) return;
    const cols = Math.min(proposed.cols, columnsAtMost);
    if (cols !== term.cols || proposed.rows !== term.rows) term.resize(cols, proposed.rows);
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
  // The conversation is over (or never began). The button to start again is shown but not
  // given the focus: a visitor still typing would press it by accident. Keys now do nothing;
  // Tab moves to the button (see moveFocus).
  function showEnd(reason, why, title = 'Conversation ended') {
    showStatus(title, 'ended', reason, why);
  }

  // Tab means nothing to the program, so in the terminal it leaves the terminal, as it does
  // everywhere else in a page: forwards to the first control of the header, backwards to the
  // last (xterm would otherwise keep it and trap the keyboard in the terminal).
  function moveFocus(event) {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return true;
    if (event.type === 'keydown') {
      const controls = [...document.querySelectorAll('header button')].filter((b) => !b.hidden && !b.disabled);
      const next = event.shiftKey ? controls[controls.length - 1] : controls[0];
      if (next) {
        event.preventDefault();
        next.focus();
      }
    }
    return false;
  }
  term.attachCustomKeyEventHandler(moveFocus);

  // What a key or a paste means to the program. Keys that send escape sequences (arrows,
  // Home, End, function keys, Alt with a key) mean nothing to it and send nothing, nor does
  // Escape alone. Everything else goes as typed, as UTF-8: the program reads typographic
  // punctuation as its plain marks itself. Backspace comes as DEL (127), which the program
  // ignores on a pipe: it gets BS (8), its erase key there.
  function keysFor(data) {
    return data
      .replace(/\x1b(?:\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]|O[\s\S]|[^[O])/g, '')
      .replace(/\x1b/g, '')
      .replace(/\x7f/g, '\b');
  }

  // A line holds 75 characters: the program takes no more and drops the rest of the line as
  // it comes. The page follows the line being typed as the program will take it, and says so
  // when a line sent lost its end (a long paste, most often), until a line is sent whole by
  // itself. What is sent is not changed.
  const lineHolds = 75;
  const longLine = 'lines hold 75 characters; the rest of that line was not sent';
  let lineLength = 0;
  let lineOverflowed = false;
  // How many characters of a line the program makes of one typed: a printable ASCII one is
  // itself; of the rest it reads typographic punctuation and spaces as one plain mark (an
  // ellipsis as three full stops) and drops what it cannot show (letters, symbols).
  const typographic = /[\p{P}\p{Zs}\p{Sm}]/u;
  function charactersRead(c) {
    if (c < '\x7f') return 1;
    if (c === '\u2026') return 3;
    return typographic.test(c) ? 1 : 0;
  }
  function followLine(keys) {
    let cut = false;
    let sent = false;
    for (const c of keys) {
      if (c === '\r' || c === '\x0e') {
        cut = cut || lineOverflowed;
        sent = true;
        lineLength = 0;
        lineOverflowed = false;
      } else if (c === '\b') {
        lineLength = Math.max(0, lineLength - 1);
      } else if (c === '\x18') {
        lineLength = 0;
        lineOverflowed = false;
      } else if (c >= ' ') {
        for (let n = charactersRead(c); n > 0; n--) {
          if (lineLength < lineHolds) lineLength++;
          else lineOverflowed = true;
        }
      }
    }
    if (cut) showNotice(longLine, 'long-line');
    else if (sent && reasonLine.dataset.why === 'long-line') showNotice('', '');
  }
  function showNotice(text, why) {
    reasonLine.textContent = text;
    reasonLine.dataset.why = why;
    fitToBox();
  }

  // Every byte the program wrote this conversation, for the browser tests to compare.
  let transcript = [];
  window.dorvishOutput = () => Uint8Array.from(transcript.flatMap((chunk) => Array.from(chunk)));
  function show(bytes) {
    transcript.push(bytes);
    term.write(wrapWords(bytes));
    lines.feed(bytes);
  }

  // On a terminal narrower than a line (a phone's 60 columns against the banner's 77), a line
  // is broken before a word that would not fit, not inside it: when a word reaches the last
  // column, what the row holds of it is erased there and written again at the start of the
  // next row, so it works however the output comes in pieces (a WebSocket message may end
  // inside a word). Only the screen changes: the transcript keeps the program's bytes. The
  // column is followed as the terminal moves it; a word longer than a row wraps as it comes.
  const screen = { column: 0, wordStart: 0, word: [] };
  const isWordByte = (b) => b > 32 && b < 127;
  const escape = (text) => Array.from(text, (c) => c.charCodeAt(0));
  function wrapWords(bytes) {
    const out = [];
    const cols = term.cols;
    for (const b of bytes) {
      if (isWordByte(b)) {
        if (screen.column >= cols) {
          if (screen.word.length > 0 && screen.wordStart > 0 && screen.word.length < cols) {
            // Back to where the word began, the rest of the row cleared, the word on the next.
            out.push(...escape(`\r\x1b[${screen.wordStart}C\x1b[K\r\n`), ...screen.word);
            screen.column = screen.word.length;
          } else {
            screen.column = 0;  // the terminal wraps as it writes this byte
            screen.word = [];
          }
          screen.wordStart = 0;
        }
        if (screen.word.length === 0) screen.wordStart = screen.column;
        screen.word.push(b);
        screen.column++;
      } else {
        screen.word = [];
        if (b === 13) screen.column = 0;
        else if (b === 8) screen.column = Math.max(0, Math.min(screen.column, cols - 1) - 1);
        else if (b === 32) screen.column = screen.column >= cols ? 1 : screen.column + 1;
      }
      out.push(b);
    }
    return Uint8Array.from(out);
  }

  // The conversation as lines of plain text: the bytes played as a terminal would (a Backspace
  // moves back, what follows overwrites), each line without its trailing blanks. Every line
  // the program ends goes into the page's log (role "log", hidden from the eye), which screen
  // readers read as it grows; "Save conversation" saves them all.
  const log = document.getElementById('log');
  const logLinesKept = 2000;
  const lines = {
    done: [],
    line: [],
    at: 0,
    reset() {
      this.done = [];
      this.line = [];
      this.at = 0;
      log.replaceChildren();
    },
    current() {
      return this.line.join('').trimEnd();
    },
    feed(bytes) {
      for (const b of bytes) {
        if (b === 10) {
          this.done.push(this.current());
          // Blank lines are kept for the saved text only: a screen reader has nothing to read.
          if (this.current() !== '') {
            const row = document.createElement('p');
            row.textContent = this.current();
            log.appendChild(row);
            if (log.childElementCount > logLinesKept) log.firstElementChild.remove();
          }
          this.line = [];
          this.at = 0;
        } else if (b === 13) {
          this.at = 0;
        } else if (b === 8) {
          this.at = Math.max(0, this.at - 1);
        } else if (b >= 32 && b < 127) {
          while (this.line.length < this.at) this.line.push(' ');
          this.line[this.at++] = String.fromCharCode(b);
        }
      }
    },
  };
  // The conversation so far, each line ended as lines end on the visitor's system; the line
  // being typed too, if it holds anything.
  function conversationText() {
    const platform = (navigator.userAgentData && navigator.userAgentData.platform) || navigator.platform || '';
    const lineEnd = /^win/i.test(platform) ? '\r\n' : '\n';
    const all = lines.current() === '' ? lines.done : [...lines.done, lines.current()];
    return all.map((line) => line + lineEnd).join('');
  }
  // Made here and handed to the browser as a download: it goes nowhere else.
  function saveConversation() {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([conversationText()], { type: 'text/plain;charset=utf-8' }));
    link.download = 'dorvish-conversation.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // --- Served by dorvish-web: the conversation over a WebSocket -------------------------------

  // Why the server closed the conversation, by the close code it gives: the table the server
  // reads too, close_codes.json beside the page, fetched once while the server is there. A
  // code it does not hold (or no table) is "the server is gone".
  let closeCodes = null;
  function fetchCloseCodes() {
    return fetch('close_codes.json', { cache: 'no-store' })
      .then((response) => (response.ok ? response.json() : {}))
      .then((table) => table.codes || {}, () => ({}));
  }
  async function closeReason(code) {
    const entry = (await closeCodes)[String(code)];
    return entry ? [entry.reason, entry.why] : ['the server is gone', 'gone'];
  }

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
      closeCodes = closeCodes || fetchCloseCodes();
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
        const [reason, why] = await closeReason(event.code);
        showEnd(reason, why);
      };
      socket = ws;
    }

    // The server refuses a message of 4 KiB or more, so a long paste goes in pieces, which it
    // hands to the program as fast as the program reads them.
    const kPieceBytes = 1024;
    function send(data) {
      if (!socket || socket.readyState !== WebSocket.OPEN) return;
      const keys = keysFor(data);
      followLine(keys);
      const bytes = encoder.encode(keys);
      for (let i = 0; i < bytes.length; i += kPieceBytes) socket.send(bytes.subarray(i, i + kPieceBytes));
    }
    return { start, send };
  }

  // --- The static site: the program runs in the page ------------------------------------------

  // The site works offline after the first visit: service-worker.js (made by the build) keeps
  // every file of the site in a cache named by the build and answers the page from it. A new
  // version is fetched and cached whole beside the running one, and takes over only as the
  // page starts or between conversations, with a reload of the whole page, so that the page
  // never runs one version's dorvish.js with another's dorvish.wasm.
  function offlineSite() {
    if (!('serviceWorker' in navigator)) return { takeOver: async () => false };
    const workers = navigator.serviceWorker;
    const registered = workers.register('service-worker.js').catch(() => null);
    let taking = false;
    // A new version installed and waiting, while this page runs an older one.
    const waiting = (registration) => (registration && registration.waiting && workers.controller ? registration.waiting : null);
    function takeOverWith(worker) {
      if (taking) return true;
      taking = true;
      workers.addEventListener('controllerchange', () => window.location.reload());
      worker.postMessage('take-over');
      return true;
    }
    registered.then((registration) => {
      if (!registration) return;
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', () => {
          // Found while a conversation runs that nobody has typed into yet: taken at once (while
          // the page is still loading the program, start() takes it once it has).
          const s = window.dorvishSession;
          if (worker.state === 'installed' && workers.controller && s && !s.typed && !s.ended) takeOverWith(worker);
        });
      });
    });
    return {
      // On a first visit nothing is waiting, and the worker is not waited for.
      async takeOver() {
        if (taking) return true;
        if (!workers.controller) return false;
        const worker = waiting(await registered);
        return worker ? takeOverWith(worker) : false;
      },
    };
  }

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
      // A new version of the site waiting to take over does so now, between conversations:
      // the page reloads as a whole from it.
      if (await offline.takeOver()) return;
      try {
        await loadOnce();
      } catch (error) {
        showEnd(String(error.message || error), 'no-load', 'Could not start Dorvish');
        return;
      }
      if (await offline.takeOver()) return;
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
      s.typed = true;
      if (data.includes('\x03')) {
        // Ctrl-C: the interrupt, ahead of anything still waiting to be read.
        s.interrupted = true;
        s.keys = [];
        s.next = 0;
      } else {
        const keys = keysFor(data);
        followLine(keys);
        for (const byte of encoder.encode(keys)) s.keys.push(byte);
      }
      // When the last line was sent: with waitingSince, how long the program took to answer.
      if (data.includes('\r')) s.lineSentAt = performance.now();
      s.wake();
    }
    return { start, send };
  }

  // Only the static site keeps itself offline; the page dorvish-web serves registers nothing.
  const offline = way === 'in-page' ? offlineSite() : null;
  const conversation = way === 'in-page' ? inPageWay() : socketWay();
  function begin() {
    term.reset();
    transcript = [];
    lines.reset();
    Object.assign(screen, { column: 0, wordStart: 0, word: [] });
    lineLength = 0;
    lineOverflowed = false;
    conversation.start();
  }
  term.onData((data) => conversation.send(data));
  againButton.addEventListener('click', begin);
  saveButton.addEventListener('click', saveConversation);
  begin();
})();
