#!/usr/bin/env python3
"""Load for a farm of Dorvish hosts behind HAProxy.

Holds many conversations at once through the balancer, each a short talk ending with BYE,
times every reply, and tells which host served each conversation: every host's name file
holds a name of its own, so the program's first question ("Are you NAME?") names the host.
It also reads HAProxy's stats socket. Three runs, one per mode:

  held  all conversations connect at once and wait at their first prompt until every one is
        there, then talk; all must end with "Goodbye!".
  lost  conversations start one after another; part way through, every process of one host's
        network namespace is killed at once. Its conversations must end with their connection
        closed, none may hang, and every conversation started after HAProxy marked the host
        down must be served by the other hosts.
  back  like held, after the lost host has come back: it must get conversations again.
  per-source
        many connections at once from one source address: as many as HAProxy's per-source
        limit are greeted, the rest are closed at once, and once they have gone a new one
        from that address is greeted again.
  full  one host filled to its limit (the others given no weight while it fills): while it
        is full HAProxy must keep it up and its conversations open, send every new caller to
        the other hosts, and afterwards every conversation, held or new, ends with "Goodbye!".
  broken
        conversations held on one host, then its word file moved away: HAProxy must drain it
        (its agent check fails, its health check does not), send every new caller elsewhere,
        and let the held ones talk on to "Goodbye!".
  vanish
        conversations held on one host, then its network gone: HAProxy must mark it down and
        close those conversations itself, before its idle timeout could.
With --avoid-server, held also checks that no conversation went to that host (one HAProxy
should have marked down). --sources spreads the callers over several source addresses, as
many people would come from, so that the per-source limit does not hold back the load.

Prints its figures on lines starting "farm:" and each violated expectation on a line starting
"FAIL:"; exits 1 if there was any. Every wait is bounded.
"""
import argparse
import asyncio
import math
import os
import signal
import socket
import subprocess
import sys
import time

# Lines of an ordinary conversation. None starts with Q or is BYE, so none ends it early.
LINES = [
    "hello there", "I feel sad today", "What time is it?", "TIME", "DATE",
    "My mother does not like me", "why?", "You are a machine!", "TIME AND DATE",
    "well, I think I love you",
]
PROMPT = b"\r\n\r\n>"            # the prompt for an ordinary line, after the two empty lines
NAME_QUESTION = b"- Are you "
NAME_PROMPT = b"? \r\n\r\n>>"    # the prompt that follows a question about the caller's name
GOODBYE = b"- Goodbye! See you later! \r\n"
PENDING = b"Please answer it before leaving."
BYE_ATTEMPTS = 5
READ_TIMEOUT = 20.0     # seconds for any one expected piece of output
CONNECT_TIMEOUT = 10.0
STATS_TIMEOUT = 5.0
KILL_SETTLE = 0.5       # seconds after a kill in which bytes already on their way may still arrive


