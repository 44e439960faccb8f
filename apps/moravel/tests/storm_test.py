"""The real program under a storm of user actions, and under a dying X server.

    storm_test.py BIN_DIR [SECONDS]    (default 60)

Storm: random Ctrl+B/S/T/L/V/M/O/A at about 200 a second, frame drags, minimise and restore,
About opened and closed, for SECONDS. Afterwards the program must still answer (Ctrl+O, then
Ctrl+V changes the window's size) and end cleanly on Ctrl+E with status 0.
Dying server: Xvfb killed under the running program; it must end with a message and a
non-zero status, not a signal (no core dump).
"""

import os
import random
import signal
import sys
import time
import unittest

from xsession import XSession

BIN = None
SECONDS = 60.0
CHORDS = ["ctrl+b", "ctrl+s", "ctrl+t", "ctrl+l", "ctrl+v", "ctrl+m", "ctrl+o", "ctrl+a"]


class Storm(unittest.TestCase):
    def test_the_program_stays_responsive_and_ends_cleanly(self):
        choice = random.Random(20261222)
        with XSession(1280, 800) as session:
            program = session.start([os.path.join(BIN, "moravel")])
            window = session.find_window("Moravel")
            self.assertIsNotNone(window)
            session.wait(lambda: session.frame_extents(window) is not None, 5)
            deadline = time.monotonic() + SECONDS
            actions = 0
            while time.monotonic() < deadline:
                self.assertIsNone(program.poll(), "the program ended during the storm")
                roll = choice.random()
                if roll < 0.8:
                    keys = [choice.choice(CHORDS) for _ in range(50)]
                    session.run(["xdotool", "windowactivate", str(window)], check=False)
                    session.run(["xdotool", "key", "--delay", "2", "--window", str(window)] + keys,
                                check=False)
                    actions += len(keys)
                elif roll < 0.9:
                    session.run(["xdotool", "windowsize", str(window), str(choice.randint(200, 1200)),
                                 str(choice.randint(150, 780))], check=False)
                    actions += 1
                elif roll < 0.95:
                    session.run(["xdotool", "windowminimize", str(window)], check=False)
                    time.sleep(0.05)
                    session.run(["xdotool", "windowactivate", str(window)], check=False)
                    actions += 2
                else:
                    dialog = session.find_window("关于本课件", 0.2)
                    if dialog is not None:
                        session.run(["xdotool", "windowclose", str(dialog)], check=False)
                        actions += 1
            print(f"storm: {actions} actions in {SECONDS:g} s")

            # Close any About dialog that is left, then prove the main window still answers.
            dialog = session.find_window("关于本课件", 0.5)
            if dialog is not None:
                session.run(["xdotool", "windowclose", str(dialog)], check=False)
            session.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
            session.key(window, "ctrl+o")
            self.assertTrue(session.wait(lambda: session.geometry(window)[2] < 950, 10))
            width = session.geometry(window)[2]
            session.key(window, "ctrl+v")
            self.assertTrue(session.wait(lambda: session.geometry(window)[2] > width + 50, 10),
                            "Ctrl+V no longer changes the window's size")
            # The window may be gone before xdotool has finished its key press.
            session.run(["xdotool", "key", "--window", str(window), "ctrl+e"], check=False)
            self.assertEqual(program.wait(15), 0)

    def test_a_dying_x_server_ends_the_program_with_a_message(self):
        with XSession(1280, 800) as session:
            program = session.start([os.path.join(BIN, "moravel")])
            window = session.find_window("Moravel")
            self.assertIsNotNone(window)
            session.key(window, "ctrl+b")
            time.sleep(0.5)
            server = session.processes[0]
            server.send_signal(signal.SIGKILL)
            server.wait(10)
            status = program.wait(15)
            message = program.stderr.read()
            self.assertGreater(status, 0, f"ended by signal {-status}" if status < 0 else "")
            self.assertTrue(message.strip(), "no message on standard error")


if __name__ == "__main__":
    BIN = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        SECONDS = float(sys.argv[2])
    unittest.main(argv=[sys.argv[0]], verbosity=2)
