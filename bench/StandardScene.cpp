#include "bench/StandardScene.h"

#include <memory>

#include "platform/window/Screen.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

namespace bench {

// The steps of the main window's load that concern drawing: speed 5, the sheet with its key
// colour, the balls made and placed, the stage at screen size in the stage colour, one tick.
StandardScene::StandardScene(const std::string& ballFolder) : Demonstration(*this, m_randomSource) {
    const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
    m_windowSurface = gdi::CreateCompatibleBitmap(screen, kField.width, kField.height);
    gdi::ReleaseDC(gdi::GetDesktopWindow(), screen);
    m_windowDC = gdi::CreateWindowDC(m_windowSurface, &m_listener);

    m_lSpeed = 5;
    m_lVolume = 3;
    LoadBallBitmaps(m_cBallBitmaps, ballFolder + "/ball.bmp", 1, 1, model::kKeyColour);
    for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
        CreateBall(m_cBallBitmaps, m_cBall[i], m_windowDC);
        ResetBall(*m_cBall[i]);
    }
    m_cStage = std::make_unique<cBitmap>();
    const platform::Screen& pixels = platform::screen();
    (void)m_cStage->CreateAtSize(platform::screenPixelsX(pixels), platform::screenPixelsY(pixels));
    m_cStage->SetColor(model::kStageColour);
    m_cStage->RenderBitmap(m_windowDC, 0, 0);
    Tick();
}

StandardScene::~StandardScene() {
    for (auto& ball : m_cBall) ball.reset();
    m_cStage.reset();
    m_cBallBitmaps.reset();
    gdi::DeleteDC(m_windowDC);
    gdi::DeleteObject(m_windowSurface);
}

gdi::HDC StandardScene::StageDC() const {
    return m_cStage->hdc();
}

}  // namespace bench
