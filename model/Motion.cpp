#include "model/Motion.h"

#include "platform/numeric/Numeric.h"
#include "raster/cSprite.h"

using numeric::checkedAdd;
using numeric::checkedSubtract;

namespace model {

namespace {

// Apart when at least one of the four separations holds; all four are evaluated.
bool apart(const cSprite& ball, const cSprite& other) {
    const bool right = ball.x() >= checkedAdd(other.x(), other.Width());
    const bool left = ball.x() <= checkedSubtract(other.x(), other.Width());
    const bool above = ball.y() <= checkedSubtract(other.y(), other.Height());
    const bool below = ball.y() >= checkedAdd(other.y(), other.Height());
    return right || left || above || below;
}

void exchangeDirections(cSprite& ball, cSprite& other) {
    const std::int32_t xDir = ball.XDir();
    ball.XDir(other.XDir());
    other.XDir(xDir);
    const std::int32_t yDir = ball.YDir();
    ball.YDir(other.YDir());
    other.YDir(yDir);
}

// Reverses a component only beyond an edge and moving outward; a 0 takes the far-edge branch,
// where reversing leaves it 0.
std::int32_t rebound(std::int32_t direction, std::int32_t position, std::int32_t farEdge) {
    if (direction < 0) return position < 0 ? numeric::checkedNegate(direction) : direction;
    return position > farEdge ? numeric::checkedNegate(direction) : direction;
}

// Tells the observer of a reversal; a 0, which reversing leaves 0, is none.
void report(MotionObserver* observer, std::size_t index, std::int32_t before, std::int32_t after,
            Wall nearWall, Wall farWall) {
    if (observer != nullptr && after != before) {
        observer->Reversed(index, before < 0 ? nearWall : farWall, before);
    }
}

void contact(cSprite& ball, std::size_t index, cSprite& other, std::size_t later,
             MotionObserver* observer) {
    if (apart(ball, other)) return;
    exchangeDirections(ball, other);
    if (observer != nullptr) observer->Exchanged(index, later);
}

}  // namespace

void Move(cSprite& ball) {
    if (ball.Active()) ball.IncrementPosition();
}

void Contact(Balls balls, std::size_t index, std::size_t later, MotionObserver* observer) {
    contact(*balls[index], index, *balls[later], later, observer);
}

void Rebound(Balls balls, std::size_t index, std::int32_t width, std::int32_t height,
             MotionObserver* observer) {
    cSprite& ball = *balls[index];
    const std::int32_t xDir = ball.XDir();
    ball.XDir(rebound(xDir, ball.x(), checkedSubtract(width, ball.Width())));
    report(observer, index, xDir, ball.XDir(), Wall::Left, Wall::Right);
    const std::int32_t yDir = ball.YDir();
    ball.YDir(rebound(yDir, ball.y(), checkedSubtract(height, ball.Height())));
    report(observer, index, yDir, ball.YDir(), Wall::Top, Wall::Bottom);
}

void MotionTurn(Balls balls, std::size_t index, std::int32_t width, std::int32_t height,
                MotionObserver* observer) {
    cSprite& ball = *balls[index];

    // 1. Move.
    Move(ball);

    // 2. Contacts with every later ball, at their positions of this moment.
    for (std::size_t later = index + 1; later < balls.size(); ++later) {
        contact(ball, index, *balls[later], later, observer);
    }

    // 3, 4. Rebounds against this ball's own size.
    Rebound(balls, index, width, height, observer);
}

void MotionStep(Balls balls, std::int32_t width, std::int32_t height, MotionObserver* observer) {
    for (std::size_t index = 0; index < balls.size(); ++index) {
        MotionTurn(balls, index, width, height, observer);
    }
}

}  // namespace model
