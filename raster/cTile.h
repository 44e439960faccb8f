#pragma once
// Repeats one bitmap, the tile, over a rectangle of a DC or over the whole client area of a
// render object (anything offering "ScaleWidth", "ScaleHeight" and "hdc" by name).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"
#include "raster/cBitmap.h"

class cTile {
public:
    cTile();
    ~cTile();
    cTile(const cTile&) = delete;
    cTile& operator=(const cTile&) = delete;

    // Tiles the render object's client area, its twips turned into screen pixels.
    void TileObject();
    // A tile starts at every multiple of the tile size from 0 up to and including lWidth and
    // lHeight (pixels); tiles running over the edge are drawn whole.
    void TileDC(gdi::HDC lHDC, std::int32_t lWidth, std::int32_t lHeight);
    // Loads the tile from a file while a render object is set; "" forgets tile, name and
    // render object. The name already loaded is not loaded again; a file that fails to load
    // leaves the tile empty and no name.
    void FileName(const std::string& sFileName);
    // Takes the tile from a picture; forgets the render object and the name.
    void Picture(const platform::Picture& oPic);
    // The caller keeps objRender alive until ClearTile or destruction lets it go.
    void Initialise(const platform::PropertyObject& objRender);

private:
    bool CheckRender() const;
    void ClearTile();

    std::string m_sFileName;             // file of the tile loaded last; "" when unset
    std::unique_ptr<cBitmap> m_cBitmap;  // the tile; none after ClearTile
    const platform::PropertyObject* m_objRender{nullptr};  // set by Initialise; not owned
};