class Stream:
    """A connection and everything received on it; waits for expected output."""

    def __init__(self, reader, writer):
        self.reader, self.writer = reader, writer
        self.buf = bytearray()
        self.pos = 0          # where the next search starts
        self.closed = False

    async def wait_for(self, needles, timeout=READ_TIMEOUT):
        """Index of the needle found first after the last match, 'closed' or 'timeout'."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while True:
            best = None
            for i, needle in enumerate(needles):
                at = self.buf.find(needle, self.pos)
                if at >= 0 and (best is None or at < best[1]):
                    best = (i, at)
            if best is not None:
                self.pos = best[1] + len(needles[best[0]])
                return best[0]
            if self.closed:
                return "closed"
            left = deadline - loop.time()
            if left <= 0:
                return "timeout"
            await self._read(left)

    async def read_to_end(self, timeout=READ_TIMEOUT):
        """'closed' once the other side has hung up, or 'timeout'."""
        loop = asyncio.get_running_loop()
        deadline = loop.time() + timeout
        while not self.closed:
            left = deadline - loop.time()
            if left <= 0:
                return "timeout"
            await self._read(left)
        return "closed"

    async def _read(self, timeout):
        try:
            data = await asyncio.wait_for(self.reader.read(4096), timeout)
        except asyncio.TimeoutError:
            return
        except OSError:
            data = b""
        if data:
            self.buf += data
        else:
            self.closed = True

    async def send(self, data):
        try:
            self.writer.write(data)
            await asyncio.wait_for(self.writer.drain(), READ_TIMEOUT)
        except (OSError, asyncio.TimeoutError):
            pass   # a closed or stuck connection shows in the next wait

    def close(self):
        self.writer.close()


class Conversation:
    def __init__(self, index):
        self.index = index
        self.started = None     # seconds since the run began, when the connection was made
        self.ended = None       # when it ended, however it ended
        self.host = None        # the host's name, from the first question
        self.outcome = None     # "goodbye", "closed" or "timeout"
        self.stage = ""         # what it was waiting for when it ended otherwise
        self.reply_times = []   # seconds from the Enter byte to the next prompt, per line
        self.offset = 0.0       # held: seconds to wait after the barrier before answering
        self.goodbye_at = None  # when "Goodbye!" arrived


def failed(conv, outcome, stage):
    conv.outcome, conv.stage = outcome, stage
    return conv


SOURCES = []   # the callers' source addresses, taken in turn; empty: the machine's choice


def open_from(address, index):
    """A connection to address, from the index-th source address when there are several."""
    local = (SOURCES[index % len(SOURCES)], 0) if SOURCES else None
    return asyncio.wait_for(asyncio.open_connection(*address, local_addr=local), CONNECT_TIMEOUT)


async def converse(conv, address, think, clock, at_prompt=None, go=None):
    """One caller from connecting to hanging up. at_prompt/go: a barrier before the first answer."""
    try:
        reader, writer = await open_from(address, conv.index)
    except (OSError, asyncio.TimeoutError) as e:
        conv.started = conv.ended = clock()
        return failed(conv, "closed", f"connecting ({e or 'timed out'})")
    conv.started = clock()
    s = Stream(reader, writer)
    try:
        return await talk(conv, s, think, clock, at_prompt, go)
    finally:
        conv.ended = clock()
        if at_prompt is not None:
            at_prompt.arrive(conv)   # one that ended early must not hold the others back
        s.close()


async def talk(conv, s, think, clock, at_prompt, go):
    got = await s.wait_for([NAME_QUESTION])
    if got != 0:
        return failed(conv, got, "the name question")
    start = s.pos
    got = await s.wait_for([NAME_PROMPT])
    if got != 0:
        return failed(conv, got, "the name question")
    conv.host = bytes(s.buf[start:s.pos - len(NAME_PROMPT)]).decode("ascii", "replace")
    if at_prompt is not None:
        at_prompt.arrive(conv)
        await go.wait()
        # Callers do not type in step: their first answers are spread over one pause.
        await asyncio.sleep(conv.offset)
    await s.send(b"yes\r\n")
    got = await s.wait_for([b"- Greetings, " + conv.host.encode() + b"! Whenever"])
    if got != 0:
        return failed(conv, got, "the greeting")
    got = await s.wait_for([PROMPT])
    if got != 0:
        return failed(conv, got, "the prompt after the greeting")
    for line in LINES:
        await asyncio.sleep(think)
        sent = time.perf_counter()
        await s.send(line.encode() + b"\r\n")
        got = await s.wait_for([PROMPT])
        if got != 0:
            return failed(conv, got, f"the answer to {line!r}")
        conv.reply_times.append(time.perf_counter() - sent)
    for _ in range(BYE_ATTEMPTS):
        await s.send(b"bye\r\n")
        got = await s.wait_for([GOODBYE, PENDING])
        if got == 0:
            conv.goodbye_at = clock()
            if await s.read_to_end() != "closed":
                return failed(conv, "timeout", "the connection to close after goodbye")
            conv.outcome = "goodbye"
            return conv
        if got != 1:
            return failed(conv, got, "the answer to bye")
        if await s.wait_for([PROMPT]) != 0:
            return failed(conv, "closed", "the prompt after the pending question")
        await s.send(b"yes\r\n")
        got = await s.wait_for([PROMPT])
        if got != 0:
            return failed(conv, got, "the prompt after answering the pending question")
    return failed(conv, "timeout", "leave: still held by a pending question after 5 byes")


class Barrier:
    """Counts conversations at their first prompt (or ended before it)."""

    def __init__(self, count):
        self.left = count
        self.arrived = set()
        self.all_there = asyncio.Event()

    def arrive(self, conv):
        if conv.index in self.arrived:
            return
        self.arrived.add(conv.index)
        self.left -= 1
        if self.left == 0:
            self.all_there.set()


def read_stats(path):
    """HAProxy's 'show stat': {(proxy, server): {field: value}}."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(STATS_TIMEOUT)
        sock.connect(path)
        sock.sendall(b"show stat\n")
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    rows = data.decode().splitlines()
    header = rows[0].lstrip("# ").split(",")
    stats = {}
    for row in rows[1:]:
        if row:
            fields = dict(zip(header, row.split(",")))
            stats[(fields["pxname"], fields["svname"])] = fields
    return stats


