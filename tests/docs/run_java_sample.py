#!/usr/bin/env python3
"""Runs the README's Java program as its reader would: in a real JVM under
-Xcheck:jni, from its source file, with rvx.jar on the class path and the
bridge on java.library.path, on a document of the demonstration engine.
Fails on a JNI warning, an exit code other than 0 or output other than
the expected.

Usage: run_java_sample.py --java JAVA --jar RVX_JAR --library-path DIR
                          --engine-dir DIR SOURCE DOCUMENT EXPECTED"""
import argparse
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import JNI_WARNINGS  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--jar", "--library-path", "--engine-dir"):
        parser.add_argument(option, required=True)
    parser.add_argument("source")
    parser.add_argument("document")
    parser.add_argument("expected")
    args = parser.parse_args()
    command = [args.java, "-Xcheck:jni", f"-Djava.library.path={args.library_path}",
               "-cp", args.jar, args.source, args.document]
    env = {"LD_LIBRARY_PATH": args.engine_dir, "PATH": "/usr/bin:/bin"}
    run = subprocess.run(command, env=env, capture_output=True, text=True, errors="replace")
    expected = Path(args.expected).read_text(encoding="utf-8")
    faults = []
    if run.returncode != 0:
        faults.append(f"exit code {run.returncode}")
    if any(warning in run.stdout + run.stderr for warning in JNI_WARNINGS):
        faults.append("a JNI warning")
    if run.stdout != expected:
        faults.append(f"output {run.stdout!r}, expected {expected!r}")
    for fault in faults:
        print(f"run_java_sample: {fault}")
    sys.stderr.write(run.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
