#!/usr/bin/env python3
"""Measures the real window under Xvfb and openbox, each figure side by side with a yardstick
in the same X session, and writes them into docs/performance.md between the markers
<!-- window --> and <!-- /window --> (appended when the markers are missing).

    tools/measure_window.py [BUILD_DIR]     default build/release
    SECONDS_PER_SAMPLE (default 4) and ROUNDS (default 7) set the running samples.

- CPU while running (after Ctrl+B) and while stopped (before the first Start and after Stop),
  of the program plus the X server, against a bare Qt main window with a menu bar and a precise
  10 ms timer that draws nothing. The bare window runs beside the program and both are sampled
  over the same seconds, ROUNDS times; the ratio is the median of the rounds' ratios. CPU time
  comes from /proc/PID/schedstat (nanoseconds).
- The achieved tick rate, from moravel-counting (the same libraries, a tick counter added).
- Peak RSS (VmHWM) against the bare window.
- Start-up: from exec until the client area shows the stage colour, against a Qt main window
  with a menu bar that fills its client area with that colour; first-pixel starts each and
  reads the client area's centre every millisecond.
"""

import datetime
import os
import statistics
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..")
sys.path.insert(0, os.path.join(root, "apps", "moravel", "tests"))
from xsession import XSession  # noqa: E402

SKY = (24, 186, 239)
SECONDS = float(os.environ.get("SECONDS_PER_SAMPLE", "4"))
ROUNDS = int(os.environ.get("ROUNDS", "7"))
STARTS = int(os.environ.get("STARTS", "9"))


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as file:
        return int(file.read().split()[0])


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def x_server_pid(session):
    return session.processes[0].pid


def sample(session, *pids):
    """Shares of one core used over SECONDS by each of pids and, last, by the X server."""
    pids = pids + (x_server_pid(session),)
    before, clock0 = [cpu_ns(pid) for pid in pids], time.monotonic_ns()
    time.sleep(SECONDS)
    after, clock1 = [cpu_ns(pid) for pid in pids], time.monotonic_ns()
    return tuple((b - a) / (clock1 - clock0) for a, b in zip(before, after))


def client_centre(session, command, title):
    """Where the window's client area has its centre on the screen: the same on every start."""
    process = session.start(command)
    window = session.find_window(title, 20)
    if window is None:
        raise RuntimeError(f"{title} did not appear")
    settle(session, window)
    x, y, width, height = session.geometry(window)
    session.stop(process)
    return x + width // 2, y + height // 2 + 20


def start_up(session, bin_dir, centre, command):
    """Milliseconds from exec until the pixel at centre shows the stage colour, read every
    millisecond by first-pixel."""
    colour = "%02X%02X%02X" % SKY
    result = session.run([os.path.join(bin_dir, "first-pixel"), str(centre[0]), str(centre[1]),
                          colour] + command)
    return float(result.stdout.split()[0])


def settle(session, window):
    session.wait(lambda: session.frame_extents(window) is not None, 5)
    time.sleep(1.0)


