"""The rules of dorvish-web that need no network: the command line, the Origin check, what
counts against the limits per address and per network, the close codes, the pacing of input
and frames, and the check of every WebSocket frame a visitor sends. Nothing here does any
input or output but reading the close-code table, and the clock is passed in, so each rule
can be tried on its own."""
from __future__ import annotations

import ipaddress
import json
import re
from dataclasses import dataclass, field
from typing import Callable, Optional

ME = 'dorvish-web'

# Limits no option changes. A key press is a few bytes, and the program answers a line with a
# few hundred; a message over the limit (a long paste) is refused with a reason the page shows.
MESSAGE_LIMIT = 4096  # bytes in one message from a visitor, its fragments together
OUTPUT_LIMIT = 256 * 1024  # bytes held for a visitor who does not read them, then cut off
# Open connections from one address: for each of its conversations, as many as a browser opens
# to load the page (six to one server), and a few more. One IPv4 /24 or IPv6 /48 holds at most
# as many as two such addresses together.
CONNECTIONS_PER_CONVERSATION, CONNECTIONS_SPARE, NETWORK_ADDRESSES = 6, 16, 2
# Frames a visitor may send: a burst, then so many a second. Typing sends one frame a key,
# a paste one for every 4 KiB; a visitor who keeps exceeding it is closed.
FRAME_BURST, FRAME_RATE, FRAME_STRIKES = 200, 50.0, 3
# Input for the program: a paste of this many bytes goes at once, more at this pace.
INPUT_BURST, INPUT_RATE = 64 * 1024, 4096.0

# The bytes the program takes as typing, which alone count against the idle limit: printable
# letters, Backspace, Ctrl-X, Enter (CR and Ctrl-N), Ctrl-C, and UTF-8 text (the program reads
# typographic punctuation as its plain marks). It ignores every other control byte, ESC too.
TYPING = frozenset(range(32, 127)) | {3, 8, 13, 14, 24} | frozenset(range(0x80, 0x100))
NOT_TYPING = bytes(b for b in range(256) if b not in TYPING)
INTERRUPT = 3  # Ctrl-C: ends the conversation as on a terminal

USAGE = f"""Usage: {ME} [--port N] [--listen ADDR] [--maxforks N] [--idle SECONDS]
                   [--per-address N] [--origin ORIGIN]... [--header-timeout SECONDS]
                   [--longest SECONDS] [--memory MIB] [--agent-port N] [--user NAME]
       {ME} --help | --version

Serves Dorvish in a web browser at http://ADDR:N/: a terminal page, and one guest
conversation per visitor, which reads the installed templates and writes no file.

  --port N          TCP port of the page and the conversations (default 8023)
  --listen ADDR     address to listen on (default 127.0.0.1, this machine only;
                    0.0.0.0 or :: for every address)
  --maxforks N      at most N conversations at once (default 64)
  --idle SECONDS    end a conversation nobody has typed into for this long
                    (default 1800, or $DORVISH_WEB_IDLE)
  --per-address N   at most N conversations from one address (default 8; an IPv6
                    address counts by its /64 network)
  --origin ORIGIN   a page address that may open conversations besides this server's
                    own, such as https://chat.example.org behind a reverse proxy
                    (may be given more than once)
  --header-timeout SECONDS
                    close a connection that has not sent its request within this
                    time (default 10)
  --longest SECONDS end every conversation after this long (default 7200)
  --memory MIB      each visitor's program may use this much memory (default 64)
  --agent-port N    answer HAProxy's agent check on this TCP port of ADDR
  --user NAME       run the visitors' programs as this user (needed as root)
  /healthz answers 200 while conversations can start (even when all are taken),
  503 when none can.
"""


class Refusal(Exception):
    """A wrong command line: the one-line reason, shown with the program's name."""


@dataclass
class Options:
    port: int = 8023
    listen: str = '127.0.0.1'
    maxforks: int = 64
    per_address: int = 8
    idle: int = 1800
    header_timeout: int = 10
    longest: int = 7200
    memory_mib: int = 64
    agent_port: Optional[int] = None
    user: Optional[str] = None
    origins: list[str] = field(default_factory=list)


