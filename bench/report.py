#!/usr/bin/env python3
"""Turns the JSON of the *_bench programs into docs/performance.md: ratios measured side by
side in one run, never a time alone.

usage: report.py --out FILE --cores N --date DATE [--cpu TEXT] [--instructions N]
                 [--repetitions N] BENCH.json...
"""

import argparse
import json
import os
import sys

# (figure, benchmark, goal): the benchmark's "speed" counter, the reference's time over the
# measured work's time from one side-by-side run (bench/SideBySide.h); the median of the
# repetitions.
BLIT_FIGURES = [
    ("SRCCOPY 1280×800 against memcpy of the same rows", "AgainstMemcpy/SRCCOPY/ball:0",
     (">=", 0.8)),
    ("SRCCOPY 32×32 against memcpy of the same rows", "AgainstMemcpy/SRCCOPY/ball:1",
     (">=", 0.8)),
    ("SRCCOPY 1280×800 against pixman_blt", "SrccopyAgainstPixmanBlt/ball:0", (">=", 1.0)),
    ("SRCCOPY 32×32 against pixman_blt", "SrccopyAgainstPixmanBlt/ball:1", (">=", 1.0)),
    ("SRCCOPY 1280×800 against pixman_image_composite32, PIXMAN_OP_SRC",
     "SrccopyAgainstPixmanComposite/ball:0", (">=", 1.0)),
    ("SRCCOPY 32×32 against pixman_image_composite32, PIXMAN_OP_SRC",
     "SrccopyAgainstPixmanComposite/ball:1", (">=", 1.0)),
    ("SRCPAINT 1280×800 against memcpy", "AgainstMemcpy/SRCPAINT/ball:0", (">=", 0.7)),
    ("SRCPAINT 32×32 against memcpy", "AgainstMemcpy/SRCPAINT/ball:1", (">=", 0.7)),
    ("SRCAND 1280×800 against memcpy", "AgainstMemcpy/SRCAND/ball:0", (">=", 0.7)),
    ("SRCAND 32×32 against memcpy", "AgainstMemcpy/SRCAND/ball:1", (">=", 0.7)),
    ("SRCINVERT 1280×800 against memcpy", "AgainstMemcpy/SRCINVERT/ball:0", (">=", 0.7)),
    ("SRCINVERT 32×32 against memcpy", "AgainstMemcpy/SRCINVERT/ball:1", (">=", 0.7)),
    ("Monochrome → colour, 32×32 mask by SRCPAINT, against memcpy of 32×32 colour rows",
     "MonoToColourAgainstMemcpy", None),
    ("Colour → monochrome, 32×32 mask by SRCCOPY, against memcpy of 32×32 colour rows",
     "ColourToMonoAgainstMemcpy", None),
    ("32×32 transparent draw (mask + sheet), cost in 32×32 SRCCOPYs",
     "SrccopyAgainstTransparentDraw", ("<", 3.0)),
]

# The same blocks through the kernels of the build's own target (SSE2 on x86-64), which a
# processor without AVX2 runs.
BASELINE_FIGURES = [
    ("SRCCOPY 1280×800 against memcpy of the same rows",
     "BaselineAgainstMemcpy/SRCCOPY/ball:0", None),
    ("SRCCOPY 32×32 against memcpy of the same rows", "BaselineAgainstMemcpy/SRCCOPY/ball:1",
     None),
    ("SRCAND 1280×800 against memcpy", "BaselineAgainstMemcpy/SRCAND/ball:0", None),
    ("SRCAND 32×32 against memcpy", "BaselineAgainstMemcpy/SRCAND/ball:1", None),
    ("Monochrome → colour, 32×32 mask by SRCPAINT, against memcpy of 32×32 colour rows",
     "BaselineMonoToColourAgainstMemcpy", None),
]

TICK_FIGURES = [
    ("(a) Whole stage redrawn (fill, 12 balls) and whole 906×525 field copied, cost in ticks",
     "TickAgainstRedrawWholeFrame", (">=", 10.0)),
    ("(b) The same tick with per-pixel virtual calls in the blit loops, cost in ticks",
     "TickAgainstPerPixelTick", None),
]

OURS = {"blit_bench", "tick_bench"}


def speeds(report):
    """The median "speed" counter of every benchmark, by run name."""
    result = {}
    for entry in report.get("benchmarks", []):
        if entry.get("aggregate_name") == "median" and "speed" in entry:
            result[entry["run_name"]] = entry["speed"]
    return result


def median_counters(report):
    """The user counters of every benchmark's median, by run name."""
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
            "iterations", "real_time", "cpu_time", "time_unit", "aggregate_name",
            "aggregate_unit", "family_index", "per_family_instance_index", "label",
            "error_occurred", "error_message"}
    result = {}
    for entry in report.get("benchmarks", []):
        if entry.get("aggregate_name") != "median":
            continue
        result[entry["run_name"]] = {k: v for k, v in entry.items() if k not in skip}
    return result


