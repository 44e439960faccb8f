#pragma once
// The four procedures through which every raster object makes and releases its memory
// surfaces. A surface is a memory DC, the bitmap selected into it and the bitmap the DC held
// before; it is absent while its DC is 0. The procedures keep no state of their own.

#include <cstdint>
#include <string>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"

namespace mGDI {

// bMemoryDC false: the surface takes the screen's colour format (the desktop DC is the
// reference, obtained and released inside). true: a monochrome surface, no screen DC touched.
// The three handles are overwritten; on failure they hold what the failing step left.
bool CreateDCBitmap(bool bMemoryDC, gdi::HDC& hMemDC, gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp,
                    std::int32_t lWidth, std::int32_t lHeight);
// Loads a bitmap file into a new surface; the bitmap has the display's colour format.
bool LoadDCBitmap(bool bMemoryDC, const std::string& sFileName, gdi::HDC& hMemDC,
                  gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp);
// Copies a picture's bitmap into a new surface; the picture keeps its own bitmap.
bool CopyDCBitmap(bool bMemoryDC, const platform::Picture& oPic, gdi::HDC& hMemDC,
                  gdi::HBITMAP& hBmp, gdi::HBITMAP& hOldBmp);
// Deselects and deletes the bitmap, then deletes the DC; nothing when hMemDC is 0.
void FreeDCBitmap(gdi::HDC& hMemDC, gdi::HBITMAP& hBmp, gdi::HBITMAP hOldBmp);

}  // namespace mGDI
