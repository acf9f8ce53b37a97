"""dorvish-web's server: the terminal page as static files and, on the same port, one
conversation per WebSocket, the program joined to the socket by pipes.

Everything a visitor can send is bounded before it is held: one message, the frames a second,
the input waiting for the program, the output waiting for the visitor (everything written to
it, answers to its pings included), the time to send a request, the connections from one
address and one network, the conversations from one address and in all. The program's output
is always read, whatever the visitor does with its input, so no visitor can stall a
conversation or the server.

Each connection is aiohttp's own handler behind a `Link`, a protocol of ours that sees every
byte both ways: it counts the connection, checks every frame's header, stops reading a
connection while what was written to it waits unsent, and notices a visitor gone even while
its connection is not read."""
from __future__ import annotations

import asyncio
import mimetypes
import os
import pwd
import re
import resource
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
from typing import Optional

from aiohttp import WSCloseCode, WSMsgType, web

from . import rules
from .rules import ME, CloseCode, Options

CLOSE_WAIT = 2.0  # seconds a closing handshake may take before the connection is cut
PROGRAM_GRACE = 0.3  # seconds a program has to end on its closed input before it is killed
COALESCE = 0.005  # seconds output is gathered for before it is sent
SEND_BUFFER = 64 * 1024  # the kernel's send buffer for a connection, so a stall shows soon
READ_SIZE = 64 * 1024  # bytes read from the program at once
FILE_PIECE = 16 * 1024  # bytes of a page's file written at once
# The end of a request head as aiohttp's parser takes it: an empty line, each line ended by
# CR LF or by a bare LF. Counting only CR LF CR LF would let heads ended by bare LFs through
# unpaced, every one answered into memory however little the visitor reads.
HEAD_END = re.compile(rb'\n\r?\n')


def fail(message: str, status: int = 2) -> None:
    print(f'{ME}: {message}', file=sys.stderr)
    sys.exit(status)


class Install:
    """Where the program, the templates, the page and the close-code table are."""

    def __init__(self, program: str, templates: str, page: str) -> None:
        self.program, self.templates, self.page = program, templates, page
        self.close_codes = os.path.join(page, 'close_codes.json')

    def check(self) -> None:
        if not os.access(self.program, os.X_OK):
            fail(f'{self.program} is missing: is Dorvish installed?')
        for name in ('Dorvish.Nam', 'Dorvish.dat'):
            if not os.path.isfile(os.path.join(self.templates, name)):
                fail(f'the template {os.path.join(self.templates, name)} is missing')
        if not os.path.isfile(os.path.join(self.page, 'index.html')):
            fail(f'the page is not installed ({self.page}/index.html is missing): '
                 'build with web/node_modules present (npm ci in web/)')
        if not os.path.isfile(self.close_codes):
            fail(f'the close-code table {self.close_codes} is missing')

    def unreadable_template(self) -> Optional[str]:
        """The first template a conversation needs that cannot be read, or None."""
        for name in rules.TEMPLATES:
            path = os.path.join(self.templates, name)
            if not os.access(path, os.R_OK):
                return path
        return None


CONTENT_TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
                 '.wasm': 'application/wasm', '.LICENSE': 'text/plain', '.png': 'image/png'}


def page_files(page: str) -> dict[str, tuple[bytes, str]]:
    """Every regular file of the page, read once, by its URL path: nothing else is served."""
    files: dict[str, tuple[bytes, str]] = {}
    for top, dirs, names in os.walk(page):
        dirs[:] = [d for d in dirs if not d.startswith('.') and not os.path.islink(os.path.join(top, d))]
        for name in names:
            path = os.path.join(top, name)
            if not name.startswith('.') and os.path.isfile(path) and not os.path.islink(path):
                kind = CONTENT_TYPES.get(os.path.splitext(path)[1]) or mimetypes.guess_type(path)[0]
                with open(path, 'rb') as file:
                    files['/' + os.path.relpath(path, page)] = (file.read(), kind or 'application/octet-stream')
    files['/'] = files['/index.html']
    return files


