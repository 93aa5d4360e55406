#!/usr/bin/env python3
"""Counts the test cases of one CTest run.

Usage: summarize.py SUITE CTEST_JUNIT RESULTS_DIR

A CTest test whose program left JUnit-style XML in RESULTS_DIR (NAME.xml, or
any *.xml under NAME/) counts each case of that XML: a GoogleTest program
of a Windows tree, a JUnit run. A test without such a file counts as one
case: a GoogleTest case of a Linux tree, which is a CTest test of its own,
or any other test. A test that CTest saw fail while its XML shows no
failure (a crash after the report, a warning check) adds one failure. A
test that skipped itself (its SKIP_RETURN_CODE, or GTEST_SKIP) counts
neither way and is named with its reason: the text after "SKIPPED: " on a
line of its output, or the message GoogleTest printed after "Skipped". A
disabled test counts neither way.
Prints "SUITE: N passed, N failed" (and the skipped tests) and exits 1 when
anything failed.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def case_counts(xml_files):
    passed = failed = 0
    for path in xml_files:
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError:
            failed += 1
            continue
        suites = [root] if root.tag == "testsuite" else root.iter("testsuite")
        for suite in suites:
            tests = int(suite.get("tests", 0))
            bad = int(suite.get("failures", 0)) + int(suite.get("errors", 0))
            skipped = int(suite.get("skipped", 0)) + int(suite.get("disabled", 0))
            passed += tests - bad - skipped
            failed += bad
    return passed, failed


def skip_reason(output):
    lines = output.splitlines()
    for number, line in enumerate(lines):
        if line.startswith("SKIPPED: "):
            return line[len("SKIPPED: "):]
        if line.endswith(": Skipped") and number + 1 < len(lines) and lines[number + 1].strip():
            return lines[number + 1].strip()
    return "no reason given"


def main():
    suite, ctest_junit, results = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    passed = failed = 0
    skipped = []
    if not ctest_junit.exists():
        print(f"{suite}: no test ran")
        print(f"{suite}: 0 passed, 1 failed")
        return 1
    for case in ET.parse(ctest_junit).getroot().iter("testcase"):
        name = case.get("name")
        if case.get("status") == "disabled":
            continue
        if case.get("status") == "notrun" and case.find("skipped") is not None:
            skipped.append(f"{name} ({skip_reason(case.findtext('system-out') or '')})")
            continue
        ok = case.get("status") == "run" and case.find("failure") is None
        files = [results / f"{name}.xml"] if (results / f"{name}.xml").exists() else []
        if (results / name).is_dir():
            files += sorted((results / name).rglob("*.xml"))
        if files:
            p, f = case_counts(files)
            if not ok and f == 0:
                f = 1
        else:
            p, f = (1, 0) if ok else (0, 1)
        passed += p
        failed += f
    skips = f"; skipped: {', '.join(skipped)}" if skipped else ""
    print(f"{suite}: {passed} passed, {failed} failed{skips}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
