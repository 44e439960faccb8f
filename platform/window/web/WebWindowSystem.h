#pragma once
// The window services on a web page: windows, menus and controls drawn with HTML by the page's
// script, client areas on canvases, timers from the page. The page's viewport is the screen,
// at 15 twips a CSS pixel; when the viewport changes only the screen's size follows.
//
// Every event from the page reaches a handler through deliver(), the one boundary between the
// page and the program: it delivers nothing once the program has ended, holds back an event
// that arrives while a handler runs, and afterwards runs the paints that are due, gives the
// page the geometry and the pixels that handlers produced. An exception that escapes a handler
// ends the program with kErrorStatus, and the page shows what went wrong.

#include <functional>
#include <memory>
#include <vector>

#include "platform/window/WindowSystem.h"
#include "platform/window/web/WebForm.h"

namespace platform::web {

// The viewport, in twips.
class ViewportScreen final : public Screen {
public:
    static constexpr float kTwipsPerPixel = 15;

    ViewportScreen(std::int32_t width, std::int32_t height) { resize(width, height); }
    void resize(std::int32_t width, std::int32_t height) {
        m_width = static_cast<float>(width) * kTwipsPerPixel;
        m_height = static_cast<float>(height) * kTwipsPerPixel;
    }
    float Width() const override { return m_width; }
    float Height() const override { return m_height; }
    float TwipsPerPixelX() const override { return kTwipsPerPixel; }
    float TwipsPerPixelY() const override { return kTwipsPerPixel; }

private:
    float m_width = 0;
    float m_height = 0;
};

class WebWindowSystem final : public WindowSystem {
public:
    static constexpr int kErrorStatus = 3;

    // The viewport in CSS pixels, and the folder the program reads its files from. Installs
    // its screen and application for the raster kit while it exists.
    WebWindowSystem(std::int32_t viewportWidth, std::int32_t viewportHeight, std::string folder);
    ~WebWindowSystem() override;
    WebWindowSystem(const WebWindowSystem&) = delete;
    WebWindowSystem& operator=(const WebWindowSystem&) = delete;

    const Screen& ScreenInfo() const override { return m_screen; }
    const App& AppInfo() const override { return m_app; }
    Form& Load(const FormDefinition& definition, FormEvents& events) override;
    void End() override;

    bool ended() const { return m_ended; }
    // Runs a handler at the boundary; also how the program is started.
    void deliver(const std::function<void()>& handler);
    // The loaded form with that id, or null.
    WebForm* form(int id) const;
    // The viewport has a new size, CSS pixels.
    void viewportChanged(std::int32_t width, std::int32_t height);

    // The window system behind the page's callbacks, or null.
    static WebWindowSystem* current();

private:
    friend class WebForm;
    void unloaded(WebForm& form);
    void settle();
    void finish(int status, const std::string& message);

    ViewportScreen m_screen;
    FixedApp m_app;
    // Loaded forms, and those unloaded: handlers may still be running inside them.
    std::vector<std::unique_ptr<WebForm>> m_forms;
    std::vector<std::unique_ptr<WebForm>> m_destroyed;
    std::vector<std::function<void()>> m_heldBack;
    int m_nextId = 1;
    int m_depth = 0;
    bool m_ended = false;
    bool m_finished = false;
};

}  // namespace platform::web
