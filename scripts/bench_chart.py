#!/usr/bin/python3
"""Draws the table of a full scripts/bench run as a chart: one bar for each
pair of ours and a peer, showing how many times as fast ours is (the ratio
ours / peer, inverted for times, where lower is better), on a logarithmic
scale around 1.

Usage: bench_chart.py TABLE.md IMAGE.png
Runs with Debian's python3 and its python3-matplotlib (scripts/setup)."""
import re
import sys

import matplotlib
import matplotlib.ticker

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after choosing the back end)


def read_pairs(table_path):
    """(label, speed ratio) for every row of the table, in its order."""
    pairs = []
    case = ours = figure = ""
    for line in open(table_path, encoding="utf-8"):
        cells = [c.strip().replace("\\<", "<") for c in line.strip().strip("|").split("|")]
        if len(cells) < 6 or not cells[5].endswith("x"):
            continue
        case = cells[0] or case
        ours = cells[1] or ours
        figure = cells[2] or figure
        ratio = float(cells[5][:-1])
        is_time = re.search(r"\bns$", figure) is not None
        speed = 1 / ratio if is_time else ratio
        pairs.append((f"{case}\n{ours} / {cells[3]}", speed))
    return pairs


def draw(pairs, image_path):
    height = 0.42 * len(pairs) + 1.2
    figure, axes = plt.subplots(figsize=(11, height))
    labels = [label for label, _ in pairs]
    speeds = [speed for _, speed in pairs]
    colours = ["#2a7ab0" if s >= 1 else "#c8553d" for s in speeds]
    positions = range(len(pairs))
    axes.barh(positions, [s - 1 for s in speeds], left=1, color=colours)
    axes.set_xscale("log")
    axes.axvline(1, color="black", linewidth=0.8)
    axes.set_yticks(list(positions), labels, fontsize=6.5)
    axes.invert_yaxis()
    for position, speed in zip(positions, speeds):
        faster = speed >= 1
        axes.text(speed, position, f" {speed:.2f}x ", va="center", ha="left" if faster else "right",
                  fontsize=6.5)
    axes.xaxis.set_major_formatter(matplotlib.ticker.FormatStrFormatter("%gx"))
    axes.set_xlabel("times as fast as the peer (log scale; blue: ours faster, red: ours slower)")
    axes.set_title("scripts/bench: ours beside each peer")
    figure.tight_layout()
    figure.savefig(image_path, dpi=110, metadata={"Software": None})


def main():
    pairs = read_pairs(sys.argv[1])
    if not pairs:
        print(f"bench_chart: no rows in {sys.argv[1]}", file=sys.stderr)
        return 1
    draw(pairs, sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
