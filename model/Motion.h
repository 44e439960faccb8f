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

enum class Wall { Left, Right, Top, Bottom };

// Told what a turn does, for measuring; the motion never depends on it. Balls are 0-based.
class MotionObserver {
public:
    virtual ~MotionObserver() = default;
    // Balls `ball` and `later` (ball < later) exchanged their directions.
    virtual void Exchanged(std::size_t ball, std::size_t later) = 0;
    // Ball `ball` turned back from `wall`; `before` is the component as it was, never 0.
    virtual void Reversed(std::size_t ball, Wall wall, std::int32_t before) = 0;
};

// Ball `index`'s turn (0-based, in processing order) in a field of width x height pixels.
// Later turns never change this ball again, so each turn is followed at once by whatever the
// caller does for this ball (the tick saves the background under it).
void MotionTurn(Balls balls, std::size_t index, std::int32_t width, std::int32_t height,
                MotionObserver* observer = nullptr);

// All turns in index order.
void MotionStep(Balls balls, std::int32_t width, std::int32_t height,
                MotionObserver* observer = nullptr);

// The three parts of a turn, for passes that choose the contact partners otherwise (the grid
// broadphase). A turn is Move, then Contact with each later partner in increasing order, then
// Rebound.
void Move(cSprite& ball);
// Exchanges the directions of ball `index` and ball `later` if they overlap now.
void Contact(Balls balls, std::size_t index, std::size_t later, MotionObserver* observer);
void Rebound(Balls balls, std::size_t index, std::int32_t width, std::int32_t height,
             MotionObserver* observer);

}  // namespace model
