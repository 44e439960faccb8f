#pragma once
// Our own 2D blit layer: device contexts, bitmaps, brushes and block transfers with raster
// operations, in software. Objects live in one process-wide handle table; a handle is a 32-bit
// value and 0 means none or failure. Everything runs on the window thread: nothing is locked.
//
// Colours cross this interface as COLORREF, 0x00BBGGRR. Colour bitmaps hold 32-bit pixels,
// monochrome bitmaps 1 bit a pixel. A fresh memory DC holds a 1 x 1 monochrome bitmap, with
// background colour white, text colour black and a white brush.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geometry/Rect.h"

namespace gdi {

using HANDLE = std::uint32_t;
using HGDIOBJ = HANDLE;
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HBRUSH = HANDLE;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
constexpr std::uint32_t GetRValue(COLORREF colour) { return colour & 0xFF; }
constexpr std::uint32_t GetGValue(COLORREF colour) { return colour >> 8 & 0xFF; }
constexpr std::uint32_t GetBValue(COLORREF colour) { return colour >> 16 & 0xFF; }

// Raster operation codes: D destination, S source, P brush.
enum RasterOp : std::uint32_t {
    SRCCOPY = 0x00CC0020,    // D = S
    SRCPAINT = 0x00EE0086,   // D = D | S
    SRCAND = 0x008800C6,     // D = D & S
    SRCINVERT = 0x00660046,  // D = D ^ S
    WHITENESS = 0x00FF0062,  // D = all ones; no source
    PATCOPY = 0x00F00021,    // D = P
};

constexpr std::uint32_t IMAGE_BITMAP = 0;
constexpr std::uint32_t LR_LOADFROMFILE = 0x10;

// A bitmap's description as GetObjectA fills it: 24 bytes.
struct BITMAP {
    std::int32_t bmType;
    std::int32_t bmWidth;
    std::int32_t bmHeight;
    std::int32_t bmWidthBytes;
    std::uint16_t bmPlanes;
    std::uint16_t bmBitsPixel;  // 32 for colour, 1 for monochrome
    std::uint32_t bmBits;       // always 0: pixels are not exposed through handles
};
static_assert(sizeof(BITMAP) == 24);

// The screen: the desktop window and its DC, a colour reference DC that owns no pixels.
HWND GetDesktopWindow();
HDC GetDC(HWND window);  // only the desktop window has a DC here; others give 0
int ReleaseDC(HWND window, HDC dc);

HDC CreateCompatibleDC(HDC reference);  // reference: screen DC, memory DC or 0
// Colour for the screen DC; otherwise the format of the bitmap selected in the reference.
// Contents undefined. Width or height below 1, or a reference that is no DC, gives 0; so does
// a side above 32768 or more than 2^28 pixels.
HBITMAP CreateCompatibleBitmap(HDC reference, std::int32_t width, std::int32_t height);
// Returns the object of the same kind selected before, or 0 on failure (a bitmap already
// selected in another DC, or a handle that is not a bitmap or a brush). Bitmaps go only into
// memory DCs; the desktop DC takes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Refuses (false, nothing changes) an object that is selected in a DC or does not exist.
bool DeleteObject(HGDIOBJ object);
bool DeleteDC(HDC dc);  // its selected bitmap and brush are deselected, not deleted

// Decodes a .bmp file into a colour bitmap at the file's own size. Anything that cannot be
// read, or is not a bitmap file, gives 0 and leaves nothing allocated: only a regular file of
// at most 64 MiB starting with "BM", whose pixel data starts inside it, of at most 16384
// pixels a side and 2^22 pixels in all, is decoded. Pixels that the file does not give (a
// short file, a run-length jump) take the value 0: black, or the first palette colour. type
// must be IMAGE_BITMAP, flags exactly LR_LOADFROMFILE and cx, cy 0; instance is not used.
// lastLoadFailure() tells why a load gave 0.
HANDLE LoadImageA(HINSTANCE instance, const std::string& path, std::uint32_t type, std::int32_t cx,
                  std::int32_t cy, std::uint32_t flags);

// Why LoadImageA gave 0. Every platform's loader gives the same reason for the same file, as
// far as its decoder agrees, and the same words for it (reasonText).
enum class LoadFailure {
    None,              // it loaded
    CannotBeOpened,    // missing, unreadable, or a request other than a bitmap file
    NotABitmapFile,    // not a regular file, no "BM", no pixels in the file, or no size
    TooLarge,          // over 64 MiB, a side over 16384, over 2^22 pixels, or no memory
    RefusedByDecoder,  // the platform's decoder could not read it
};
// The reason the latest LoadImageA gave 0, or None when it loaded.
LoadFailure lastLoadFailure();
// One fixed English text a reason, for a line such as "<path>: <reason>": "cannot be opened",
// "not a bitmap file", "too large", "refused by the decoder"; "" for None.
std::string_view reasonText(LoadFailure failure);

// Fills a BITMAP for a bitmap handle; returns the bytes written, 0 on failure (also when size
// is below 24). With out null it returns the 24 bytes needed.
int GetObjectA(HGDIOBJ object, int size, BITMAP* out);

HBRUSH CreateSolidBrush(COLORREF colour);
// For a handle that is no DC these give 0xFFFFFFFF.
COLORREF SetBkColor(HDC dc, COLORREF colour);  // returns the previous background colour
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);

