#pragma once
// The window services on the Win32 API (user32, gdi32). Construct one per program, on the
// thread that runs it; it installs its screen and application for the raster kit while it
// exists.
//
// Every event reaches a handler through deliver(), the one boundary between Windows and the
// program: it delivers nothing once the program has ended, holds back an event that arrives
// while a handler runs, and afterwards puts what the handlers drew on the screen. An exception
// that escapes a handler is reported once (on standard error when the program has one, else
// in a message box) and ends the program with kErrorStatus.
//
// The message loop waits for messages and for the next timer deadline on a high-resolution
// waitable timer, so that a 10 ms timer gives 100 events a second where SetTimer would give
// 64. Menus, moving and sizing run modal loops of Windows' own, where a SetTimer stands in.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/win32/Monitor.h"
#include "platform/window/win32/Win32Form.h"

#include <windows.h>

namespace platform::win32 {

class Win32WindowSystem final : public WindowSystem {
public:
    static constexpr int kErrorStatus = 3;

    Win32WindowSystem();
    ~Win32WindowSystem() override;
    Win32WindowSystem(const Win32WindowSystem&) = delete;
    Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;

    const Screen& ScreenInfo() const override { return m_screen; }
    const App& AppInfo() const override { return m_app; }
    Form& Load(const FormDefinition& definition, FormEvents& events) override;
    void End() override;

    // Runs `start` as the first event, then the message loop. Returns the exit status: 0 after
    // End or when the last form has been unloaded, kErrorStatus after an escaped exception.
    int run(const std::function<void()>& start);
    bool ended() const { return m_ended; }

    // --- For the forms ---------------------------------------------------------------------
    void deliver(std::function<void()> handler);
    // Delivers the handler once the message being handled now has been.
    void post(std::function<void()> handler);
    void unloaded(Win32Form& form);
    // Reports an error outside any handler, and ends the program.
    void fail(const char* what);
    // The monitor that holds the main window's centre (the primary one until it shows), with
    // the DPI the program loaded at.
    Monitor monitor() const;
    const Monitor& loadMonitor() const { return m_loadMonitor; }
    HINSTANCE instance() const { return m_instance; }
    // Owns the windows kept out of the taskbar; never shown.
    HWND hiddenOwner() const { return m_owner; }
    // A Windows modal loop (menu, move, size) has started or ended in a form's window.
    void modalLoop(HWND window, bool entered);
    // The modal loop's stand-in timer has fired.
    void modalTimer();
    // Microseconds on the performance counter.
    static std::int64_t now();

private:
    class MonitorScreen final : public Screen {
    public:
        explicit MonitorScreen(const Win32WindowSystem& system) : m_system(system) {}
        float Width() const override;
        float Height() const override;
        float TwipsPerPixelX() const override { return 15; }
        float TwipsPerPixelY() const override { return 15; }

    private:
        const Win32WindowSystem& m_system;
    };

    static LRESULT CALLBACK ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void registerClasses();
    bool translate(MSG& message);
    void fireTimers(std::int64_t early);
    void flush();
    void finish(int status);
    void runHeldBack();

    HINSTANCE m_instance;
    Monitor m_loadMonitor;
    MonitorScreen m_screen{*this};
    FixedApp m_app;
    HWND m_owner = nullptr;
    HANDLE m_waitable = nullptr;
    bool m_coarsePeriod = false;  // timeBeginPeriod(1) in place of a high-resolution timer
    HWND m_modalWindow = nullptr;
    int m_modalDepth = 0;

    // Every form loaded, and those unloaded: handlers may still run inside them.
    std::vector<std::unique_ptr<Win32Form>> m_forms;
    std::deque<std::function<void()>> m_heldBack;
    int m_depth = 0;  // handlers running
    bool m_ended = false;
    bool m_failureReported = false;
    int m_status = 0;
};

}  // namespace platform::win32
