// The terminal page of dorvish-web: an xterm.js terminal joined to one Dorvish conversation
// by a WebSocket on the page's own address. websocketd runs the program in binary mode, so
// bytes pass unchanged both ways; the program does its own echo and line editing, and this
// script only carries keystrokes there and output here.
(function () {
  'use strict';

  const statusLine = document.getElementById('status');
  const againButton = document.getElementById('again');
  const encoder = new TextEncoder();

  const term = new Terminal({
    cursorBlink: true,
    scrollback: 5000,
    theme: { background: '#101010' },
  });
  const fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(document.getElementById('terminal'));

  // The program breaks its answers at 60 columns. Take the largest font, up to 15 px, at
  // which a few more columns than that fit the window, so a phone shows whole lines too.
  function fitToWindow() {
    const columnsWanted = 62;
    for (let size = 15; ; size--) {
      term.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      if (size <= 7 || (proposed && proposed.cols >= columnsWanted)) break;
    }
    fit.fit();
  }
  fitToWindow();
  window.addEventListener('resize', fitToWindow);
  // Reachable from the developer console and the browser test.
  window.dorvishTerminal = term;

  let socket = null;

  function showStatus(text, state) {
    statusLine.textContent = text;
    statusLine.className = state;
    againButton.hidden = state !== 'ended';
  }

  function connect() {
    term.reset();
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
      term.write(new Uint8Array(event.data));
    };
    ws.onclose = function () {
      if (socket !== ws) return;
      socket = null;
      showStatus(opened ? 'Conversation ended' : 'Could not connect: the server is busy or not running', 'ended');
      againButton.focus();
    };
    socket = ws;
  }

  // Typed keys and pasted text arrive here as text (xterm turns a pasted line break into a
  // carriage return, an end of line to the program). Backspace comes as DEL (127), which the
  // program ignores on a pipe: it gets BS (8), its erase key there.
  term.onData(function (data) {
    if (socket && socket.readyState === WebSocket.OPEN) {
      socket.send(encoder.encode(data.replace(/\x7f/g, '\b')));
    }
  });

  againButton.addEventListener('click', connect);
  connect();
})();