def connection_limits(options: Options) -> tuple[int, int, int]:
    """Open connections allowed in all, per address and per network."""
    per_address = CONNECTIONS_PER_CONVERSATION * options.per_address + CONNECTIONS_SPARE
    return 4 * options.maxforks + 1024, per_address, NETWORK_ADDRESSES * per_address


def count(value: str) -> Optional[int]:
    return int(value) if re.fullmatch(r'[0-9]+', value) and int(value) > 0 else None


def parse_origin(value: str) -> Optional[str]:
    """An origin as a browser sends it, lower-cased with its default port dropped, or None.
    Only scheme, host and port: a path, user information or anything else is refused."""
    found = re.fullmatch(r'(https?)://([a-z0-9.-]+|\[[0-9a-f:.]+\])(?::([0-9]{1,5}))?', value.lower())
    if not found or (found[3] is not None and not 0 < int(found[3]) <= 65535):
        return None
    scheme, host, port = found[1], found[2], found[3]
    if port is not None and int(port) == (443 if scheme == 'https' else 80):
        port = None
    return f'{scheme}://{host}' + (f':{int(port)}' if port is not None else '')


# Options with a value, and what their value must be: (kind, attribute).
_VALUED = {
    '--port': ('port', 'port'), '--agent-port': ('port', 'agent_port'), '--listen': ('address', 'listen'),
    '--maxforks': ('number', 'maxforks'), '--per-address': ('number', 'per_address'),
    '--idle': ('seconds', 'idle'), '--header-timeout': ('seconds', 'header_timeout'),
    '--longest': ('seconds', 'longest'), '--memory': ('mib', 'memory_mib'), '--user': ('name', 'user'),
    '--origin': ('origin', 'origins'),
}


def _value(opt: str, kind: str, value: str):
    if kind == 'port':
        if count(value) is None or int(value) > 65535:
            raise Refusal(f"{opt}: '{value}' is not a port number")
        return int(value)
    if kind == 'address':
        if not value:
            raise Refusal(f'{opt}: empty address')
        return value[1:-1] if value.startswith('[') and value.endswith(']') else value
    if kind in ('number', 'seconds', 'mib'):
        if count(value) is None:
            unit = {'number': 'number', 'seconds': 'number of seconds', 'mib': 'number of MiB'}[kind]
            raise Refusal(f"{opt}: '{value}' is not a positive {unit}")
        return int(value)
    if kind == 'name':
        if not re.fullmatch(r'[A-Za-z0-9_][A-Za-z0-9_.-]*', value):
            raise Refusal(f"{opt}: '{value}' is not a user name")
        return value
    origin = parse_origin(value)
    if origin is None:
        raise Refusal(f"{opt}: '{value}' is not an origin such as https://chat.example.org")
    return origin


def parse_arguments(args: list[str], environ: dict[str, str]) -> Options | str:
    """The options, or 'help' or 'version' when those were asked; a wrong one raises Refusal."""
    options = Options()
    idle_given = False
    i = 0
    while i < len(args):
        arg = args[i]
        if arg in ('--help', '-h'):
            return 'help'
        if arg == '--version':
            return 'version'
        if '=' in arg and arg.split('=', 1)[0] in _VALUED:
            opt, value = arg.split('=', 1)
        elif arg in _VALUED:
            if i + 1 >= len(args):
                raise Refusal(f'{arg} needs a value (see {ME} --help)')
            opt, value = arg, args[i + 1]
            i += 1
        else:
            raise Refusal(f"unknown argument '{arg}' (see {ME} --help)")
        i += 1
        kind, name = _VALUED[opt]
        parsed = _value(opt, kind, value)
        if name == 'origins':
            options.origins.append(parsed)
        else:
            setattr(options, name, parsed)
        idle_given = idle_given or name == 'idle'
    idle_text = environ.get('DORVISH_WEB_IDLE')
    if not idle_given and idle_text is not None:
        if count(idle_text) is None:
            raise Refusal(f"DORVISH_WEB_IDLE: '{idle_text}' is not a positive number of seconds")
        options.idle = int(idle_text)
    options.per_address = min(options.per_address, options.maxforks)
    if options.agent_port is not None and options.agent_port == options.port:
        raise Refusal(f'--agent-port: {options.agent_port} is the port of the page')
    return options


