#pragma once
// The direction draw: a new random direction for one ball within a speed bound. The main
// window, the lab and the tests all draw with it, so that the same draws give the same
// directions everywhere.

#include <cstdint>

#include "platform/numeric/Random.h"

class cSprite;

namespace model {

// Sets the ball's direction to a pair round((r * speed - speed / 2) * 2) of two draws r, drawn
// again while both components come out 0. The first pair is always drawn, whatever direction
// the ball had. Each component lies within -speed..speed.
void NewDirection(cSprite& ball, std::int32_t speed, numeric::Random& random);

}  // namespace model
