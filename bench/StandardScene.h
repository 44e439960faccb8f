#pragma once
// The standard scene for figures: the twelve balls on the default field (906 x 525 pixels, the
// client area of the main window on the default 1280 x 800 screen), set up by the model's own
// SetUp as the main window's load sets it up, with a window DC on a surface of the field's
// size. Tick() is the program's own tick.

#include <cstdint>
#include <string>

#include "model/Demonstration.h"
#include "platform/blit/Gdi.h"
#include "platform/numeric/Random.h"
#include "raster/cBitmap.h"

namespace bench {

class StandardScene : public model::Demonstration, private model::Container {
public:
    static constexpr model::FieldSize kField{906, 525};

    // ballFolder holds ball.bmp; without it the balls are 0 x 0 and draw nothing.
    explicit StandardScene(const std::string& ballFolder);
    ~StandardScene() override;

    model::Balls AllBalls() const { return balls(); }
    cBitmap& StageBitmap() { return *m_cStage; }
    gdi::HDC StageDC() const;
    gdi::HDC WindowDC() const { return m_windowDC; }
    // Where the field's pixels end up, for checking what the window shows.
    gdi::HBITMAP WindowSurface() const { return m_windowSurface; }

private:
    // What a window layer does with the drawn rectangles: here, nothing.
    class IgnoredRectangles : public gdi::DrawListener {
    public:
        void drawn(const geometry::Rect&) override {}
    };

    model::FieldSize fieldSize() const override { return kField; }
    gdi::HDC windowDC() const override { return m_windowDC; }

    numeric::Random m_randomSource;
    IgnoredRectangles m_listener;
    gdi::HBITMAP m_windowSurface{0};
    gdi::HDC m_windowDC{0};
};

}  // namespace bench