def goal_text(goal):
    if goal is None:
        return "—"
    relation, value = goal
    return {">=": "≥ ", "<": "< ", "<=": "≤ "}[relation] + f"{value:g}"


def met(goal, ratio):
    if goal is None or ratio is None:
        return ""
    relation, value = goal
    ok = {">=": ratio >= value, "<": ratio < value, "<=": ratio <= value}[relation]
    return "yes" if ok else "**no**"


def ratio_rows(figures, measured):
    rows = []
    for figure, benchmark, goal in figures:
        ratio = measured.get(benchmark)
        shown = "not measured" if ratio is None else f"{ratio:.2f}"
        rows.append(f"| {figure} | {shown} | {goal_text(goal)} | {met(goal, ratio)} |")
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--cores", required=True)
    parser.add_argument("--date", required=True)
    parser.add_argument("--cpu", default="")
    parser.add_argument("--instructions", default="")
    parser.add_argument("--repetitions", default="")
    parser.add_argument("reports", nargs="*")
    arguments = parser.parse_args()

    reports = {}
    for path in arguments.reports:
        name = os.path.splitext(os.path.basename(path))[0]
        try:
            with open(path, encoding="utf-8") as file:
                reports[name] = json.load(file)
        except (OSError, json.JSONDecodeError) as error:
            print(f"report.py: {path}: {error}", file=sys.stderr)
    measured = {}
    for name in OURS:
        measured.update(speeds(reports.get(name, {})))

    instructions = None
    if arguments.instructions:
        instructions = float(arguments.instructions)

    cpu = f", {arguments.cpu}" if arguments.cpu else ""
    lines = [
        "# Performance",
        "",
        "Written by `make bench` (tools/bench.sh); do not edit by hand.",
        "",
        f"Measured {arguments.date} on {arguments.cores} cores{cpu}.",
        "",
        "Every ratio comes from one benchmark that times its two sides in turn, a batch of",
        "each per iteration, so that whatever else the shared machine does falls on both",
        f"alike; shown is the median of {arguments.repetitions or 'several'} repetitions. "
        "A ratio holds where a time alone would not.",
        "",
        "## Blit layer",
        "",
        "Against the bandwidth bound (one memcpy per row that the blit touches) and against",
        "pixman, on the same buffers: two 1280×800 colour bitmaps, and a 32×32 block between",
        "two places of them. A ratio is the other side's time over the blit layer's: above 1",
        "the blit layer is faster. The last row is a cost: the draw's time over a copy's.",
        "",
        "| Figure | Ratio | Goal | Met |",
        "| --- | ---: | --- | --- |",
    ]
    lines += ratio_rows(BLIT_FIGURES, measured)
    lines += [
        "",
        "The kernels of the build's own target (SSE2 on x86-64), which processors without",
        "AVX2 run, given the same blocks straight, without BitBlt's handle lookups and",
        "clipping:",
        "",
        "| Figure | Ratio | Goal | Met |",
        "| --- | ---: | --- | --- |",
    ]
    lines += ratio_rows(BASELINE_FIGURES, measured)
    lines += [
        "",
        "## Tick",
        "",
        "The standard scene (bench/StandardScene.h): twelve 32×32 balls on the default 906×525",
        "field, set up as the main window's load sets it up. The tick restores, moves, saves,",
        "draws and presents only the balls' rectangles. Each way draws runs of 8 frames in",
        "turn with the tick's, from a scene of its own. Above 1 the tick is cheaper.",
        "",
        "| Figure | Ratio | Goal | Met |",
        "| --- | ---: | --- | --- |",
    ]
    lines += ratio_rows(TICK_FIGURES, measured)
    if instructions is not None:
        goal = ("<=", 60000.0)
        lines.append(
            "| Instructions per tick: callgrind on moravel-probe, 2,000 ticks less the same "
            f"script with 0 ticks, divided by 2,000 | {instructions:,.0f} | ≤ 60,000 | "
            f"{met(goal, instructions)} |")
    else:
        lines.append("| Instructions per tick (callgrind) | not measured: no valgrind | "
                     "≤ 60,000 | |")
    lines += [
        "| Start-up against a minimal Qt window | in The real window below | ≤ 1.2 | |",
        "",
        "The instructions are counted with `valgrind --tool=callgrind` on the probe's",
        "headless window system; they take in the probe's own part of each timer event, and",
        "the tick's blits run the kernels that this processor selects.",
        "",
    ]

    for name in sorted(reports):
        if name in OURS:
            continue
        lines += [f"## {name}", "", "Its counters, the medians of the repetitions.", ""]
        counters = median_counters(reports[name])
        keys = sorted({key for values in counters.values() for key in values})
        if not keys:
            lines += ["(no counters reported)", ""]
            continue
        lines.append("| Benchmark | " + " | ".join(keys) + " |")
        lines.append("| --- |" + " ---: |" * len(keys))
        for run, values in counters.items():
            cells = [f"{values[key]:.3g}" if key in values else "" for key in keys]
            lines.append(f"| {run} | " + " | ".join(cells) + " |")
        lines.append("")

    with open(arguments.out, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    main()
