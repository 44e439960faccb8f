#pragma once
// The physics of one tick: every active ball advances by its direction, exchanges directions
// with every later ball it overlaps, and turns back from an edge it has crossed moving outward.
// A direction is whole pixels per tick, contact is overlap of the rectangles, and a collision
// is an exchange of the two directions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class cSprite;

namespace model {

using Balls = std::span<const std::unique_ptr<cSprite>>;

// Ball `index`'s turn (0-based, in processing order) in a field of width x height pixels.
// Later turns never change this ball again, so each turn is followed at once by whatever the
// caller does for this ball (the tick saves the background under it).
void MotionTurn(Balls balls, std::size_t index, std::int32_t width, std::int32_t height);

// All turns in index order.
void MotionStep(Balls balls, std::int32_t width, std::int32_t height);

}  // namespace model
