#!/usr/bin/env python3
"""Callers of a Dorvish TCP door, for tests/door/run.

  crowd  N callers connect at once; every one must be greeted (the start-up and the name
         question) while all are connected, then each answers, says BYE and must be said
         goodbye to. Prints how long the last one waited for its greeting.
  beyond more callers at once than the door's limit: the limit's worth are greeted, the rest
         held connected and greeted by nobody for a while; once the first ones leave, the rest
         are greeted in turn. With --refused, the rest must instead be closed within the
         wait, greeted by nobody. Prints what the callers beyond the limit saw, and when.
  idle   callers that misbehave against a door with an idle limit: some connect and send
         nothing, some send a flood of lines and never read. Every connection must be closed
         by the door within a bound well past the limit; prints when each kind was closed.

Prints its figures on lines starting "door:" and each violated expectation on a line
starting "FAIL:"; exits 1 if there was any. Every wait is bounded.
"""
import argparse
import asyncio
import os
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "farm"))
from load import GOODBYE, NAME_PROMPT, PENDING, PROMPT, Stream  # noqa: E402

CONNECT_TIMEOUT = 30.0
BYE_ATTEMPTS = 5

failures = 0


def line(text):
    print(f"door: {text}", flush=True)


def fail(text):
    global failures
    print(f"FAIL: {text}", flush=True)
    failures += 1


async def connect(address):
    return Stream(*await asyncio.wait_for(asyncio.open_connection(*address), CONNECT_TIMEOUT))


async def leave(s):
    """BYE until goodbye, answering a pending question; what went wrong, or None."""
    for _ in range(BYE_ATTEMPTS):
        await s.send(b"bye\r\n")
        got = await s.wait_for([GOODBYE, PENDING])
        if got == 0:
            return None if await s.read_to_end() == "closed" else "the connection stayed open after goodbye"
        if got != 1 or await s.wait_for([PROMPT]) != 0:
            return f"no answer to bye ({got})"
        await s.send(b"yes\r\n")
        if await s.wait_for([PROMPT]) != 0:
            return "no prompt after answering the pending question"
    return "never allowed to leave"


async def crowd(args):
    t0 = time.monotonic()
    greeted_at = [None] * args.callers
    everyone = asyncio.Event()
    count = [0]

    def settled():
        """One more caller greeted or given up on; the last of them lets everyone go on."""
        count[0] += 1
        if count[0] == args.callers:
            everyone.set()

    async def caller(i):
        try:
            s = await connect(args.address)
        except (OSError, asyncio.TimeoutError) as e:
            settled()
            return f"connecting: {e or 'timed out'}"
        try:
            got = await s.wait_for([NAME_PROMPT], args.greet_timeout)
            if got == 0:
                greeted_at[i] = time.monotonic() - t0
            settled()
            if got != 0:
                return f"not greeted: {got}"
            # Nobody answers until every caller has been greeted, so all are held at once.
            await asyncio.wait_for(everyone.wait(), args.greet_timeout + CONNECT_TIMEOUT)
            await s.send(b"yes\r\n")
            if await s.wait_for([b"- Greetings, "]) != 0 or await s.wait_for([PROMPT]) != 0:
                return "no greeting after yes"
            return await leave(s)
        finally:
            s.close()

    results = await asyncio.gather(*(caller(i) for i in range(args.callers)))
    for i, problem in enumerate(results):
        if problem:
            fail(f"caller {i}: {problem}")
    times = sorted(t for t in greeted_at if t is not None)
    line(f"{len(times)} of {args.callers} callers greeted while all were connected"
         + (f"; the last after {times[-1]:.2f} s, the median after {times[len(times) // 2]:.2f} s" if times else ""))
    line(f"{sum(1 for p in results if p is None)} of {args.callers} said goodbye to")


