#pragma once
// The program on the headless window system, as the tests of the windows drive it.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "platform/window/headless/HeadlessWindowSystem.h"
#include "windows/Program.h"

namespace windows::testing {

using platform::headless::Decoration;
using platform::headless::HeadlessForm;
using platform::headless::HeadlessWindowSystem;

// The build's folder of programs, which holds ball.bmp.
inline std::string ballFolder() {
    return MORAVEL_BALL_FOLDER;
}

inline std::string emptyFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "moravel-no-ball";
    std::filesystem::create_directories(folder);
    return folder.string();
}

// The screens the tests open the window on: 1280 x 800 square pixels, and the same twips in
// pixels a third taller than wide (1280 x 600), where a rule that takes the wrong axis shows.
struct TestScreen {
    const char* name;
    float twipsPerPixelX;
    float twipsPerPixelY;
    platform::FixedScreen screen(float width = 19200, float height = 12000) const {
        return {width, height, twipsPerPixelX, twipsPerPixelY};
    }
};
inline void PrintTo(const TestScreen& screen, std::ostream* out) {
    *out << screen.name;
}
inline constexpr TestScreen kSquarePixels{"SquarePixels", 15, 15};
inline constexpr TestScreen kTallPixels{"TallPixels", 15, 20};

struct Running {
    explicit Running(platform::FixedScreen screen = {19200, 12000, 15, 15}, Decoration frame = {},
                     const std::string& folder = ballFolder())
        : system(std::move(screen), frame, folder) {
        program = std::make_unique<Program>(system, random);
        program->Start();
        window = system.form("Form1");
        system.processPending();
    }
    ~Running() { program.reset(); }

    Form1& form() { return program->MainForm(); }
    // What the user does, followed by the repaints that are due.
    void click(std::string_view name, platform::ItemIndex index = std::nullopt) {
        window->userClick(name, index);
        system.processPending();
    }
    void key(std::string_view chord) {
        window->userKey(chord);
        system.processPending();
    }
    void invoke(std::string_view name, platform::ItemIndex index = std::nullopt) {
        form().Click(name, index);
        system.processPending();
    }
    void timer(std::int64_t count = 1) {
        window->timer(count);
        system.processPending();
    }
    platform::MenuItem& item(std::string_view name, platform::ItemIndex index = std::nullopt) {
        return window->Menu(name, index);
    }

    numeric::Random random;
    HeadlessWindowSystem system;
    std::unique_ptr<Program> program;
    HeadlessForm* window = nullptr;
};

}  // namespace windows::testing
