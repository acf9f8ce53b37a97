"""Unit tests of dorvish-web's rules (web/dorvish_web/rules.py), which need no network and no
aiohttp: the command line, the Origin check, the counting per address and per network, the
close-code table, the pacing of input and frames, the frame check and the read check.

    python3 -m unittest discover -s tests/web -p '*_test.py'
"""
import os
import sys
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, 'web'))

from dorvish_web import rules  # noqa: E402


class Clock:
    """A clock the test moves by hand."""

    def __init__(self) -> None:
        self.now = 1000.0

    def __call__(self) -> float:
        return self.now


def client_frame(payload: bytes, opcode: int = 2, fin: bool = True, masked: bool = True,
                 length: int | None = None, mask: bytes = b'\x01\x02\x03\x04') -> bytes:
    """A frame as a client sends it; `length` may announce more than `payload` holds."""
    size = len(payload) if length is None else length
    first = (0x80 if fin else 0) | opcode
    bit = 0x80 if masked else 0
    if size < 126:
        head = bytes([first, bit | size])
    elif size < 65536:
        head = bytes([first, bit | 126]) + size.to_bytes(2, 'big')
    else:
        head = bytes([first, bit | 127]) + size.to_bytes(8, 'big')
    if not masked:
        return head + payload
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


class ArgumentsTest(unittest.TestCase):
    def test_values_and_defaults(self):
        cases = [
            ([], {}, {'port': 8023, 'listen': '127.0.0.1', 'maxforks': 64, 'per_address': 8, 'idle': 1800,
                      'longest': 7200, 'memory_mib': 64, 'agent_port': None, 'user': None}),
            (['--port', '80', '--listen=[::1]'], {}, {'port': 80, 'listen': '::1'}),
            (['--maxforks', '4'], {}, {'maxforks': 4, 'per_address': 4}),  # per address never above all
            ([], {'DORVISH_WEB_IDLE': '60'}, {'idle': 60}),
            (['--idle', '5'], {'DORVISH_WEB_IDLE': 'junk'}, {'idle': 5}),  # the option wins
            (['--longest=30', '--memory', '16', '--agent-port', '9000', '--user', 'nobody'], {},
             {'longest': 30, 'memory_mib': 16, 'agent_port': 9000, 'user': 'nobody'}),
            (['--origin', 'HTTPS://Chat.Example.org:443', '--origin=http://[::1]:8080'], {},
             {'origins': ['https://chat.example.org', 'http://[::1]:8080']}),
        ]
        for args, environ, expected in cases:
            options = rules.parse_arguments(args, environ)
            for name, value in expected.items():
                self.assertEqual(getattr(options, name), value, (args, name))

    def test_refusals(self):
        cases = [
            (['--colour'], {}, "unknown argument '--colour' (see dorvish-web --help)"),
            (['--port'], {}, '--port needs a value (see dorvish-web --help)'),
            (['--port', '70000'], {}, "--port: '70000' is not a port number"),
            (['--agent-port=0'], {}, "--agent-port: '0' is not a port number"),
            (['--agent-port', '8023'], {}, '--agent-port: 8023 is the port of the page'),
            (['--maxforks=0'], {}, "--maxforks: '0' is not a positive number"),
            (['--longest', '2h'], {}, "--longest: '2h' is not a positive number of seconds"),
            (['--memory', '-1'], {}, "--memory: '-1' is not a positive number of MiB"),
            (['--user', '../x'], {}, "--user: '../x' is not a user name"),
            (['--listen='], {}, '--listen: empty address'),
            (['--origin', 'https://chat.example.org/path'], {},
             "--origin: 'https://chat.example.org/path' is not an origin such as https://chat.example.org"),
            ([], {'DORVISH_WEB_IDLE': '5m'}, "DORVISH_WEB_IDLE: '5m' is not a positive number of seconds"),
        ]
        for args, environ, message in cases:
            with self.assertRaises(rules.Refusal, msg=args) as caught:
                rules.parse_arguments(args, environ)
            self.assertEqual(str(caught.exception), message)

    def test_help_and_version_answer_before_anything_else_is_read(self):
        self.assertEqual(rules.parse_arguments(['--help', '--colour'], {}), 'help')
        self.assertEqual(rules.parse_arguments(['--version'], {'DORVISH_WEB_IDLE': 'x'}), 'version')


