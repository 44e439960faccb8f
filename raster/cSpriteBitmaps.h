#pragma once
// A sprite sheet: one image in equal cells, a mask of the same layout (white where opaque),
// and a one-cell build surface. Draws any cell so that only its opaque pixels replace the
// destination, or copies a cell as it stands.

#include <cstdint>
#include <string>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"

class cSpriteBitmaps {
public:
    cSpriteBitmaps() = default;
    ~cSpriteBitmaps();
    cSpriteBitmaps(const cSpriteBitmaps&) = delete;
    cSpriteBitmaps& operator=(const cSpriteBitmaps&) = delete;

    // The destination must have white background and black text colours: the mask is turned
    // into colour against them.
    void TransparentDraw(gdi::HDC hDCDest, std::int32_t lX, std::int32_t lY, std::int32_t lCell,
                         bool bUseBuildDC = true);
    // oMaskPic null: the mask is built from lTransColor.
    bool CreateFromPicture(const platform::Picture& oPic, std::int32_t lXImageCount,
                           std::int32_t lYImageCount, const platform::Picture* oMaskPic = nullptr,
                           gdi::COLORREF lTransColor = 0x00FFFFFF);
    // sMaskBitmap empty: the mask is built from lTransColor.
    bool CreateFromFile(const std::string& sSpriteBitmap, std::int32_t lXImageCount,
                        std::int32_t lYImageCount, const std::string& sMaskBitmap = "",
                        gdi::COLORREF lTransColor = 0x00FFFFFF);
    std::int32_t CellWidth() const { return m_lCellWidth; }
    std::int32_t CellHeight() const { return m_lCellHeight; }
    // The cell exactly as the sheet holds it (white where the key colour was).
    void DirectBltSprite(gdi::HDC lHDC, std::int32_t lX, std::int32_t lY, std::int32_t lCell);

private:
    struct Corner {
        std::int32_t x;
        std::int32_t y;
    };

    bool BuildMask(std::int32_t lWidth, std::int32_t lHeight, gdi::COLORREF crColor);
    // The last steps of both creates, once sheet and mask stand: counts, cell size, build
    // surface. Counts must be at least 1.
    bool LayOutCells(std::int32_t lXImageCount, std::int32_t lYImageCount, std::int32_t sheetWidth,
                     std::int32_t sheetHeight);
    Corner CellOrigin(std::int32_t lCell) const;
    void ReleaseSurfaces();

    gdi::HDC m_hSpriteDC{0};  // the sheet image, display colour format
    gdi::HBITMAP m_hSpriteBmp{0};
    gdi::HBITMAP m_hSpriteOldBmp{0};
    gdi::HDC m_hMaskDC{0};  // the mask: white (1) where opaque, black (0) where not
    gdi::HBITMAP m_hMaskBmp{0};
    gdi::HBITMAP m_hMaskOldBmp{0};
    gdi::HDC m_hBuildDC{0};  // one cell, screen colour format
    gdi::HBITMAP m_hBuildBmp{0};
    gdi::HBITMAP m_hBuildOldBmp{0};
    std::int32_t m_lCellWidth{0};    // cell width, pixels
    std::int32_t m_lCellHeight{0};   // cell height, pixels
    std::int32_t m_lXImageCount{0};  // cells per row
    std::int32_t m_lYImageCount{0};  // rows
};
