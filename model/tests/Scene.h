#pragma once
// Small scenes of balls for the model's tests: balls of a given size placed by hand, and a
// demonstration on a field of given size whose placement a test can run ball by ball.

#include <memory>
#include <vector>

#include "cSpriteTestAccess.h"
#include "model/Demonstration.h"
#include "raster/cSprite.h"

namespace model::testing {

struct BallSetup {
    std::int32_t x, y, xDir, yDir;
    bool active = true;
};

inline std::vector<std::unique_ptr<cSprite>> makeBalls(const std::vector<BallSetup>& setups,
                                                       std::int32_t width, std::int32_t height) {
    std::vector<std::unique_ptr<cSprite>> balls;
    for (const BallSetup& setup : setups) {
        auto ball = std::make_unique<cSprite>();
        cSpriteTestAccess::setSize(*ball, width, height);
        ball->x(setup.x);
        ball->y(setup.y);
        ball->XDir(setup.xDir);
        ball->YDir(setup.yDir);
        ball->Active(setup.active);
        balls.push_back(std::move(ball));
    }
    return balls;
}

class FixedContainer : public model::Container {
public:
    explicit FixedContainer(model::FieldSize field) : m_field(field) {}
    model::FieldSize fieldSize() const override { return m_field; }
    gdi::HDC windowDC() const override { return 0; }
    void resize(model::FieldSize field) { m_field = field; }

private:
    model::FieldSize m_field;
};

// A demonstration whose procedures and members the tests reach directly.
class TestDemonstration : public model::Demonstration {
public:
    TestDemonstration(const model::Container& container, numeric::Random& random)
        : Demonstration(container, random) {}

    using Demonstration::m_cBall;
    using Demonstration::m_lPlaceCount;
    using Demonstration::m_lSpeed;
    using Demonstration::ResetBall;

    // Twelve balls of the given size, not yet placed.
    void makeBalls(std::int32_t width, std::int32_t height) {
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            m_cBall[i] = std::make_unique<cSprite>();
            cSpriteTestAccess::setSize(*m_cBall[i], width, height);
        }
    }
    void resetAll() {
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) ResetBall(*m_cBall[i]);
    }
    cSprite& ball(std::int32_t index) { return *m_cBall[index]; }
    model::Balls all() const { return balls(); }
};

}  // namespace model::testing