class Guarded(asyncio.Transport):
    """The transport aiohttp's handler writes to: every response head leaves with our headers,
    nothing is held past the output limit (a connection over it is cut off), and the handler's
    wish to stop reading is one of the reasons its `Link` weighs."""

    def __init__(self, transport: asyncio.Transport, link: 'Link') -> None:
        super().__init__()
        self.transport, self.link = transport, link

    def write(self, data: bytes) -> None:
        if self.link.refused:
            return  # closed by the link itself: its close frame was the last
        if not self.link.upgraded and data.startswith(b'HTTP/1.'):
            end = data.find(b'\r\n\r\n')
            if end >= 0:
                if data.startswith(b'HTTP/1.1 101 '):
                    self.link.upgraded = True
                data = rules.security_head(bytes(data[:end + 4])) + bytes(data[end + 4:])
                self.link.answered()
        if self.link.upgraded:
            # Frames of the WebSocket, PONGs and closes included: a visitor with too much of
            # them unsent is cut off. (A response to a request is bounded by the page's
            # largest file, and the next request is not read while one waits unsent.)
            if self.transport.get_write_buffer_size() + len(data) > rules.OUTPUT_LIMIT:
                self.link.cut()
                return
            self.transport.write(data)
            self.link.wrote(len(data))
            return
        self.transport.write(data)

    def writelines(self, chunks) -> None:
        for chunk in chunks:
            self.write(chunk)

    def pause_reading(self) -> None:
        self.link.handler_paused = True
        self.link.update()

    def resume_reading(self) -> None:
        self.link.handler_paused = False
        self.link.update()

    def is_reading(self) -> bool:
        return not self.link.handler_paused

    def get_extra_info(self, name, default=None):
        return self.transport.get_extra_info(name, default)

    def is_closing(self) -> bool:
        return self.transport.is_closing()

    def close(self) -> None:
        self.transport.close()

    def abort(self) -> None:
        self.transport.abort()

    def can_write_eof(self) -> bool:
        return self.transport.can_write_eof()

    def write_eof(self) -> None:
        self.transport.write_eof()

    def get_write_buffer_size(self) -> int:
        return self.transport.get_write_buffer_size()

    def get_write_buffer_limits(self):
        return self.transport.get_write_buffer_limits()

    def set_write_buffer_limits(self, high=None, low=None) -> None:
        self.transport.set_write_buffer_limits(high, low)

    def set_protocol(self, protocol) -> None:
        self.transport.set_protocol(protocol)

    def get_protocol(self):
        return self.transport.get_protocol()


