#include "model/Demonstration.h"

#include "model/Direction.h"
#include "platform/numeric/Numeric.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

using numeric::checkedIncrement;
using numeric::checkedSubtract;
using numeric::roundToInt32;

namespace model {

Demonstration::~Demonstration() = default;

void Demonstration::SetUp(const std::string& sFileName, const platform::Screen& screen) {
    m_lPlaceCount = 0;
    m_lSpeed = speedOfLevel(3);
    m_lVolume = 3;
    m_iTempItem = 3;
    m_iVolItem = 3;

    LoadBallBitmaps(m_cBallBitmaps, sFileName, 1, 1, kKeyColour);
    // Each ball is placed before the next is made: the draws of a series come ball by ball.
    for (std::int32_t i = 1; i <= kBallCount; ++i) {
        CreateBall(m_cBallBitmaps, m_cBall[i], m_container.windowDC());
        ResetBall(*m_cBall[i]);
    }
    m_cStage = std::make_unique<cBitmap>();
    (void)m_cStage->CreateAtSize(platform::screenPixelsX(screen), platform::screenPixelsY(screen));
    m_cStage->SetColor(kStageColour);
}

void Demonstration::NewDirection(cSprite& ball) {
    model::NewDirection(ball, m_lSpeed, m_random);
}

void Demonstration::ResetBall(cSprite& ball) {
    NewDirection(ball);

    const FieldSize field = m_container.fieldSize();
    m_lPlaceCount = checkedIncrement(m_lPlaceCount);
    const double slot = m_lPlaceCount;
    ball.x(roundToInt32((field.width - 1.5 * ball.Width()) * slot / kBallCount));
    ball.y(roundToInt32(m_random.next() * checkedSubtract(field.height, ball.Height())));
    if (m_lPlaceCount == kBallCount) m_lPlaceCount = 0;
    ball.Active(true);
}

void Demonstration::LoadBallBitmaps(std::shared_ptr<cSpriteBitmaps>& cSheet,
                                    const std::string& sFileName, std::int32_t lXImageCount,
                                    std::int32_t lYImageCount, gdi::COLORREF lTransColor) {
    cSheet = std::make_shared<cSpriteBitmaps>();
    // A missing or unreadable file leaves an empty sheet: balls of 0 x 0 that draw nothing.
    (void)cSheet->CreateFromFile(sFileName, lXImageCount, lYImageCount, "", lTransColor);
}

void Demonstration::CreateBall(const std::shared_ptr<cSpriteBitmaps>& cSheet,
                               std::unique_ptr<cSprite>& cBall, gdi::HDC hDC) {
    cBall = std::make_unique<cSprite>();
    cBall->SpriteData(cSheet);
    cBall->Create(hDC);
}

void Demonstration::Tick() {
    ++m_ticks;
    // 1. Taken once; unchanged for the rest of the tick.
    const Balls all = balls();
    const gdi::HDC windowDC = m_container.windowDC();
    const FieldSize field = m_container.fieldSize();
    const gdi::HDC stageDC = m_cStage->hdc();

    // 2. Restore: the stage holds no ball afterwards.
    for (const auto& ball : all) {
        if (ball->Active()) ball->RestoreBackground(stageDC);
    }
    // 3. Move, and save the background under each ball right after its turn.
    for (std::size_t index = 0; index < all.size(); ++index) {
        MotionTurn(all, index, field.width, field.height);
        cSprite& ball = *all[index];
        ball.StoreBackground(stageDC, ball.x(), ball.y());
    }
    // 4. Draw straight onto the stage, higher indices on top.
    for (const auto& ball : all) {
        if (ball->Active()) ball->TransparentDraw(stageDC, ball->x(), ball->y(), kBallCell, false);
    }
    // 5. Present only the rectangles around each ball's old and new places.
    for (const auto& ball : all) {
        if (ball->Active()) ball->StageToScreen(windowDC, stageDC);
    }
}

}  // namespace model