def stats_command(path, command):
    """One command to HAProxy's stats socket; its answer."""
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(STATS_TIMEOUT)
        sock.connect(path)
        sock.sendall(command.encode() + b"\n")
        data = b""
        while chunk := sock.recv(65536):
            data += chunk
    return data.decode()


def server_totals(stats, backend, servers):
    return {name: int(stats[(backend, name)]["stot"]) for name in servers}


def kill_namespace(netns):
    """SIGKILL every process in the network namespace at once, again while any is left."""
    killed = 0
    for _ in range(20):
        out = subprocess.run(["ip", "netns", "pids", netns], capture_output=True, text=True, timeout=10)
        pids = [int(p) for p in out.stdout.split()]
        if not pids:
            return killed
        for pid in pids:
            try:
                os.kill(pid, signal.SIGKILL)
                killed += 1
            except ProcessLookupError:
                pass
        time.sleep(0.05)
    return -1


def percentile(sorted_values, fraction):
    return sorted_values[max(0, math.ceil(fraction * len(sorted_values)) - 1)]


class Report:
    def __init__(self):
        self.failures = 0

    def line(self, text):
        print(f"farm: {text}", flush=True)

    def fail(self, text):
        print(f"FAIL: {text}", flush=True)
        self.failures += 1


def describe(conv):
    where = f" on {conv.host}" if conv.host else ""
    return f"conversation {conv.index}{where} (started at {conv.started:.2f} s)"


def spread_text(convs, names):
    counts = {name: sum(1 for c in convs if c.host == name) for name in names.values()}
    return ", ".join(f"{server} {counts[name]}" for server, name in names.items()), counts


def check_all_goodbye(report, convs):
    for c in convs:
        if c.outcome != "goodbye":
            report.fail(f"{describe(c)}: {c.outcome} while waiting for {c.stage}")


async def hold_at_first_prompt(args, convs, clock):
    """Starts the conversations and waits, bounded, until each is at its first prompt (or has
    ended); their tasks, and the event that lets them go on, their first answers spread over
    one pause."""
    for c in convs:
        c.offset = args.think * c.index / len(convs)
    barrier = Barrier(len(convs))
    go = asyncio.Event()
    tasks = [asyncio.create_task(converse(c, args.address, args.think, clock, barrier, go)) for c in convs]
    try:
        await asyncio.wait_for(barrier.all_there.wait(), READ_TIMEOUT + CONNECT_TIMEOUT)
    except asyncio.TimeoutError:
        pass
    return tasks, go


async def run_held(args, report, names):
    """All at once: connect, wait at the first prompt together, talk, leave."""
    loop = asyncio.get_running_loop()
    t0 = loop.time()
    clock = lambda: loop.time() - t0
    before = server_totals(read_stats(args.stats), args.backend, names)
    convs = [Conversation(i) for i in range(args.conversations)]
    tasks, go = await hold_at_first_prompt(args, convs, clock)
    at_prompt = sum(1 for c in convs if c.host is not None and c.outcome is None)
    held = read_stats(args.stats)[(args.frontend, "FRONTEND")]["scur"]
    go.set()
    await asyncio.wait_for(asyncio.gather(*tasks), args.run_timeout)
    after = server_totals(read_stats(args.stats), args.backend, names)

    report.line(f"{at_prompt} conversations held at once, each at its first prompt "
                f"(HAProxy's frontend held {held} connections then)")
    if at_prompt != len(convs):
        report.fail(f"only {at_prompt} of {len(convs)} conversations reached their first prompt together")
    check_all_goodbye(report, convs)
    goodbyes = sum(1 for c in convs if c.outcome == "goodbye")
    report.line(f'{goodbyes} of {len(convs)} ended with "Goodbye!"')
    times = sorted(t for c in convs for t in c.reply_times)
    if times:
        report.line(f"reply time per line over {len(times)} lines: median {percentile(times, 0.5) * 1000:.1f} ms, "
                    f"p99 {percentile(times, 0.99) * 1000:.1f} ms, max {times[-1] * 1000:.1f} ms")
    text, counts = spread_text(convs, names)
    totals = {s: after[s] - before[s] for s in names}
    report.line(f"spread over the hosts: {text} (HAProxy's counts: "
                + ", ".join(f"{s} {totals[s]}" for s in names) + ")")
    for server, name in names.items():
        if totals[server] != counts[name]:
            report.fail(f"HAProxy counted {totals[server]} conversations on {server}, its greetings {counts[name]}")
    return convs, counts


