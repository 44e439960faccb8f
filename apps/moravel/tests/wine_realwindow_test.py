"""The Windows program under Wine in a real X server (Xvfb and openbox), driven as a user
drives it, checked by X window geometry and screenshots against the sizing rules and against
what the Linux moravel-probe shows for the same screen and frame. Wine draws the Windows frame
itself (Decorated=N in the prefix), so the X window is the whole Windows window.

    wine_realwindow_test.py WINDOWS_BIN LINUX_BIN PREFIX ARTEFACT_DIR

PREFIX is a Wine prefix of this test's own (made by tools/wine-prefix.sh); its server is ended
with wineserver -k when the tests are done, also when they fail.
"""

import math
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import probe_window
from probe_window import differences
from xsession import XSession, crop, write_png

WINDOWS_BIN = LINUX_BIN = PREFIX = ARTEFACTS = None
TWIPS_PER_PIXEL = 15
SCREEN_PIXELS = (1280, 800)
SCREEN = (SCREEN_PIXELS[0] * TWIPS_PER_PIXEL, SCREEN_PIXELS[1] * TWIPS_PER_PIXEL)
STAGE = (24, 186, 239)
DIALOG = "关于本课件"
DIALOG_CLIENT = (3855 // TWIPS_PER_PIXEL, 1710 // TWIPS_PER_PIXEL)


def outer_pixels(level):
    """The window's outer size in pixels at a volume level, as the sizing rules give it."""
    base = [math.floor(SCREEN[0] * 5 / 7), math.floor(SCREEN[1] * 5 / 7)]
    factor = (level - 3) / 5 + 1
    return (round(math.floor(factor * base[0]) / TWIPS_PER_PIXEL),
            round(math.floor(factor * base[1]) / TWIPS_PER_PIXEL))


def probe_like(frame, keys, width, height):
    """The Linux probe's window for the keys, its client as large as the real one."""
    return probe_window.probe_like(os.path.join(LINUX_BIN, "moravel-probe"), SCREEN,
                                   TWIPS_PER_PIXEL, frame, keys, width, height)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession(XSession):
    extra = {}  # for the program being started

    def environment(self):
        env = super().environment()
        env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        env.update(self.extra)
        return env


class Program:
    """A Windows program running under Wine in the session."""

    def __init__(self, session, program="moravel.exe", folder=None, env=None):
        self.session = session
        self._errors = None
        command = ["wine", os.path.join(folder or WINDOWS_BIN, program)]
        session.extra = env or {}
        try:
            self.process = session.start(command)
        finally:
            session.extra = {}
        self._window = session.find_window("Moravel", 60)
        if self._window is None:
            raise AssertionError("the main window did not appear: " + self.stderr())
        self.session.wait(lambda: self.client() is not None, 5)

    @property
    def window(self):
        # Looked up again while it shows: Wine may give a window a new X window as it settles.
        self._window = self.session.find_window("Moravel", 0.05) or self._window
        return self._window

    def stderr(self):
        if self.process.poll() is None:
            return ""
        return self.process.stderr.read()

    def outer(self):
        return self.session.geometry(self.window)

    def client(self):
        """The client area on the screen: the rows and columns of the window that are mostly
        the stage colour (the caption's icon has some of it too)."""
        x, y, width, height = self.outer()
        rows = crop(self.session.screenshot()[2], x, y, width, height)
        full_rows = [r for r, line in enumerate(rows)
                     if sum(pixel == STAGE for pixel in line) * 4 >= width]
        full_columns = [c for c in range(width)
                        if sum(line[c] == STAGE for line in rows) * 4 >= height]
        if not full_rows or not full_columns:
            return None
        top, bottom = full_rows[0], full_rows[-1]
        left, right = full_columns[0], full_columns[-1]
        return x + left, y + top, right - left + 1, bottom - top + 1

    def probe_frame(self):
        """The decoration as the probe takes it: frame, caption and menu bar around the client."""
        x, y, width, height = self.outer()
        cx, cy, cw, ch = self.client()
        return cx - x, cy - y, x + width - cx - cw, y + height - cy - ch

    def key(self, chord, settle=0.4):
        self.session.key(self.window, chord)
        time.sleep(settle)

    def close_with(self, chord):
        """A key that closes the window, typed into the active window: xdotool typing into a
        window by its id stops with an error when the window goes, and leaves the keys held
        down for the X server to repeat into the next program."""
        self.session.run(["xdotool", "windowactivate", "--sync", str(self.window)], check=False)
        self.session.run(["xdotool", "key", chord], check=False)
        release(self.session, chord)

    def client_pixels(self):
        x, y, width, height = self.client()
        return crop(self.session.screenshot()[2], x, y, width, height)

    def errors(self):
        """What the program wrote on standard error; after wait_exit, what had come by then."""
        if self._errors is None:
            self._errors = self._read_errors()
        return self._errors

    def _read_errors(self):
        """Wine's services, started beside a server's first program, keep the pipe open after
        the program has gone: read what has come, not until the end."""
        chunks, fd = [], self.process.stderr.fileno()
        while select.select([fd], [], [], 1.0)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            chunks.append(chunk)
        return b"".join(chunks).decode("utf-8", "replace")

    def wait_exit(self, seconds=15):
        try:
            return self.process.wait(seconds)
        finally:
            # Ending the process closes its pipes: what it said is read first.
            self.errors()
            self.session.stop(self.process)


def showing(session, name):
    """Whether a window of that name shows now."""
    return session.find_window(name, 0.05) is not None


def release(session, chord):
    session.run(["xdotool", "keyup", *chord.split("+")], check=False)


class WineRealWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession(*SCREEN_PIXELS).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.program = None

    def tearDown(self):
        if self.program is not None:
            self.session.stop(self.program.process)
        # Whatever the test left running in the prefix goes with the test, and so do its
        # windows, before the next test looks for its own.
        subprocess.run(["wineserver", "-k"], env=self.session.environment(), check=False)
        self.session.wait(lambda: not showing(self.session, "Moravel") and
                          not showing(self.session, DIALOG), 10)

    def start(self, *args, **options):
        self.program = Program(self.session, *args, **options)
        return self.program

    def keep(self, name, rows=None):
        if rows is None:
            rows = self.session.screenshot()[2]
        write_png(os.path.join(ARTEFACTS, name + ".png"), rows)

    def assert_level(self, level):
        width, height = outer_pixels(level)
        place = ((SCREEN_PIXELS[0] - width) // 2, (SCREEN_PIXELS[1] - height) // 2)
        # Wine hands the new size and place to the X server one after the other.
        self.session.wait(lambda: self.program.outer() == (*place, width, height), 5)
        left, top, actual_width, actual_height = self.program.outer()
        self.assertEqual((actual_width, actual_height), (width, height), f"level {level}")
        # Centred as the load sequence does it: the differences halved, truncating.
        self.assertEqual((left, top), place, f"level {level}")

    def dialog_geometry(self):
        dialog = self.session.find_window(DIALOG, 10)
        self.assertIsNotNone(dialog, "the About dialog did not appear")
        return dialog, self.session.geometry(dialog)

    def test_opens_at_five_sevenths_centred_at_every_level(self):
        self.start()
        self.assert_level(3)
        self.keep("window")
        for chord, level in [("ctrl+m", 2), ("ctrl+m", 1), ("ctrl+m", 1), ("ctrl+v", 2),
                             ("ctrl+v", 3), ("ctrl+v", 4), ("ctrl+v", 5), ("ctrl+v", 5),
                             ("ctrl+o", 3)]:
            self.program.key(chord)
            self.assert_level(level)
        self.program.close_with("ctrl+e")
        self.assertEqual(self.program.wait_exit(), 0)

    def test_the_client_area_shows_what_the_probe_shows(self):
        self.start()
        frame = self.program.probe_frame()
        keys = []
        for step, chord in enumerate([None, "Ctrl+V", "Ctrl+O"]):
            if chord:
                self.program.key(chord.lower(), 0)
                keys.append(chord)
            # The window takes the level's size and is painted some time after the key: the
            # comparison is made again until it holds or the time is up.
            seen = {}

            def matches():
                seen["actual"] = actual = self.program.client_pixels()
                seen["expected"] = probe_like(frame, keys, len(actual[0]), len(actual))
                seen["problem"] = differences(actual, seen["expected"])
                return seen["problem"] is None

            if not self.session.wait(matches, 10):
                matches()  # the last look, whatever it raises
            actual, expected, problem = seen["actual"], seen["expected"], seen["problem"]
            if problem:
                self.keep(f"client-step{step}", actual)
                self.keep(f"probe-step{step}", expected)
            self.assertIsNone(problem, f"step {step} with frame {frame}")

    def test_run_and_stop_and_the_tick_rate(self):
        ticks_file = os.path.join(tempfile.mkdtemp(prefix="moravel-ticks-"), "ticks")
        self.start("moravel-counting.exe", env={"MORAVEL_TICK_FILE": windows_path(ticks_file)})

        def ticks():
            try:
                with open(ticks_file) as file:
                    return int(file.read().split()[0])
            except (OSError, IndexError, ValueError):
                return 0

        before = self.program.client_pixels()
        self.program.key("ctrl+b")
        self.assertTrue(self.session.wait(lambda: self.program.client_pixels() != before, 5),
                        "the balls move after Ctrl+B")
        self.session.wait(lambda: ticks() > 0, 5)
        first, began = ticks(), time.monotonic()
        time.sleep(3)
        rate = (ticks() - first) / (time.monotonic() - began)
        print(f"ticks a second under Wine: {rate:.1f}", file=sys.stderr)
        self.assertGreaterEqual(rate, 95)
        # An open menu runs Windows' own modal loop: the timer goes on through it.
        self.program.key("alt+p", 0.5)
        first, began = ticks(), time.monotonic()
        time.sleep(2)
        rate = (ticks() - first) / (time.monotonic() - began)
        print(f"ticks a second with a menu open: {rate:.1f}", file=sys.stderr)
        self.assertGreaterEqual(rate, 95)
        self.program.key("Escape", 0.2)
        self.program.key("Escape", 0.2)
        self.program.key("ctrl+s")
        stopped = ticks()
        time.sleep(0.5)
        self.assertEqual(ticks(), stopped, "no tick after Ctrl+S")

    def test_a_dragged_frame_snaps_back_and_minimise_restore_keep_the_size(self):
        self.start()
        self.session.run(["xdotool", "windowsize", str(self.program.window), "600", "400"])
        time.sleep(0.6)
        self.assert_level(3)
        self.session.run(["xdotool", "windowminimize", "--sync", str(self.program.window)],
                         check=False)
        time.sleep(0.5)
        self.session.run(["xdotool", "windowactivate", "--sync", str(self.program.window)],
                         check=False)
        time.sleep(0.5)
        self.assert_level(3)

    def test_the_about_dialog_opens_centred_and_closes_with_its_button(self):
        self.start()
        self.program.key("ctrl+a", 0.8)
        dialog, (x, y, width, height) = self.dialog_geometry()
        self.keep("about")
        main_left, main_top, main_width, main_height = self.program.outer()
        # The dialog's outer rectangle centred on the main window's, to the pixel.
        self.assertLessEqual(abs(x + width / 2 - (main_left + main_width / 2)), 1)
        self.assertLessEqual(abs(y + height / 2 - (main_top + main_height / 2)), 1)
        # Esc does nothing; the button has the focus and Space clicks it.
        self.session.key(dialog, "Escape")
        time.sleep(0.4)
        self.assertTrue(showing(self.session, DIALOG), "Esc closed the dialog")
        self.session.run(["xdotool", "windowactivate", "--sync", str(dialog)], check=False)
        self.session.run(["xdotool", "key", "space"], check=False)
        release(self.session, "space")
        self.assertTrue(self.session.wait(lambda: not showing(self.session, DIALOG), 5),
                        "Space did not click the button")
        # Opened again, closed by a click on the button: 2400, 360 twips within the client.
        self.program.key("ctrl+a", 0.8)
        dialog, (x, y, width, height) = self.dialog_geometry()
        border = (width - DIALOG_CLIENT[0]) // 2
        client_top = y + height - border - DIALOG_CLIENT[1]
        self.session.run(["xdotool", "mousemove", str(x + border + 160 + 40),
                          str(client_top + 24 + 12), "click", "1"])
        self.assertTrue(self.session.wait(lambda: not showing(self.session, DIALOG), 5),
                        "the button did not close the dialog")

    def test_closing_the_main_window_keeps_the_program_until_about_closes(self):
        self.start()
        self.program.key("ctrl+a", 0.8)
        dialog, _ = self.dialog_geometry()
        self.program.close_with("alt+F4")
        self.assertTrue(self.session.wait(
            lambda: not showing(self.session, "Moravel"), 5), "the main window stayed")
        self.assertIsNone(self.program.process.poll(), "the program ended with About open")
        self.session.run(["xdotool", "windowactivate", "--sync", str(dialog)], check=False)
        self.session.run(["xdotool", "key", "space"], check=False)
        release(self.session, "space")
        self.assertEqual(self.program.wait_exit(), 0)

    def test_the_menus_render_their_texts(self):
        self.start()
        self.program.key("alt+p", 0.8)
        self.keep("menu-physics")
        self.program.key("Escape", 0.2)

    def test_runs_from_a_folder_with_a_chinese_name(self):
        folder = os.path.join(tempfile.mkdtemp(prefix="moravel-wine-"), "物理演示")
        os.makedirs(folder)
        for name in ("moravel.exe", "ball.bmp"):
            shutil.copy(os.path.join(WINDOWS_BIN, name), folder)
        self.start(folder=folder)
        # The ball picture was found through the wide path: there is more than the stage.
        colours = {pixel for row in self.program.client_pixels() for pixel in row}
        self.assertGreater(len(colours), 10, "no balls: ball.bmp was not read")
        self.program.close_with("ctrl+e")
        self.assertEqual(self.program.wait_exit(), 0)
        self.assertEqual(self.program.errors(), "", "a line about a good ball.bmp")
        shutil.rmtree(os.path.dirname(folder))

    def test_without_ball_bmp_the_field_is_empty_and_one_line_says_why(self):
        folder = os.path.join(tempfile.mkdtemp(prefix="moravel-wine-"), "没有球")
        os.makedirs(folder)
        shutil.copy(os.path.join(WINDOWS_BIN, "moravel.exe"), folder)
        self.start(folder=folder)
        colours = {pixel for row in self.program.client_pixels() for pixel in row}
        self.assertEqual(colours, {STAGE})
        self.program.close_with("ctrl+e")
        self.assertEqual(self.program.wait_exit(), 0)
        # One line, ended as Windows ends lines of text.
        self.assertEqual(self.program.errors(),
                         f"moravel: {windows_path(folder)}/ball.bmp: cannot be opened; "
                         "the field stays empty\r\n")
        shutil.rmtree(os.path.dirname(folder))


def main():
    global WINDOWS_BIN, LINUX_BIN, PREFIX, ARTEFACTS
    WINDOWS_BIN, LINUX_BIN, PREFIX, ARTEFACTS = (os.path.abspath(a) for a in sys.argv[1:5])
    shutil.rmtree(ARTEFACTS, ignore_errors=True)
    os.makedirs(ARTEFACTS)
    made = subprocess.run([os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools",
                                        "wine-prefix.sh"), PREFIX])
    if made.returncode != 0:
        sys.exit("cannot make the Wine prefix " + PREFIX)
    try:
        unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
    finally:
        subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": PREFIX},
                       check=False)


if __name__ == "__main__":
    main()
