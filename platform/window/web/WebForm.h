#pragma once
// A form as a window drawn by the page: outer measures in twips that include the caption, the
// menu bar and the border the page draws, a menu of HTML items, controls as HTML elements, and
// a client area whose pixels come from a screen-sized surface bitmap through a canvas.
//
// Geometry lives here, in twips; the page is told the pixels when the event that changed it
// has been handled (settle()).

#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/web/WebClientArea.h"
#include "platform/window/web/WebMenuItem.h"

namespace platform::web {

class WebWindowSystem;

// What the page draws around a client area, in pixels.
struct Decoration {
    std::int32_t left, top, right, bottom;
};

class WebForm final : public Form {
public:
    WebForm(WebWindowSystem& system, int id, const FormDefinition& definition, FormEvents& events);
    ~WebForm() override;
    WebForm(const WebForm&) = delete;
    WebForm& operator=(const WebForm&) = delete;

    float Width() const override { return m_width; }
    void Width(float width) override;
    float Height() const override { return m_height; }
    void Height(float height) override;
    float Left() const override { return m_left; }
    float Top() const override { return m_top; }
    void Move(float left, float top) override;
    float ScaleWidth() const override;
    float ScaleHeight() const override;
    gdi::HDC hDC() const override { return m_dc; }
    std::int16_t WindowState() const override { return m_state; }
    void Show() override;
    void Unload() override;
    MenuItem& Menu(std::string_view name, ItemIndex index = std::nullopt) override;
    void TimerEnabled(bool enabled) override;
    bool TimerEnabled() const override { return m_timerEnabled; }

    // The user's actions, as the page reports them; each is delivered by the window system.
    void userMenu(int number);
    // Returns whether an item has the shortcut (matched case-insensitively); it delivers a
    // click when the item is enabled and visible.
    bool userKey(std::string_view chord);
    void userControl(int number);
    void userMove(std::int32_t left, std::int32_t top);        // pixels
    void userResize(std::int32_t width, std::int32_t height);  // pixels
    void userMinimise();
    void userRestore();
    void userClose();
    void timerEvent();

    int id() const { return m_id; }
    const FormDefinition& definition() const { return m_definition; }
    bool loaded() const { return m_loaded; }
    // The paint handler runs if a repaint of the whole client area is due.
    void paintIfDue();
    // Tells the page the window's pixels and puts what was drawn on it.
    void settle();
    // The program has ended: the window leaves the page, and nothing reaches it any more.
    void withdraw();

    static Decoration decorationOf(const FormDefinition& definition);
    // The definition as the page builds the window from it: JSON.
    std::string describe() const;

private:
    friend class WebWindowSystem;

    bool live() const;
    void resizeTo(float width, float height);
    std::int32_t clientPixelsX() const;
    std::int32_t clientPixelsY() const;
    void releaseSurface();

    WebWindowSystem& m_system;
    int m_id;
    FormDefinition m_definition;
    FormEvents& m_events;
    Decoration m_decoration;
    std::vector<std::unique_ptr<WebMenuItem>> m_items;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;  // outer, twips
    std::int16_t m_state = vbNormal;
    bool m_loaded = true;
    bool m_visible = false;
    bool m_invalid = false;  // a repaint of the whole client area is due
    bool m_timerEnabled = false;
    bool m_onPage = true;     // the page has the window's elements
    bool m_activate = false;  // to the front at the next settle
    gdi::HBITMAP m_surface = 0;
    gdi::HDC m_dc = 0;
    std::unique_ptr<WebClientArea> m_client;
    // What the page was last told of the window's place, pixels.
    struct Placement {
        std::int32_t left = 0, top = 0, width = 0, height = 0, clientWidth = 0, clientHeight = 0;
        bool shown = false, minimised = false;
        bool operator==(const Placement&) const = default;
    };
    std::optional<Placement> m_told;
};

}  // namespace platform::web
