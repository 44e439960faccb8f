#!/usr/bin/env python3
"""Takes the README's picture: the running demonstration in its own X server, the window
with its frame, after a second and a half of motion.

    tools/screenshot.py [BIN_DIR] [OUTPUT]   (defaults: build/release/bin, docs/screenshot.png)
"""

import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "apps", "moravel", "tests"))
from xsession import XSession, crop, write_png  # noqa: E402


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "release",
                                                                 "bin")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "docs",
                                                                "screenshot.png")
    with XSession(1280, 800) as session:
        session.start([os.path.join(bin_dir, "moravel")])
        window = session.find_window("Moravel")
        if window is None:
            sys.exit("screenshot: the window did not appear")
        session.wait(lambda: session.frame_extents(window) is not None, 5)
        time.sleep(0.5)
        session.key(window, "ctrl+b")
        time.sleep(1.5)
        session.key(window, "ctrl+s")
        time.sleep(0.3)
        x, y, width, height = session.geometry(window)
        left, right, top, bottom = session.frame_extents(window)
        _, _, rows = session.screenshot()
        write_png(output, crop(rows, x - left, y - top, width + left + right,
                               height + top + bottom))
    print(f"screenshot: {output}")


if __name__ == "__main__":
    main()
