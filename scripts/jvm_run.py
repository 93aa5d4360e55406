"""Runs a JVM on rvxjava with a chosen engine and fails on JNI misuse.

The JVM reports JNI misuse found by -Xcheck:jni on its output and still
exits 0, so any such line fails the run. Used by the JVM tests and the
JVM benchmark.
"""
import os
import subprocess
import sys

JNI_WARNINGS = ("WARNING in native method", "WARNING: JNI local refs")


def run_java(command, engine_dir):
    """Runs command with engine_dir first in LD_LIBRARY_PATH, so that the
    dependency of rvxjava on librvx_txif.so resolves there, and echoes its
    output. Returns its exit code, or 1 when the output reports JNI misuse."""
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.pathsep.join(
        p for p in (engine_dir, env.get("LD_LIBRARY_PATH")) if p)
    run = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, errors="replace")
    sys.stdout.write(run.stdout)
    # A warning can start in the middle of a line that other output began.
    warnings = [line for line in run.stdout.splitlines()
                if any(warning in line for warning in JNI_WARNINGS)]
    if warnings:
        print(f"{len(warnings)} JNI warning(s), the first: {warnings[0]}")
        return 1
    return run.returncode