class Link(asyncio.Protocol):
    """One connection: counted in all, per address and per network; closed unless its request
    comes within the header timeout; not read while what was written to it waits unsent (so
    neither pipelined requests nor pings whose answers are not read pile up); and, once it is a
    WebSocket, every frame header checked and the frames paced."""

    def __init__(self, server: 'Server') -> None:
        self.server = server
        self.loop = asyncio.get_running_loop()
        self.inner = server.handlers()
        self.transport: Optional[asyncio.Transport] = None
        self.guarded: Optional[Guarded] = None
        self.address: Optional[str] = None
        self.upgraded = False
        self.handler_paused = self.writing_paused = self.pace_paused = False
        self.refused = False
        self.check = rules.FrameCheck()
        self.pace = rules.FramePace(self.loop.time)
        self.held = b''  # bytes read and not yet passed on
        self.head_tail = b''  # the end of a request head not yet whole
        self.answers_due = 0  # requests passed on whose answer has not begun
        self.gone = asyncio.Event()
        self.why = 'gone'  # why the visitor is gone, for the conversation's close code
        self.reads = rules.ReadCheck(lambda: secrets.token_bytes(8))
        self.read_timer: Optional[asyncio.TimerHandle] = None
        self.reading = True
        self.timers: list[asyncio.TimerHandle] = []
        self.hangup: Optional[select.epoll] = None

    def connection_made(self, transport: asyncio.BaseTransport) -> None:
        peer = transport.get_extra_info('peername')
        address = peer[0] if peer else '?'
        if not self.server.connections.open(address):
            transport.abort()
            return
        self.address, self.transport = address, transport
        sock = transport.get_extra_info('socket')
        if sock is not None:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, SEND_BUFFER)
        self.header_timer = self.loop.call_later(self.server.options.header_timeout, self.cut)
        self.guarded = Guarded(transport, self)
        self.inner.connection_made(self.guarded)

    def request_started(self) -> None:
        """The request has arrived whole: the header timeout no longer applies."""
        self.header_timer.cancel()

    def data_received(self, data: bytes) -> None:
        if self.transport is None or self.refused:
            return
        self.held += data
        if self.upgraded:
            self.feed()
        else:
            self.feed_requests()

    def feed_requests(self) -> None:
        """Passes on one request at a time: the next is not read while the answer to the
        last waits to be written, so pipelined requests whose answers are not read pile up
        nowhere. A head not yet whole goes on as it comes (aiohttp bounds its lines)."""
        while self.held and not self.answers_due and not self.upgraded and self.transport is not None:
            data, self.held = self.held, b''
            joined = self.head_tail + data
            end = HEAD_END.search(joined)
            if end is None:
                self.head_tail = joined[-2:]
                self.inner.data_received(data)
                break
            cut = end.end() - len(self.head_tail)
            self.head_tail = b''
            self.answers_due += 1
            self.held = data[cut:]
            self.inner.data_received(data[:cut])
        self.update()

    def answered(self) -> None:
        """A response has begun: the next request may be read."""
        self.answers_due = max(0, self.answers_due - 1)
        if not self.answers_due and self.held:
            self.loop.call_soon(self.after_answer)
        self.update()

    def after_answer(self) -> None:
        if self.transport is None or self.refused:
            return
        if self.upgraded:
            self.feed()
        else:
            self.feed_requests()

    def feed(self) -> None:
        """Passes on the frames the pace allows; the rest waits, unread, until it allows more."""
        taken = self.check.scan(self.held, self.pace.frame)
        if self.check.fault:
            self.refuse(self.check.fault[0], self.check.fault[1])
            return
        for pong in self.check.pongs:
            if self.reads.pong(pong) and self.read_timer is not None:
                self.read_timer.cancel()
        self.check.pongs.clear()
        chunk, self.held = self.held[:taken], self.held[taken:]
        if chunk:
            self.inner.data_received(chunk)
        if self.held and not self.pace_paused:
            if self.pace.strike():
                code = self.server.codes['too-fast']
                self.refuse(code.code, code.reason)
                return
            self.pace_paused = True
            self.update()
            self.timers.append(self.loop.call_later(self.pace.pause(), self.paced))

    def paced(self) -> None:
        self.pace_paused = False
        if self.transport is not None and not self.refused:
            self.feed()
            self.update()

    def wrote(self, size: int) -> None:
        token = self.reads.wrote(size)
        if token is not None and self.transport is not None:
            self.transport.write(rules.ping_frame(token))
            self.read_timer = self.loop.call_later(rules.READ_WAIT, self.not_read)
            self.timers.append(self.read_timer)

    def not_read(self) -> None:
        """The visitor has not answered the last PING in time. If what we write to it still
        waits unsent, it does not read: it is cut off. If not, it reads, and its answer waits
        behind input of its own that we have not read yet (paced, or waiting for the
        program): it has as long again."""
        if self.transport is not None and not self.transport.get_write_buffer_size():
            self.read_timer = self.loop.call_later(rules.READ_WAIT, self.not_read)
            self.timers.append(self.read_timer)
            return
        self.why = 'not-read'
        self.gone.set()
        self.cut()

    def refuse(self, code: int, reason: str) -> None:
        """Closes a WebSocket whose visitor broke a rule, before its frame reaches the handler:
        the close frame, then the end of our side; what the visitor still sends is read and
        dropped (closing with it unread would reset the connection and lose the close frame)
        until it closes too or the closing handshake's time is up."""
        self.refused = True
        self.held = b''
        self.pace_paused = self.handler_paused = False
        transport = self.transport
        if transport is not None and not transport.is_closing():
            transport.write(rules.close_frame(code, reason))
            if transport.can_write_eof():
                transport.write_eof()
            self.update()
            self.timers.append(self.loop.call_later(CLOSE_WAIT, self.cut))
        self.gone.set()

    def cut(self) -> None:
        if self.transport is not None:
            self.transport.abort()

    def update(self) -> None:
        transport = self.transport
        if transport is None or transport.is_closing():
            return
        self.reading = not (self.handler_paused or self.writing_paused or self.pace_paused or self.answers_due)
        if self.reading:
            transport.resume_reading()
        else:
            transport.pause_reading()

    def pause_writing(self) -> None:
        self.writing_paused = True
        self.update()
        self.inner.pause_writing()

    def resume_writing(self) -> None:
        self.writing_paused = False
        self.update()
        self.inner.resume_writing()

    def eof_received(self) -> Optional[bool]:
        self.gone.set()
        if self.transport is None or self.refused:
            return None
        return self.inner.eof_received()

    def watch_hangup(self) -> None:
        """Tells `gone` when the visitor closes or resets the connection, also while it is not
        read (its input waiting for the program): the kernel's hang-up event, through an epoll
        set of this connection's own that the event loop watches."""
        sock = self.transport.get_extra_info('socket') if self.transport else None
        if sock is None or self.hangup is not None:
            return
        self.hangup = select.epoll(1)
        self.hangup.register(sock.fileno(), select.EPOLLRDHUP | select.EPOLLET)
        self.loop.add_reader(self.hangup.fileno(), self.hung_up)

    def hung_up(self) -> None:
        if self.hangup is not None and self.hangup.poll(0):
            self.gone.set()
            self.stop_watching()

    def stop_watching(self) -> None:
        if self.hangup is not None:
            self.loop.remove_reader(self.hangup.fileno())
            self.hangup.close()
            self.hangup = None

    def connection_lost(self, exc: Optional[Exception]) -> None:
        self.gone.set()
        self.stop_watching()
        for timer in self.timers:
            timer.cancel()
        if self.transport is None:
            return
        self.header_timer.cancel()
        self.server.connections.close(self.address)
        self.inner.connection_lost(exc)
        self.transport = None


