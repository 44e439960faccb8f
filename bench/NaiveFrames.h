#pragma once
// Two naive ways to draw the standard scene's frame, for the tick's figures to be measured
// against.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/StandardScene.h"

namespace bench {

// (a) Without dirty rectangles: the balls move, the whole stage is filled and all twelve are
// drawn afresh, and the whole field is copied to the window.
void RedrawWholeFrame(StandardScene& scene);

// (b) The program's tick, step for step on the same rectangles of surfaces of the same sizes,
// with blit loops that reach every pixel through virtual calls. It keeps its own surfaces and
// drawn places; only the balls' motion is the scene's.
class PerPixelFrame {
public:
    PerPixelFrame(StandardScene& scene, const std::string& ballFolder);
    ~PerPixelFrame();
    PerPixelFrame(const PerPixelFrame&) = delete;
    PerPixelFrame& operator=(const PerPixelFrame&) = delete;

    void Tick();

    class Surface;

private:
    struct Place {
        std::int32_t x;
        std::int32_t y;
    };

    void Present(std::size_t ball);

    StandardScene& m_scene;
    std::unique_ptr<Surface> m_stage;
    std::unique_ptr<Surface> m_window;
    std::unique_ptr<Surface> m_sheet;
    std::unique_ptr<Surface> m_mask;
    std::array<std::unique_ptr<Surface>, model::kBallCount> m_stores;
    std::array<bool, model::kBallCount> m_stored{};
    std::array<Place, model::kBallCount> m_drawn{};
    std::array<Place, model::kBallCount> m_previous{};
    std::int32_t m_width{0};   // ball width, pixels
    std::int32_t m_height{0};  // ball height, pixels
};

}  // namespace bench
