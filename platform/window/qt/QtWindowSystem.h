#pragma once
// The window services on Qt 6 Widgets: real top-level windows, menus, controls and timers.
// Construct it after the QApplication and destroy it before; it installs its screen and
// application for the raster kit while it exists.
//
// Every event reaches a handler through deliver(), the one boundary between Qt and the program:
// it delivers nothing once the program has ended, holds back an event that arrives while a
// handler runs, and afterwards gives Qt the geometry that handlers asked for and puts what
// they drew on the screen. An exception that escapes a handler is written to standard error
// once and ends the program with kErrorStatus.

#include <xcb/xcb.h>

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/qt/QtForm.h"

class QAbstractNativeEventFilter;

namespace platform::qt {

enum class Presentation {
    Automatic,        // straight into the X window on xcb, through shared memory where the
                      // server allows; Qt's painting elsewhere
    X11WithoutShare,  // straight into the X window on xcb, never through shared memory
    Painted,          // Qt's painting everywhere
};

// The screen the demonstration uses: one monitor of the virtual desktop, in logical pixels.
// Its size follows the monitor; the twips per pixel stay as they were made.
class MonitorScreen final : public Screen {
public:
    MonitorScreen(const QRect& monitor, float twipsPerPixelX, float twipsPerPixelY)
        : m_monitor(monitor), m_tppx(twipsPerPixelX), m_tppy(twipsPerPixelY) {}
    float Width() const override { return float(m_monitor.width()) * m_tppx; }
    float Height() const override { return float(m_monitor.height()) * m_tppy; }
    float TwipsPerPixelX() const override { return m_tppx; }
    float TwipsPerPixelY() const override { return m_tppy; }

    QRect monitor() const { return m_monitor; }
    void monitor(const QRect& monitor) { m_monitor = monitor; }

private:
    QRect m_monitor;
    float m_tppx;
    float m_tppy;
};

class QtWindowSystem final : public WindowSystem {
public:
    static constexpr int kErrorStatus = 3;

    explicit QtWindowSystem(QIcon icon = {}, Presentation presentation = Presentation::Automatic);
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    const Screen& ScreenInfo() const override { return m_screen; }
    const App& AppInfo() const override { return m_app; }
    Form& Load(const FormDefinition& definition, FormEvents& events) override;
    void End() override;

    // Runs `start` as the first event, then the event loop. Returns the exit status: 0 after
    // End or when the last form has been unloaded, kErrorStatus after an escaped exception.
    int run(const std::function<void()>& start);
    // The event loop alone, with the same status.
    int exec();
    bool ended() const { return m_ended; }

    // --- For the forms ---------------------------------------------------------------------
    void deliver(std::function<void()> handler);
    // Something waits for settling: soon, or when the running handler returns.
    void schedule();
    void unloaded(QtForm& form);
    // Qt's X connection; null unless Qt runs on xcb.
    xcb_connection_t* x11Connection() const { return m_connection; }
    Presentation presentation() const { return m_presentation; }
    const QIcon& icon() const { return m_icon; }
    // The frame last seen around any window: the best guess for a new one.
    QMargins frameEstimate() const { return m_frameEstimate; }
    void frameSeen(const QMargins& frame) { m_frameEstimate = frame; }
    // The window manager has changed a top-level X window's frame.
    void frameChanged(xcb_window_t window);
    // Places in twips are relative to this point of the virtual desktop, in logical pixels:
    // the top-left of the monitor the demonstration uses.
    QPoint origin() const { return m_screen.monitor().topLeft(); }
    // The window system has put a form somewhere else: the screen follows the monitor that
    // holds the main window's centre.
    void formPlaced(const QtForm& form);

private:
    void settle();
    // The first form loaded and not yet unloaded; null when there is none.
    const QtForm* mainForm() const;
    // Monitors came or went: the screen stays on a monitor, and so does every window.
    void monitorsChanged();
    void fail(const char* what);
    void finish(int status);

    MonitorScreen m_screen;
    FixedApp m_app;
    QIcon m_icon;
    Presentation m_presentation;
    xcb_connection_t* m_connection;
    std::unique_ptr<QAbstractNativeEventFilter> m_frameWatcher;
    QObject m_context;  // runs held-back events and settling from the event loop
    // Every form loaded, and those unloaded whose windows Qt has not yet deleted: handlers
    // may still run inside them.
    std::vector<std::unique_ptr<QtForm>> m_forms;
    QMargins m_frameEstimate;

    int m_depth = 0;     // handlers running
    int m_heldBack = 0;  // events waiting for the running handler
    bool m_settleScheduled = false;
    bool m_settling = false;
    bool m_ended = false;
    bool m_failureReported = false;
    int m_status = 0;
};

}  // namespace platform::qt
