#pragma once
// Reaches into a cSprite for tests: gives a ball a size without a sheet and shows the state
// that the drawing members keep to themselves.

#include <cstdint>

#include "raster/cSprite.h"

class cSpriteTestAccess {
public:
    // The size that a bound sheet would give; Create and SpriteData overwrite it.
    static void setSize(cSprite& sprite, std::int32_t width, std::int32_t height) {
        sprite.m_lWidth = width;
        sprite.m_lHeight = height;
    }
    static gdi::HDC backDC(const cSprite& sprite) { return sprite.m_hBackDC; }
    static gdi::HBITMAP backBitmap(const cSprite& sprite) { return sprite.m_hBackBmp; }
};
