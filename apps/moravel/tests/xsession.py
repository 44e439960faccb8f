"""A private X session for the real-window tests: Xvfb on a free display with openbox, the
program under test started in it, and the X tools that look at it. Every process it starts is
ended by its own pid, also when a test fails."""

import ctypes
import ctypes.util
import os
import shutil
import signal
import struct
import subprocess
import time
import zlib


class XSession:
    def __init__(self, width=1280, height=800):
        self.width, self.height = width, height
        self.processes = []
        self.display = None

    # --- lifetime -------------------------------------------------------------------------

    def __enter__(self):
        try:
            return self._start_session()
        except BaseException:
            self.__exit__(None, None, None)  # a half-started session leaves nothing running
            raise

    def _start_session(self):
        for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
            if shutil.which(tool) is None:
                raise RuntimeError(f"{tool} is not installed (see tools/packages.txt)")
        # Xvfb picks a free display itself and tells its number once it listens: choosing one
        # by its lock file would race with other sessions starting at the same moment.
        read_end, write_end = os.pipe()
        with os.fdopen(read_end) as answer:
            try:
                self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                            f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten", "tcp"],
                           with_display=False, quiet=True, pass_fds=(write_end,))
            finally:
                os.close(write_end)
            number = answer.readline().strip()
        if not number.isdigit():
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        manager = self.start(["openbox", "--sm-disable"])
        if not window_manager_answers(self.display, manager, 20):
            status = manager.poll()
            raise RuntimeError(f"openbox did not start on {self.display} (exit {status}): "
                               + (manager.stderr.read() if status is not None else ""))
        return self

    def __exit__(self, *exc):
        end_all(self.processes)

    def environment(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def start(self, command, with_display=True, quiet=False, env=None, **options):
        # A quiet process's output goes nowhere, so that a full pipe can never stall it.
        output = subprocess.DEVNULL if quiet else subprocess.PIPE
        if env is None and with_display:
            env = self.environment()
        process = subprocess.Popen(command, env=env,
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=output,
                                   text=True, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def stop(self, process):
        try:
            end(process)
        finally:
            if process in self.processes:
                self.processes.remove(process)

    def run(self, command, check=True):
        return subprocess.run(command, env=self.environment(), capture_output=True, text=True,
                              check=check, timeout=30)

    @staticmethod
    def wait(condition, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if condition():
                    return True
            except (subprocess.CalledProcessError, ValueError):
                pass
            time.sleep(0.05)
        return False

    # --- windows --------------------------------------------------------------------------

    def find_window(self, name, seconds=10):
        found = []

        def search():
            result = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                              check=False)
            found[:] = [int(line) for line in result.stdout.split()]
            return bool(found)

        return found[0] if self.wait(search, seconds) else None

    def geometry(self, window):
        """The window's inside (x, y, width, height) on the screen, without the frame."""
        info = self.run(["xwininfo", "-id", str(window)]).stdout
        values = {}
        for line in info.splitlines():
            if ":" in line:
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_extents(self, window):
        """left, right, top, bottom of the frame the window manager draws."""
        text = self.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"]).stdout
        if "=" not in text:
            return None
        return tuple(int(v) for v in text.split("=")[1].split(","))

    def outer(self, window):
        """The window's outside (x, y, width, height) on the screen, with the frame."""
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return x - left, y - top, width + left + right, height + top + bottom

    def children(self, window):
        """(x, y, width, height) of the window's direct children, relative to it."""
        text = self.run(["xwininfo", "-id", str(window), "-children"]).stdout
        result = []
        for line in text.splitlines():
            line = line.strip()
            if line.startswith("0x") and "+" in line:
                size = line.split()[-2]
                dims, x, y = size.split("+")[0], size.split("+")[1], size.split("+")[2]
                w, h = dims.split("x")
                result.append((int(x), int(y), int(w), int(h)))
        return result

    def key(self, window, chord):
        self.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        self.run(["xdotool", "key", "--window", str(window), "--clearmodifiers", chord])

    def screenshot(self, area=None):
        """The whole screen, or the (x, y, width, height) `area` of it, as (width, height,
        rows of (r, g, b))."""
        # xwd's headers vary with the visuals in use; ImageMagick reads them right.
        cut = ["-crop", "{2}x{3}+{0}+{1}".format(*area)] if area else []
        data = subprocess.run(["import", "-window", "root"] + cut + ["-depth", "8", "ppm:-"],
                              env=self.environment(), capture_output=True, check=True,
                              timeout=30).stdout
        return read_ppm(data)


def end(process):
    """Ends the process by its own pid, asking first, and waits for it; then closes the pipes
    to it, whether or not anything was read from them."""
    try:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    finally:
        for pipe in (process.stdin, process.stdout, process.stderr):
            if pipe is not None:
                pipe.close()


def end_all(processes):
    """Ends every process of the list, the last started first, and empties it; one that
    cannot be ended leaves the others ended all the same, and its error is raised after."""
    failure = None
    while processes:
        try:
            end(processes.pop())
        except Exception as error:
            failure = failure or error
    if failure is not None:
        raise failure


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int),
                ("index", ctypes.c_int)]


