#!/usr/bin/env python3
"""Runs the JUnit 5 console launcher in a JVM with -Xcheck:jni.

Usage: run_junit.py --java JAVA --launcher JAR --class-path CP
                    --library-path DIRS --engine-dir DIR --reports DIR

The engine directory goes into LD_LIBRARY_PATH, so that the dependency of
rvxjava on librvx_txif.so resolves there. Any JNI warning fails the run; so
does a run that finds no tests, as when the class path misses the test
classes.
"""
import argparse
import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import run_java  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--launcher", "--class-path", "--library-path", "--engine-dir",
                   "--reports"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    os.makedirs(args.reports, exist_ok=True)
    command = [args.java, "-Xcheck:jni", f"-Djava.library.path={args.library_path}",
               "-jar", args.launcher, "--disable-banner", "--details=summary",
               "--fail-if-no-tests",
               "--class-path", args.class_path, "--scan-class-path",
               "--reports-dir", args.reports]
    return run_java(command, args.engine_dir)


if __name__ == "__main__":
    sys.exit(main())
