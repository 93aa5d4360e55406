#!/usr/bin/env python3
"""Runs the Windows build of textstats under wine and the Linux build of the
same sources natively on the same inputs, and requires the same bytes on
standard output and standard error and the same exit status.

Usage: compare_with_native.py --wine LOADER --windows EXE --native EXE

Without a Linux build at EXE the comparison is skipped, with exit status 77.

The input is generated from a fixed seed: words of several scripts in random
case with punctuation, every kind of white space, carriage returns alone and
before line feeds, bytes 0x1A and 0, ill-formed UTF-8, and lines longer than
the reader's 16384-byte read-ahead; it has no final line feed. The same text, made well-formed, is also read as
UTF-16.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

SEED = 20240614
SKIPPED = 77  # the test's SKIP_RETURN_CODE


def generated_text(size):
    rng = random.Random(SEED)
    vocabulary = ["the", "The", "THE", "reader", "flow", "filter", "café", "Straße", "ελλάδα", "€uro",
                  "naïve", "日本語", "emoji😀", "don't", "co-op", "x", "a", "A", "and", "of"]
    odd = [b"\x1a", b"\x00", b"\xff", b"\x80", b"\xc0\xaf", b"\xed\xa0\x80", b"\xe2\x82", b"\xf4\x90\x80\x80"]
    spaces = [b" ", b" ", b" ", b"\t", b"\v", b"\f", b"\r", b"\r\n", b"\n", b"\n"]
    punctuation = [b"", b"", b"", b",", b".", b"!", b"\"", b"(", b")", b"--", b"'"]
    parts = []
    length = 0
    while length < size:
        if rng.random() < 0.0005:
            word = b"long" * rng.randint(5000, 30000)  # a line past the read-ahead
        elif rng.random() < 0.03:
            word = rng.choice(odd) + rng.choice(vocabulary).encode()
        else:
            word = rng.choice(vocabulary).encode()
        piece = rng.choice(punctuation) + word + rng.choice(punctuation) + rng.choice(spaces)
        parts.append(piece)
        length += len(piece)
    return b"".join(parts) + b"no final line feed"


def run(command, stdin_bytes, cwd):
    done = subprocess.run(command, input=stdin_bytes, capture_output=True, timeout=300, cwd=cwd)
    return done.returncode, done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--native", required=True)
    args = parser.parse_args()
    if not os.access(args.native, os.X_OK):
        print(f"SKIPPED: no Linux build of textstats at {args.native}: build the Linux tree "
              "first (scripts/test does) or set RVX_NATIVE_TREE")
        return SKIPPED

    print(f"seed {SEED}")
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        text = generated_text(3 << 20)
        with open(os.path.join(work, "input.txt"), "wb") as f:
            f.write(text)
        with open(os.path.join(work, "input16.txt"), "wb") as f:
            f.write(text.decode("utf-8", errors="replace").encode("utf-16"))
        cases = [
            ("standard input", [], text),
            ("UTF-16 with a byte-order mark", ["--utf16", "input16.txt"], b""),
            ("a named file and standard input", ["--top", "25", "input.txt", "-"], b"one more line\r\n"),
            ("a file that cannot be opened", ["input.txt", "no-such-file.txt"], b""),
        ]
        for title, arguments, stdin_bytes in cases:
            native = run([args.native] + arguments, stdin_bytes, work)
            windows = run([args.wine, args.windows] + arguments, stdin_bytes, work)
            same = native == windows
            print(f"{'same' if same else 'DIFFERENT'}: {title}: status {native[0]}, "
                  f"{len(native[1])} bytes of report, {len(native[2])} bytes of messages")
            if not same:
                failures += 1
                for name, index in (("status", 0), ("standard output", 1), ("standard error", 2)):
                    if native[index] != windows[index]:
                        print(f"  {name}: Linux {native[index]!r:.300}\n  {' ' * len(name)}  wine  {windows[index]!r:.300}")
    print(f"{len(cases) - failures} of {len(cases)} cases alike")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
