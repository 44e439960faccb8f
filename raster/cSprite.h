#pragma once
// A ball: a sprite that knows where it is, where it goes, whether it takes part, how large it
// is and where it was last drawn, and that keeps the block of the stage it covers so that it
// can take itself off the stage again.

#include <cstdint>
#include <memory>

#include "platform/blit/Gdi.h"
#include "platform/numeric/Numeric.h"

class cSpriteBitmaps;
class cSpriteTestAccess;

class cSprite {
public:
    // Drawn and previous positions start one screen size above and left of the origin.
    cSprite();
    ~cSprite();
    cSprite(const cSprite&) = delete;
    cSprite& operator=(const cSprite&) = delete;

    std::int32_t XDir() const { return m_lXDir; }
    void XDir(std::int32_t lXDir) { m_lXDir = lXDir; }
    std::int32_t YDir() const { return m_lYDir; }
    void YDir(std::int32_t lYDir) { m_lYDir = lYDir; }
    // One tick of motion: x += XDir, then y += YDir; ignores Active. Raises on overflow.
    void IncrementPosition();
    bool Active() const { return m_bActive != 0; }
    void Active(bool bActive) { m_bActive = numeric::toFlag(bActive); }
    std::int32_t x() const { return m_lX; }
    void x(std::int32_t lX) { m_lX = lX; }
    std::int32_t y() const { return m_lY; }
    void y(std::int32_t lY) { m_lY = lY; }
    // Copies from the stage to the window the area of the previous and the new drawn places.
    void StageToScreen(gdi::HDC lHDC, gdi::HDC lStageHDC);
    std::int32_t Cell() const { return m_lCell; }
    void Cell(std::int32_t iCell) { m_lCell = iCell; }
    std::int32_t PreviousX() const { return m_lPreviousX; }
    std::int32_t PreviousY() const { return m_lPreviousY; }
    // The two drawn places are more than 24 apart in |dx| + |dy|: present them separately.
    bool BltInTwo() const;
    std::int32_t Width() const { return m_lWidth; }
    std::int32_t Height() const { return m_lHeight; }
    // Saves the block of hdc under (lX, lY) into the background store.
    void StoreBackground(gdi::HDC hdc, std::int32_t lX, std::int32_t lY);
    void TransparentDraw(gdi::HDC hdc, std::int32_t lX, std::int32_t lY, std::int32_t lCell,
                         bool bUseBuildDC);
    // Makes the background store at the sheet's cell size; hdc is not used.
    void Create(gdi::HDC hdc);
    // Puts the saved block back where the sprite was last drawn, if one was saved.
    void RestoreBackground(gdi::HDC hdc);
    // Binds the shared sheet and takes its cell size.
    void SpriteData(std::shared_ptr<cSpriteBitmaps> cSpriteData);

    // Read-only views of the drawing state, for inspection (the probe's state).
    std::int32_t DrawnX() const { return m_lDrawnX; }
    std::int32_t DrawnY() const { return m_lDrawnY; }
    bool BackStored() const { return m_bBackStored != 0; }

private:
    friend class cSpriteTestAccess;

    void ReleaseBackground();

    gdi::HDC m_hBackDC{0};          // background store: memory DC
    gdi::HBITMAP m_hBackBmp{0};     // background store: colour bitmap, m_lWidth x m_lHeight
    gdi::HBITMAP m_hBackOldBmp{0};  // bitmap the store's DC held before, selected back on release
    std::shared_ptr<cSpriteBitmaps> m_cSpriteData;  // the sheet the sprite draws from, shared
    std::int32_t m_lCell{0};        // sheet cell last drawn
    std::int32_t m_lX{0};           // left edge, pixels of the field
    std::int32_t m_lY{0};           // top edge, pixels of the field
    std::int32_t m_lDrawnX;         // left edge where last drawn onto the stage
    std::int32_t m_lDrawnY;         // top edge where last drawn onto the stage
    std::int32_t m_lPreviousX;      // m_lDrawnX before the last draw
    std::int32_t m_lPreviousY;      // m_lDrawnY before the last draw
    std::int32_t m_lWidth{0};       // width, pixels: the sheet's cell width
    std::int32_t m_lHeight{0};      // height, pixels: the sheet's cell height
    numeric::Flag m_bBackStored{numeric::kFalse};  // the store holds a saved block
    numeric::Flag m_bActive{numeric::kFalse};      // takes part in moving and drawing
    std::int32_t m_lXDir{0};        // horizontal displacement per tick, pixels, + to the right
    std::int32_t m_lYDir{0};        // vertical displacement per tick, pixels, + downward
    std::int32_t m_lDelta[2]{0, 0}; // drawn minus previous, x and y; used by StageToScreen only
};
