#!/usr/bin/env python3
"""Runs BridgeBench in a JVM on rvxjava and the benchmark's stand-in engine.

Usage: run_bridge_bench.py --java JAVA --class-path CP --library-path DIRS
                           --engine-dir DIR [--quick] [--out=FILE]

The engine directory goes first into LD_LIBRARY_PATH, so that rvxjava's
dependency librvx_txif.so resolves to the stand-in engine. A quick run goes
under -Xcheck:jni, and any JNI warning on its output fails it; a full run
goes without, since the checks distort the timings.
"""
import argparse
import os
import subprocess
import sys

JNI_WARNINGS = ("WARNING in native method", "WARNING: JNI local refs")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--class-path", "--library-path", "--engine-dir"):
        parser.add_argument(option, required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--out")
    args = parser.parse_args()

    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.pathsep.join(
        p for p in (args.engine_dir, env.get("LD_LIBRARY_PATH")) if p)
    command = [args.java, "-Xmx3g", f"-Djava.library.path={args.library_path}",
               "-cp", args.class_path]
    if args.quick:
        command.append("-Xcheck:jni")
    command.append("quorvel.rvx.bench.BridgeBench")
    if args.quick:
        command.append("--quick")
    if args.out:
        command.append(f"--out={args.out}")
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace")
    sys.stdout.write(run.stdout)
    warnings = [line for line in run.stdout.splitlines()
                if any(warning in line for warning in JNI_WARNINGS)]
    if warnings:
        print(f"{len(warnings)} JNI warning(s), the first: {warnings[0]}")
        return 1
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
