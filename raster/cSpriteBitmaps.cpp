#include "raster/cSpriteBitmaps.h"

#include "platform/numeric/Numeric.h"
#include "raster/BitmapRecord.h"
#include "raster/mGDI.h"

namespace {

constexpr gdi::COLORREF kWhite = 0x00FFFFFF;

bool validCounts(std::int32_t lXImageCount, std::int32_t lYImageCount) {
    return lXImageCount >= 1 && lYImageCount >= 1;
}

}  // namespace

cSpriteBitmaps::~cSpriteBitmaps() {
    ReleaseSurfaces();
}

void cSpriteBitmaps::TransparentDraw(gdi::HDC hDCDest, std::int32_t lX, std::int32_t lY,
                                     std::int32_t lCell, bool bUseBuildDC) {
    const Corner source = CellOrigin(lCell);
    const std::int32_t width = m_lCellWidth;
    const std::int32_t height = m_lCellHeight;

    gdi::HDC target = hDCDest;
    std::int32_t targetX = lX;
    std::int32_t targetY = lY;
    if (bUseBuildDC) {
        gdi::BitBlt(m_hBuildDC, 0, 0, width, height, hDCDest, lX, lY, gdi::SRCCOPY);
        target = m_hBuildDC;
        targetX = 0;
        targetY = 0;
    }
    // Opaque pixels turn white, transparent ones keep the destination...
    gdi::BitBlt(target, targetX, targetY, width, height, m_hMaskDC, source.x, source.y,
                gdi::SRCPAINT);
    // ...then opaque pixels take the sheet's colour; where the sheet is white nothing changes.
    gdi::BitBlt(target, targetX, targetY, width, height, m_hSpriteDC, source.x, source.y,
                gdi::SRCAND);
    if (bUseBuildDC) {
        gdi::BitBlt(hDCDest, lX, lY, width, height, m_hBuildDC, 0, 0, gdi::SRCCOPY);
    }
}

// Counts below 1 are refused before anything is released or loaded: the sheet already held
// stays whole and drawable instead of giving way to one that could have no cells.
bool cSpriteBitmaps::CreateFromPicture(const platform::Picture& oPic, std::int32_t lXImageCount,
                                       std::int32_t lYImageCount, const platform::Picture* oMaskPic,
                                       gdi::COLORREF lTransColor) {
    if (!validCounts(lXImageCount, lYImageCount)) return false;
    ReleaseSurfaces();
    if (!mGDI::CopyDCBitmap(false, oPic, m_hSpriteDC, m_hSpriteBmp, m_hSpriteOldBmp)) {
        return false;
    }
    const gdi::BITMAP sheet = raster::bitmapRecord(m_hSpriteBmp);
    const bool maskMade =
        oMaskPic == nullptr
            ? BuildMask(sheet.bmWidth, sheet.bmHeight, lTransColor)
            : mGDI::CopyDCBitmap(true, *oMaskPic, m_hMaskDC, m_hMaskBmp, m_hMaskOldBmp);
    if (!maskMade) return false;
    return LayOutCells(lXImageCount, lYImageCount, sheet.bmWidth, sheet.bmHeight);
}

// Counts below 1 are refused as in CreateFromPicture.
bool cSpriteBitmaps::CreateFromFile(const std::string& sSpriteBitmap, std::int32_t lXImageCount,
                                    std::int32_t lYImageCount, const std::string& sMaskBitmap,
                                    gdi::COLORREF lTransColor) {
    if (!validCounts(lXImageCount, lYImageCount)) return false;
    ReleaseSurfaces();
    if (!mGDI::LoadDCBitmap(false, sSpriteBitmap, m_hSpriteDC, m_hSpriteBmp, m_hSpriteOldBmp)) {
        return false;
    }
    const gdi::BITMAP sheet = raster::bitmapRecord(m_hSpriteBmp);
    const bool maskMade =
        sMaskBitmap.empty()
            ? BuildMask(sheet.bmWidth, sheet.bmHeight, lTransColor)
            : mGDI::LoadDCBitmap(true, sMaskBitmap, m_hMaskDC, m_hMaskBmp, m_hMaskOldBmp);
    if (!maskMade) return false;
    return LayOutCells(lXImageCount, lYImageCount, sheet.bmWidth, sheet.bmHeight);
}

void cSpriteBitmaps::DirectBltSprite(gdi::HDC lHDC, std::int32_t lX, std::int32_t lY,
                                     std::int32_t lCell) {
    const Corner source = CellOrigin(lCell);
    gdi::BitBlt(lHDC, lX, lY, m_lCellWidth, m_lCellHeight, m_hSpriteDC, source.x, source.y,
                gdi::SRCCOPY);
}

