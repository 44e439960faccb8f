#pragma once
// A form as a Win32 top-level window: outer measures in twips from the window rectangle
// (frame, caption and menu bar included), a menu bar built from the menu tree, push buttons
// and labels as BUTTON and STATIC children, and a client area whose pixels come from a
// screen-sized surface bitmap of the blit layer, shown enlarged by the monitor's scale.
//
// A size write that changes the size sets the window's size at once (SetWindowPos sends
// WM_SIZE inside the call) and then raises Resize, still inside the write; the WM_SIZE that
// the write itself causes is not a second Resize. A handler that writes a size from inside
// Resize nests, as the window services promise.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/DrawnRects.h"
#include "platform/window/TimerSchedule.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/win32/Win32MenuItem.h"

#include <windows.h>

namespace platform::win32 {

class Win32WindowSystem;

class Win32Form final : public Form, private gdi::DrawListener {
public:
    Win32Form(Win32WindowSystem& system, const FormDefinition& definition, FormEvents& events);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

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

    // --- For the window system ----------------------------------------------------------------
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    const FormDefinition& definition() const { return m_definition; }
    bool loaded() const { return m_loaded; }
    HWND window() const { return m_window; }
    HACCEL accelerators() const { return m_accelerators; }
    // Forms with controls take the dialog keys (Tab, Space, Enter on the focused button).
    bool takesDialogKeys() const { return !m_definition.controls.empty(); }
    // The outer rectangle's centre in device pixels, for finding its monitor.
    POINT centre() const;
    // Delivers a timer event if one is due.
    void fireTimer(std::int64_t now, std::int64_t early);
    std::optional<std::int64_t> timerWait(std::int64_t now) const;
    void stopTimer();
    // Puts what was drawn since the last flush on the screen.
    void flush();

private:
    struct Outer {
        std::int32_t left, top, width, height;  // logical pixels, on the current monitor
    };

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void drawn(const geometry::Rect& area) override;

    void create();
    void createWindow();
    void createMenu();
    void createAccelerators();
    void createControls();
    void createFont();
    void placeFromDefinition();
    void destroyWindow();

    bool live() const;
    bool minimised() const;
    std::int32_t pixelsX(float twips) const;
    std::int32_t pixelsY(float twips) const;
    Outer outer() const;
    SIZE client() const;  // logical pixels
    void resizeOuter(std::int32_t width, std::int32_t height);
    void clipDrawing();
    void present(HDC target, const geometry::Rect& area);

    void sized(WPARAM kind);
    void painted();
    void command(WPARAM wParam, LPARAM lParam);

    Win32WindowSystem& m_system;
    FormDefinition m_definition;
    FormEvents& m_events;
    std::vector<std::unique_ptr<Win32MenuItem>> m_items;
    std::vector<HWND> m_controls;  // in tab order, as the definition's controls
    std::vector<HMENU> m_menus;    // the bar first; destroyed with the bar
    HMENU m_bar = nullptr;
    HACCEL m_accelerators = nullptr;
    HFONT m_font = nullptr;
    HWND m_window = nullptr;
    HWND m_focus = nullptr;  // the control that had the focus when the window was left

    std::vector<std::uint32_t> m_pixels;  // the surface's memory, 0x00RRGGBB
    gdi::HBITMAP m_surface = 0;
    gdi::HDC m_dc = 0;
    DrawnRects m_drawn;
    std::vector<std::uint32_t> m_enlarged;  // one rectangle at device size, when scaled

    TimerSchedule m_schedule;
    bool m_timerEnabled = false;

    SIZE m_nonClient{0, 0};  // outer less client, device pixels, when last seen normal
    SIZE m_lastOuter{-1, -1};
    bool m_lastMinimised = false;
    int m_ownWrites = 0;  // SetWindowPos or ShowWindow calls of ours now running
    bool m_loaded = true;
    bool m_shown = false;
    bool m_created = false;  // WM_SIZE before this is the window's creation
};

}  // namespace platform::win32
