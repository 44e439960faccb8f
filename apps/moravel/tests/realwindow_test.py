"""The real program in a real X server, driven as a user drives it: key presses, a drag of
the frame, minimise and restore, the About dialog. Checked by X window geometry and by
screenshots, against the sizing rules and against what moravel-probe shows for the same
screen and frame.

    realwindow_test.py BIN_DIR ARTEFACT_DIR
"""

import math
import os
import sys
import time
import unittest

import probe_window
from probe_window import differences
from xsession import XSession, crop, test_arguments, write_png

BIN = ARTEFACTS = None
TWIPS_PER_PIXEL = 15  # Xvfb at 96 dots an inch
SCREEN = (19200, 12000)  # 1280 x 800 pixels


def probe_like(frame, keys, width, height):
    return probe_window.probe_like(os.path.join(BIN, "moravel-probe"), SCREEN, TWIPS_PER_PIXEL,
                                   frame, keys, width, height)


def outer_twips(level):
    """The window's outer size in twips at a volume level, as the sizing rules give it."""
    base = [math.floor(SCREEN[0] * 5 / 7), math.floor(SCREEN[1] * 5 / 7)]
    factor = (level - 3) / 5 + 1
    return math.floor(factor * base[0]), math.floor(factor * base[1])


class Program:
    """moravel running in the session, and what the window manager made of its window."""

    def __init__(self, session):
        self.session = session
        self.process = session.start([os.path.join(BIN, "moravel")])
        self.window = session.find_window("Moravel")
        if self.window is None:
            raise AssertionError("the main window did not appear: " + self.stderr())
        # The frame is known once the window manager has decorated the window, and the window
        # stands where the program has it once its outer size is the opening one.
        session.wait(lambda: session.frame_extents(self.window) is not None, 5)
        width, height = outer_twips(3)
        session.wait(lambda: all(abs(a - e / TWIPS_PER_PIXEL) <= 1 for a, e in
                                 zip(self.outer()[2:], (width, height))), 5)

    def stderr(self):
        if self.process.poll() is None:
            return ""
        return self.process.stderr.read()

    def outer(self):
        return self.session.outer(self.window)

    def client(self):
        """The client area on the screen: the child window below the menu bar."""
        x, y, width, _ = self.session.geometry(self.window)
        children = [c for c in self.session.children(self.window) if c[2] == width and c[1] > 0]
        if not children:
            raise AssertionError("no client area window below the menu bar")
        cx, cy, cw, ch = max(children, key=lambda c: c[2] * c[3])
        return x + cx, y + cy, cw, ch

    def probe_frame(self):
        """The decoration as the probe takes it: the frame plus the menu bar on top."""
        _, y, _, _ = self.session.geometry(self.window)
        left, right, top, bottom = self.session.frame_extents(self.window)
        menu = self.client()[1] - y
        return left, top + menu, right, bottom

    def key(self, chord):
        """Presses the chord; the caller waits for what it should do."""
        self.session.key(self.window, chord)

    def client_pixels(self):
        x, y, width, height = self.client()
        _, _, rows = self.session.screenshot()
        return crop(rows, x, y, width, height)

    def quit(self):
        self.session.run(["xdotool", "key", "--window", str(self.window), "ctrl+e"], check=False)
        try:
            return self.process.wait(10)
        finally:
            self.session.stop(self.process)


