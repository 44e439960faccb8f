#pragma once
// What the window system tells about the screen and the program itself. The window backends
// (headless, Qt) install their own; until one does, a fixed 1280 x 800 screen at 15 twips a
// pixel and the current folder stand in.

#include <cstdint>
#include <string>

namespace platform {

class Screen {
public:
    virtual ~Screen() = default;
    virtual float Width() const = 0;   // whole screen, twips
    virtual float Height() const = 0;  // whole screen, twips
    virtual float TwipsPerPixelX() const = 0;
    virtual float TwipsPerPixelY() const = 0;
};

class App {
public:
    virtual ~App() = default;
    // Folder of the program file, no trailing separator.
    virtual std::string Path() const = 0;
    // Module handle that the image loader takes.
    virtual std::uint32_t hInstance() const = 0;
};

// A screen of given measures: the default, tests, and the headless backend.
class FixedScreen : public Screen {
public:
    FixedScreen(float width, float height, float twipsPerPixelX = 15, float twipsPerPixelY = 15)
        : m_width(width), m_height(height), m_tppx(twipsPerPixelX), m_tppy(twipsPerPixelY) {}
    float Width() const override { return m_width; }
    float Height() const override { return m_height; }
    float TwipsPerPixelX() const override { return m_tppx; }
    float TwipsPerPixelY() const override { return m_tppy; }

private:
    float m_width;
    float m_height;
    float m_tppx;
    float m_tppy;
};

class FixedApp : public App {
public:
    explicit FixedApp(std::string path, std::uint32_t instance = 1)
        : m_path(std::move(path)), m_instance(instance) {}
    std::string Path() const override { return m_path; }
    std::uint32_t hInstance() const override { return m_instance; }

private:
    std::string m_path;
    std::uint32_t m_instance;
};

// The process's screen and application, as the window system provides them.
const Screen& screen();
const App& app();
// Installs another screen or application (nullptr restores the default); the caller keeps
// ownership and must keep it alive while installed.
void installScreen(const Screen* screen);
void installApp(const App* app);

// The screen in pixels: its twips rounded, divided by its twips per pixel rounded.
std::int32_t screenPixelsX(const Screen& screen);
std::int32_t screenPixelsY(const Screen& screen);

// Installs a screen for the lifetime of a scope; tests use it.
class ScopedScreen {
public:
    explicit ScopedScreen(float width, float height, float tppx = 15, float tppy = 15)
        : m_screen(width, height, tppx, tppy), m_previous(&platform::screen()) {
        installScreen(&m_screen);
    }
    ~ScopedScreen() { installScreen(m_previous); }
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    FixedScreen m_screen;
    const Screen* m_previous;
};

}  // namespace platform