def ip_of(address: str) -> Optional[ipaddress.IPv4Address | ipaddress.IPv6Address]:
    """An address as an IP, IPv4-mapped IPv6 as plain IPv4; None for no IP address."""
    try:
        ip = ipaddress.ip_address(address.split('%', 1)[0])
    except ValueError:
        return None
    if ip.version == 6 and ip.ipv4_mapped:
        return ip.ipv4_mapped
    return ip


def source_of(address: str) -> str:
    """What the per-address limits count: an IPv4 address, or the /64 network of an IPv6 one."""
    ip = ip_of(address)
    if ip is None:
        return address
    if ip.version == 6:
        return str(ipaddress.ip_network(f'{ip}/64', strict=False))
    return str(ip)


def network_of(address: str) -> str:
    """What the per-network limit counts: an IPv4 /24 or an IPv6 /48."""
    ip = ip_of(address)
    if ip is None:
        return address
    return str(ipaddress.ip_network(f'{ip}/{24 if ip.version == 4 else 48}', strict=False))


def url_host(address: str) -> str:
    """An address as it stands in a URL: IPv6 in brackets, IPv4-mapped IPv6 as plain IPv4."""
    ip = ip_of(address)
    if ip is None:
        return address.lower()
    return f'[{ip}]' if ip.version == 6 else str(ip)


def own_origins(listen: str, port: int, local: Optional[str], extra: list[str]) -> set[str]:
    """The origins that may open a conversation: this server's own address as the visitor
    reached it (the local address of the connection, never the Host header, which a page that
    rebinds its name controls), the listen name, localhost on a loopback address, and the
    --origin names; in the form a browser sends (on port 80 an origin has no port)."""
    own = [f'http://{url_host(listen)}:{port}']
    if local is not None:
        own.append(f'http://{url_host(local)}:{port}')
        ip = ip_of(local)
        if ip is not None and ip.is_loopback:
            own.append(f'http://localhost:{port}')
    return set(extra) | ({parse_origin(origin) for origin in own} - {None})


class Counter:
    """Open things (connections, conversations) by key, bounded in all and per key."""

    def __init__(self) -> None:
        self.total = 0
        self.by_key: dict[str, int] = {}

    def get(self, key: str) -> int:
        return self.by_key.get(key, 0)

    def add(self, key: str) -> None:
        self.total += 1
        self.by_key[key] = self.by_key.get(key, 0) + 1

    def remove(self, key: str) -> None:
        self.total -= 1
        self.by_key[key] -= 1
        if not self.by_key[key]:
            del self.by_key[key]


class Connections:
    """Open connections: in all, per address and per network (a few addresses of one network
    together may not take every place, so a visitor from elsewhere always gets in)."""

    def __init__(self, most: int, per_address: int, per_network: int) -> None:
        self.most, self.per_address, self.per_network = most, per_address, per_network
        self.addresses, self.networks = Counter(), Counter()

    def open(self, address: str) -> bool:
        source, network = source_of(address), network_of(address)
        if (self.addresses.total >= self.most or self.addresses.get(source) >= self.per_address or
                self.networks.get(network) >= self.per_network):
            return False
        self.addresses.add(source)
        self.networks.add(network)
        return True

    def close(self, address: str) -> None:
        self.addresses.remove(source_of(address))
        self.networks.remove(network_of(address))


class Bucket:
    """A token bucket on the clock it is given: `burst` tokens at most, `rate` a second."""

    def __init__(self, burst: float, rate: float, clock: Callable[[], float]) -> None:
        self.burst, self.rate, self.clock = burst, rate, clock
        self.tokens, self.at = float(burst), clock()

    def _fill(self) -> None:
        now = self.clock()
        self.tokens = min(self.burst, self.tokens + (now - self.at) * self.rate)
        self.at = now

    def take(self, amount: float = 1) -> bool:
        """Takes `amount` if the bucket holds it."""
        self._fill()
        if self.tokens >= amount:
            self.tokens -= amount
            return True
        return False

    def delay(self, amount: float) -> float:
        """Takes `amount` now, on credit if need be: the seconds to wait before using it."""
        self._fill()
        self.tokens -= amount
        return 0.0 if self.tokens >= 0 else -self.tokens / self.rate

    def until_full(self) -> float:
        self._fill()
        return (self.burst - self.tokens) / self.rate


