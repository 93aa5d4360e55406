#!/usr/bin/env python3
"""Runs the JUnit 5 console launcher in a JVM with -Xcheck:jni.

Usage: run_junit.py --java JAVA --launcher JAR --class-path CP
                    --library-path DIRS --engine-dir DIR --reports DIR
                    [--property NAME=VALUE]... [--include-tag TAG]...
                    [--exclude-tag TAG]... [--skip-unless-32-bit]

The engine directory goes into LD_LIBRARY_PATH, so that the dependency of
rvxjava (or of the engine's host) on librvx_txif.so resolves there. Each
--property becomes a system property of the JVM. Any JNI warning fails the
run; so does a run that finds no tests, as when the class path misses the
test classes. --skip-unless-32-bit skips the run, with exit status 77 and
the reason, where this machine cannot execute 32-bit code.
"""
import argparse
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import run_java  # noqa: E402

SKIPPED = 77


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--launcher", "--class-path", "--library-path", "--engine-dir",
                   "--reports"):
        parser.add_argument(option, required=True)
    for option in ("--property", "--include-tag", "--exclude-tag"):
        parser.add_argument(option, action="append", default=[])
    parser.add_argument("--skip-unless-32-bit", action="store_true")
    args = parser.parse_args()

    if args.skip_unless_32_bit and subprocess.run(
            ["/lib/ld-linux.so.2", "--version"], capture_output=True).returncode != 0:
        print("SKIPPED: this machine cannot execute 32-bit code, so no 32-bit host runs under wine")
        return SKIPPED
    os.makedirs(args.reports, exist_ok=True)
    command = [args.java, "-Xcheck:jni", f"-Djava.library.path={args.library_path}"]
    command += [f"-D{prop}" for prop in args.property]
    command += ["-jar", args.launcher, "--disable-banner", "--details=summary",
                "--fail-if-no-tests",
                "--class-path", args.class_path, "--scan-class-path",
                "--reports-dir", args.reports]
    command += [f"--include-tag={tag}" for tag in args.include_tag]
    command += [f"--exclude-tag={tag}" for tag in args.exclude_tag]
    return run_java(command, args.engine_dir)


if __name__ == "__main__":
    sys.exit(main())
