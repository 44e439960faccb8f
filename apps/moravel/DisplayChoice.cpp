/*
 * Decides on which Qt platform the window can open. ChooseDisplay works only on the environment
 * values and probes it is given: it tries X first, then Wayland, and returns a platform or a
 * one-line problem put together by the small helpers. The real probes at the end connect to a
 * display and close the connection at once.
 */
#include "apps/moravel/DisplayChoice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <cstring>

namespace moravel {

namespace {

// Ends each problem message, so it has no newline; the caller adds that when printing.
constexpr const char* kAdvice =
    "run it in a desktop session, or under a virtual X server: xvfb-run -a moravel";

// A variable that is unset and one that is set but empty look the same from here on.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// A value from the environment, quoted, with anything that could break the line made visible.
std::string quoted(const std::string& value) {
    std::string out = "\"";
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
    // into '?', which would spoil UTF-8 names.
    for (const char c : value) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out + "\"";
}

std::string x11Part(const DisplayEnvironment& environment) {
    return "the X display " + quoted(environment.x11Display) + " (DISPLAY)";
}

std::string waylandPart(const DisplayEnvironment& environment, const std::string& socketPath) {
    std::string part = "the Wayland display " + quoted(environment.waylandDisplay);
    if (socketPath.empty()) return part + " (XDG_RUNTIME_DIR is not set)";
    return part + " (no server at " + quoted(socketPath) + ")";
}

bool qtHasWaylandPlugin() {
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir platforms(folder + "/platforms");
        // Looks only for the plugin's file and does not load it.
        if (!platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty()) return true;
    }
    return false;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess() {
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_RUNTIME_DIR")};
}

DisplayProbes DisplayProbes::Real() {
    return {X11DisplayAnswers, WaylandSocketAnswers, qtHasWaylandPlugin};
}

DisplayChoice ChooseDisplay(const DisplayEnvironment& environment, const DisplayProbes& probes) {
    // A platform chosen by the user ends the decision before a probe runs; the empty result is
    // ok() and leaves the variable as it is.
    if (!environment.platform.empty()) return {};
    const bool hasX11 = !environment.x11Display.empty();
    const bool hasWayland = !environment.waylandDisplay.empty();
    if (!hasX11 && !hasWayland) {
        return {{},
                std::string("moravel: no display to open the window on (neither DISPLAY nor "
                            "WAYLAND_DISPLAY is set); ") +
                    kAdvice};
    }
    if (hasX11 && probes.x11Answers(environment.x11Display)) return {"xcb", {}};

    // Collects what failed. An X display named here has already been tried without an answer.
    std::string cannot;
    if (hasX11) cannot = x11Part(environment);
    if (hasWayland) {
        const std::string socketPath = WaylandSocketPath(environment);
        if (!socketPath.empty() && probes.waylandAnswers(socketPath)) {
            // The server answers but Qt cannot speak to it, which needs other advice than a dead
            // display.
            if (probes.qtHasWayland()) return {"wayland", {}};
            return {{},
                    "moravel: " +
                        (cannot.empty() ? std::string() : "cannot open " + cannot + ", and ") +
                        "the Wayland display " + quoted(environment.waylandDisplay) +
                        " needs Qt's Wayland platform plugin: install qt6-wayland, or " + kAdvice};
        }
        // With both dead this reads: the X display ":7" (DISPLAY) nor the Wayland display
        // "wayland-9" (no server at ...).
        cannot += (cannot.empty() ? "" : " nor ") + waylandPart(environment, socketPath);
    }
    return {{}, "moravel: cannot open " + cannot + "; " + kAdvice};
}

std::string WaylandSocketPath(const DisplayEnvironment& environment) {
    const std::string& name = environment.waylandDisplay;
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    if (environment.runtimeFolder.empty()) return {};
    return environment.runtimeFolder + "/" + name;
}

bool X11DisplayAnswers(const std::string& display) {
    // xcb_connect returns a connection object even when it fails, so the error is asked for
    // separately and the object is released in both cases.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool WaylandSocketAnswers(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (socketPath.size() >= sizeof(address.sun_path)) return false;  // no client reaches it
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    const bool answers =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return answers;
}

}  // namespace moravel