class FramePace:
    """How fast a visitor may send frames, control frames included: a visitor over the pace is
    slowed (its connection not read until the bucket is full again); one that is slowed again
    and again, each time soon after the last, is closed."""

    def __init__(self, clock: Callable[[], float], burst: int = FRAME_BURST, rate: float = FRAME_RATE,
                 strikes: int = FRAME_STRIKES) -> None:
        self.bucket = Bucket(burst, rate, clock)
        self.clock, self.most = clock, strikes
        self.strikes, self.last_strike = 0, 0.0
        self.forgive = 4 * burst / rate  # seconds after a strike that it is forgotten

    def frame(self) -> bool:
        return self.bucket.take()

    def strike(self) -> bool:
        """A frame over the pace; True when the visitor has kept exceeding it and must go."""
        now = self.clock()
        if self.strikes and now - self.last_strike > self.forgive:
            self.strikes = 0
        self.strikes += 1
        self.last_strike = now
        return self.strikes >= self.most

    def pause(self) -> float:
        return self.bucket.until_full()


# What breaks a frame's rules: the close code and its reason.
PROTOCOL_ERROR, TOO_MUCH = 1002, 4003


class FrameCheck:
    """Reads the frames a visitor sends, as they arrive, only their headers: every frame must be
    masked (a server must close on one that is not), a control frame short and whole, and a
    message, its fragments together, within the message limit. `scan` takes bytes and says how
    many may go on to the WebSocket before a new frame the pace does not allow."""

    def __init__(self, message_limit: int = MESSAGE_LIMIT) -> None:
        self.limit = message_limit
        self.head = bytearray()  # the header of the frame being read, while incomplete
        self.skip = 0  # payload bytes of the current frame still to come
        self.message = 0  # bytes of the message being sent in fragments
        self.fault: Optional[tuple[int, str]] = None
        self.frames = 0
        self.mask = b''  # of a PONG being read, whose payload is kept
        self.payload = bytearray()
        self.pongs: list[bytes] = []  # the payloads of the PONGs read whole

    @staticmethod
    def _head_length(head: bytes) -> int:
        if len(head) < 2:
            return 2
        size = head[1] & 0x7f
        return 2 + (2 if size == 126 else 8 if size == 127 else 0) + (4 if head[1] & 0x80 else 0)

    def _check(self, head: bytes) -> Optional[tuple[int, str]]:
        fin, opcode, masked = head[0] & 0x80, head[0] & 0x0f, head[1] & 0x80
        size = head[1] & 0x7f
        if size == 126:
            size = int.from_bytes(head[2:4], 'big')
        elif size == 127:
            size = int.from_bytes(head[2:10], 'big')
        if not masked:
            return PROTOCOL_ERROR, 'a frame from the page must be masked'
        if opcode >= 8:
            if not fin or size > 125:
                return PROTOCOL_ERROR, 'a control frame must be whole and short'
        elif opcode == 0 or opcode in (1, 2):
            self.message = size + (self.message if opcode == 0 else 0)
            if self.message > self.limit:
                return TOO_MUCH, 'too much input at once'
            if fin:
                self.message = 0
        self.skip = size
        self.mask = head[-4:] if opcode == 10 else b''
        if self.mask and not size:
            self.pongs.append(b'')
        return None

    def scan(self, data: bytes, allow: Callable[[], bool]) -> int:
        """How many bytes of `data` may go on. Stops before a frame `allow` refuses (the rest
        is for later) and at a fault (self.fault says which; nothing more may go on)."""
        at, end = 0, len(data)
        while at < end and self.fault is None:
            if self.skip:
                step = min(self.skip, end - at)
                if self.mask:
                    self.payload += data[at:at + step]
                self.skip -= step
                at += step
                if self.mask and not self.skip:
                    self.pongs.append(bytes(b ^ self.mask[i % 4] for i, b in enumerate(self.payload)))
                    self.payload.clear()
                    self.mask = b''
                continue
            if not self.head:
                if not allow():
                    return at
                self.frames += 1
            need = self._head_length(self.head)
            while len(self.head) < need and at < end:
                self.head.append(data[at])
                at += 1
                need = self._head_length(self.head)
            if len(self.head) < need:
                break
            self.fault = self._check(bytes(self.head))
            self.head.clear()
        return at if self.fault is None else 0


