/*
 * Keeps a sprite's motion apart from its drawing: the position advances by itself, and after
 * construction the drawn and previous places change only in TransparentDraw. A frame calls
 * RestoreBackground while the drawn place still matches the saved block, then StoreBackground at
 * the new place, TransparentDraw there, and StageToScreen to copy the changed area to the window.
 * Saving after drawing would store the sprite itself as background.
 */
#include "raster/cSprite.h"

#include <algorithm>
#include <utility>

#include "platform/window/Screen.h"
#include "raster/cSpriteBitmaps.h"
#include "raster/mGDI.h"

using numeric::checkedAdd;
using numeric::checkedSubtract;

namespace {

// |value|, raising on the one value whose magnitude does not fit.
std::int32_t absolute(std::int32_t value) {
    return value < 0 ? numeric::checkedNegate(value) : value;
}

}  // namespace

cSprite::cSprite() {
    const platform::Screen& screen = platform::screen();
    // A screen 15360 twips wide at 15 twips per pixel gives -1024.
    m_lDrawnX =
        numeric::divideRounded(-static_cast<double>(screen.Width()), screen.TwipsPerPixelX());
    m_lDrawnY =
        numeric::divideRounded(-static_cast<double>(screen.Height()), screen.TwipsPerPixelY());
    m_lPreviousX = m_lDrawnX;
    m_lPreviousY = m_lDrawnY;
}

void cSprite::IncrementPosition() {
    m_lX = checkedAdd(m_lX, m_lXDir);
    m_lY = checkedAdd(m_lY, m_lYDir);
}

cSprite::~cSprite() {
    ReleaseBackground();
    m_cSpriteData.reset();
}

// The background store keeps its old size until Create runs, so bind the sheet before creating.
void cSprite::SpriteData(std::shared_ptr<cSpriteBitmaps> cSpriteData) {
    m_cSpriteData = std::move(cSpriteData);
    m_lWidth = m_cSpriteData ? m_cSpriteData->CellWidth() : 0;
    m_lHeight = m_cSpriteData ? m_cSpriteData->CellHeight() : 0;
}

// Without a bound sheet the sprite keeps size 0 x 0 and makes a store of that size, which fails
// and leaves no store: drawing and saving then change nothing.
void cSprite::Create(gdi::HDC /*hdc*/) {
    ReleaseBackground();
    m_lWidth = m_cSpriteData ? m_cSpriteData->CellWidth() : 0;
    m_lHeight = m_cSpriteData ? m_cSpriteData->CellHeight() : 0;
    mGDI::CreateDCBitmap(false, m_hBackDC, m_hBackBmp, m_hBackOldBmp, m_lWidth, m_lHeight);
}

// The place is not recorded: RestoreBackground uses the drawn place, so the next TransparentDraw
// must get the same lX and lY.
void cSprite::StoreBackground(gdi::HDC hdc, std::int32_t lX, std::int32_t lY) {
    gdi::BitBlt(m_hBackDC, 0, 0, m_lWidth, m_lHeight, hdc, lX, lY, gdi::SRCCOPY);
    m_bBackStored = numeric::kTrue;
}

void cSprite::RestoreBackground(gdi::HDC hdc) {
    if (m_bBackStored == 0) return;
    gdi::BitBlt(hdc, m_lDrawnX, m_lDrawnY, m_lWidth, m_lHeight, m_hBackDC, 0, 0, gdi::SRCCOPY);
}

// Without a bound sheet the move is still recorded and nothing is drawn.
void cSprite::TransparentDraw(gdi::HDC hdc, std::int32_t lX, std::int32_t lY, std::int32_t lCell,
                              bool bUseBuildDC) {
    m_lPreviousX = m_lDrawnX;
    m_lPreviousY = m_lDrawnY;
    m_lDrawnX = lX;
    m_lDrawnY = lY;
    m_lCell = lCell;
    if (m_cSpriteData) m_cSpriteData->TransparentDraw(hdc, lX, lY, lCell, bUseBuildDC);
}

// A move by (12, 12) sums to exactly 24 and still goes out as one copy; (13, 12) takes two.
bool cSprite::BltInTwo() const {
    const std::int32_t dy = checkedSubtract(m_lPreviousY, m_lDrawnY);
    const std::int32_t dx = checkedSubtract(m_lPreviousX, m_lDrawnX);
    return checkedAdd(absolute(dy), absolute(dx)) > 24;
}

void cSprite::StageToScreen(gdi::HDC lHDC, gdi::HDC lStageHDC) {
    if (BltInTwo()) {
        gdi::BitBlt(lHDC, m_lPreviousX, m_lPreviousY, m_lWidth, m_lHeight, lStageHDC, m_lPreviousX,
                    m_lPreviousY, gdi::SRCCOPY);
        gdi::BitBlt(lHDC, m_lDrawnX, m_lDrawnY, m_lWidth, m_lHeight, lStageHDC, m_lDrawnX,
                    m_lDrawnY, gdi::SRCCOPY);
        return;
    }
    // One copy of the rectangle around both places. With a 32 x 32 sprite going from (100, 50) to
    // (110, 46), the deltas are 10 and -4, so it starts at (100, 46) and measures 42 x 36.
    m_lDelta[0] = checkedSubtract(m_lDrawnX, m_lPreviousX);
    m_lDelta[1] = checkedSubtract(m_lDrawnY, m_lPreviousY);
    const std::int32_t left = std::min(m_lDrawnX, m_lPreviousX);
    const std::int32_t top = std::min(m_lDrawnY, m_lPreviousY);
    const std::int32_t width = checkedAdd(absolute(m_lDelta[0]), m_lWidth);
    const std::int32_t height = checkedAdd(absolute(m_lDelta[1]), m_lHeight);
    gdi::BitBlt(lHDC, left, top, width, height, lStageHDC, left, top, gdi::SRCCOPY);
}

void cSprite::ReleaseBackground() {
    mGDI::FreeDCBitmap(m_hBackDC, m_hBackBmp, m_hBackOldBmp);
    // Clearing the flag keeps RestoreBackground from copying out of a new store before anything is
    // saved in it.
    m_bBackStored = numeric::kFalse;
}
