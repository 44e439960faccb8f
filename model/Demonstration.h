#pragma once
// The demonstration's state and procedures, without any window: the ball sheet, the twelve
// balls, the stage, the speed bound that stands for the temperature, the volume level and the
// window sizes that stand for the container's volume, and the setup, placement, direction draws
// and tick that work on them. The main window derives from it and supplies the container; the
// benchmarks' standard scene and the lab's tests set up the same scene through the same SetUp.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "model/Motion.h"
#include "platform/blit/Gdi.h"
#include "platform/numeric/Numeric.h"
#include "platform/numeric/Random.h"
#include "platform/window/Screen.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

namespace model {

struct FieldSize {
    std::int32_t width;   // pixels
    std::int32_t height;  // pixels
};

// What the demonstration reads of the window that holds the gas, at the moment of use.
class Container {
public:
    virtual ~Container() = default;
    // The client area in pixels: its twips rounded, divided by the twips per pixel rounded.
    virtual FieldSize fieldSize() const = 0;
    // The client area's device context.
    virtual gdi::HDC windowDC() const = 0;
};

constexpr std::int32_t kBallCount = 12;
constexpr gdi::COLORREF kStageColour = gdi::RGB(24, 186, 239);
constexpr gdi::COLORREF kKeyColour = 65280;  // pure green, transparent in the ball image
constexpr std::int32_t kBallCell = 1;

// Speed bound of temperature level 1..5: 1, 3, 5, 7, 9.
constexpr std::int32_t speedOfLevel(std::int32_t level) {
    return 2 * level - 1;
}
// Size factor of volume level 1..5: 0.6 .. 1.4, in double precision as the sizes need it.
inline double sizeFactorOfLevel(std::int32_t level) {
    return numeric::checkedSubtract(level, 3) / 5.0 + 1;
}

class Demonstration {
public:
    Demonstration(const Container& container, numeric::Random& random)
        : m_container(container), m_random(random) {}
    virtual ~Demonstration();
    Demonstration(const Demonstration&) = delete;
    Demonstration& operator=(const Demonstration&) = delete;

    // The scene as the main window's load sets it up, the window itself aside: temperature
    // level 3 (speed bound 5) and volume level 3; the sheet loaded from sFileName as one cell
    // with the key colour transparent (a file that cannot be read leaves an empty sheet, whose
    // balls are 0 x 0 and draw nothing); the twelve balls made one after the other on the
    // container's window DC, each placed in the container's field before the next is made; the
    // stage as large as the screen in pixels, in the stage colour. Nothing is drawn to the
    // window and no tick runs: the caller's first tick composes the balls on the stage.
    void SetUp(const std::string& sFileName, const platform::Screen& screen);

    // One frame: restore, move and save, draw, present (the handler of Timer1's events).
    void Tick();

    // Read-only views for inspection (tests, the probe).
    std::int32_t Speed() const { return m_lSpeed; }
    std::int32_t Volume() const { return m_lVolume; }
    std::int32_t FormWidth() const { return m_lFormWidth; }
    std::int32_t FormHeight() const { return m_lFormHeight; }
    std::int32_t BaseWidth() const { return m_lBaseWidth; }
    std::int32_t BaseHeight() const { return m_lBaseHeight; }
    std::int32_t TempItem() const { return m_iTempItem; }
    std::int32_t VolItem() const { return m_iVolItem; }
    std::int32_t PlaceCount() const { return m_lPlaceCount; }
    // Ball 1..12; null before the balls are created.
    const cSprite* Ball(std::int32_t index) const { return m_cBall.at(index).get(); }
    const cSpriteBitmaps* BallBitmaps() const { return m_cBallBitmaps.get(); }
    const cBitmap* Stage() const { return m_cStage.get(); }
    // How many ticks have run, by the timer or called directly.
    std::int64_t Ticks() const { return m_ticks; }

protected:
    // A new direction for one ball within m_lSpeed, from the demonstration's generator.
    void NewDirection(cSprite& ball);
    // A new direction, the next of twelve horizontal slots, a random height; active.
    void ResetBall(cSprite& ball);
    // A new sheet loaded from sFileName with the mask made from lTransColor.
    void LoadBallBitmaps(std::shared_ptr<cSpriteBitmaps>& cSheet, const std::string& sFileName,
                         std::int32_t lXImageCount, std::int32_t lYImageCount,
                         gdi::COLORREF lTransColor);
    // A new ball bound to the shared sheet, its background store made.
    void CreateBall(const std::shared_ptr<cSpriteBitmaps>& cSheet, std::unique_ptr<cSprite>& cBall,
                    gdi::HDC hDC);

    // The balls 1..12 as one 0-based sequence in processing order.
    Balls balls() const { return Balls(m_cBall).subspan(1); }

    std::shared_ptr<cSpriteBitmaps> m_cBallBitmaps;  // the ball sheet, one cell, shared
    std::array<std::unique_ptr<cSprite>, kBallCount + 1> m_cBall;  // balls at 1..12; 0 unused
    std::unique_ptr<cBitmap> m_cStage;  // off-screen stage, the whole screen in pixels
    std::int32_t m_lSpeed{0};           // speed bound: largest |component|, pixels per tick
    std::int32_t m_lVolume{0};          // volume level 1..5
    std::int32_t m_lFormWidth{0};       // outer width re-imposed on every resize, twips
    std::int32_t m_lFormHeight{0};      // outer height re-imposed on every resize, twips
    std::int32_t m_lBaseWidth{0};       // outer width at volume level 3, twips
    std::int32_t m_lBaseHeight{0};      // outer height at volume level 3, twips
    std::int32_t m_iTempItem{0};        // index of the checked temperature item, 1..5
    std::int32_t m_iVolItem{0};         // index of the checked volume item, 1..5
    std::int32_t m_lPlaceCount{0};      // balls placed so far in the current series of twelve

private:
    const Container& m_container;
    numeric::Random& m_random;
    std::int64_t m_ticks{0};
};

}  // namespace model