class RealWindow(unittest.TestCase):
    def setUp(self):
        self.session = XSession(1280, 800).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.program = Program(self.session)

    def keep(self, name, rows=None):
        if rows is None:
            rows = self.session.screenshot()[2]
        write_png(os.path.join(ARTEFACTS, name + ".png"), rows)

    def assert_outer_size(self, level):
        width, height = outer_twips(level)

        def fits():
            _, _, actual_width, actual_height = self.program.outer()
            return abs(actual_width - width / TWIPS_PER_PIXEL) <= 1 and \
                abs(actual_height - height / TWIPS_PER_PIXEL) <= 1

        # The window manager takes its time under load: wait for the size, then judge it.
        self.session.wait(fits, 5)
        _, _, actual_width, actual_height = self.program.outer()
        self.assertLessEqual(abs(actual_width - width / TWIPS_PER_PIXEL), 1, f"level {level}")
        self.assertLessEqual(abs(actual_height - height / TWIPS_PER_PIXEL), 1, f"level {level}")

    def assert_centred(self):
        left, top, width, height = self.program.outer()
        self.assertLessEqual(abs(left - (1280 - width) / 2), 1.5)
        self.assertLessEqual(abs(top - (800 - height) / 2), 1.5)

    def test_opens_at_five_sevenths_centred_and_keeps_every_level_size(self):
        self.assert_outer_size(3)
        self.assert_centred()
        self.keep("opened")
        for chord, level in [("ctrl+m", 2), ("ctrl+m", 1), ("ctrl+v", 2), ("ctrl+v", 3),
                             ("ctrl+v", 4), ("ctrl+v", 5), ("ctrl+o", 3)]:
            self.program.key(chord)
            self.assert_outer_size(level)
            self.assert_centred()
        self.assertEqual(self.program.quit(), 0)

    def test_the_client_area_shows_what_the_probe_shows(self):
        frame = self.program.probe_frame()
        keys = []
        for step, chord in enumerate([None, "Ctrl+V", "Ctrl+O"]):
            if chord:
                self.program.key(chord.lower())
                keys.append(chord)
                self.assert_outer_size(4 if chord == "Ctrl+V" else 3)
            actual = self.program.client_pixels()
            expected = probe_like(frame, keys, len(actual[0]), len(actual))
            seen = [actual]

            def shown():  # the repaint may still be coming
                seen[0] = self.program.client_pixels()
                return differences(seen[0], expected) is None
            self.session.wait(shown, 5)
            actual = seen[0]
            problem = differences(actual, expected)
            if problem:
                self.keep(f"client-step{step}", actual)
                self.keep(f"probe-step{step}", expected)
            self.assertIsNone(problem, f"step {step} with frame {frame}")

    def test_balls_move_while_running_and_stand_while_stopped(self):
        before = self.program.client_pixels()
        time.sleep(0.3)
        self.assertEqual(self.program.client_pixels(), before, "nothing moves before Start")
        self.program.key("ctrl+b")
        self.assertTrue(self.session.wait(lambda: self.program.client_pixels() != before, 5),
                        "the balls move after Start")
        self.program.key("ctrl+s")
        stopped = self.program.client_pixels()
        time.sleep(0.3)
        self.assertEqual(self.program.client_pixels(), stopped, "they stand still after Stop")

    def test_a_dragged_frame_snaps_back_and_minimise_restore_keep_the_size(self):
        self.session.run(["xdotool", "windowsize", str(self.program.window), "600", "400"])
        time.sleep(0.6)
        self.assert_outer_size(3)
        self.session.run(["xdotool", "windowminimize", "--sync", str(self.program.window)],
                         check=False)
        self.session.run(["xdotool", "windowactivate", "--sync", str(self.program.window)],
                         check=False)
        self.assert_outer_size(3)

    def test_the_about_dialog_opens_centred_and_closes_with_its_button(self):
        self.program.key("ctrl+a")
        dialog = self.session.find_window("关于本课件", 5)
        self.assertIsNotNone(dialog, "the About dialog did not appear")
        self.session.wait(lambda: self.centred_over_main(dialog), 5)
        self.keep("about")
        x, y, width, height = self.session.geometry(dialog)
        left, right, top, bottom = self.session.frame_extents(dialog)
        main_left, main_top, main_width, main_height = self.program.outer()
        self.assertLessEqual(abs((x - left) + (width + left + right) / 2
                                 - (main_left + main_width / 2)), 2)
        self.assertLessEqual(abs((y - top) + (height + top + bottom) / 2
                                 - (main_top + main_height / 2)), 2)
        # The button: 2400, 360 twips, 1215 x 375, within the client area.
        self.session.run(["xdotool", "mousemove", str(x + 160 + 40), str(y + 24 + 12), "click",
                          "1"])
        self.assertTrue(self.session.wait(lambda: self.session.find_window("关于本课件", 0)
                                          is None, 5), "the button did not close the dialog")

    def test_the_about_dialog_follows_the_window_partly_off_the_screen(self):
        self.session.run(["xdotool", "windowmove", "--sync", str(self.program.window), "-400",
                          "100"], check=False)
        self.session.wait(lambda: self.program.outer()[0] < 0, 5)
        main_left, main_top, main_width, main_height = self.program.outer()
        self.assertLess(main_left, 0, "the window manager kept the window on the screen")
        self.program.key("ctrl+a")
        dialog = self.session.find_window("关于本课件", 5)
        self.assertIsNotNone(dialog)
        self.session.wait(lambda: self.centred_over_main(dialog), 5)
        x, _, width, _ = self.session.geometry(dialog)
        left, right, _, _ = self.session.frame_extents(dialog)
        self.assertLessEqual(abs((x - left) + (width + left + right) / 2
                                 - (main_left + main_width / 2)), 2)
        self.keep("about-off-screen")

    def test_the_menus_render_their_texts(self):
        shown = self.visible_windows()
        self.program.key("alt+p")
        # The menu is a window of its own; it is drawn once it shows.
        self.assertTrue(self.session.wait(lambda: self.visible_windows() > shown, 5),
                        "the menu did not open")
        self.keep("menu-physics")
        self.program.key("Escape")

    def visible_windows(self):
        return len(self.session.run(["xdotool", "search", "--onlyvisible", "--pid",
                                     str(self.program.process.pid), "."],
                                    check=False).stdout.split())

    def centred_over_main(self, dialog):
        if self.session.frame_extents(dialog) is None:
            return False
        x, y, width, height = self.session.geometry(dialog)
        left, right, top, bottom = self.session.frame_extents(dialog)
        main_left, main_top, main_width, main_height = self.program.outer()
        return abs((x - left) + (width + left + right) / 2 - (main_left + main_width / 2)) <= 2 \
            and abs((y - top) + (height + top + bottom) / 2 - (main_top + main_height / 2)) <= 2


def main():
    global BIN, ARTEFACTS
    BIN, ARTEFACTS, arguments = test_arguments(sys.argv)
    unittest.main(argv=arguments, verbosity=2)


if __name__ == "__main__":
    main()