def report_kept_off(report, names, server, why, held, newcomers):
    """The conversations held on a server and the new ones that had to go elsewhere: where the
    new ones went, and that all of them ended with the goodbye."""
    text, counts = spread_text(newcomers, names)
    report.line(f"{len(newcomers)} new conversations meanwhile: {text}")
    if counts[names[server]]:
        report.fail(f"{counts[names[server]]} new conversations went to {server}, {why}")
    check_all_goodbye(report, held + newcomers)
    report.line(f'{sum(1 for c in held if c.outcome == "goodbye")} of {len(held)} held on {server} and '
                f'{sum(1 for c in newcomers if c.outcome == "goodbye")} of {len(newcomers)} new ended with "Goodbye!"')


async def hold_on(args, server, count, names, clock):
    """count conversations held at their first prompt on one server: the others are given no
    weight while they connect, and their weight back once all are there."""
    others = [s for s in names if s != server]
    for s in others:
        stats_command(args.stats, f"set weight {args.backend}/{s} 0")
    held = [Conversation(i) for i in range(count)]
    try:
        tasks, go = await hold_at_first_prompt(args, held, clock)
    finally:
        for s in others:
            stats_command(args.stats, f"set weight {args.backend}/{s} 1")
    return held, tasks, go


async def run_vanish(args, report, names):
    """Conversations held on a host whose network then goes (its link down: no reset, no
    answer), each typing once after: HAProxy must mark it down and end those conversations
    itself, well before its idle timeout would."""
    loop = asyncio.get_running_loop()
    t0 = loop.time()
    clock = lambda: loop.time() - t0
    gone = args.vanish_server
    streams = []
    others = [s for s in names if s != gone]
    for s in others:
        stats_command(args.stats, f"set weight {args.backend}/{s} 0")
    try:
        for i in range(args.vanish_held):
            st = Stream(*await open_from(args.address, i))
            if await st.wait_for([NAME_PROMPT]) == 0:
                streams.append(st)
    finally:
        for s in others:
            stats_command(args.stats, f"set weight {args.backend}/{s} 1")
    subprocess.run(["ip", "-n", args.vanish_netns, "link", "set", "eth0", "down"], check=True, timeout=10)
    lost = clock()
    for st in streams:
        await st.send(b"yes\r\n")   # the last byte HAProxy sees: its idle timer starts again here
    down_at = None

    async def watch():
        nonlocal down_at
        while down_at is None and clock() - lost < args.down_timeout:
            if read_stats(args.stats)[(args.backend, gone)]["status"].startswith("DOWN"):
                down_at = clock() - lost
            await asyncio.sleep(0.05)

    async def closed(st):
        return clock() - lost if await st.read_to_end(args.down_timeout + 10) == "closed" else None

    results = await asyncio.gather(watch(), *(closed(st) for st in streams))
    ends = sorted(t for t in results[1:] if t is not None)
    subprocess.run(["ip", "-n", args.vanish_netns, "link", "set", "eth0", "up"], check=True, timeout=10)
    for st in streams:
        st.close()
    report.line(f"{len(streams)} conversations held on {gone}, then its network gone: HAProxy marked it down "
                + (f"{down_at:.2f} s later" if down_at is not None else "never")
                + (f"; it closed {len(ends)} of them {ends[0]:.2f}-{ends[-1]:.2f} s after the loss" if ends else "")
                + f" (idle timeout {args.idle:.0f} s)")
    if down_at is None or len(ends) != len(streams) or len(streams) != args.vanish_held:
        report.fail(f"a vanished host: down after {down_at}, {len(ends)} of {len(streams)} held conversations closed")
    elif ends[-1] >= args.idle or ends[0] < down_at - 0.5:
        report.fail(f"the conversations were closed {ends[0]:.2f}-{ends[-1]:.2f} s after the loss, not when the "
                    f"host was marked down ({down_at:.2f} s): by the idle timeout, not by shutdown-sessions")


