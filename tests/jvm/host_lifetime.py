#!/usr/bin/env python3
"""Checks that no engine host outlives its JVM.

Usage: host_lifetime.py --java JAVA --class-path CP --library-path DIR
                        --engine-dir DIR --report FILE.xml
                        [--host NAME=COMMAND]...

For each host command (NAME=COMMAND, as quorvel.rvx.host takes it; an
empty COMMAND for the default host beside the bridge) and each way a JVM
ends (it calls System.exit, or it is killed with SIGKILL), runs
quorvel.rvx.tests.HostLifetime, which starts two hosts with the faulty test
engine, one of them hung in a call, and prints their process ids. Each of
those processes must be gone within 20 seconds after the JVM: ended, or at
most a zombie waiting for its new parent (the JVM, which started it, is gone).
Wine's own service processes, which a wine host may have started, linger by
design and are not among the ids. Writes one JUnit test case per run.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import JNI_WARNINGS  # noqa: E402


def alive(pid):
    """Whether the process runs: it exists and is no zombie."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


def run(args, host, mode):
    """Returns a list of problems of one run."""
    env = dict(os.environ)
    env["LD_LIBRARY_PATH"] = os.pathsep.join(p for p in (args.engine_dir, env.get("LD_LIBRARY_PATH")) if p)
    with tempfile.TemporaryDirectory() as folder:
        command = [args.java, "-Xcheck:jni", f"-Djava.library.path={args.library_path}",
                   "-Dquorvel.rvx.hosts=2", "-Dquorvel.rvx.timeout=0"]
        if host:
            command.append(f"-Dquorvel.rvx.host={host}")
        command += ["-cp", args.class_path, "quorvel.rvx.tests.HostLifetime", mode, folder]
        jvm = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True)
        hosts, output = [], []
        for line in jvm.stdout:
            output.append(line)
            if line.startswith("hosts "):
                hosts = [int(pid) for pid in line.split()[1:]]
                break
        if mode == "kill":
            jvm.send_signal(signal.SIGKILL)
        output += jvm.stdout.readlines()
        jvm.wait(timeout=60)
        problems = []
        if len(hosts) != 2:
            problems.append("the JVM did not report two hosts:\n" + "".join(output))
        if any(warning in line for line in output for warning in JNI_WARNINGS):
            problems.append("JNI warnings:\n" + "".join(output))
        deadline = time.monotonic() + 20
        while any(alive(pid) for pid in hosts) and time.monotonic() < deadline:
            time.sleep(0.1)
        problems += [f"host {pid} still runs 20 s after its JVM" for pid in hosts if alive(pid)]
        for pid in hosts:
            if alive(pid):
                os.kill(pid, signal.SIGKILL)
        return problems


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--class-path", "--library-path", "--engine-dir", "--report"):
        parser.add_argument(option, required=True)
    parser.add_argument("--host", action="append", default=[])
    args = parser.parse_args()

    suite = ET.Element("testsuite", name="host_lifetime")
    failures = 0
    for entry in args.host:
        name, _, host = entry.partition("=")
        for mode in ("exit", "kill"):
            case_name = f"{name} host after a JVM that {'exits' if mode == 'exit' else 'is killed'}"
            problems = run(args, host, mode)
            case = ET.SubElement(suite, "testcase", classname="host_lifetime", name=case_name)
            if problems:
                failures += 1
                ET.SubElement(case, "failure", message="; ".join(problems))
            print(("FAIL " if problems else "ok   ") + case_name)
            for problem in problems:
                print("     " + problem)
    suite.set("tests", str(len(suite)))
    suite.set("failures", str(failures))
    ET.ElementTree(suite).write(args.report, encoding="utf-8", xml_declaration=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
