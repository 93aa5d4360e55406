#!/usr/bin/env python3
"""Checks the README and the guides in docs/: every relative link and image
points at a file that exists (and at a heading of it, for a link with a
fragment), every guide is reachable from the README, and every program in
examples/readme/ appears in the README exactly as the tests build it.

Usage: check_docs.py SOURCE_DIR. Prints each fault and exits 1 if there is
any."""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```[a-z]*\n(.*?)^```$", re.S | re.M)


def slug(heading):
    """The fragment a Markdown renderer gives a heading: lower case, spaces to
    hyphens, punctuation other than hyphens and underscores dropped."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    return {slug(m.group(1)) for m in re.finditer(r"^#+ (.*)$", text, re.M)}


def links(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    text = re.sub(r"`[^`\n]*`", "", text)
    return [m.group(1) for m in LINK.finditer(text)]


def check(root):
    faults = []
    readme = root / "README.md"
    pages = [readme] + sorted((root / "docs").glob("*.md"))
    reached = {readme}
    queue = [readme]
    while queue:
        page = queue.pop()
        for target in links(page):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, fragment = target.partition("#")
            dest = (page.parent / file_part).resolve() if file_part else page
            if not dest.exists():
                faults.append(f"{page.relative_to(root)}: dead link {target}")
                continue
            if fragment and dest.suffix == ".md" and fragment not in anchors(dest):
                faults.append(f"{page.relative_to(root)}: no heading #{fragment} in {dest.relative_to(root)}")
            if dest.suffix == ".md" and dest not in reached and dest.is_relative_to(root):
                reached.add(dest)
                queue.append(dest)
    for page in pages:
        if page not in reached:
            faults.append(f"{page.relative_to(root)}: no link from the README leads here")
    blocks = [m.group(1) for m in FENCE.finditer(readme.read_text(encoding="utf-8"))]
    for sample in sorted((root / "examples" / "readme").iterdir()):
        if sample.suffix in (".cpp", ".java") and sample.read_text(encoding="utf-8") not in blocks:
            faults.append(f"README.md: {sample.relative_to(root)} is not shown as it is")
    return faults


def main():
    faults = check(pathlib.Path(sys.argv[1]).resolve())
    for fault in faults:
        print(fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