def measure(bin_dir):
    figures = {}
    with XSession(1280, 800) as session:
        # The bare timer runs beside the program for the whole measurement, so that both are
        # sampled over the same seconds whatever else the machine does. It draws nothing and
        # gives the X server nothing to do.
        bare = session.start([os.path.join(bin_dir, "bare-window"), "timer"])
        settle(session, session.find_window("Yardstick"))
        program = session.start([os.path.join(bin_dir, "moravel")])
        window = session.find_window("Moravel")
        settle(session, window)
        figures["before_start"] = sample(session, program.pid)
        session.key(window, "ctrl+b")
        time.sleep(0.5)
        rounds = [sample(session, program.pid, bare.pid) for _ in range(ROUNDS)]
        figures["running"] = (statistics.median(r[0] for r in rounds),
                              statistics.median(r[2] for r in rounds))
        figures["bare"] = (statistics.median(r[1] for r in rounds), 0.0)
        figures["running_ratios"] = sorted((r[0] + r[2]) / r[1] for r in rounds)
        session.key(window, "ctrl+s")
        time.sleep(0.5)
        figures["after_stop"] = sample(session, program.pid)
        figures["rss"] = peak_rss_kb(program.pid)
        figures["bare_rss"] = peak_rss_kb(bare.pid)
        session.stop(program)
        session.stop(bare)

        ticks_file = tempfile.mktemp(prefix="moravel-ticks-")
        os.environ["MORAVEL_TICK_FILE"] = ticks_file
        counting = session.start([os.path.join(bin_dir, "moravel-counting")])
        window = session.find_window("Moravel")
        settle(session, window)
        session.key(window, "ctrl+b")
        time.sleep(1.0)

        def ticks():
            with open(ticks_file) as file:
                return int(file.read().split()[0])

        first, began = ticks(), time.monotonic()
        time.sleep(10)
        figures["tick_rate"] = (ticks() - first) / (time.monotonic() - began)
        session.stop(counting)
        os.unlink(ticks_file)

        program = [os.path.join(bin_dir, "moravel")]
        yardstick = [os.path.join(bin_dir, "bare-window"), "fill"]
        program_centre = client_centre(session, program, "Moravel")
        yardstick_centre = client_centre(session, yardstick, "Yardstick")
        program_starts, bare_starts = [], []
        for _ in range(STARTS):
            program_starts.append(start_up(session, bin_dir, program_centre, program))
            bare_starts.append(start_up(session, bin_dir, yardstick_centre, yardstick))
        figures["start"] = statistics.median(program_starts)
        figures["bare_start"] = statistics.median(bare_starts)
    return figures


def table(figures):
    bare = figures["bare"][0]
    ratios = figures["running_ratios"]

    def row(name, pair, against, goal):
        return f"| {name} | {pair[0] * 100:.2f}% | {pair[1] * 100:.2f}% | {against} | {goal} |"

    lines = [
        "<!-- window -->",
        "## The real window",
        "",
        f"Measured {datetime.date.today().isoformat()} on {os.cpu_count()} cores under Xvfb and "
        f"openbox by `tools/measure_window.py`. CPU is the share of one core. The bare Qt "
        "window with a 10 ms timer runs beside the program in the same X session and both are "
        f"sampled over the same {SECONDS:g} s, {len(ratios)} times: the running ratio is the "
        "median of those rounds' ratios, the program and the X server together over the bare "
        f"timer (its median {bare * 100:.2f}%; it gives the X server nothing to do).",
        "",
        "| state | program | X server | against the bare timer | goal |",
        "|---|---|---|---|---|",
        row("running (after Ctrl+B)", figures["running"],
            f"{statistics.median(ratios):.2f}x (rounds {ratios[0]:.2f}x to {ratios[-1]:.2f}x)",
            "<= 3x"),
        row("stopped, before the first Start", figures["before_start"],
            f"{sum(figures['before_start']) * 100:.2f}% of a core", "<= 0.3% of a core"),
        row("stopped, after Stop", figures["after_stop"],
            f"{sum(figures['after_stop']) * 100:.2f}% of a core", "<= 0.3% of a core"),
        "",
        "| figure | measured | against | goal |",
        "|---|---|---|---|",
        f"| ticks a second while running | {figures['tick_rate']:.1f} | 100 nominal | >= 95 |",
        f"| peak RSS | {figures['rss'] / 1024:.1f} MiB | "
        f"{figures['rss'] / figures['bare_rss']:.2f}x the bare window "
        f"({figures['bare_rss'] / 1024:.1f} MiB) | <= 1.3x |",
        f"| start-up to the stage colour (median of {STARTS}, starts taken in turn) | "
        f"{figures['start']:.0f} ms | "
        f"{figures['start'] / figures['bare_start']:.2f}x a filled Qt window "
        f"({figures['bare_start']:.0f} ms) | <= 1.2x |",
        "",
        "Reproduce: `make build && tools/measure_window.py build/release`.",
        "<!-- /window -->",
    ]
    return "\n".join(lines)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "release")
    section = table(measure(os.path.join(build, "bin")))
    print(section)
    path = os.path.join(root, "docs", "performance.md")
    text = open(path).read() if os.path.exists(path) else "# Performance\n"
    if "<!-- window -->" in text and "<!-- /window -->" in text:
        before = text.split("<!-- window -->")[0]
        after = text.split("<!-- /window -->")[1]
        text = before + section + after
    else:
        text = text.rstrip("\n") + "\n\n" + section + "\n"
    with open(path, "w") as file:
        file.write(text)


if __name__ == "__main__":
    main()