// Fills a rectangle with the selected brush (PATCOPY) or white (WHITENESS). On a monochrome
// bitmap a white brush fills with 1 and every other brush with 0. Other codes give false.
bool PatBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            std::uint32_t rop);
// Combines a source block into the destination. Parts outside either bitmap draw nothing.
// Colour into monochrome: the source DC's background colour gives 1, all else 0. Monochrome
// into colour: 1 gives the destination DC's background colour, 0 its text colour.
// WHITENESS and PATCOPY take no source (it may be 0) and fill as PatBlt does. False for an
// unknown code or a handle that is no DC; true otherwise, even when nothing was drawn.
bool BitBlt(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height, HDC source, std::int32_t sourceX, std::int32_t sourceY,
            std::uint32_t rop);

// Pixel access for tests and pictures; outside the bitmap GetPixel gives 0xFFFFFFFF.
// On a monochrome bitmap a 1 reads as white and a 0 as black; SetPixel writes 1 for white
// and 0 for every other colour.
COLORREF GetPixel(HDC dc, std::int32_t x, std::int32_t y);
void SetPixel(HDC dc, std::int32_t x, std::int32_t y, COLORREF colour);

// How many DCs, bitmaps and brushes exist now, not counting stock objects (each memory DC's
// initial 1 x 1 bitmap, the white brush) and the desktop DC. Window DCs are counted.
int liveObjectCount();

// --- For the window layer -------------------------------------------------------------------

// The pixels of a colour bitmap, row by row, each 0x00RRGGBB (the X11 and QImage::Format_RGB32
// order), for presenting. Null for anything but a colour bitmap.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;  // pixels from one row to the next
};
PixelView colourPixels(HBITMAP bitmap);

// A colour bitmap on memory that the window layer provides: rows of `width` pixels from
// `pixels`, which keep their contents; `keeper` keeps the memory alive and is released when the
// bitmap is deleted. 0 for the sizes CreateCompatibleBitmap refuses or null pixels.
HBITMAP CreateBitmapOnMemory(std::int32_t width, std::int32_t height, std::uint32_t* pixels,
                             std::shared_ptr<void> keeper);

// Told about every rectangle that drawing into a window DC changed, after clipping: never
// empty, always inside the DC's surface and clip.
class DrawListener {
public:
    virtual ~DrawListener() = default;
    virtual void drawn(const geometry::Rect& area) = 0;
};

// A window's DC: draws into the given colour bitmap (which the window layer owns and keeps
// alive), clipped to (0, 0, clipWidth, clipHeight), and tells the listener (may be null).
// Released with DeleteDC, which leaves the bitmap alone. Until SetWindowDCClip only the
// surface's own size clips. Background white, text black, the white brush. A surface of 0, or
// one deleted under the DC, draws nothing; a surface that is no colour bitmap gives 0 here and
// is ignored by SetWindowDCSurface.
HDC CreateWindowDC(HBITMAP surface, DrawListener* listener);
void SetWindowDCClip(HDC dc, std::int32_t clipWidth, std::int32_t clipHeight);
// Points a window DC at another surface bitmap (after the window layer reallocated it).
void SetWindowDCSurface(HDC dc, HBITMAP surface);

}  // namespace gdi
