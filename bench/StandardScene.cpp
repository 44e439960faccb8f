#include "bench/StandardScene.h"

#include <memory>

#include "platform/window/Screen.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"
#include "raster/cSpriteBitmaps.h"

namespace bench {

// The main window's setup on a window surface of the field's size, the stage shown in it whole,
// then one tick.
StandardScene::StandardScene(const std::string& ballFolder) : Demonstration(*this, m_randomSource) {
    const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
    m_windowSurface = gdi::CreateCompatibleBitmap(screen, kField.width, kField.height);
    gdi::ReleaseDC(gdi::GetDesktopWindow(), screen);
    m_windowDC = gdi::CreateWindowDC(m_windowSurface, &m_listener);

    SetUp(ballFolder + "/ball.bmp", platform::screen());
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
