#pragma once
// The gas of one run of the lab: any number of balls bound to one shared sheet, so that their
// size is the sheet's cell as in the demonstration, placed by the demonstration's own direction
// draws and a placement that widens its twelve slots to N.
//
// Placement of N balls. With span = W - 1.5 w (the twelve-slot span) a row holds
// C = floor(span / (w + 1)) slots, so that neighbours in a row stay apart after rounding; the
// balls fill R = ceil(N / C) rows, every row but the last full. Ball k of a row of n is at
// x = round(span * k / n), as ball k of twelve is; row r of R takes the band of heights from
// top = r * H \ R to bottom = (r + 1) * H \ R and the ball's y = top + round(draw * (bottom -
// top - h)), so that rows never overlap. One row (N <= C) is exactly the demonstration's rule
// for N balls: for N = 12 on the main window's field it is the same series of twelve. The draws
// come in the demonstration's order: a ball's direction passes, then its height, ball by ball.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/Demonstration.h"
#include "model/Motion.h"
#include "platform/numeric/Random.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

namespace lab {

// The sheet of ball.bmp as the main window loads it (one cell, green transparent); null when
// the file cannot be read.
std::shared_ptr<cSpriteBitmaps> LoadBallSheet(const std::string& fileName);
// A one-cell sheet of size x size pixels made in memory. Must run on the thread that uses the
// blit layer.
std::shared_ptr<cSpriteBitmaps> MakeSquareSheet(std::int32_t size);

// How many balls of width x height the placement puts side by side in the field; 0 when not
// even one fits (span below one ball and a pixel, or a field lower than a ball).
std::int64_t Capacity(model::FieldSize field, std::int32_t width, std::int32_t height);

class Gas {
public:
    // `count` balls bound to the sheet, at rest and not yet placed. The balls take no drawing
    // surfaces, so a gas can be made and used on any thread.
    Gas(const std::shared_ptr<cSpriteBitmaps>& sheet, std::int32_t count);

    // Every ball gets a direction within the speed bound and its place; all become active.
    // Needs Capacity(field, ...) >= the number of balls for the rows to stay apart.
    void Place(model::FieldSize field, std::int32_t speed, numeric::Random& random);

    model::Balls balls() const { return m_balls; }
    std::int32_t ballWidth() const;
    std::int32_t ballHeight() const;

private:
    std::vector<std::unique_ptr<cSprite>> m_balls;
};

}  // namespace lab
