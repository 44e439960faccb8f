/*
 * Owns one memory DC with a bitmap selected into it, and fills it or copies it to another DC. Each
 * create releases the surface held before, then records the size once the new one exists. Filling
 * and rendering work from that recorded size.
 */
#include "raster/cBitmap.h"

#include "raster/BitmapRecord.h"
#include "raster/mGDI.h"

cBitmap::~cBitmap() {
    ReleaseBitmap();
}

// On an absent surface the brush selects nowhere and the fill draws nothing; the brush is
// deleted either way.
void cBitmap::SetColor(gdi::COLORREF crColor) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(crColor);
    const gdi::HGDIOBJ keptBrush = gdi::SelectObject(m_hDC, brush);
    gdi::PatBlt(m_hDC, 0, 0, m_lWidth, m_lHeight, gdi::PATCOPY);
    // The earlier brush goes back first, because GDI does not delete a brush that is still
    // selected in a DC.
    gdi::SelectObject(m_hDC, keptBrush);
    gdi::DeleteObject(brush);
}

bool cBitmap::CreateAtSize(std::int32_t lDX, std::int32_t lDY) {
    ReleaseBitmap();
    if (!mGDI::CreateDCBitmap(false, m_hDC, m_hBmp, m_hOldBmp, lDX, lDY)) return false;
    m_lWidth = lDX;
    m_lHeight = lDY;
    return true;
}

bool cBitmap::CreateFromFile(const std::string& sBitmapBitmap) {
    ReleaseBitmap();
    if (!mGDI::LoadDCBitmap(false, sBitmapBitmap, m_hDC, m_hBmp, m_hOldBmp)) return false;
    // The load hands back only handles, so the size is read from the bitmap itself.
    const gdi::BITMAP record = raster::bitmapRecord(m_hBmp);
    m_lWidth = record.bmWidth;
    m_lHeight = record.bmHeight;
    return true;
}

std::optional<bool> cBitmap::CreateFromPicture(const platform::Picture& picThis) {
    std::optional<bool> result;
    ReleaseBitmap();
    if (mGDI::CopyDCBitmap(false, picThis, m_hDC, m_hBmp, m_hOldBmp)) {
        const gdi::BITMAP record = raster::bitmapRecord(m_hBmp);
        m_lWidth = record.bmWidth;
        m_lHeight = record.bmHeight;
        result = true;
    }
    return result;
}

void cBitmap::RenderBitmap(gdi::HDC lHDC, std::int32_t lX, std::int32_t lY, std::uint32_t OpCode) {
    gdi::BitBlt(lHDC, lX, lY, m_lWidth, m_lHeight, m_hDC, 0, 0, OpCode);
}

void cBitmap::ReleaseBitmap() {
    mGDI::FreeDCBitmap(m_hDC, m_hBmp, m_hOldBmp);
}