// Both steps rest on the sheet DC's background colour being its initial white: colour turns
// into monochrome against it, and monochrome into colour against it and the black text colour.
bool cSpriteBitmaps::BuildMask(std::int32_t lWidth, std::int32_t lHeight, gdi::COLORREF crColor) {
    if (!mGDI::CreateDCBitmap(true, m_hMaskDC, m_hMaskBmp, m_hMaskOldBmp, lWidth, lHeight)) {
        return false;
    }
    if (crColor == kWhite) {
        // White sheet pixels come across as 1; XOR with all ones leaves them 0, the rest 1.
        gdi::BitBlt(m_hMaskDC, 0, 0, lWidth, lHeight, m_hSpriteDC, 0, 0, gdi::WHITENESS);
        gdi::BitBlt(m_hMaskDC, 0, 0, lWidth, lHeight, m_hSpriteDC, 0, 0, gdi::SRCINVERT);
        return true;
    }

    gdi::HDC keyDC = 0;
    gdi::HBITMAP keyBitmap = 0;
    gdi::HBITMAP keyOldBitmap = 0;
    if (!mGDI::CreateDCBitmap(true, keyDC, keyBitmap, keyOldBitmap, lWidth, lHeight)) {
        // The mask stays as made; a DC that the failed surface left must not outlive the call.
        mGDI::FreeDCBitmap(keyDC, keyBitmap, keyOldBitmap);
        return false;
    }
    // 1 where the sheet pixel is the key colour, 0 elsewhere.
    const gdi::COLORREF keptBackground = gdi::SetBkColor(m_hSpriteDC, crColor);
    gdi::BitBlt(keyDC, 0, 0, lWidth, lHeight, m_hSpriteDC, 0, 0, gdi::SRCCOPY);
    gdi::SetBkColor(m_hSpriteDC, keptBackground);
    // The 1s come across as white: every key-colour pixel of the sheet turns white, because
    // transparent drawing ANDs the sheet into the destination.
    gdi::BitBlt(m_hSpriteDC, 0, 0, lWidth, lHeight, keyDC, 0, 0, gdi::SRCPAINT);
    // The mask is the inverse of the key bits.
    gdi::BitBlt(m_hMaskDC, 0, 0, lWidth, lHeight, m_hSpriteDC, 0, 0, gdi::WHITENESS);
    gdi::BitBlt(m_hMaskDC, 0, 0, lWidth, lHeight, keyDC, 0, 0, gdi::SRCINVERT);
    mGDI::FreeDCBitmap(keyDC, keyBitmap, keyOldBitmap);
    return true;
}

bool cSpriteBitmaps::LayOutCells(std::int32_t lXImageCount, std::int32_t lYImageCount,
                                 std::int32_t sheetWidth, std::int32_t sheetHeight) {
    m_lXImageCount = lXImageCount;
    m_lYImageCount = lYImageCount;
    m_lCellWidth = numeric::divide(sheetWidth, lXImageCount);
    m_lCellHeight = numeric::divide(sheetHeight, lYImageCount);
    return mGDI::CreateDCBitmap(false, m_hBuildDC, m_hBuildBmp, m_hBuildOldBmp, m_lCellWidth,
                                m_lCellHeight);
}

// Cell n counts from 1, row by row. Cells before the first or after the last give corners
// outside the sheet, from which nothing is drawn. A sheet that never loaded has no columns and
// cells of 0 x 0; any corner does for it, so it gets (0, 0) instead of a division by zero.
cSpriteBitmaps::Corner cSpriteBitmaps::CellOrigin(std::int32_t lCell) const {
    if (m_lXImageCount == 0) return {0, 0};
    const std::int32_t index = numeric::checkedSubtract(lCell, 1);
    return {numeric::checkedMultiply(numeric::remainder(index, m_lXImageCount), m_lCellWidth),
            numeric::checkedMultiply(numeric::divide(index, m_lXImageCount), m_lCellHeight)};
}

void cSpriteBitmaps::ReleaseSurfaces() {
    mGDI::FreeDCBitmap(m_hSpriteDC, m_hSpriteBmp, m_hSpriteOldBmp);
    mGDI::FreeDCBitmap(m_hMaskDC, m_hMaskBmp, m_hMaskOldBmp);
    mGDI::FreeDCBitmap(m_hBuildDC, m_hBuildBmp, m_hBuildOldBmp);
}
