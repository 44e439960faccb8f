#pragma once
// The window services entirely in memory: a settable screen and window decoration, client
// pixels in a colour bitmap of the blit layer, and time that passes only when told. The user's
// and the window system's own actions (clicks, key presses, drags, minimising, exposing,
// timer events) are methods that tests and the probe call; pending repaints are delivered by
// processPending(), as an idle message loop would.

#include <memory>
#include <string>
#include <vector>

#include "platform/geometry/Rect.h"
#include "platform/window/WindowSystem.h"

namespace platform::headless {

// Window decoration in pixels: left border, top (caption and menu bar), right, bottom.
struct Decoration {
    std::int32_t left = 4;
    std::int32_t top = 42;
    std::int32_t right = 4;
    std::int32_t bottom = 4;
};

class HeadlessWindowSystem;

class HeadlessMenuItem : public MenuItem {
public:
    explicit HeadlessMenuItem(const MenuItemDefinition& definition)
        : m_definition(definition), m_visible(definition.visible) {}
    void Checked(bool checked) override { m_checked = checked; }
    void Enabled(bool enabled) override { m_enabled = enabled; }
    void Visible(bool visible) override { m_visible = visible; }
    bool Checked() const override { return m_checked; }
    bool Enabled() const override { return m_enabled; }
    bool Visible() const override { return m_visible; }
    const MenuItemDefinition& definition() const { return m_definition; }
    // A hidden or disabled item delivers no click; neither does a separator.
    bool clickable() const { return m_enabled && m_visible && m_definition.caption != "-"; }

private:
    MenuItemDefinition m_definition;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible;
};

class HeadlessForm : public Form, private gdi::DrawListener {
public:
    HeadlessForm(HeadlessWindowSystem& system, const FormDefinition& definition,
                 FormEvents& events);
    ~HeadlessForm() override;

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
    void TimerEnabled(bool enabled) override { m_timerEnabled = enabled; }
    bool TimerEnabled() const override { return m_timerEnabled; }

    // The user's actions. Each delivers nothing once the program has ended or the form is gone.
    // Clicks a menu item, which must exist; returns whether a click was delivered.
    bool userClick(std::string_view name, ItemIndex index);
    // Presses a shortcut (matched case-insensitively); returns whether an item took it.
    bool userKey(std::string_view chord);
    void userResize(float width, float height);
    void userMove(float left, float top);
    void minimise();
    void restore();
    void expose();
    void close();  // the close box of the caption
    void clickControl(std::string_view name);
    // Delivers up to `count` timer events, while the timer stays enabled.
    void timer(std::int64_t count);

    // Inspection.
    const FormDefinition& definition() const { return m_definition; }
    const std::vector<std::unique_ptr<HeadlessMenuItem>>& menuItems() const { return m_items; }
    bool hasItem(std::string_view name, ItemIndex index) const;
    bool isItemArray(std::string_view name) const;
    bool loaded() const { return m_loaded; }
    bool visible() const { return m_loaded && m_visible; }
    std::int32_t timerInterval() const { return m_definition.timerInterval; }
    // The client area in pixels, as the window shows it.
    std::int32_t clientPixelsX() const;
    std::int32_t clientPixelsY() const;
    gdi::HBITMAP surface() const { return m_surface; }
    // Rectangles that drawing into hDC() changed, while recording is on.
    void recordDrawing(bool on) {
        m_recording = on;
        m_drawn.clear();
    }
    const std::vector<geometry::Rect>& drawn() const { return m_drawn; }

private:
    friend class HeadlessWindowSystem;

    void drawn(const geometry::Rect& area) override;
    bool live() const;
    void resizeTo(float width, float height);
    void updateClip();
    void deliverPaint();

    HeadlessWindowSystem& m_system;
    FormDefinition m_definition;
    FormEvents& m_events;
    std::vector<std::unique_ptr<HeadlessMenuItem>> m_items;
    float m_left = 0, m_top = 0, m_width = 0, m_height = 0;  // outer, twips
    std::int16_t m_state = vbNormal;
    bool m_loaded = true;
    bool m_visible = false;
    bool m_invalid = false;  // a repaint of the whole client area is due
    bool m_timerEnabled = false;
    gdi::HBITMAP m_surface = 0;
    gdi::HDC m_dc = 0;
    bool m_recording = false;
    std::vector<geometry::Rect> m_drawn;
};

class HeadlessWindowSystem : public WindowSystem {
public:
    // Installs its screen and application for the raster kit while it exists.
    HeadlessWindowSystem(FixedScreen screen, Decoration decoration, std::string folder);
    ~HeadlessWindowSystem() override;
    HeadlessWindowSystem(const HeadlessWindowSystem&) = delete;
    HeadlessWindowSystem& operator=(const HeadlessWindowSystem&) = delete;

    const Screen& ScreenInfo() const override { return m_screen; }
    const App& AppInfo() const override { return m_app; }
    Form& Load(const FormDefinition& definition, FormEvents& events) override;
    void End() override { m_ended = true; }

    bool ended() const { return m_ended; }
    const Decoration& decoration() const { return m_decoration; }
    // The loaded form of that name, or null.
    HeadlessForm* form(std::string_view name) const;
    // Delivers the repaints that are due, as a message loop does when it runs idle.
    void processPending();

private:
    friend class HeadlessForm;
    void unloaded(HeadlessForm& form);

    FixedScreen m_screen;
    FixedApp m_app;
    Decoration m_decoration;
    bool m_ended = false;
    std::vector<std::unique_ptr<HeadlessForm>> m_forms;      // loaded, in load order
    std::vector<std::unique_ptr<HeadlessForm>> m_destroyed;  // kept until the system goes
    std::vector<HeadlessForm*> m_pending;                    // processPending's walk
};

}  // namespace platform::headless
