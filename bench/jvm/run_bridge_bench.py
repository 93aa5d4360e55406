#!/usr/bin/env python3
"""Runs BridgeBench in a JVM on rvxjava and the benchmark's stand-in engine.

Usage: run_bridge_bench.py --java JAVA --class-path CP --library-path DIRS
                           --engine-dir DIR [--quick] [--out=FILE]

The engine directory goes first into LD_LIBRARY_PATH, so that rvxjava's
dependency librvx_txif.so resolves to the stand-in engine. A quick run goes
under -Xcheck:jni, and any JNI warning fails it; a full run goes without,
since the checks distort the timings.
"""
import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import run_java  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--class-path", "--library-path", "--engine-dir"):
        parser.add_argument(option, required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--out")
    args = parser.parse_args()

    command = [args.java, "-Xmx3g", f"-Djava.library.path={args.library_path}",
               "-cp", args.class_path]
    if args.quick:
        command.append("-Xcheck:jni")
    command.append("quorvel.rvx.bench.BridgeBench")
    if args.quick:
        command.append("--quick")
    if args.out:
        command.append(f"--out={args.out}")
    return run_java(command, args.engine_dir)


if __name__ == "__main__":
    sys.exit(main())
