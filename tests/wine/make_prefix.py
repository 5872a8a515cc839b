# SPDX-License-Identifier: MIT
"""Makes the tier's Wine prefix (wineboot, then the recipe in wine_prefix.py), or with --end
ends its Wine processes. Made on an X server of its own, as wineboot may show a window, with
the machine's serial ports guarded, as in every case."""
import sys
import time

from wine_case import guard_serial_ports, parse_args, require_wine
from wine_prefix import Prefix
from xsession import Session


def main():
    args = parse_args(__doc__, extra=[("--end", {"action": "store_true"})])
    require_wine()
    guard_serial_ports()
    prefix = Prefix(args.prefix)
    started = time.monotonic()
    with Session(accessibility=False) as session:
        if args.end:
            prefix.end_session(session.env)
            return
        prefix.make(session.env, session.dir)
    print(f"prefix made in {time.monotonic() - started:.1f} s")


if __name__ == "__main__":
    sys.exit(main())