class OriginTest(unittest.TestCase):
    def test_origins_as_a_browser_sends_them(self):
        cases = [
            ('http://example.org:80', 'http://example.org'),
            ('https://example.org:443', 'https://example.org'),
            ('https://example.org:8443', 'https://example.org:8443'),
            ('http://[::1]:8023', 'http://[::1]:8023'),
            ('https://user@example.org', None),
            ('https://example.org/', None),
            ('ftp://example.org', None),
            ('https://example.org:0', None),
            ('null', None),
        ]
        for value, expected in cases:
            self.assertEqual(rules.parse_origin(value), expected, value)

    def test_own_origins_come_from_the_connection_never_the_host(self):
        cases = [
            ('127.0.0.1', 8023, '127.0.0.1', [], {'http://127.0.0.1:8023', 'http://localhost:8023'}),
            ('0.0.0.0', 80, '192.0.2.7', [], {'http://0.0.0.0', 'http://192.0.2.7'}),
            ('::', 8023, '::ffff:127.0.0.1', [], {'http://[::]:8023', 'http://127.0.0.1:8023', 'http://localhost:8023'}),
            ('127.0.0.1', 8023, None, ['https://chat.example.org'], {'http://127.0.0.1:8023', 'https://chat.example.org'}),
        ]
        for listen, port, local, extra, expected in cases:
            self.assertEqual(rules.own_origins(listen, port, local, extra), expected, (listen, local))


class CountingTest(unittest.TestCase):
    def test_sources_and_networks(self):
        cases = [
            ('192.0.2.7', '192.0.2.7', '192.0.2.0/24'),
            ('::ffff:192.0.2.7', '192.0.2.7', '192.0.2.0/24'),
            ('2001:db8:1:2:3:4:5:6', '2001:db8:1:2::/64', '2001:db8:1::/48'),
            ('fe80::1%eth0', 'fe80::/64', 'fe80::/48'),
            ('?', '?', '?'),
        ]
        for address, source, network in cases:
            self.assertEqual((rules.source_of(address), rules.network_of(address)), (source, network), address)

    def test_connections_per_address_per_network_and_in_all(self):
        connections = rules.Connections(most=10, per_address=2, per_network=3)
        steps = [
            ('192.0.2.1', True), ('192.0.2.1', True), ('192.0.2.1', False),  # the address is full
            ('192.0.2.2', True), ('192.0.2.3', False),  # so is its /24
            ('2001:db8:0:1::1', True), ('2001:db8:0:1::2', True), ('2001:db8:0:1::3', False),  # one /64
            ('2001:db8:0:2::1', True), ('2001:db8:0:3::1', False),  # one /48
            ('198.51.100.1', True), ('198.51.100.1', True), ('203.0.113.1', True), ('203.0.113.2', True),
            ('203.0.113.3', False),  # ten in all
        ]
        for address, opened in steps:
            self.assertEqual(connections.open(address), opened, address)
        connections.close('192.0.2.1')
        self.assertEqual(rules.connection_limits(rules.Options(maxforks=64, per_address=8)), (1280, 64, 128))
        self.assertTrue(connections.open('192.0.2.3'), 'a place given back is free again')
        for address in ('192.0.2.1', '192.0.2.2', '192.0.2.3', '2001:db8:0:1::1', '2001:db8:0:1::2',
                        '2001:db8:0:2::1', '198.51.100.1', '198.51.100.1', '203.0.113.1', '203.0.113.2'):
            connections.close(address)
        self.assertEqual((connections.addresses.by_key, connections.networks.by_key, connections.addresses.total),
                         ({}, {}, 0))


