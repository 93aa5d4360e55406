#!/usr/bin/env python3
"""Checks the release of one build tree as its users meet it.

Usage:
  check_release.py cpp  --build DIR --work DIR --version V --target T --config C
                        --pointer-size 4|8 [--windows]
                        --cmake CMAKE --cpack CPACK --generator G --make-program P
                        [--toolchain FILE] [--emulator CMD] --report FILE.xml
  check_release.py java --build DIR --work DIR --cmake CMAKE --java JAVA
                        --engine-dir DIR [--win32-engine-dir DIR] --report FILE.xml

cpp: installs the tree into prefixes under the work folder (each component
alone, then everything), packs its archive with CPack, and checks that
- each component holds exactly its files: every header of ruz/base and frame
  (the dialogs only on Windows), the library, the entries' objects and the
  package files for cccbase; the bridge and the jar, which holds every Java
  class, the remote flavour and its host (and on Linux the 32-bit Windows
  host) for rvxjava; nothing else, so nothing of the tests, benchmarks,
  examples or engines;
- the archive is named rvx-V-T, unpacks into a folder of that name and holds
  what the install holds;
- find_package accepts the versions it must and refuses the others (a higher
  minor or another major version, another pointer size), and its targets
  carry the include folder, the C++ standard and on Windows user32;
- the program of report/ configures, builds and runs against the install.
java: installs the rvxjava component alone and runs java/FirstLine.java on it
with -Xcheck:jni, once finding the engine through LD_LIBRARY_PATH and once
loading it first; then on the remote flavour in remote/, with the host
beside it binding the engine, and (given --win32-engine-dir, the folder of
a 32-bit engine DLL) with remote/win32/rvxhost.exe under wine.
Writes one JUnit test case per check and exits non-zero on any failure.
"""
import argparse
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tarfile
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parents[1]
sys.path.insert(0, str(SOURCE / "scripts"))
from jvm_run import run_java  # noqa: E402

INPUT = "lines.txt"
REPORT = "lines.txt: 6 lines, the longest is line 5 with 84 characters"
JAVA_REPORT = "Plain text, ASCII: Every line of this file is counted by the report."


class CheckFailed(Exception):
    pass