def _xcb():
    xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_setup.restype = ctypes.c_void_p
    xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
    xcb.xcb_setup_roots_iterator.restype = _ScreenIterator
    xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
    xcb.xcb_generate_id.restype = ctypes.c_uint32
    xcb.xcb_generate_id.argtypes = [ctypes.c_void_p]
    xcb.xcb_create_window.restype = _Cookie
    xcb.xcb_create_window.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32,
                                      ctypes.c_uint32, ctypes.c_int16, ctypes.c_int16,
                                      ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint16,
                                      ctypes.c_uint16, ctypes.c_uint32, ctypes.c_uint32,
                                      ctypes.c_void_p]
    xcb.xcb_destroy_window.restype = _Cookie
    xcb.xcb_destroy_window.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    xcb.xcb_intern_atom.restype = _Cookie
    xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16,
                                    ctypes.c_char_p]
    xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32)
    xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    xcb.xcb_send_event.restype = _Cookie
    xcb.xcb_send_event.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32,
                                   ctypes.c_uint32, ctypes.c_char_p]
    xcb.xcb_get_property.restype = _Cookie
    xcb.xcb_get_property.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32,
                                     ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                     ctypes.c_uint32]
    xcb.xcb_get_property_reply.restype = ctypes.POINTER(ctypes.c_uint32)
    xcb.xcb_get_property_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    xcb.xcb_flush.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    return xcb


def window_manager_answers(display, manager, seconds):
    """Whether the window manager serves requests within `seconds`. openbox announces itself
    (_NET_SUPPORTING_WM_CHECK) before it has read its theme and entered its event loop, and
    drops what is sent to it in between: the session is ready once it has answered a frame
    request of a window of our own, asked again while it stays silent."""
    xcb = _xcb()
    free = ctypes.CDLL(ctypes.util.find_library("c")).free
    free.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(display.encode(), None)
    try:
        if xcb.xcb_connection_has_error(connection):
            return False
        root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(connection)).data[0]

        def atom(name):
            reply = xcb.xcb_intern_atom_reply(
                connection, xcb.xcb_intern_atom(connection, 0, len(name), name), None)
            value = reply[2]  # response_type..sequence, length, atom
            free(reply)
            return value

        request, extents = atom(b"_NET_REQUEST_FRAME_EXTENTS"), atom(b"_NET_FRAME_EXTENTS")
        probe = xcb.xcb_generate_id(connection)
        xcb.xcb_create_window(connection, 0, probe, root, 0, 0, 1, 1, 0, 1, 0, 0, None)

        def answered():
            reply = xcb.xcb_get_property(connection, 0, probe, extents, 0, 0, 4)
            reply = xcb.xcb_get_property_reply(connection, reply, None)
            if not reply:
                return False
            # format in the second byte, then the type, bytes after and the value's length
            format_ = ctypes.cast(reply, ctypes.POINTER(ctypes.c_uint8))[1]
            length = reply[4]
            free(reply)
            return format_ == 32 and length == 4

        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and manager.poll() is None:
            # A client message: type 33, format 32, the window, the message's atom, no data.
            message = bytes([33, 32, 0, 0]) + probe.to_bytes(4, "little") + \
                request.to_bytes(4, "little") + bytes(20)
            xcb.xcb_send_event(connection, 0, root, 0x180000, message)  # substructure both
            xcb.xcb_flush(connection)
            asked = time.monotonic()
            while time.monotonic() - asked < 0.05:
                if answered():
                    xcb.xcb_destroy_window(connection, probe)
                    return True
                time.sleep(0.002)
        return False
    finally:
        xcb.xcb_disconnect(connection)


def read_ppm(data):
    """A binary PPM (P6, 8 bits a channel) as (width, height, rows of (r, g, b))."""
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position) + 1
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    position += 1
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position:position + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def read_bmp24(path):
    with open(path, "rb") as file:
        data = file.read()
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    bits, = struct.unpack("<H", data[28:30])
    if bits != 24:
        raise ValueError(f"{path}: {bits} bits a pixel")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source_row = abs(height) - 1 - y if height > 0 else y
        start = offset + source_row * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    return width, abs(height), rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) if rows else 0
    raw = b"".join(b"\x00" + bytes(channel for pixel in row for channel in pixel)
                   for row in rows)

    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n")
        file.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        file.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        file.write(chunk(b"IEND", b""))


def crop(rows, x, y, width, height):
    return [row[x:x + width] for row in rows[y:y + height]]


def test_arguments(argv):
    """A real-window test's command line: the program folder and the artefacts' folder, made
    absolute (the artefacts' folder made too), and the arguments after them for unittest."""
    programs, artefacts = (os.path.abspath(a) for a in argv[1:3])
    os.makedirs(artefacts, exist_ok=True)
    return programs, artefacts, [argv[0]] + argv[3:]
