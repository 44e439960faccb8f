#pragma once
// The ball sheet the program loads: one 32 x 32 ball on the see-through key green.

#include <cstdint>
#include <vector>

#include "platform/bmp/BmpWriter.h"

namespace art {

constexpr std::int32_t kBallSize = 32;
// Pixels of exactly this colour are see-through in the ball sheet.
constexpr bmp::Rgb kKeyPixel{0, 255, 0};

// kBallSize x kBallSize pixels, row by row from the top.
std::vector<bmp::Rgb> renderBall();

}  // namespace art