def run(command, cwd=None):
    """Runs command; returns its output, or raises CheckFailed with it."""
    done = subprocess.run([str(c) for c in command], cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")
    if done.returncode != 0:
        raise CheckFailed(f"{Path(str(command[0])).name} exited {done.returncode}:\n{done.stdout}")
    return done.stdout


def listing(folder):
    return {p.relative_to(folder).as_posix() for p in folder.rglob("*") if not p.is_dir()}


def compare(found, expected, what):
    problems = [f"{what} lacks {name}" for name in sorted(expected - found)]
    problems += [f"{what} has unexpected {name}" for name in sorted(found - expected)]
    if problems:
        raise CheckFailed("\n".join(problems))


class Release:
    def __init__(self, args):
        self.args = args
        self.work = Path(args.work)
        self.stage = self.work / "stage"

    def install(self, prefix, component=None):
        shutil.rmtree(prefix, ignore_errors=True)
        command = [self.args.cmake, "--install", self.args.build, "--prefix", prefix]
        if component:
            command += ["--component", component]
        run(command)
        return listing(prefix)

    # --- what each component holds ----------------------------------------

    def expected_cccbase(self):
        windows = self.args.windows
        names = {f"include/ruz/base/{h.name}" for h in (SOURCE / "ruz/base").glob("*.h")}
        names |= {f"include/frame/{h.name}" for h in (SOURCE / "frame").glob("*.h")
                  if windows or h.name != "dialog.h"}
        names.add("lib/libcccbase.a")
        package = "lib/cmake/cccbase/cccbase-"
        names |= {package + "config.cmake", package + "config-version.cmake",
                  package + "targets.cmake", package + f"targets-{self.args.config.lower()}.cmake"}
        return names

    def expected_entries(self):
        sources = ["consoleentry.cpp"] + (["winentry.cpp"] if self.args.windows else [])
        suffix = ".obj" if self.args.windows else ".o"
        return sorted(source + suffix for source in sources)

    def check_cccbase_component(self):
        found = self.install(self.work / "component-cccbase", "cccbase")
        entries = {name for name in found if name.startswith("lib/cccbase/")}
        if sorted(Path(name).name for name in entries) != self.expected_entries():
            raise CheckFailed(f"entry objects {sorted(entries)}, expected {self.expected_entries()}")
        compare(found - entries, self.expected_cccbase(), "component cccbase")

    def expected_rvxjava(self):
        if self.args.windows:
            return {"bin/rvxjava.dll", "share/java/rvx.jar", "remote/rvxjava.dll", "remote/rvxhost.exe"}
        return {"lib/librvxjava.so", "share/java/rvx.jar", "remote/librvxjava.so", "remote/rvxhost",
                "remote/win32/rvxhost.exe"}

    def check_rvxjava_component(self):
        found = self.install(self.work / "component-rvxjava", "rvxjava")
        compare(found, self.expected_rvxjava(), "component rvxjava")
        with zipfile.ZipFile(self.work / "component-rvxjava/share/java/rvx.jar") as jar:
            classes = set(jar.namelist())
        expected = {p.relative_to(SOURCE / "java").with_suffix(".class").as_posix()
                    for p in (SOURCE / "java").rglob("*.java")}
        compare({name for name in classes if name.endswith(".class") and "$" not in name},
                expected, "rvx.jar")

    def check_full_install(self):
        found = self.install(self.stage)
        components = (listing(self.work / "component-cccbase")
                      | listing(self.work / "component-rvxjava"))
        compare(found, components, "the install")

    # --- the archive --------------------------------------------------------

    def check_archive(self):
        out = self.work / "archive"
        shutil.rmtree(out, ignore_errors=True)
        run([self.args.cpack, "-B", out], cwd=self.args.build)
        top = f"rvx-{self.args.version}-{self.args.target}"
        name = top + (".zip" if self.args.windows else ".tar.gz")
        made = sorted(p.name for p in out.iterdir() if p.is_file())
        if made != [name]:
            raise CheckFailed(f"CPack made {made}, expected [{name}]")
        if self.args.windows:
            with zipfile.ZipFile(out / name) as archive:
                entries = [n for n in archive.namelist() if not n.endswith("/")]
        else:
            with tarfile.open(out / name) as archive:
                entries = [m.name for m in archive.getmembers() if not m.isdir()]
        outside = [n for n in entries if not n.startswith(top + "/")]
        if outside:
            raise CheckFailed(f"outside the folder {top}/: {outside}")
        compare({n[len(top) + 1:] for n in entries}, listing(self.stage), "the archive")

    # --- the CMake package --------------------------------------------------

    def probe(self, name, request="", pointer_size=None):
        """Configures package_probe; returns its "probe: " values, or None
        when find_package refused the package."""
        build = self.work / f"probe-{name}"
        shutil.rmtree(build, ignore_errors=True)
        command = [self.args.cmake, "-G", self.args.generator, "-S", HERE / "package_probe",
                   "-B", build, f"-DCMAKE_MAKE_PROGRAM={self.args.make_program}",
                   f"-DCMAKE_PREFIX_PATH={self.stage}", f"-DREQUEST={request}"]
        if pointer_size:
            command.append(f"-DCMAKE_SIZEOF_VOID_P={pointer_size}")
        try:
            output = run(command)
        except CheckFailed:
            return None
        values = {}
        for line in output.splitlines():
            if line.startswith("-- probe: "):
                key, _, value = line[len("-- probe: "):].partition("=")
                values[key] = value
        return values

    def check_versions(self):
        major, minor, _ = (int(part) for part in self.args.version.split("."))
        own = int(self.args.pointer_size)
        table = [  # request, pointer size, accepted
            ("", None, True),
            (self.args.version, None, True),
            (f"{major}.{minor}", None, True),
            (f"{major}", None, True),
            (f"{major}.0", own, True),
            (f"{major}.{minor + 1}", None, False),
            (f"{major + 1}", None, False),
            (f"{major - 1}.9", None, False),
            (f"{major}.0", 12 - own, False),  # the other of 4 and 8
        ]
        problems = []
        for i, (request, pointer_size, accepted) in enumerate(table):
            values = self.probe(f"version-{i}", request, pointer_size)
            asked = f"find_package(cccbase {request})".replace(" )", ")")
            if pointer_size:
                asked += f" with {pointer_size}-byte pointers"
            if values is None and accepted:
                problems.append(f"{asked} was refused")
            elif values is not None and not accepted:
                problems.append(f"{asked} was accepted")
            elif values is not None and values.get("version") != self.args.version:
                problems.append(f"{asked} found version {values.get('version')}")
        if problems:
            raise CheckFailed("\n".join(problems))

    def check_targets(self):
        values = self.probe("targets")
        if values is None:
            raise CheckFailed("find_package(cccbase) was refused")
        expected = {
            "dir": str(self.stage / "lib/cmake/cccbase"),
            "cccbase::cccbase TYPE": "STATIC_LIBRARY",
            "cccbase::cccbase INTERFACE_INCLUDE_DIRECTORIES": str(self.stage / "include"),
            "cccbase::cccbase INTERFACE_COMPILE_FEATURES": "cxx_std_20",
            "cccbase::cccbase INTERFACE_LINK_LIBRARIES": "user32" if self.args.windows
                                                         else "value-NOTFOUND",
            "cccbase::console_entry TYPE": "OBJECT_LIBRARY",
            "cccbase::console_entry INTERFACE_LINK_LIBRARIES": "cccbase::cccbase",
        }
        if self.args.windows:
            expected["cccbase::gui_entry TYPE"] = "OBJECT_LIBRARY"
            expected["cccbase::gui_entry INTERFACE_LINK_LIBRARIES"] = "cccbase::cccbase"
        problems = [f"{key}: {values.get(key)!r}, expected {value!r}"
                    for key, value in expected.items() if values.get(key) != value]
        if not self.args.windows and "cccbase::gui_entry TYPE" in values:
            problems.append("cccbase::gui_entry exists outside Windows")
        if problems:
            raise CheckFailed("\n".join(problems))

    # --- a program of a user ------------------------------------------------

    def check_consumer_builds(self):
        build = self.work / "consumer"
        shutil.rmtree(build, ignore_errors=True)
        command = [self.args.cmake, "-G", self.args.generator, "-S", HERE / "report", "-B", build,
                   f"-DCMAKE_MAKE_PROGRAM={self.args.make_program}",
                   f"-DCMAKE_PREFIX_PATH={self.stage}"]
        if self.args.toolchain:
            # The runtime is linked in, as in every Windows program of ours, so
            # that the program runs without the compiler's DLLs beside it.
            command += [f"-DCMAKE_TOOLCHAIN_FILE={self.args.toolchain}",
                        "-DCMAKE_EXE_LINKER_FLAGS=-static"]
        run(command)
        run([self.args.cmake, "--build", build])
        cache = (build / "CMakeCache.txt").read_text()
        wanted = f"cccbase_DIR:PATH={self.stage / 'lib/cmake/cccbase'}"
        if wanted not in cache.splitlines():
            raise CheckFailed(f"the program did not find the staged package ({wanted})")

    def check_consumer_runs(self):
        program = self.work / "consumer" / ("line_report.exe" if self.args.windows else "line_report")
        emulator = self.args.emulator.split(";") if self.args.emulator else []
        output = run(emulator + [program, INPUT], cwd=HERE).replace("\r\n", "\n")
        if output != REPORT + "\n":
            raise CheckFailed(f"the program wrote {output!r}, expected {REPORT!r}")

    def cpp_checks(self):
        return {
            "component cccbase holds headers, library, entries and package": self.check_cccbase_component,
            "component rvxjava holds the bridges, the jar and the hosts": self.check_rvxjava_component,
            "the install holds the components and nothing else": self.check_full_install,
            "the archive is named for version and target and holds the install": self.check_archive,
            "find_package accepts and refuses versions": self.check_versions,
            "the package's targets carry their usage": self.check_targets,
            "a program configures and builds against the install": self.check_consumer_builds,
            "the program runs and reports": self.check_consumer_runs,
        }

    # --- a Java program -----------------------------------------------------

    def java_program(self, engine_dir, engine_file=None, bridge="lib", host=None, wine_path=None):
        prefix = self.work / "java-prefix"
        self.install(prefix, "rvxjava")
        command = [self.args.java, "-Xcheck:jni", f"-Djava.library.path={prefix / bridge}"]
        if host:
            command.append(f"-Dquorvel.rvx.host={host(prefix)}")
        command += ["-cp", prefix / "share/java/rvx.jar", HERE / "java/FirstLine.java", HERE / INPUT]
        if engine_file:
            command.append(engine_file)
        # run_java echoes the program's output, which is kept to compare.
        echoed = io.StringIO()
        saved_wine_path = os.environ.get("WINEPATH")
        if wine_path:
            os.environ["WINEPATH"] = wine_path
        try:
            with contextlib.redirect_stdout(echoed):
                code = run_java([str(c) for c in command], engine_dir)
        finally:
            if wine_path:
                os.environ.pop("WINEPATH")
                if saved_wine_path is not None:
                    os.environ["WINEPATH"] = saved_wine_path
        text = echoed.getvalue()
        if code != 0 or text != JAVA_REPORT + "\n":
            raise CheckFailed(f"java exited {code} and wrote {text!r}, expected {JAVA_REPORT!r}")

    def java_checks(self):
        engine = Path(self.args.engine_dir)
        checks = {
            "a Java program on the install finds the engine through LD_LIBRARY_PATH":
                lambda: self.java_program(str(engine)),
            "a Java program on the install loads the engine itself first":
                lambda: self.java_program("", engine / "librvx_txif.so"),
            "a Java program on the installed remote bridge runs the engine in rvxhost beside it":
                lambda: self.java_program(str(engine), bridge="remote"),
        }
        if self.args.win32_engine_dir:
            # rvxhost.exe finds the engine's DLL through wine's PATH.
            checks["a Java program on the installed remote bridge runs the 32-bit engine under wine"] = \
                lambda: self.java_program("", bridge="remote",
                                          host=lambda prefix: f"wine {prefix / 'remote/win32/rvxhost.exe'}",
                                          wine_path="Z:" + self.args.win32_engine_dir.replace("/", "\\"))
        return checks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("cpp", "java"))
    for option in ("--build", "--work", "--cmake", "--report"):
        parser.add_argument(option, required=True)
    for option in ("--version", "--target", "--config", "--pointer-size", "--cpack", "--generator",
                   "--make-program", "--toolchain", "--emulator", "--java", "--engine-dir",
                   "--win32-engine-dir"):
        parser.add_argument(option, default="")
    parser.add_argument("--windows", action="store_true")
    args = parser.parse_args()

    release = Release(args)
    release.work.mkdir(parents=True, exist_ok=True)
    checks = release.cpp_checks() if args.mode == "cpp" else release.java_checks()
    suite = ET.Element("testsuite", name=Path(args.report).stem, tests=str(len(checks)))
    failures = 0
    for name, check in checks.items():
        case = ET.SubElement(suite, "testcase", classname=suite.get("name"), name=name)
        try:
            check()
            print("ok   " + name)
        except CheckFailed as failure:
            failures += 1
            ET.SubElement(case, "failure", message=str(failure))
            print("FAIL " + name)
            print("     " + str(failure).replace("\n", "\n     "))
    suite.set("failures", str(failures))
    ET.ElementTree(suite).write(args.report, encoding="utf-8", xml_declaration=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