class CloseCodesTest(unittest.TestCase):
    def test_the_shipped_table_has_every_code_the_server_closes_with(self):
        codes = rules.load_close_codes(os.path.join(TOP, 'web', 'close_codes.json'))
        for why in rules.NEEDED_CODES:
            self.assertIn(why, codes)
            self.assertTrue(codes[why].reason)
            # A reason must fit a close frame with its code.
            self.assertLessEqual(len(codes[why].reason.encode()), 123, why)
        numbers = [code.code for code in codes.values()]
        self.assertEqual(len(numbers), len(set(numbers)))
        self.assertEqual({why: codes[why].code for why in ('goodbye', 'protocol', 'too-much-input', 'too-fast',
                                                             'longest', 'interrupted')},
                         {'goodbye': 1000, 'protocol': 1002, 'too-much-input': 4003, 'too-fast': 4004,
                          'longest': 4005, 'interrupted': 4006})

    def test_close_frame(self):
        self.assertEqual(rules.close_frame(4004, 'too fast'), b'\x88\x0a\x0f\xa4too fast')
        self.assertEqual(len(rules.close_frame(1002, 'x' * 300)), 2 + 125)


class PaceTest(unittest.TestCase):
    def test_bucket_gives_a_burst_then_its_rate(self):
        clock = Clock()
        bucket = rules.Bucket(burst=100, rate=10, clock=clock)
        self.assertEqual(bucket.delay(60), 0)  # a paste within the burst goes at once
        self.assertEqual(bucket.delay(40), 0)
        self.assertAlmostEqual(bucket.delay(20), 2.0)  # beyond it, at the rate
        self.assertAlmostEqual(bucket.delay(10), 3.0)
        clock.now += 3
        self.assertAlmostEqual(bucket.delay(0), 0.0)
        clock.now += 100
        self.assertEqual(bucket.until_full(), 0)  # never more than the burst
        self.assertTrue(bucket.take(100))
        self.assertFalse(bucket.take(1))

    def test_frames_over_the_pace_are_slowed_then_the_visitor_closed(self):
        clock = Clock()
        pace = rules.FramePace(clock, burst=10, rate=5, strikes=3)
        self.assertEqual(sum(pace.frame() for _ in range(20)), 10)
        self.assertFalse(pace.strike())
        self.assertAlmostEqual(pace.pause(), 2.0)
        clock.now += 2
        self.assertFalse(pace.strike())
        self.assertTrue(pace.strike(), 'a third strike soon after the others closes')
        # Strikes far apart are forgiven: a person pasting now and then is never closed.
        pace = rules.FramePace(clock, burst=10, rate=5, strikes=3)
        for _ in range(10):
            self.assertFalse(pace.strike())
            clock.now += 9

    def test_typing(self):
        cases = [(b'a', True), (b'\x08', True), (b'\r', True), (b'\x03', True), (b'\xe2\x80\x99', True),
                 (b'\x00', False), (b'\x1b', False), (b'\x00\x1b\x7f\x01', False), (b'', False)]
        for data, typing in cases:
            self.assertEqual(rules.is_typing(data), typing, data)


