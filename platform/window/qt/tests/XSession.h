#pragma once
// A private X display for one test process: Xvfb on a display number it picks itself, with
// openbox as the window manager, and an observer connection that looks at windows from outside
// the program, as a user or another client would. Both servers are stopped by process id when
// the session ends, and die with the test process should it be killed.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <QRect>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::qt::testing {

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // False, with the reason, when Xvfb is not installed; the tests then skip.
    bool installed() const { return m_installed; }
    // Empty when the display and its window manager run.
    const std::string& problem() const { return m_problem; }
    const std::string& display() const { return m_display; }

    // Runs a program with the session's display and waits for it; returns its exit status.
    int run(const std::vector<std::string>& arguments) const;

    // --- Observation and the window manager's part, on a connection of their own ----------
    // The window's rectangle on the screen, frame excluded.
    QRect geometry(xcb_window_t window) const;
    // A 32-bit property, e.g. _NET_FRAME_EXTENTS.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property) const;
    // The names of the atoms in an atom-list property, e.g. _NET_WM_STATE.
    std::vector<std::string> atomNames(xcb_window_t window, const char* property) const;
    // Screen pixels as 0x00RRGGBB, row by row: what the user sees.
    std::vector<std::uint32_t> screenPixels(const QRect& area) const;
    // A request to the window manager on the user's behalf (source indication 2).
    void askWindowManager(xcb_window_t window, const char* message,
                          std::vector<std::uint32_t> data) const;
    // The user drags the frame: the window becomes width x height pixels inside the frame.
    void userResize(xcb_window_t window, int width, int height) const;
    void userMinimise(xcb_window_t window) const;
    void userMaximise(xcb_window_t window) const;
    void userActivate(xcb_window_t window) const;
    void userClose(xcb_window_t window) const;

    // --- A slow window manager -------------------------------------------------------------
    // Stops the window manager until resumeWindowManager(); returns once it has stopped, so
    // nothing sent to it from then on is handled before the resume. A pause is a lease: should
    // the window manager still be stopped after kPauseLease (stopped with a server grab already
    // on its way, every other client then blocks, the test's thread too), it goes on by itself.
    static constexpr std::chrono::milliseconds kPauseLease{2000};
    void pauseWindowManager();
    void resumeWindowManager();
    // Waits, without running the caller's event loop, until the window is mapped, framed and
    // has the input focus. False when that does not happen within `timeoutMs`.
    bool awaitManaged(xcb_window_t window, int timeoutMs) const;

private:
    xcb_atom_t atom(const char* name) const;
    // Whether the reply to a request comes within `timeout`; a negative one waits for it.
    bool answers(unsigned int sequence, std::chrono::milliseconds timeout) const;
    bool start();
    bool windowManagerServes(std::chrono::steady_clock::time_point deadline);
    void stop();

    bool m_installed = false;
    std::string m_problem;
    std::string m_display;
    pid_t m_server = -1;
    pid_t m_manager = -1;
    bool m_managerPaused = false;  // guarded by m_pauseMutex once a lease runs
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseEnded;
    std::thread m_lease;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

}  // namespace platform::qt::testing
