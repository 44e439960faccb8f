"""moravel on the desktops classrooms have: two monitors with the projector primary or not,
device pixel ratios above 1, and Wayland with or without Xwayland. Checked by X geometry and
screenshots (weston's screenshooter on Wayland).

    desktops_test.py BIN_DIR ARTEFACT_DIR
"""

import math
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from xsession import XSession, end_all, read_bmp24, test_arguments, write_png

BIN = ARTEFACTS = None
STAGE = (24, 186, 239)
LAPTOP = (0, 0, 1366, 768)
PROJECTOR = (1366, 0, 1920, 1080)


def rule(screen_width, screen_height, level):
    """The outer (left, top, width, height) in logical pixels that the sizing and centring
    rules give on a screen of logical pixels at 15 twips each, relative to its top-left. The
    window holds its size in whole pixels (twips to nearest), and the centring reads that size
    back."""
    base = [math.floor(screen_width * 15 * 5 / 7), math.floor(screen_height * 15 * 5 / 7)]
    factor = (level - 3) / 5 + 1
    width = round(math.floor(factor * base[0]) / 15)
    height = round(math.floor(factor * base[1]) / 15)
    return centred_on(screen_width, screen_height, width, height) + (width, height)


def centred_on(screen_width, screen_height, width, height):
    """The outer left and top in logical pixels that centring gives a window of whole logical
    pixels on a screen of logical pixels, relative to the screen's top-left."""
    dx = round(screen_width * 15 - width * 15)
    dy = round(screen_height * 15 - height * 15)
    return round(int(dx / 2) / 15), round(int(dy / 2) / 15)  # halves truncated toward zero


class Moravel:
    def __init__(self, session, env=None):
        self.session = session
        self.process = session.start([os.path.join(BIN, "moravel")], **({"env": env} if env else {}))
        self.window = session.find_window("Moravel")
        if self.window is None:
            raise AssertionError("the main window did not appear")

    def outer(self):
        return self.session.outer(self.window)

    def settle_at(self, expected, tolerance):
        """Waits until the outer rectangle is within `tolerance` of `expected`; returns it."""
        def near():
            return self.session.frame_extents(self.window) is not None and \
                all(abs(a - e) <= tolerance for a, e in zip(self.outer(), expected))
        self.session.wait(near, 5)
        return self.outer()