def close_frame(code: int, reason: str) -> bytes:
    """A close frame from the server (unmasked), for a connection closed before the WebSocket
    code sees the frame that broke the rules."""
    payload = code.to_bytes(2, 'big') + reason.encode()[:123]
    return bytes([0x88, len(payload)]) + payload


def ping_frame(token: bytes) -> bytes:
    return bytes([0x89, len(token)]) + token


# Output to a visitor between two checks that it reads: after this much a PING goes with it,
# and a visitor who has not answered within the wait is cut off. One who reads answers as soon
# as it has read up to it; one who never reads holds little and not for long.
READ_CHECK, READ_WAIT = 64 * 1024, 10.0


class ReadCheck:
    """Whether a visitor reads what it is sent, told by PINGs whose token only a reader can
    answer (a visitor that sends PONGs of its own without reading cannot know the token)."""

    def __init__(self, token: Callable[[], bytes], every: int = READ_CHECK) -> None:
        self.token, self.every = token, every
        self.written = 0
        self.waiting: Optional[bytes] = None

    def wrote(self, size: int) -> Optional[bytes]:
        """After `size` bytes written: a token to send in a PING, or None."""
        self.written += size
        if self.written < self.every or self.waiting is not None:
            return None
        self.written = 0
        self.waiting = self.token()
        return self.waiting

    def pong(self, payload: bytes) -> bool:
        """Whether this PONG answers the PING waiting for one."""
        if self.waiting is None or payload != self.waiting:
            return False
        self.waiting = None
        return True


def is_typing(data: bytes) -> bool:
    return bool(data.translate(None, NOT_TYPING))


@dataclass(frozen=True)
class CloseCode:
    code: int
    why: str
    reason: str


def load_close_codes(path: str) -> dict[str, CloseCode]:
    """The close-code table the page reads too, by its `why` name."""
    with open(path, encoding='utf-8') as file:
        table = json.load(file)
    return {entry['why']: CloseCode(int(code), entry['why'], entry['reason'])
            for code, entry in table['codes'].items()}


# The close codes the server itself needs from the table, by their `why` names.
NEEDED_CODES = ('goodbye', 'gone', 'not-read', 'cannot-start', 'idle', 'busy', 'busy-address',
                'too-much-input', 'too-fast', 'longest', 'interrupted', 'protocol')


def security_head(head: bytes) -> bytes:
    """A response's head as it leaves: the server named only as dorvish-web, and the page's
    security headers on every response, including those the HTTP parser makes for a request
    it refuses."""
    lines = head.split(b'\r\n')
    kept = [line for line in lines[1:] if line and not line.lower().startswith((b'server:',) + tuple(
        name.lower() + b':' for name, _ in SECURITY_HEADERS))]
    added = [b'Server: ' + ME.encode()] + [name + b': ' + value for name, value in SECURITY_HEADERS]
    return b'\r\n'.join([lines[0]] + kept + added) + b'\r\n\r\n'


# The page may load only its own files and talk only to its own server, and only this server's
# own pages may frame it.
CSP = (b"default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
       b"font-src 'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'self'")
SECURITY_HEADERS = ((b'Content-Security-Policy', CSP), (b'X-Frame-Options', b'SAMEORIGIN'),
                    (b'X-Content-Type-Options', b'nosniff'), (b'Referrer-Policy', b'no-referrer'))


def agent_line(working: bool, free: int, stopping: bool) -> bytes:
    """The answer to HAProxy's agent check: room left, full, or no conversation can start.

    Room is a plain "ready up": HAProxy reads an agent's maxconn as the server's whole limit,
    not the room left, so the limit stays the one the balancer's server line gives."""
    if not working:
        return b'down\n'
    if stopping or free <= 0:
        return b'drain\n'
    return b'ready up\n'


# The installed files a guest conversation reads.
TEMPLATES = ('Dorvish.Nam', 'Dorvish.dat')
