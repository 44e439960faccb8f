#pragma once
// One off-screen colour surface with its size: made blank, loaded from a file or copied from
// a picture; filled with one colour; copied onto any DC.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"

class cBitmap {
public:
    cBitmap() = default;
    ~cBitmap();
    cBitmap(const cBitmap&) = delete;
    cBitmap& operator=(const cBitmap&) = delete;

    // Fills the whole surface with crColor (0x00BBGGRR).
    void SetColor(gdi::COLORREF crColor);
    // A blank surface of the screen's colour format; pixels undefined until filled.
    bool CreateAtSize(std::int32_t lDX, std::int32_t lDY);
    bool CreateFromFile(const std::string& sBitmapBitmap);
    // true on success, empty on failure; never false.
    std::optional<bool> CreateFromPicture(const platform::Picture& picThis);
    // Sizes of the last successful create; a failed create keeps them.
    std::int32_t Width() const { return m_lWidth; }
    std::int32_t Height() const { return m_lHeight; }
    gdi::HDC hdc() const { return m_hDC; }
    // The whole surface onto lHDC with its top-left corner at (lX, lY).
    void RenderBitmap(gdi::HDC lHDC, std::int32_t lX, std::int32_t lY,
                      std::uint32_t OpCode = gdi::SRCCOPY);

private:
    void ReleaseBitmap();

    gdi::HDC m_hDC{0};          // memory DC of the surface; 0 when absent
    gdi::HBITMAP m_hBmp{0};     // the surface's own bitmap
    gdi::HBITMAP m_hOldBmp{0};  // bitmap selected in m_hDC before m_hBmp
    std::int32_t m_lWidth{0};   // width, pixels
    std::int32_t m_lHeight{0};  // height, pixels
};