class TwoMonitors(unittest.TestCase):
    def start(self, primary):
        self.session = XSession(3286, 1080).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        # The first monitor on the output replaces Xvfb's whole-desktop one.
        laptop = ("*" if primary == "laptop" else "") + "LAP"
        projector = ("*" if primary == "projector" else "") + "PROJ"
        self.session.run(["xrandr", "--setmonitor", laptop, "1366/300x768/170+0+0", "screen"])
        self.session.run(["xrandr", "--setmonitor", projector,
                          "1920/500x1080/280+1366+0", "none"])
        self.program = Moravel(self.session)

    def assert_on(self, monitor, level, name):
        x0, y0, width, height = monitor
        left, top, outer_width, outer_height = rule(width, height, level)
        self.assert_at((x0 + left, y0 + top, outer_width, outer_height), name)

    def assert_at(self, expected, name):
        actual = self.program.settle_at(expected, 1)
        for a, e in zip(actual, expected):
            self.assertLessEqual(abs(a - e), 1, f"{name}: {actual} against {expected}")

    def assert_about_over_main(self, name):
        self.program.session.key(self.program.window, "ctrl+a")
        dialog = self.session.find_window("关于本课件", 5)
        self.assertIsNotNone(dialog, name)
        self.session.wait(lambda: self.session.frame_extents(dialog) is not None, 5)
        main = self.program.outer()

        def centred():
            x, y, width, height = self.session.geometry(dialog)
            left, right, top, bottom = self.session.frame_extents(dialog)
            return abs(x - left + (width + left + right) / 2 - (main[0] + main[2] / 2)) <= 2 and \
                abs(y - top + (height + top + bottom) / 2 - (main[1] + main[3] / 2)) <= 2
        self.assertTrue(self.session.wait(centred, 5), f"{name}: the dialog is not over {main}")

    def test_projector_primary_on_the_right(self):
        self.start("projector")
        self.assert_on(PROJECTOR, 3, "opened")
        self.assert_about_over_main("projector right")
        write_png(os.path.join(ARTEFACTS, "two-monitors.png"), self.session.screenshot()[2])

    def test_monitors_removed_and_added_while_running(self):
        self.start("projector")
        self.assert_on(PROJECTOR, 3, "opened")
        _, _, width, height = rule(1920, 1080, 3)  # sized at load, for the projector
        self.session.run(["xrandr", "--delmonitor", "PROJ"])
        # The window leaves the monitor that went, for one that is there.
        left, top = centred_on(LAPTOP[2], LAPTOP[3], width, height)
        self.assert_at((left, top, width, height), "after the projector went")
        self.session.run(["xrandr", "--setmonitor", "*PROJ", "1920/500x1080/280+1366+0", "none"])
        self.session.wait(lambda: "PROJ" in self.session.run(["xrandr", "--listmonitors"]).stdout,
                          5)
        # Still on the laptop, whose centre Ctrl+O finds; nothing crashed.
        self.session.key(self.program.window, "ctrl+o")
        self.assert_at((left, top, width, height), "Ctrl+O after the projector came back")
        self.assertIsNone(self.program.process.poll(), "moravel ended")

    def test_projector_primary_on_the_left(self):
        self.session = XSession(3286, 1080).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        self.session.run(["xrandr", "--setmonitor", "LAP", "1366/300x768/170+1920+0", "screen"])
        self.session.run(["xrandr", "--setmonitor", "*PROJ", "1920/500x1080/280+0+0", "none"])
        self.program = Moravel(self.session)
        self.assert_on((0, 0, 1920, 1080), 3, "opened")
        self.assert_about_over_main("projector left")

    def test_laptop_primary_then_moved_onto_the_projector(self):
        self.start("laptop")
        self.assert_on(LAPTOP, 3, "opened")
        self.session.run(["xdotool", "windowmove", "--sync", str(self.program.window), "1600",
                          "100"], check=False)
        self.session.wait(lambda: self.program.outer()[0] > 1366, 5)
        # The base size stays the laptop's; the centring follows the projector.
        for chord, level in [("ctrl+v", 4), ("ctrl+o", 3)]:
            self.session.key(self.program.window, chord)
            _, _, width, height = rule(1366, 768, level)
            expected = (1366 + (1920 - width) // 2, (1080 - height) // 2, width, height)
            actual = self.program.settle_at(expected, 1)
            for a, e in zip(actual, expected):
                self.assertLessEqual(abs(a - e), 1, f"{chord}: {actual} against {expected}")
        self.assert_about_over_main("moved onto the projector")


def probe_client(logical_screen, frame, keys, client):
    """The probe's client area after load and `keys` on a screen of logical pixels, with its
    frame made so that the client is `client` (width, height) as in the real window."""
    folder = tempfile.mkdtemp(prefix="moravel-desktops-")
    try:
        for _ in range(2):
            path = os.path.join(folder, "window.bmp")
            lines = [f"screen {logical_screen[0] * 15} {logical_screen[1] * 15} 15 15",
                     "frame " + " ".join(str(v) for v in frame), "load"]
            lines += [f"key {chord}" for chord in keys] + [f"dump window {path}"]
            result = subprocess.run([os.path.join(BIN, "moravel-probe")],
                                    input="\n".join(lines) + "\n", capture_output=True,
                                    text=True, timeout=60)
            if result.returncode != 0:
                raise AssertionError("probe failed: " + result.stderr)
            _, _, rows = read_bmp24(path)
            # The probe keeps twips where the window keeps whole pixels: a pixel more or less
            # of frame on the right or at the bottom gives it the real client.
            left, top, right, bottom = frame
            grown = (left, top, right + len(rows[0]) - client[0], bottom + len(rows) - client[1])
            if grown == tuple(frame):
                return rows
            frame = grown
        raise AssertionError(f"the probe's client is not {client}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def enlargement_faults(actual, logical, ratio, slack):
    """Device pixels of the client area `actual` that do not show the logical pixel of the
    probe's client area `logical` that the enlargement rule gives: device (x, y) shows logical
    (floor(x / ratio), floor(y / ratio)). With `slack`, a device pixel beside the edge of a
    logical pixel may show its neighbour."""
    near = (-1, 0, 1) if slack else (0,)
    faults = []
    for y, row in enumerate(actual):
        exact = logical[math.floor(y / ratio)]
        rows = [logical[r] for r in {math.floor((y + d) / ratio) for d in near}
                if 0 <= r < len(logical)]
        for x, pixel in enumerate(row):
            if pixel == exact[math.floor(x / ratio)]:
                continue
            columns = {math.floor((x + d) / ratio) for d in near}
            if not any(c < len(r) and r[c] == pixel for r in rows for c in columns):
                faults.append((x, y))
    return faults


class DevicePixelRatios(unittest.TestCase):
    """Sizes and centring at every level, in device pixels within one of the rules' logical
    measures enlarged by the ratio; the client area as the probe shows the same logical
    screen, enlarged."""

    def assert_enlarged(self, session, program, ratio, logical_screen, keys):
        x, y, width, height = session.geometry(program.window)
        _, _, rows = session.screenshot((x, y, width, height))
        # The client area starts at the first row of mostly stage colour, below the menu bar.
        top = next(i for i, row in enumerate(rows) if row.count(STAGE) * 2 > width)
        menu = round(top / ratio)
        self.assertLess(abs(menu * ratio - top), 1, "the client area is not below the menu bar")
        client = (round(width / ratio), round(height / ratio) - menu)
        left, right, frame_top, bottom = session.frame_extents(program.window)
        frame = (round(left / ratio), round(frame_top / ratio) + menu, round(right / ratio),
                 round(bottom / ratio))
        logical = probe_client(logical_screen, frame, keys, client)
        faults = enlargement_faults(rows[top:], logical, ratio, False)
        if faults:
            write_png(os.path.join(ARTEFACTS, f"client-at-{ratio}.png"), rows)
        self.assertEqual(faults[:10], [], f"ratio {ratio}: {len(faults)} device pixels differ")

    def run_at(self, ratio, screen, xft_dpi=None, scale=None):
        session = XSession(*screen).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        env = session.environment()
        if xft_dpi:
            subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {xft_dpi}\n", env=env, text=True,
                           check=True, timeout=30)
        if scale:
            env["QT_SCALE_FACTOR"] = str(scale)
        program = Moravel(session, env)
        logical = (math.ceil(screen[0] / ratio - 0.5), math.ceil(screen[1] / ratio - 0.5))
        seen, keys = [], []
        for chord, level in [(None, 3), ("ctrl+m", 2), ("ctrl+m", 1), ("ctrl+v", 2),
                             ("ctrl+v", 3), ("ctrl+v", 4), ("ctrl+v", 5)]:
            if chord:
                session.key(program.window, chord)
                keys.append(chord.replace("ctrl", "Ctrl").replace("+m", "+M").replace("+v", "+V"))
            expected = tuple(v * ratio for v in rule(*logical, level))
            actual = program.settle_at(expected, 1)
            seen.append(actual)
            for a, e in zip(actual, expected):
                self.assertLessEqual(abs(a - e), 1,
                                     f"ratio {ratio}, level {level}: {actual} against {expected}")
            if level == 1:
                self.assert_enlarged(session, program, ratio, logical, keys)
        print(f"ratio {ratio} on {screen}: outer rectangles at levels 3,2,1,2,3,4,5: {seen}",
              file=sys.stderr)
        return session

    def test_xft_dpi_120(self):
        session = self.run_at(1.25, (1366, 768), xft_dpi=120)
        write_png(os.path.join(ARTEFACTS, "ratio-1.25.png"), session.screenshot()[2])

    def test_xft_dpi_144(self):
        self.run_at(1.5, (1366, 768), xft_dpi=144)

    def test_xft_dpi_192(self):
        session = self.run_at(2, (2560, 1440), xft_dpi=192)
        write_png(os.path.join(ARTEFACTS, "ratio-2.png"), session.screenshot()[2])

    def test_qt_scale_factor_2(self):
        self.run_at(2, (2560, 1440), scale=2)


def weston_listens(weston, path, seconds):
    """Whether weston accepts a connection on its socket at `path` within `seconds`, asked
    again every 50 ms while it runs. The socket's file is there before weston listens on it,
    and a client that connects in between is refused."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and weston.poll() is None:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(path)
                return True
            except (FileNotFoundError, ConnectionRefusedError):
                pass
        time.sleep(0.05)
    return False


class Wayland(unittest.TestCase):
    """A headless weston with the pixman renderer; its screenshooter in debug mode."""

    def setUp(self):
        if shutil.which("weston") is None or shutil.which("weston-screenshooter") is None:
            self.skipTest("weston is not installed")
        self.runtime = tempfile.mkdtemp(prefix="moravel-wayland-")
        os.chmod(self.runtime, 0o700)
        self.processes = []
        self.addCleanup(self.end_all)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY="moravel-wl")
        self.env.pop("DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        weston = self.start(["weston", "--backend=headless-backend.so", "--use-pixman",
                             "--width=1280", "--height=800", "--socket=moravel-wl", "--debug",
                             "--idle-time=0"])
        if not weston_listens(weston, os.path.join(self.runtime, "moravel-wl"), 10):
            self.fail("weston did not start")

    def start(self, command, env=None):
        process = subprocess.Popen(command, env=env or self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   cwd=self.runtime, start_new_session=True)
        self.processes.append(process)
        return process

    def end_all(self):
        try:
            end_all(self.processes)
        finally:
            shutil.rmtree(self.runtime, ignore_errors=True)

    def screenshot(self):
        for name in os.listdir(self.runtime):
            if name.startswith("wayland-screenshot"):
                os.remove(os.path.join(self.runtime, name))
        subprocess.run(["weston-screenshooter"], env=self.env, cwd=self.runtime, check=True,
                       timeout=30, capture_output=True)
        shots = [n for n in os.listdir(self.runtime) if n.startswith("wayland-screenshot")]
        self.assertEqual(len(shots), 1)
        return os.path.join(self.runtime, shots[0])

    def test_native_wayland_shows_the_opaque_stage(self):
        moravel = self.start([os.path.join(BIN, "moravel")])

        def stage_shown():
            path = self.screenshot()
            converted = subprocess.run(["convert", path, "-crop", "1x1+640+420", "-depth", "8",
                                        "rgb:-"], capture_output=True, check=True, timeout=30)
            return tuple(converted.stdout[:3]) == STAGE

        self.assertTrue(XSession.wait(stage_shown, 10), "the stage colour is not on the screen")
        shutil.copy(self.screenshot(), os.path.join(ARTEFACTS, "wayland.png"))
        self.assertIsNone(moravel.poll())
        moravel.terminate()
        _, errors = moravel.communicate(timeout=10)
        self.assertEqual(errors, "", "moravel said something on Wayland")

    def test_with_xwayland_beside_it_moravel_runs_on_x11(self):
        with XSession(1280, 800) as session:
            env = dict(self.env, DISPLAY=session.display)
            program = Moravel(session, env)
            self.assertIsNotNone(program.window, "no X window: moravel did not run on xcb")


class WaylandKeys(unittest.TestCase):
    """Native Wayland driven by real key presses: weston's X11 backend in Xvfb takes the X
    server's keyboard and gives it to the focused Wayland client, which headless weston has
    no way to do."""

    def test_the_balls_move_after_ctrl_b(self):
        if shutil.which("weston") is None:
            self.skipTest("weston is not installed")
        runtime = tempfile.mkdtemp(prefix="moravel-wayland-")
        self.addCleanup(shutil.rmtree, runtime, True)
        os.chmod(runtime, 0o700)
        session = XSession(1280, 800).__enter__()
        self.addCleanup(session.__exit__, None, None, None)  # before the folder goes
        env = dict(session.environment(), XDG_RUNTIME_DIR=runtime)
        weston = session.start(["weston", "--backend=x11-backend.so", "--use-pixman",
                                "--width=1200", "--height=760", "--socket=moravel-wl",
                                "--idle-time=0"], env=env, quiet=True)
        self.assertTrue(weston_listens(weston, os.path.join(runtime, "moravel-wl"), 10),
                        "weston did not start")
        wayland = dict(env, WAYLAND_DISPLAY="moravel-wl")
        for name in ("DISPLAY", "QT_QPA_PLATFORM"):
            wayland.pop(name)
        moravel = session.start([os.path.join(BIN, "moravel")], env=wayland)

        # The stage: the rows and columns of the screen that are mostly its colour.
        found = []

        def stage_shown():
            _, _, rows = session.screenshot()
            ys = [y for y, row in enumerate(rows) if row.count(STAGE) * 4 > len(row)]
            xs = [x for x in range(len(rows[0])) if ys and
                  sum(rows[y][x] == STAGE for y in ys) * 2 > len(ys)]
            found[:] = [min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1] if xs \
                else []
            return bool(found)
        self.assertTrue(session.wait(stage_shown, 10), "the stage is not on the screen")
        before = session.screenshot(found)[2]
        # weston names its window only in _NET_WM_NAME, which xdotool does not search.
        compositor = session.run(["xdotool", "search", "--class", "^Weston Compositor$"],
                                 check=False).stdout.split()
        self.assertTrue(compositor, "no weston window")
        session.key(int(compositor[0]), "ctrl+b")
        self.assertTrue(session.wait(lambda: session.screenshot(found)[2] != before, 5),
                        "the balls do not move after Ctrl+B")
        write_png(os.path.join(ARTEFACTS, "wayland-running.png"), session.screenshot()[2])
        self.assertIsNone(moravel.poll(), "moravel ended")


def main():
    global BIN, ARTEFACTS
    BIN, ARTEFACTS, arguments = test_arguments(sys.argv)
    unittest.main(argv=arguments, verbosity=2)


if __name__ == "__main__":
    main()
