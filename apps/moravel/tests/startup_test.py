"""The real program's start-up, as a user meets it: the one line it writes when no display can
be opened, which display it takes when there are two, and the one line that says why a ball
picture could not be used. Every program started here is ended by its own pid, also when a test
fails.

Usage: startup_test.py BIN_DIR"""

import os
import selectors
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import XSession  # noqa: E402

BIN = None
DEAD_X = ":65533"  # no server there: Xvfb sessions take the low numbers
TIMEOUT = 60


def environment(**variables):
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR")}
    env.update(variables)
    return env


def run(program, env):
    return subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=TIMEOUT)


class Process:
    """A program started in its own session, killed by its pid on the way out."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, start_new_session=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
        self.process.wait()
        self.process.stderr.close()


class NoDisplay(unittest.TestCase):
    def assert_one_line(self, result, *says):
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("moravel: "), lines[0])
        self.assertIn("xvfb-run -a moravel", lines[0])
        for text in says:
            self.assertIn(text, lines[0])

    def test_dead_x_display(self):
        self.assert_one_line(run(os.path.join(BIN, "moravel"), environment(DISPLAY=DEAD_X)),
                             f'the X display "{DEAD_X}"')

    def test_no_display_named(self):
        self.assert_one_line(run(os.path.join(BIN, "moravel"), environment()),
                             "neither DISPLAY nor WAYLAND_DISPLAY is set")

    def test_dead_x_and_dead_wayland(self):
        with tempfile.TemporaryDirectory() as runtime:
            self.assert_one_line(
                run(os.path.join(BIN, "moravel"),
                    environment(DISPLAY=DEAD_X, WAYLAND_DISPLAY="wayland-gone",
                                XDG_RUNTIME_DIR=runtime)),
                f'the X display "{DEAD_X}"', 'the Wayland display "wayland-gone"')


class XAndWayland(unittest.TestCase):
    def test_a_dead_x_display_beside_a_live_wayland_socket_goes_to_wayland(self):
        # A listening socket stands for the compositor: the program's connection to it is the
        # sign that Qt started on Wayland.
        with tempfile.TemporaryDirectory() as runtime:
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(os.path.join(runtime, "wayland-test"))
            listener.listen(4)
            env = environment(DISPLAY=DEAD_X, WAYLAND_DISPLAY="wayland-test",
                              XDG_RUNTIME_DIR=runtime)
            with listener, Process([os.path.join(BIN, "moravel")], env) as program:
                # The first is the display check's own connect and close.
                connections, said = accept_until_exit(listener, program.process, 2)
                for connection in connections:
                    connection.close()
                if len(connections) < 2:
                    self.fail(f"no Wayland connection; the program ended with "
                              f"{program.process.wait()}: {said}")


    def test_a_live_x_display_wins_over_a_live_wayland_socket(self):
        # As on a Wayland desktop with Xwayland: the window opens on X, and the Wayland socket
        # is never even tried.
        with tempfile.TemporaryDirectory() as runtime, XSession() as session:
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(os.path.join(runtime, "wayland-test"))
            listener.listen(4)
            listener.setblocking(False)
            env = dict(session.environment(), WAYLAND_DISPLAY="wayland-test",
                       XDG_RUNTIME_DIR=runtime)
            del env["QT_QPA_PLATFORM"]
            with listener, Process([os.path.join(BIN, "moravel")], env) as program:
                window = session.find_window("Moravel", TIMEOUT)
                self.assertIsNotNone(window, f"no window on X (exit {program.process.poll()})")
                with self.assertRaises(BlockingIOError):
                    listener.accept()


def bitmap_header(width, height, bits=24, header_size=40, offset=54):
    """A file and info header; the file size field is left 0, which readers ignore."""
    return (b"BM" + struct.pack("<IHHI", 0, 0, 0, offset) +
            struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, 0, 0, 2835, 2835,
                        0, 0))


# What ball.bmp is, and the reason the program gives for it; None: it loads and nothing is said.
BALL_FILES = {
    "missing": (None, "cannot be opened"),
    "text": (b"This is not a picture.\n", "not a bitmap file"),
    "folder": ("folder", "not a bitmap file"),
    "png_renamed": (b"\x89PNG\r\n\x1a\n" + bytes(64), "not a bitmap file"),
    "too_large": (bitmap_header(3000, 3000) + bytes(64), "too large"),  # 9 million pixels
    "undecodable": (b"BM" + struct.pack("<IHHI", 0, 0, 0, 14) + struct.pack("<I", 7) + bytes(8),
                    "refused by the decoder"),
    "good": ("good", None),
}


class BallPicture(unittest.TestCase):
    """moravel beside each kind of ball.bmp in a real X session. The line, if any, is written
    after the window has loaded and before it is shown: once it is on the screen, all is said."""

    @classmethod
    def setUpClass(cls):
        cls.session = XSession(800, 600).__enter__()
        cls.folder = tempfile.mkdtemp(prefix="moravel-ball-")
        # A desktop session has one; without it Qt says so on standard error.
        cls.runtime = tempfile.mkdtemp(prefix="moravel-runtime-")
        shutil.copy2(os.path.join(BIN, "moravel"), cls.folder)
        with open(os.path.join(BIN, "ball.bmp"), "rb") as file:
            cls.good = file.read()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        shutil.rmtree(cls.folder)
        shutil.rmtree(cls.runtime)

    def place(self, content):
        path = os.path.join(self.folder, "ball.bmp")
        if os.path.isdir(path):
            os.rmdir(path)
        elif os.path.exists(path):
            os.remove(path)
        if content == "folder":
            os.mkdir(path)
        elif content is not None:
            with open(path, "wb") as file:
                file.write(self.good if content == "good" else content)
        return path

    def said_at_start(self):
        env = dict(self.session.environment(), XDG_RUNTIME_DIR=self.runtime)
        with Process([os.path.join(self.folder, "moravel")], env) as program:
            window = self.session.find_window("Moravel", TIMEOUT)
            self.assertIsNotNone(window, f"no window (exit {program.process.poll()})")
            os.kill(program.process.pid, signal.SIGKILL)
            program.process.wait()
            return program.process.stderr.read()

    def test_each_kind_of_file_gives_its_reason_in_one_line(self):
        for name, (content, reason) in BALL_FILES.items():
            with self.subTest(name):
                path = self.place(content)
                said = self.said_at_start()
                if reason is None:
                    self.assertEqual(said, "")
                else:
                    self.assertEqual(said, f"moravel: {path}: {reason}; the field stays empty\n")

    def test_the_probe_says_nothing_about_the_file(self):
        # The probe's standard error is for its script's errors.
        self.place(BALL_FILES["text"][0])
        result = subprocess.run([os.path.join(BIN, "moravel-probe")],
                                input=f"folder {self.folder}\nload\ntimer 3\nstate\n",
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertIn("{", result.stdout)

def accept_until_exit(listener, process, wanted):
    """Accepts up to `wanted` connections, fewer when the program ends first; returns them
    with what the program wrote on standard error meanwhile."""
    accepted, said = [], ""
    with selectors.DefaultSelector() as selector:
        selector.register(listener, selectors.EVENT_READ)
        selector.register(process.stderr, selectors.EVENT_READ)
        while len(accepted) < wanted:
            ready = selector.select(TIMEOUT)
            if not ready:
                raise AssertionError("neither a connection nor an exit within the time limit")
            for key, _ in ready:
                if key.fileobj is listener:
                    accepted.append(listener.accept()[0])
                    continue
                text = os.read(process.stderr.fileno(), 4096).decode(errors="replace")
                if not text:
                    return accepted, said
                said += text
    return accepted, said

def main():
    global BIN
    BIN = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
