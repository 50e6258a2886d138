# SPDX-License-Identifier: MIT
"""How a check fails, waits and ends.

A check fails by raising CheckFailed; run_check turns that into a message and
exit status 1. Waiting is always polling against a deadline, never a fixed pause.
"""

import sys
import time


class CheckFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def run_check(main):
    """Runs a check's main(): a failed check prints why and exits 1."""
    try:
        main()
    except CheckFailed as failed:
        print(f"FAILED: {failed}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)


# What wait_for does before each probe, and the errors that mean "read again": a
# reader of accessible trees adds its event pump and its library's error here.
_before_probe = []
_read_again = ()


def poll_with(before_probe, *read_again):
    """Has every wait_for call before_probe() first and retry on these errors."""
    global _read_again
    if before_probe not in _before_probe:
        _before_probe.append(before_probe)
    _read_again = tuple(dict.fromkeys(_read_again + read_again))


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Calls probe until it returns something true and returns that; fails at the deadline."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        for hook in _before_probe:
            hook()
        try:
            value = probe()
        except _read_again as error:  # what it reads changed under it: read again
            value, last = None, error
        if value:
            return value
        if value is not None:
            last = value
        if time.monotonic() >= deadline:
            raise CheckFailed(f"{what}: not within {timeout:g} s (last seen: {last!r})")
        time.sleep(interval)
