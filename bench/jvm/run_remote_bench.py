#!/usr/bin/env python3
"""Runs RemoteBench in five JVMs and merges their results into one file.

Usage: run_remote_bench.py --java JAVA --class-path CP --in-process-library DIR
                           --remote-library DIR --faulty-engine-dir DIR --demo-engine-dir DIR
                           --faulty-wine-host COMMAND --demo-wine-host COMMAND
                           --data DIR [--quick] [--out=FILE]

The calls (text and stream) with the faulty test engine: on the in-process
flavour of rvxjava (the engine's folder first in LD_LIBRARY_PATH), on the
remote flavour with its Linux rvxhost bound to the same engine, and on the
remote flavour with the host command for wine (rvxhost.exe beside the
engine's DLL). The documents with the demonstration engine: with a Linux
rvxhost and under wine. Each remote JVM has a pool of 2 hosts. A quick run
goes under -Xcheck:jni, and any JNI warning fails it.
"""
import argparse
import json
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
from jvm_run import run_java  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    for option in ("--java", "--class-path", "--in-process-library", "--remote-library",
                   "--faulty-engine-dir", "--demo-engine-dir", "--faulty-wine-host",
                   "--demo-wine-host", "--data"):
        parser.add_argument(option, required=True)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--out")
    args = parser.parse_args()

    in_process = [f"-Djava.library.path={args.in_process_library}"]
    remote = [f"-Djava.library.path={args.remote_library}", "-Dquorvel.rvx.hosts=2"]
    runs = [  # role, work, engine folder, JVM options
        ("in-process", "calls", args.faulty_engine_dir, in_process),
        ("linux", "calls", args.faulty_engine_dir, remote),
        ("wine", "calls", args.faulty_engine_dir, remote + [f"-Dquorvel.rvx.host={args.faulty_wine_host}"]),
        ("linux", "documents", args.demo_engine_dir, remote),
        ("wine", "documents", args.demo_engine_dir, remote + [f"-Dquorvel.rvx.host={args.demo_wine_host}"]),
    ]
    merged = {"context": {"executable": "RemoteBench"}, "benchmarks": []}
    with tempfile.TemporaryDirectory() as folder:
        for role, work, engine_dir, options in runs:
            out = Path(folder) / f"{role}-{work}.json"
            command = [args.java, "-Xmx1g"] + options + (["-Xcheck:jni"] if args.quick else [])
            command += ["-cp", args.class_path, "quorvel.rvx.bench.RemoteBench", f"--role={role}",
                        f"--work={work}", f"--data={args.data}", f"--out={out}"]
            command += ["--quick"] if args.quick else []
            status = run_java(command, engine_dir)
            if status != 0:
                print(f"RemoteBench --role={role} --work={work} failed with status {status}")
                return status
            merged["benchmarks"] += json.loads(out.read_text())["benchmarks"]
    text = json.dumps(merged, indent=1)
    if args.out:
        Path(args.out).write_text(text)
    else:
        print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