class Socket(web.WebSocketResponse):
    """A WebSocket that refuses a message over the limit with the page's close code for too
    much input, instead of the generic one, so the page can say why."""

    def __init__(self, too_much: CloseCode, **options) -> None:
        super().__init__(**options)
        self.too_much = too_much

    async def close(self, *, code: int = WSCloseCode.OK, message: bytes = b'', **rest) -> bool:
        if code == WSCloseCode.MESSAGE_TOO_BIG:
            code, message = self.too_much.code, self.too_much.reason.encode()
        return await super().close(code=code, message=message, **rest)


class Conversation:
    """One visitor's program, joined to the WebSocket. Tasks run independently: output from
    the program into a bounded queue, the queue to the visitor, the visitor's input to the
    program at the program's pace and the visitor's, and a watch for the visitor going. The
    first thing that ends the conversation (the program ending, Ctrl-C, the socket going, the
    idle or the longest time, a visitor who reads nothing) sets its close code; then the
    program's process group is ended and the socket closed within a bounded time."""

    def __init__(self, server: 'Server', request: web.Request, ws: Socket, link: Link) -> None:
        self.server, self.request, self.ws, self.link = server, request, ws, link
        self.loop = asyncio.get_running_loop()
        self.ending: asyncio.Future[CloseCode] = self.loop.create_future()
        self.output = bytearray()
        self.output_ready = asyncio.Event()
        self.drained = asyncio.Event()
        self.output_done = False
        self.interrupted = False
        self.idle_timer: Optional[asyncio.TimerHandle] = None
        self.pace = rules.Bucket(rules.INPUT_BURST, rules.INPUT_RATE, self.loop.time)
        self.proc: Optional[asyncio.subprocess.Process] = None

    def end(self, why: str) -> None:
        if not self.ending.done():
            self.ending.set_result(self.server.codes[why])

    def typed(self) -> None:
        if self.idle_timer:
            self.idle_timer.cancel()
        self.idle_timer = self.loop.call_later(self.server.options.idle, self.end, 'idle')

    async def run(self) -> None:
        server = self.server
        missing = server.install.unreadable_template()
        if missing is not None:
            print(f'{ME}: cannot start a conversation: the template {missing} cannot be read', file=sys.stderr)
            await self.close(server.codes['cannot-start'])
            return
        try:
            # A guest conversation: the program reads the templates and writes no file, so it
            # needs no directory of its own.
            self.proc = await asyncio.create_subprocess_exec(
                *server.launcher, stdin=asyncio.subprocess.PIPE, stdout=asyncio.subprocess.PIPE,
                stderr=None, cwd='/', env=server.program_env, start_new_session=True)
        except OSError as error:
            print(f'{ME}: cannot start {server.install.program}: {error.strerror}', file=sys.stderr)
            await self.close(server.codes['cannot-start'])
            return
        self.typed()
        longest = self.loop.call_later(server.options.longest, self.end, 'longest')
        self.link.watch_hangup()
        tasks = [self.loop.create_task(job) for job in (self.read_program(), self.send_output(),
                                                          self.take_input(), self.watch_visitor())]
        try:
            code = await self.ending
            if code.why in ('goodbye', 'interrupted'):
                # What the program wrote before it ended reaches the visitor first.
                try:
                    await asyncio.wait_for(self.drained.wait(), CLOSE_WAIT)
                except asyncio.TimeoutError:
                    pass
        finally:
            longest.cancel()
            if self.idle_timer:
                self.idle_timer.cancel()
            for task in tasks:
                task.cancel()
            await asyncio.gather(*tasks, return_exceptions=True)
            await self.stop_program()
        await self.close(code)

    async def read_program(self) -> None:
        stdout = self.proc.stdout
        while True:
            chunk = await stdout.read(READ_SIZE)
            if not chunk:
                break
            self.output += chunk
            self.output_ready.set()
            if len(self.output) > rules.OUTPUT_LIMIT:
                self.end('not-read')
                return
        self.output_done = True
        self.output_ready.set()
        status = await self.proc.wait()
        self.end('interrupted' if self.interrupted and status == 255 else 'goodbye')

    async def send_output(self) -> None:
        while True:
            if not self.output and self.output_done:
                self.drained.set()
            await self.output_ready.wait()
            # The program writes a byte at a time: what it writes within a few milliseconds
            # goes in one message, not in hundreds (unnoticeable to a person typing).
            await asyncio.sleep(COALESCE)
            self.output_ready.clear()
            while self.output:
                chunk = bytes(self.output[:READ_SIZE])
                del self.output[:len(chunk)]
                try:
                    await self.ws.send_bytes(chunk)
                except (ConnectionError, RuntimeError):
                    self.end('gone')
                    return

    async def take_input(self) -> None:
        stdin = self.proc.stdin
        while True:
            message = await self.ws.receive()
            if message.type == WSMsgType.BINARY:
                data = message.data
            elif message.type == WSMsgType.TEXT:
                data = message.data.encode('utf-8')
            elif message.type == WSMsgType.ERROR and self.ws.close_code == self.server.codes['too-much-input'].code:
                self.end('too-much-input')
                return
            else:
                self.end('gone')
                return
            interrupt = data.find(rules.INTERRUPT)
            if interrupt >= 0:
                data = data[:interrupt]
            if rules.is_typing(data) or interrupt >= 0:
                self.typed()
            # A long paste goes at once; input beyond it at a pace the host keeps up with.
            delay = self.pace.delay(len(data))
            if delay:
                await asyncio.sleep(delay)
            if data and not stdin.is_closing():
                try:
                    stdin.write(data)
                    # Waits while the program has not read what came before: the visitor's next
                    # message stays unread (TCP holds the rest) until it has.
                    await stdin.drain()
                except (ConnectionError, BrokenPipeError):
                    pass  # the program is ending; its output says the rest
            if interrupt >= 0:
                # Ctrl-C, as on a terminal: the program ends at once, without saving.
                self.interrupted = True
                try:
                    self.proc.send_signal(signal.SIGINT)
                except ProcessLookupError:
                    pass
                return

    async def watch_visitor(self) -> None:
        await self.link.gone.wait()
        self.end(self.link.why)

    async def stop_program(self) -> None:
        """Ends the program's process group within a bounded time, whatever its pipes hold. The
        group is signalled only while its leader has not been reaped, so its id is still ours."""
        proc = self.proc
        # Its output is read to the end and dropped meanwhile: a full pipe left unread would
        # keep it from ending.
        discard = self.loop.create_task(self.discard_output())
        try:
            if proc.returncode is None:
                try:
                    proc.stdin.close()
                except (ConnectionError, RuntimeError):
                    pass
                await self.exited(PROGRAM_GRACE)
            if proc.returncode is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                await self.exited(5)
        finally:
            discard.cancel()

    async def exited(self, seconds: float) -> None:
        try:
            await asyncio.wait_for(asyncio.shield(self.proc.wait()), seconds)
        except asyncio.TimeoutError:
            pass

    async def discard_output(self) -> None:
        while await self.proc.stdout.read(READ_SIZE):
            pass

    async def close(self, code: CloseCode) -> None:
        await close_socket(self.request, self.ws, code)