async def beyond(args):
    limit = int(args.limit)
    t0 = time.monotonic()
    streams = []
    for _ in range(args.callers):
        try:
            streams.append(await connect(args.address))
        except (OSError, asyncio.TimeoutError) as e:
            fail(f"connecting: {e or 'timed out'}")
            return
    connected = time.monotonic() - t0
    async def first_prompt(s):
        got = await s.wait_for([NAME_PROMPT], args.wait)
        return got, time.monotonic() - t0

    got = await asyncio.gather(*(first_prompt(s) for s in streams))
    greeted = [s for s, (g, _) in zip(streams, got) if g == 0]
    held = [s for s, (g, _) in zip(streams, got) if g == "timeout"]
    closed = [t for g, t in got if g == "closed"]
    line(f"{args.callers} callers connected within {connected:.2f} s at a door for {limit}: {len(greeted)} greeted, "
         f"{len(held)} connected but greeted by nobody for {args.wait:.0f} s, {len(closed)} closed"
         + (f" within {max(closed):.2f} s" if closed else ""))
    beyond = len(closed) if args.refused else len(held)
    if len(greeted) != limit or beyond != args.callers - limit:
        fail(f"{len(greeted)} greeted, {len(held)} held and {len(closed)} closed, with a limit of {limit}")
    if args.refused:
        for s in streams:
            s.close()
        return
    for s in greeted:
        s.close()
    # The places free as the first callers hang up; the others are greeted in turn.
    t1 = time.monotonic()
    later = await asyncio.gather(*(s.wait_for([NAME_PROMPT], CONNECT_TIMEOUT) for s in held))
    served = [s for s, g in zip(held, later) if g == 0]
    line(f"{len(served)} of {len(held)} held callers greeted within {time.monotonic() - t1:.2f} s of places freeing")
    if len(served) != len(held):
        fail(f"only {len(served)} of {len(held)} held callers were greeted once places freed")
    for s in held:
        s.close()


async def idle(args):
    t0 = time.monotonic()

    async def closed_after(s, flood):
        """Seconds from the start to the door closing this connection, or None."""
        if flood:
            # Lines the program answers, sent as fast as the door takes them, never reading.
            data = b"hello there\r\n" * 4096
            deadline = time.monotonic() + args.bound
            sock = s.writer.get_extra_info("socket")
            raw = socket.socket(fileno=os.dup(sock.fileno()))
            raw.setblocking(False)
            try:
                while time.monotonic() < deadline:
                    try:
                        raw.send(data)
                    except BlockingIOError:
                        await asyncio.sleep(0.05)
                    except OSError:
                        return time.monotonic() - t0
                return None
            finally:
                raw.close()
        if await s.read_to_end(args.bound) == "closed":
            return time.monotonic() - t0
        return None

    async def caller(flood):
        s = await connect(args.address)
        try:
            return await closed_after(s, flood)
        finally:
            s.close()

    kinds = [False] * args.silent + [True] * args.flooders
    results = await asyncio.gather(*(caller(k) for k in kinds))
    for name, flood in (("silent", False), ("flooding and never reading", True)):
        ends = sorted(r for r, k in zip(results, kinds) if k == flood and r is not None)
        total = sum(1 for k in kinds if k == flood)
        if len(ends) != total:
            fail(f"{total - len(ends)} of {total} {name} callers were not closed within {args.bound:.0f} s")
        if ends:
            line(f"{len(ends)} of {total} {name} callers closed after {ends[0]:.2f}-{ends[-1]:.2f} s "
                 f"(idle limit {args.limit:.0f} s)")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("mode", choices=["crowd", "beyond", "idle"])
    p.add_argument("--connect", required=True, help="ADDRESS:PORT of the door")
    p.add_argument("--callers", type=int, default=500, help="crowd: callers at once")
    p.add_argument("--greet-timeout", type=float, default=30.0, help="crowd: seconds for each greeting")
    p.add_argument("--wait", type=float, default=2.0, help="beyond: seconds the callers beyond the limit wait")
    p.add_argument("--refused", action="store_true", help="beyond: those beyond the limit must be closed")
    p.add_argument("--silent", type=int, default=10, help="idle: callers that send nothing")
    p.add_argument("--flooders", type=int, default=5, help="idle: callers that send and never read")
    p.add_argument("--limit", type=float, default=2.0, help="idle: the door's idle limit, for the printout; beyond: its limit")
    p.add_argument("--bound", type=float, default=30.0, help="idle: seconds within which each must be closed")
    args = p.parse_args()
    host, port = args.connect.rsplit(":", 1)
    args.address = (host, int(port))
    asyncio.run({"crowd": crowd, "beyond": beyond, "idle": idle}[args.mode](args))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