async def run_broken(args, report, names):
    """Conversations held on a host whose program then cannot start (its word file moved
    away): HAProxy drains it, its conversations go on to the goodbye, new ones go elsewhere."""
    loop = asyncio.get_running_loop()
    t0 = loop.time()
    clock = lambda: loop.time() - t0
    broken = args.broken_server
    held, tasks, go = await hold_on(args, broken, args.broken_held, names, clock)
    on_broken = sum(1 for c in held if c.host == names[broken] and c.outcome is None)
    os.rename(args.broken_file, args.broken_file + ".away")
    try:
        moved = clock()
        state = None
        while clock() - moved < args.down_timeout:
            state = read_stats(args.stats)[(args.backend, broken)]["status"]
            if state != "UP":
                break
            await asyncio.sleep(0.05)
        drained = clock() - moved
        # The held ones talk on while the new ones come.
        go.set()
        newcomers = [Conversation(len(held) + i) for i in range(args.conversations)]
        await asyncio.wait_for(asyncio.gather(*tasks, *(converse(c, args.address, args.think, clock)
                                                        for c in newcomers)), args.run_timeout)
    finally:
        os.rename(args.broken_file + ".away", args.broken_file)
    report.line(f"{on_broken} conversations held on {broken}, then its word file moved away: "
                f"HAProxy showed it {state!r} {drained:.2f} s later")
    if state != "DRAIN (agent)":
        report.fail(f"{broken} was {state!r}, not drained by its agent, once its program could not start")
    report_kept_off(report, names, broken, "whose program cannot start", held, newcomers)


async def run_full(args, report, names):
    """One host at its limit, held quiet at the first prompt, while new callers come."""
    loop = asyncio.get_running_loop()
    t0 = loop.time()
    clock = lambda: loop.time() - t0
    full = args.full_server
    held, tasks, go = await hold_on(args, full, args.full_limit, names, clock)
    on_full = sum(1 for c in held if c.host == names[full] and c.outcome is None)
    filled_at = clock()
    # New callers while the host stays full; meanwhile its state is read every 50 ms, for
    # longer than the checks would take to mark it down (two failed ones a second apart).
    newcomers = [Conversation(len(held) + i) for i in range(args.conversations)]
    new_tasks = [asyncio.create_task(converse(c, args.address, args.think, clock)) for c in newcomers]
    seen, sessions = set(), set()
    while clock() - filled_at < args.hold:
        row = read_stats(args.stats)[(args.backend, full)]
        seen.add(row["status"])
        sessions.add(int(row["scur"]))
        await asyncio.sleep(0.05)
    await asyncio.wait_for(asyncio.gather(*new_tasks), args.run_timeout)
    row = read_stats(args.stats)[(args.backend, full)]
    go.set()
    await asyncio.wait_for(asyncio.gather(*tasks), args.run_timeout)

    report.line(f"{full} filled to its limit: {on_full} of {args.full_limit} conversations held there at once, "
                f"quiet at their first prompt for {args.hold:.1f} s")
    if on_full != args.full_limit:
        report.fail(f"only {on_full} of {args.full_limit} held conversations were on {full}")
    report.line(f"{full} while full: states seen {sorted(seen)}, its conversations {min(sessions)}-{max(sessions)}, "
                f"its last checks: {row['check_status']} (health), {row.get('agent_status', '?')} (agent)")
    if seen != {"UP"}:
        report.fail(f"{full} was not kept up while full: HAProxy showed {sorted(seen)}")
    report_kept_off(report, names, full, "which was full", held, newcomers)


async def watch_down(args, server, clock):
    """Seconds since the run began when HAProxy first shows the server as down."""
    loop = asyncio.get_running_loop()
    deadline = loop.time() + args.down_timeout
    while loop.time() < deadline:
        status = read_stats(args.stats)[(args.backend, server)]["status"]
        if status.startswith("DOWN"):
            return clock()
        await asyncio.sleep(0.05)
    return None