async def close_socket(request: web.Request, ws: Socket, code: CloseCode) -> None:
    """Closes with a code and reason the page shows; a visitor that does not take the close
    within the bounded wait is cut off."""
    try:
        await asyncio.wait_for(ws.close(code=code.code, message=code.reason.encode()), CLOSE_WAIT)
    except (asyncio.TimeoutError, ConnectionError, RuntimeError):
        pass
    transport = request.transport
    if transport is not None:
        transport.abort()


def program_runs(program: str) -> bool:
    """Whether the program starts at all: it answers --version."""
    try:
        return subprocess.run([program, '--version'], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env={'PATH': '/usr/bin:/bin'}, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False


class Server:
    def __init__(self, options: Options, install: Install, user: Optional[pwd.struct_passwd]) -> None:
        self.options, self.install = options, install
        self.codes = rules.load_close_codes(install.close_codes)
        missing = [why for why in rules.NEEDED_CODES if why not in self.codes]
        if missing:
            fail(f'the close-code table {install.close_codes} has no code for {", ".join(missing)}')
        self.stopping = False
        self.files = page_files(install.page)
        self.runs = program_runs(install.program)
        # Each program: no new privileges, its own memory limit, the visitors' user if one is
        # named, and ended by the kernel when the server dies.
        self.launcher = [shutil.which('prlimit', path='/usr/bin:/bin') or 'prlimit',
                         f'--as={options.memory_mib * 1024 * 1024}', '--',
                         shutil.which('setpriv', path='/usr/bin:/bin') or 'setpriv', '--no-new-privs']
        if user is not None:
            self.launcher += [f'--reuid={user.pw_uid}', f'--regid={user.pw_gid}', '--clear-groups']
        self.launcher += ['--pdeathsig', 'KILL', '--', install.program, f'--guest={install.templates}']
        # Nothing of a request reaches the program: a fixed environment.
        self.program_env = {'PATH': '/usr/bin:/bin'}
        self.conversations: set[Conversation] = set()
        self.refused_origins: set[str] = set()
        self.by_source = rules.Counter()
        # Open connections are bounded in all, per address and per network, so that many idle
        # or closing ones cannot take every file descriptor, nor a few addresses all of them.
        self.connections = rules.Connections(*rules.connection_limits(options))
        self.handlers: Optional[web.Server] = None

    def working(self) -> bool:
        """Whether a conversation could start now, free places aside."""
        install = self.install
        return self.runs and os.access(install.program, os.X_OK) and install.unreadable_template() is None

    def free(self) -> int:
        return self.options.maxforks - len(self.conversations)

    # ----- HTTP

    async def root(self, request: web.Request) -> web.StreamResponse:
        if request.headers.get('Upgrade', '').lower() == 'websocket':
            return await self.conversation(request)
        return await self.static(request)

    async def static(self, request: web.Request) -> web.StreamResponse:
        found = self.files.get(request.path)
        if found is None:
            return web.Response(status=404, text='not found\n')
        body, kind = found
        if len(body) <= FILE_PIECE or request.method != 'GET':
            return web.Response(body=body, content_type=kind)  # HEAD: aiohttp sends no body
        # A large file goes a piece at a time, each once the last has left: written whole, it
        # would wait in memory for as long as the visitor does not read it (xterm.js, half a
        # megabyte, for every connection of every address). A visitor that takes nothing of
        # it for the header timeout is cut off.
        response = web.StreamResponse()
        response.content_type = kind
        response.content_length = len(body)
        transport = request.transport
        try:
            writer = await response.prepare(request)
            transport.set_write_buffer_limits(high=FILE_PIECE)
            for start in range(0, len(body), FILE_PIECE):
                await response.write(body[start:start + FILE_PIECE])
                await asyncio.wait_for(writer.drain(), self.options.header_timeout)
            await response.write_eof()
        except asyncio.TimeoutError:
            transport.abort()
        except ConnectionError:
            pass  # the visitor has gone
        finally:
            if not transport.is_closing():
                transport.set_write_buffer_limits()
        return response

    async def healthz(self, request: web.Request) -> web.Response:
        if self.stopping:
            return web.Response(status=503, text='stopping\n')
        if not self.working():
            return web.Response(status=503, text='unavailable: a conversation cannot start\n')
        return web.Response(text=f'ok: {self.free()} of {self.options.maxforks} conversations free\n')

    @web.middleware
    async def guard(self, request: web.Request, handler) -> web.StreamResponse:
        transport = request.transport
        if isinstance(transport, Guarded):
            transport.link.request_started()
        return await handler(request)

    # ----- Conversations

    async def conversation(self, request: web.Request) -> web.StreamResponse:
        origin = request.headers.get('Origin')
        sockname = request.transport.get_extra_info('sockname') if request.transport else None
        allowed = rules.own_origins(self.options.listen, self.options.port, sockname[0] if sockname else None,
                                    self.options.origins)
        if origin is None or rules.parse_origin(origin) not in allowed:
            self.note_refused_origin(origin)
            return web.Response(status=403, text='a conversation may be opened only from the page of this server\n')
        # aiohttp refuses a message of max_msg_size bytes itself, one less than it says: the
        # limit of MESSAGE_LIMIT is kept by the frame check, aiohttp's a byte above it.
        ws = Socket(self.codes['too-much-input'], max_msg_size=rules.MESSAGE_LIMIT + 1, compress=False,
                    timeout=CLOSE_WAIT, autoping=True)
        await ws.prepare(request)
        link = request.transport.link
        peer = request.transport.get_extra_info('peername')
        source = rules.source_of(peer[0]) if peer else '?'
        if self.stopping:
            await close_socket(request, ws, self.codes['gone'])
        elif len(self.conversations) >= self.options.maxforks:
            await close_socket(request, ws, self.codes['busy'])
        elif self.by_source.get(source) >= self.options.per_address:
            await close_socket(request, ws, self.codes['busy-address'])
        else:
            conversation = Conversation(self, request, ws, link)
            self.conversations.add(conversation)
            self.by_source.add(source)
            # The conversation runs as a task of its own: aiohttp cancels this handler when it
            # sees the connection lost, which could come in the middle of ending the program.
            # The place is given back only once all that is done.
            job = asyncio.get_running_loop().create_task(conversation.run())
            job.add_done_callback(lambda _: self.conversation_done(conversation, source))
            try:
                await asyncio.shield(job)
            except asyncio.CancelledError:
                conversation.end('gone')
                raise
        return ws

    def conversation_done(self, conversation: Conversation, source: str) -> None:
        self.conversations.discard(conversation)
        self.by_source.remove(source)
        if self.stopping and not self.conversations:
            self.all_ended.set()

    def note_refused_origin(self, origin: Optional[str]) -> None:
        """Says once per origin, for the first few, that a page was refused: an operator who
        serves the page under a name of its own sees which --origin to give."""
        if origin is None or origin in self.refused_origins or len(self.refused_origins) >= 16:
            return
        self.refused_origins.add(origin)
        shown = ''.join(c if c.isprintable() and c.isascii() else '?' for c in origin[:100])
        print(f'{ME}: refused a conversation from a page at {shown} '
              f'(if that is this server, give --origin {shown})', file=sys.stderr)

    async def stop(self) -> None:
        """Every conversation ends (its program goes), within a bounded time."""
        self.stopping = True
        self.all_ended = asyncio.Event()
        if not self.conversations:
            return
        for conversation in list(self.conversations):
            conversation.end('gone')
        try:
            await asyncio.wait_for(self.all_ended.wait(), 5)
        except asyncio.TimeoutError:
            pass


def handler_options(header_timeout: int) -> dict:
    # An idle connection between two requests is closed after the header timeout too.
    # A request holds at most 64 lines of 4 KiB: a browser sends a dozen short ones.
    return {'access_log': None, 'keepalive_timeout': header_timeout,
            'max_line_size': 4096, 'max_field_size': 4096, 'max_headers': 64}


def listening_socket(host: str, port: int, backlog: int) -> socket.socket:
    """A socket bound and listening before anything says it is serving."""
    try:
        infos = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)
    except socket.gaierror as error:
        fail(f'cannot listen on {host}: {error.strerror.lower()}', 1)
    family, kind, proto, _, address = infos[0]
    sock = socket.socket(family, kind, proto)
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        if family == socket.AF_INET6:
            # "::" means every address, IPv4 too.
            sock.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        sock.bind(address)
        sock.listen(backlog)
    except OSError as error:
        sock.close()
        fail(f'cannot listen on {rules.url_host(host)} port {port}: {error.strerror.lower()}', 1)
    return sock


