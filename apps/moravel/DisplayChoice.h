#pragma once
// Which Qt platform the program starts on, decided before the QApplication exists: the X
// display named by DISPLAY when it answers (also beside a Wayland display, as on a desktop with
// Xwayland, because the window places and sizes itself there), else the Wayland display named
// by WAYLAND_DISPLAY when its socket answers. A platform the user chose (QT_QPA_PLATFORM) is
// left to Qt. When nothing answers, the choice carries the one line to print.

#include <functional>
#include <string>

namespace moravel {

// The variables the choice reads; empty when unset.
struct DisplayEnvironment {
    std::string platform;        // QT_QPA_PLATFORM
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a socket name or an absolute path
    std::string runtimeFolder;   // XDG_RUNTIME_DIR, where a socket name lives

    static DisplayEnvironment FromProcess();
};

// How each display is tried; the real ones connect, tests put their own in.
struct DisplayProbes {
    std::function<bool(const std::string& display)> x11Answers;
    std::function<bool(const std::string& socketPath)> waylandAnswers;
    std::function<bool()> qtHasWayland;  // Qt's Wayland platform plugin is installed

    static DisplayProbes Real();
};

struct DisplayChoice {
    std::string platform;  // "xcb" or "wayland" for QT_QPA_PLATFORM; empty: Qt's own choice
    std::string problem;   // one line without its newline when no display answers; else empty

    bool ok() const { return problem.empty(); }
};

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes);

// The socket a Wayland client connects to: WAYLAND_DISPLAY itself when absolute, else inside
// XDG_RUNTIME_DIR; empty when WAYLAND_DISPLAY is unset or names no place.
std::string WaylandSocketPath(const DisplayEnvironment& environment);

// The real probes: an X connection opened and closed again; a connect(2) to the socket.
bool X11DisplayAnswers(const std::string& display);
bool WaylandSocketAnswers(const std::string& socketPath);

}  // namespace moravel
