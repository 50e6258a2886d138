#!/usr/bin/env python3
"""check_input_method.py through ibus with Mozc, as GNOME sets it up.

    check_input_method_ibus.py PROGRAM [--screenshot FILE] [--hint-screenshot FILE]
"""

from check_input_method import main
from desktop import run_check

if __name__ == "__main__":
    run_check(lambda: main("ibus", __file__))
