#pragma once
// A form as a real top-level window: outer measures in twips that include the frame the window
// manager draws, a menu bar of QActions, push buttons and labels on a client area whose pixels
// come from a screen-sized surface bitmap, and a precise timer.
//
// Geometry is kept in pixels by a WindowGeometry and given to Qt when the event that asked for
// it has been handled (settle()); reading it back always gives what the program wrote, or what
// the user or the window manager made of it since.

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/qt/ClientArea.h"
#include "platform/window/qt/QtMenuItem.h"
#include "platform/window/qt/WindowGeometry.h"

class QMenuBar;
class QFont;

namespace platform::qt {

class FormWindow;
class QtWindowSystem;
class SharedPixels;

class QtForm final : public Form {
public:
    QtForm(QtWindowSystem& system, const FormDefinition& definition, FormEvents& events);
    ~QtForm() override;
    QtForm(const QtForm&) = delete;
    QtForm& operator=(const QtForm&) = delete;

    float Width() const override;
    void Width(float width) override;
    float Height() const override;
    void Height(float height) override;
    float Left() const override;
    float Top() const override;
    void Move(float left, float top) override;
    float ScaleWidth() const override;
    float ScaleHeight() const override;
    gdi::HDC hDC() const override { return m_dc; }
    std::int16_t WindowState() const override;
    void Show() override;
    void Unload() override;
    MenuItem& Menu(std::string_view name, ItemIndex index = std::nullopt) override;
    void TimerEnabled(bool enabled) override;
    bool TimerEnabled() const override { return m_timerEnabled; }

    const FormDefinition& definition() const { return m_definition; }
    bool loaded() const { return m_loaded; }
    // Unloaded, and its window deleted.
    bool gone() const { return !m_loaded && m_window.isNull(); }
    // The top-level widget and the client area; null once unloaded.
    QWidget* window() const;
    QWidget* clientArea() const;
    // How the client area reaches the screen.
    PresenterPath presenterPath() const;
    QMargins frame() const { return m_geometry.frame(); }
    // Where the program has the window, in pixels; Qt and the window manager follow it.
    const WindowGeometry& geometry() const { return m_geometry; }
    // Gives Qt the geometry and showing that handlers asked for, and presents what they drew.
    void settle();
    // The window manager has told the frame around the window.
    void frameReported(const QMargins& frame);
    // The one place where the X server's device pixels become logical ones.
    QMargins logical(const QMargins& devicePixels) const;
    // The window's centre is on no monitor any more: it goes to the middle of `monitor`.
    void moveOnto(const QRect& monitor);
    // The menu bar's height at a window width in pixels; 0 without a menu.
    int menuHeight(int width) const;
    void stopTimer();

private:
    friend class FormWindow;

    // What the window and its parts report; each delivered at the window system's boundary.
    void closeRequested();
    void geometryReported();
    void windowStateChanged();
    void exposed();
    void menuTriggered(QtMenuItem& item);
    void controlClicked(const std::string& name);
    void timerFired();
    void menuBarChanged();

    bool live() const;
    bool minimised() const { return WindowState() == vbMinimized; }
    std::int32_t pixelsX(float twips) const;
    std::int32_t pixelsY(float twips) const;
    float twipsX(int pixels) const;
    float twipsY(int pixels) const;
    QSize clientSize() const;
    // Drawing reaches (0, 0, client) from now on.
    void clipDrawing(QSize client);
    void fillSurface(QSize client);
    void resizeOuter(QSize outer);
    // After the geometry model changed: clip the DC, have the window follow at settle().
    void geometryChanged();
    void applyGeometry();
    // The window manager's size steps at a ratio above 1 leave the size written alone.
    void keepSizeOnIncrements(QSize inner);
    void resizeRaised();

    void create();
    void createWindow(const QFont& font);
    void createMenu(const QFont& font);
    bool presentsDirectly() const;
    void createClientArea(std::shared_ptr<SharedPixels> shared);
    void createControls();
    void placeFromDefinition();
    void destroyWindow();

    QtWindowSystem& m_system;
    FormDefinition m_definition;
    FormEvents& m_events;
    std::vector<std::unique_ptr<QtMenuItem>> m_items;

    QPointer<FormWindow> m_window;
    QMenuBar* m_menuBar = nullptr;   // child of m_window
    ClientArea* m_client = nullptr;  // child of m_window
    QPointer<QWidget> m_firstFocus;  // the first control that takes the focus
    std::unique_ptr<QTimer> m_timer;
    bool m_timerEnabled = false;

    gdi::HBITMAP m_surface = 0;
    std::uint32_t m_background = 0;  // 0x00RRGGBB
    QSize m_filled{0, 0};            // the part of the surface filled with it so far
    gdi::HDC m_dc = 0;

    WindowGeometry m_geometry;
    mutable int m_menuWidth = -1;  // the width m_menuHeightAtWidth belongs to
    mutable int m_menuHeightAtWidth = 0;

    bool m_loaded = true;
    bool m_shown = false;
    bool m_showPending = false;
    bool m_raisePending = false;
    bool m_geometryPending = false;
    bool m_frameAsked = false;  // the window manager was asked for the new window's frame
    bool m_applying = false;    // Qt's own echo of a geometry being applied is not a report
    bool m_wasMinimised = false;
};

}  // namespace platform::qt