async def run_lost(args, report, names):
    """Conversations start one after another; one host's processes are killed part way."""
    loop = asyncio.get_running_loop()
    t0 = loop.time()
    clock = lambda: loop.time() - t0
    lost_server = args.kill_server
    lost_name = names[lost_server]
    convs = [Conversation(i) for i in range(args.conversations)]
    tasks = []

    async def start_all():
        for c in convs:
            tasks.append(asyncio.create_task(converse(c, args.address, args.think, clock)))
            await asyncio.sleep(args.spacing)

    starter = asyncio.create_task(start_all())
    await asyncio.sleep(args.kill_after)
    on_lost_at_kill = sum(1 for c in convs if c.host == lost_name and c.outcome is None)
    t_kill = clock()
    killed = await loop.run_in_executor(None, kill_namespace, args.kill_netns)
    t_down = await watch_down(args, lost_server, clock)
    await starter
    await asyncio.wait_for(asyncio.gather(*tasks), args.run_timeout)

    if killed < 0:
        report.fail(f"processes in {args.kill_netns} survived 20 rounds of SIGKILL")
    report.line(f"{lost_server} lost at {t_kill:.2f} s ({killed} processes killed at once, "
                f"{on_lost_at_kill} conversations in progress on it)")
    if t_down is None:
        report.fail(f"HAProxy did not mark {lost_server} down within {args.down_timeout:.0f} s of its loss")
        t_down = math.inf
    else:
        report.line(f"HAProxy marked {lost_server} down {t_down - t_kill:.2f} s after its loss")
    cut = [c for c in convs if c.outcome != "goodbye"]
    for c in convs:
        if c.outcome == "timeout":
            report.fail(f"{describe(c)} hung: nothing came while waiting for {c.stage}")
        elif c.outcome != "goodbye" and c.host not in (lost_name, None):
            report.fail(f"{describe(c)} on a host still up ended early: {c.outcome} while waiting for {c.stage}")
        elif c.outcome != "goodbye" and c.started > t_down:
            report.fail(f"{describe(c)} started after {lost_server} was marked down and was not served: "
                        f"{c.outcome} while waiting for {c.stage}")
        # Any other that ended early was held by the lost host, or sent to it in the moment
        # before HAProxy marked it down: its connection was closed, which is what a loss does.
        if c.host == lost_name and c.goodbye_at is not None and c.goodbye_at > t_kill + KILL_SETTLE:
            report.fail(f"{describe(c)} was said goodbye to {c.goodbye_at - t_kill:.2f} s after its host was lost")
        if c.host == lost_name and c.started > t_down:
            report.fail(f"{describe(c)} started after {lost_server} was marked down but was sent to it")
    if on_lost_at_kill == 0:
        report.fail(f"no conversation was in progress on {lost_server} when it was lost: nothing was tested")
    after_down = [c for c in convs if c.started > t_down]
    if not after_down:
        report.fail(f"no conversation started after {lost_server} was marked down: nothing was tested")
    goodbyes = len(convs) - len(cut)
    slowest_close = max((c.ended - t_kill for c in cut), default=0.0)
    report.line(f'with a host lost, {goodbyes} of {len(convs)} ended with "Goodbye!"; {len(cut)} ended with '
                f"their connection closed by the loss, the last {slowest_close:.2f} s after it")
    text, _ = spread_text(after_down, names)
    report.line(f"{len(after_down)} started after {lost_server} was marked down, served by: {text}")
    return convs


async def run_per_source(args, report):
    """Connections at once from one address: the limit's worth greeted, the rest closed."""
    loop = asyncio.get_running_loop()
    SOURCES[:] = [args.one_source]
    streams = []
    for i in range(args.conversations):
        try:
            streams.append(Stream(*await open_from(args.address, 0)))
        except (OSError, asyncio.TimeoutError):
            streams.append(None)
    t0 = loop.time()

    async def first_prompt(s):
        if s is None:
            return "closed", 0.0
        got = await s.wait_for([NAME_PROMPT])
        return got, loop.time() - t0

    results = await asyncio.gather(*(first_prompt(s) for s in streams))
    greeted = sum(1 for got, _ in results if got == 0)
    refused = [t for got, t in results if got == "closed"]
    report.line(f"{args.conversations} connections at once from {args.one_source}: {greeted} greeted, "
                f"{len(refused)} closed" + (f" within {max(refused):.2f} s" if refused else "")
                + f" (per-source limit {args.per_source_limit})")
    if greeted != args.per_source_limit or len(refused) != args.conversations - args.per_source_limit:
        report.fail(f"from one address {greeted} were greeted and {len(refused)} closed; "
                    f"the limit is {args.per_source_limit}")
    for s in streams:
        if s is not None:
            s.close()
    # The places come back as the connections go.
    await asyncio.sleep(0.5)
    s = Stream(*await open_from(args.address, 0))
    got = await s.wait_for([NAME_PROMPT])
    s.close()
    if got != 0:
        report.fail(f"after the others hung up, a new connection from {args.one_source} was not greeted ({got})")
    else:
        report.line(f"after they hung up, a new connection from {args.one_source} was greeted")


