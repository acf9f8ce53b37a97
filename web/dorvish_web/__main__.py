"""The dorvish-web command: `python3 -I -m dorvish_web [OPTIONS]` with the package's folder
on the path (P/bin/dorvish-web does that)."""
from __future__ import annotations

import asyncio
import logging
import os
import sys

from . import rules
from .rules import ME


def install_paths():
    """The program, the templates and the page, found from this package's real path."""
    from . import _paths
    here = os.path.dirname(os.path.realpath(__file__))
    prefix = os.path.normpath(os.path.join(here, _paths.PACKAGE_TO_PREFIX))
    program = os.path.join(prefix, _paths.PROGRAM_SUBDIR, 'dorvish')
    templates = os.path.join(prefix, _paths.TEMPLATE_SUBDIR)
    return _paths.VERSION, program, templates, os.path.join(templates, 'web')


def main(args: list[str] | None = None) -> None:
    try:
        options = rules.parse_arguments(sys.argv[1:] if args is None else args, dict(os.environ))
    except rules.Refusal as refusal:
        print(f'{ME}: {refusal}', file=sys.stderr)
        sys.exit(2)
    version, program, templates, page = install_paths()
    if options == 'help':
        print(rules.USAGE, end='')
        return
    if options == 'version':
        print(f'{ME} {version}')
        return
    try:
        from aiohttp.http_exceptions import HttpProcessingError
        from . import server
    except ImportError:
        print(f"{ME}: aiohttp is missing: install the package 'python3-aiohttp'", file=sys.stderr)
        sys.exit(2)

    class NoBadRequests(logging.Filter):
        """Keeps a malformed request out of the log: anyone can send one, as often as they like."""

        def filter(self, record: logging.LogRecord) -> bool:
            return not (record.exc_info and isinstance(record.exc_info[1], HttpProcessingError))

    logging.basicConfig(format=f'{ME}: %(message)s', level=logging.WARNING)
    logging.getLogger('aiohttp.server').addFilter(NoBadRequests())
    # aiohttp warns of every upgrade whose Sec-WebSocket-Protocol names a protocol we do not
    # speak, quoting the visitor's header: as much log as anyone cares to send.
    logging.getLogger('aiohttp.websocket').setLevel(logging.ERROR)
    if hasattr(asyncio, 'PidfdChildWatcher') and sys.version_info < (3, 12):
        # Children are reaped by the event loop itself, so a process group's id is known to be
        # ours for as long as its leader's exit has not been seen.
        asyncio.set_child_watcher(asyncio.PidfdChildWatcher())
    asyncio.run(server.serve(options, server.Install(program, templates, page)))


if __name__ == '__main__':
    main()
