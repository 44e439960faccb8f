"""What moravel-probe shows, for the real-window tests to compare a real window with: its
window after load and keys, that window with its client made as large as the real one, and
what differs between two pictures."""

import os
import shutil
import subprocess
import tempfile

from xsession import read_bmp24


def probe_dump(probe, screen, twips_per_pixel, frame, keys):
    """What the probe shows after load and the keys, on the same screen (in twips) and frame."""
    folder = tempfile.mkdtemp(prefix="moravel-probe-")
    path = os.path.join(folder, "window.bmp")
    lines = [f"screen {screen[0]} {screen[1]} {twips_per_pixel} {twips_per_pixel}",
             "frame " + " ".join(str(v) for v in frame), "load"]
    lines += [f"key {chord}" for chord in keys] + [f"dump window {path}"]
    result = subprocess.run([probe], input="\n".join(lines) + "\n", capture_output=True,
                            text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError("probe failed: " + result.stderr)
    rows = read_bmp24(path)[2]
    shutil.rmtree(folder)
    return rows


def probe_like(probe, screen, twips_per_pixel, frame, keys, width, height):
    """The probe's window for the keys, its client made as large as the real one.

    The real window turns twips into whole pixels and reads them back, the probe keeps the
    twips: at some levels their clients differ by a pixel. A pixel more or less of frame on
    the right or at the bottom gives the probe the real client, and so the same field."""
    rows = probe_dump(probe, screen, twips_per_pixel, frame, keys)
    left, top, right, bottom = frame
    right += len(rows[0]) - width
    bottom += len(rows) - height
    if (right, bottom) != (frame[2], frame[3]) and right >= 0 and bottom >= 0:
        rows = probe_dump(probe, screen, twips_per_pixel, (left, top, right, bottom), keys)
    return rows


def differences(actual, expected):
    if len(actual) != len(expected) or len(actual[0]) != len(expected[0]):
        return f"sizes differ: {len(actual[0])}x{len(actual)} against " \
               f"{len(expected[0])}x{len(expected)}"
    wrong = sum(1 for a_row, e_row in zip(actual, expected)
                for a, e in zip(a_row, e_row) if a != e)
    return f"{wrong} pixels differ" if wrong else None
