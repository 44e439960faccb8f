#include "raster/cTile.h"

#include "platform/numeric/Numeric.h"
#include "platform/window/Screen.h"

cTile::cTile() : m_cBitmap(std::make_unique<cBitmap>()) {}

cTile::~cTile() {
    ClearTile();
}

// No render object set, or one lacking any of the three properties: there is no area to tile,
// so nothing is drawn.
void cTile::TileObject() {
    if (!CheckRender()) return;
    const std::optional<double> scaleWidth = m_objRender->Property("ScaleWidth");
    const std::optional<double> scaleHeight = m_objRender->Property("ScaleHeight");
    const std::optional<double> dc = m_objRender->Property("hdc");
    if (!scaleWidth || !scaleHeight || !dc) return;

    const platform::Screen& screen = platform::screen();
    const std::int32_t width = numeric::divideRounded(*scaleWidth, screen.TwipsPerPixelX());
    const std::int32_t height = numeric::divideRounded(*scaleHeight, screen.TwipsPerPixelY());
    // A handle read by name comes as a signed 32-bit number; its bits are the handle.
    const auto hdc = static_cast<gdi::HDC>(numeric::roundToInt32(*dc));
    TileDC(hdc, width, height);
}

// An empty tile (none, or under 1 x 1 pixel) draws nothing: its size would never advance
// the loops.
void cTile::TileDC(gdi::HDC lHDC, std::int32_t lWidth, std::int32_t lHeight) {
    if (!m_cBitmap) return;
    const std::int32_t tileWidth = m_cBitmap->Width();
    const std::int32_t tileHeight = m_cBitmap->Height();
    if (tileWidth < 1 || tileHeight < 1) return;
    // 64-bit edges, so that stepping past a bound near the 32-bit limit cannot overflow.
    for (std::int64_t y = 0; y <= lHeight; y += tileHeight) {
        for (std::int64_t x = 0; x <= lWidth; x += tileWidth) {
            m_cBitmap->RenderBitmap(lHDC, static_cast<std::int32_t>(x),
                                    static_cast<std::int32_t>(y), gdi::SRCCOPY);
        }
    }
}

void cTile::FileName(const std::string& sFileName) {
    if (sFileName == m_sFileName) return;
    if (sFileName.empty()) {
        ClearTile();
        return;
    }
    if (!CheckRender()) return;
    // After FileName("") the tile object is gone; a new name brings a new one to load into.
    if (!m_cBitmap) m_cBitmap = std::make_unique<cBitmap>();
    // A failed load has released the old tile, so the old name would describe a tile that is
    // no longer there and keep the same file from being loaded again: it is forgotten.
    m_sFileName = m_cBitmap->CreateFromFile(sFileName) ? sFileName : std::string();
}

void cTile::Picture(const platform::Picture& oPic) {
    ClearTile();
    m_cBitmap = std::make_unique<cBitmap>();
    m_cBitmap->CreateFromPicture(oPic);
}

void cTile::Initialise(const platform::PropertyObject& objRender) {
    m_objRender = &objRender;
}

bool cTile::CheckRender() const {
    return m_objRender != nullptr;
}

void cTile::ClearTile() {
    m_cBitmap.reset();
    m_objRender = nullptr;
    m_sFileName.clear();
}
