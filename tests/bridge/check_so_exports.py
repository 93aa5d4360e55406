#!/usr/bin/env python3
"""Checks the dynamic symbol table of librvxjava.so with nm -D --defined-only.

Usage: check_so_exports.py --nm NM --library librvxjava.so [--readelf READELF --needs-engine yes|no]

The library must define exactly the 21 JNI names a JVM looks up, the same
names rvxjava.dll exports, and nothing else: no internal C++ symbol may be
visible to, or interposed by, other libraries in the process. With
--needs-engine, librvx_txif.so must (the in-process flavour) or must not
(the remote flavour) be among its needed libraries.
"""
import argparse
import subprocess
import sys

from check_dll_tables import NATIVE_METHODS


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--readelf")
    parser.add_argument("--needs-engine", choices=("yes", "no"))
    args = parser.parse_args()

    table = subprocess.run([args.nm, "-D", "--defined-only", args.library], check=True,
                           capture_output=True, text=True).stdout
    # Lines are "address type name"; the name is the last field.
    defined = [line.split()[-1] for line in table.splitlines() if line.strip()]
    expected = set(NATIVE_METHODS)
    missing = sorted(expected - set(defined))
    extra = sorted(set(defined) - expected)
    for name in missing:
        print("missing: " + name)
    for name in extra:
        print("unexpected: " + name)
    print(f"{len(defined)} defined dynamic symbols, {len(expected)} expected")
    wrong_needs = False
    if args.needs_engine:
        dynamic = subprocess.run([args.readelf, "-d", args.library], check=True,
                                 capture_output=True, text=True).stdout
        needs = "[librvx_txif.so]" in dynamic
        wrong_needs = needs != (args.needs_engine == "yes")
        print(("needs" if needs else "does not need") + " librvx_txif.so")
    return 1 if missing or extra or wrong_needs else 0


if __name__ == "__main__":
    sys.exit(main())