def serve_agent(sock: socket.socket, server: Server) -> None:
    """HAProxy's agent check, in a thread of its own with blocking calls, so that a busy event
    loop never delays it: each connection gets one line and is closed."""
    while True:
        try:
            client, _ = sock.accept()
        except OSError:
            return  # the socket was closed: the server is stopping
        try:
            client.settimeout(1)
            client.sendall(rules.agent_line(server.working(), server.free(), server.stopping))
        except OSError:
            pass
        finally:
            client.close()


def visitors_user(options: Options) -> Optional[pwd.struct_passwd]:
    """The user the programs run as: --user, which is needed when the server runs as root."""
    if options.user is None:
        if os.geteuid() == 0:
            fail('refusing to run the visitors\' programs as root: name an unprivileged user with --user')
        return None
    try:
        user = pwd.getpwnam(options.user)
    except KeyError:
        fail(f"--user: there is no user '{options.user}'")
    if user.pw_uid == 0:
        fail(f"--user: '{options.user}' is root")
    return user


async def serve(options: Options, install: Install) -> None:
    install.check()
    user = visitors_user(options)
    # A backlog for a crowd arriving at once: the limits, not the kernel, turn callers away.
    backlog = 1024
    sock = listening_socket(options.listen, options.port, backlog)
    agent = listening_socket(options.listen, options.agent_port, 64) if options.agent_port is not None else None
    server = Server(options, install, user)
    # Room for every connection allowed, two pipes and a hang-up watch per conversation.
    needed = server.connections.most + 3 * options.maxforks + 64
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < needed:
        resource.setrlimit(resource.RLIMIT_NOFILE, (needed if hard == resource.RLIM_INFINITY else min(needed, hard), hard))
        if hard != resource.RLIM_INFINITY and hard < needed:
            print(f'{ME}: only {hard} open files are allowed, fewer than the {needed} that --maxforks '
                  f'{options.maxforks} may need', file=sys.stderr)
    loop = asyncio.get_running_loop()

    app = web.Application(middlewares=[server.guard], client_max_size=4096)
    app.router.add_get('/', server.root)
    app.router.add_get('/healthz', server.healthz)
    app.router.add_get('/{path:.*}', server.static)
    runner = web.AppRunner(app, handle_signals=False, **handler_options(options.header_timeout))
    await runner.setup()
    server.handlers = runner.server
    listener = await loop.create_server(lambda: Link(server), sock=sock, backlog=backlog)
    if agent is not None:
        threading.Thread(target=serve_agent, args=(agent, server), name='agent', daemon=True).start()

    stop = asyncio.Event()
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        loop.add_signal_handler(signum, stop.set)
    print(f'{ME}: serving Dorvish at http://{rules.url_host(options.listen)}:{options.port}/ '
          f'(page {install.page}, at most {options.maxforks} conversations, {options.per_address} per address, '
          f'idle limit {options.idle}s)', file=sys.stderr, flush=True)
    if not server.runs:
        print(f'{ME}: {install.program} does not run (it fails --version): /healthz says 503', file=sys.stderr)
    try:
        await stop.wait()
    finally:
        listener.close()
        if agent is not None:
            agent.shutdown(socket.SHUT_RDWR)
            agent.close()
        await server.stop()
        await runner.cleanup()