class FrameCheckTest(unittest.TestCase):
    def scan_all(self, data: bytes, check: rules.FrameCheck) -> int:
        return check.scan(data, lambda: True)

    def test_faults(self):
        cases = [
            ('an unmasked frame', client_frame(b'hi', masked=False), (1002, 'a frame from the page must be masked')),
            ('a long ping', client_frame(b'x' * 126, opcode=9), (1002, 'a control frame must be whole and short')),
            ('a fragmented ping', client_frame(b'x', opcode=9, fin=False), (1002, 'a control frame must be whole and short')),
            ('one frame over the limit', client_frame(b'', length=4097), (4003, 'too much input at once')),
            ('a frame announcing 200 MiB', client_frame(b'', length=200 << 20)[:14], (4003, 'too much input at once')),
            ('fragments over the limit together',
             client_frame(b'x' * 3000, fin=False) + client_frame(b'y' * 1097, opcode=0), (4003, 'too much input at once')),
            ('fragments within it', client_frame(b'x' * 3000, fin=False) + client_frame(b'y' * 1096, opcode=0), None),
            ('a ping between fragments', client_frame(b'x' * 3000, fin=False) + client_frame(b'', opcode=9) +
             client_frame(b'y' * 1096, opcode=0), None),
            ('two whole messages at the limit', client_frame(b'x' * 4096) * 2, None),
        ]
        for name, data, fault in cases:
            check = rules.FrameCheck()
            taken = self.scan_all(data, check)
            self.assertEqual(check.fault, fault, name)
            self.assertEqual(taken, 0 if fault else len(data), name)

    def test_frames_split_anywhere_read_the_same(self):
        data = client_frame(b'a' * 200) + client_frame(b'b' * 70000 + b'', length=70000)[:0] + \
            client_frame(b'pong!', opcode=10) + client_frame(b'x' * 10, fin=False) + client_frame(b'y', opcode=0)
        for size in (1, 2, 3, 7, 64, len(data)):
            check = rules.FrameCheck()
            for at in range(0, len(data), size):
                self.assertEqual(self.scan_all(data[at:at + size], check), len(data[at:at + size]))
            self.assertEqual((check.fault, check.frames, check.pongs), (None, 4, [b'pong!']), size)

    def test_a_frame_the_pace_refuses_waits_whole(self):
        data = client_frame(b'', opcode=9) * 5
        allowed = iter([True, True, False])
        check = rules.FrameCheck()
        taken = check.scan(data, lambda: next(allowed))
        self.assertEqual(taken, 2 * 6)  # two whole pings; the third not begun
        self.assertEqual(check.scan(data[taken:], lambda: True), 3 * 6)
        self.assertEqual(check.frames, 5)


class ReadCheckTest(unittest.TestCase):
    def test_a_ping_every_so_often_answered_only_by_its_token(self):
        tokens = iter([b'one', b'two'])
        check = rules.ReadCheck(lambda: next(tokens), every=100)
        self.assertIsNone(check.wrote(99))
        self.assertEqual(check.wrote(1), b'one')
        self.assertIsNone(check.wrote(500), 'one PING waits at a time')
        self.assertFalse(check.pong(b'forged'))
        self.assertTrue(check.pong(b'one'))
        self.assertFalse(check.pong(b'one'), 'answered once')
        self.assertEqual(check.wrote(100), b'two')


class ResponseHeadTest(unittest.TestCase):
    def test_every_head_names_only_dorvish_web_and_carries_the_security_headers(self):
        head = (b'HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nServer: Python/3.11 aiohttp/3.8.4\r\n'
                b'X-Frame-Options: DENY\r\nContent-Length: 5\r\n\r\n')
        lines = rules.security_head(head).split(b'\r\n')
        self.assertEqual(lines[0], b'HTTP/1.1 400 Bad Request')
        self.assertEqual(lines[-2:], [b'', b''])
        self.assertIn(b'Content-Length: 5', lines)
        self.assertEqual([line for line in lines if line.lower().startswith(b'server:')], [b'Server: dorvish-web'])
        for name, value in rules.SECURITY_HEADERS:
            self.assertEqual([line for line in lines if line.lower().startswith(name.lower() + b':')],
                             [name + b': ' + value])


class AgentTest(unittest.TestCase):
    def test_agent_lines(self):
        cases = [((True, 5, False), b'ready up\n'), ((True, 0, False), b'drain\n'),
                 ((True, 5, True), b'drain\n'), ((False, 5, False), b'down\n')]
        for args, line in cases:
            self.assertEqual(rules.agent_line(*args), line, args)


if __name__ == '__main__':
    unittest.main()