async def main_async(args):
    report = Report()
    names = dict(pair.split("=", 1) for pair in args.hosts.split(","))   # server -> host's name
    if args.mode == "held":
        _, counts = await run_held(args, report, names)
        if args.avoid_server:
            avoided = counts[names[args.avoid_server]]
            if avoided:
                report.fail(f"{avoided} conversations went to {args.avoid_server}, which should be down")
            else:
                report.line(f"none went to {args.avoid_server}")
    elif args.mode == "per-source":
        await run_per_source(args, report)
    elif args.mode == "full":
        await run_full(args, report, names)
    elif args.mode == "broken":
        await run_broken(args, report, names)
    elif args.mode == "vanish":
        await run_vanish(args, report, names)
    elif args.mode == "back":
        _, counts = await run_held(args, report, names)
        if counts[names[args.back_server]] == 0:
            report.fail(f"{args.back_server} is back but no new conversation reached it")
        else:
            report.line(f"{args.back_server} is back and served {counts[names[args.back_server]]} "
                        f"of {args.conversations} new conversations")
    else:
        await run_lost(args, report, names)
    return report.failures


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("mode", choices=["held", "lost", "back", "per-source", "full", "broken", "vanish"])
    p.add_argument("--connect", required=True, help="ADDRESS:PORT of the balancer")
    p.add_argument("--stats", required=True, help="HAProxy's stats socket")
    p.add_argument("--hosts", required=True, help="SERVER=NAME,... : the name in each host's name file")
    p.add_argument("--frontend", default="dorvish_tcp")
    p.add_argument("--backend", default="dorvish_tcp_hosts")
    p.add_argument("--conversations", type=int, default=300)
    p.add_argument("--think", type=float, default=0.1, help="seconds between a prompt and the next line")
    p.add_argument("--spacing", type=float, default=0.02, help="lost: seconds between two starts")
    p.add_argument("--kill-after", type=float, default=2.0, help="lost: seconds from the first start")
    p.add_argument("--kill-server", help="lost: the server whose host is lost")
    p.add_argument("--kill-netns", help="lost: that host's network namespace")
    p.add_argument("--back-server", help="back: the server that came back")
    p.add_argument("--avoid-server", help="held: a server that must get no conversation")
    p.add_argument("--full-server", help="full: the server filled to its limit")
    p.add_argument("--full-limit", type=int, default=150, help="full: that host's limit")
    p.add_argument("--hold", type=float, default=4.0, help="full: seconds it is held full")
    p.add_argument("--broken-server", help="broken: the server whose program is made unable to start")
    p.add_argument("--broken-file", help="broken: the file moved away for that (and back after)")
    p.add_argument("--broken-held", type=int, default=10, help="broken: conversations held there meanwhile")
    p.add_argument("--vanish-server", help="vanish: the server whose network goes")
    p.add_argument("--vanish-netns", help="vanish: that host's network namespace")
    p.add_argument("--vanish-held", type=int, default=10, help="vanish: conversations held there")
    p.add_argument("--idle", type=float, default=5.0, help="vanish: HAProxy's idle timeout here, in seconds")
    p.add_argument("--sources", default="", help="source addresses to spread the callers over, comma-separated")
    p.add_argument("--one-source", help="per-source: the one source address")
    p.add_argument("--per-source-limit", type=int, default=8, help="per-source: HAProxy's limit")
    p.add_argument("--down-timeout", type=float, default=15.0)
    p.add_argument("--run-timeout", type=float, default=120.0)
    args = p.parse_args()
    host, port = args.connect.rsplit(":", 1)
    args.address = (host, int(port))
    SOURCES[:] = [a for a in args.sources.split(",") if a]
    try:
        failures = asyncio.run(main_async(args))
    except asyncio.TimeoutError:
        print(f"FAIL: the {args.mode} run did not end within {args.run_timeout:.0f} s", flush=True)
        failures = 1
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
