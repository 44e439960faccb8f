/*
 * Implements handle-based drawing calls on in-memory bitmaps. A call looks its handles up in the
 * shared HandleTable, reduces each device context to a Surface, cuts the requested area to what
 * may be touched, lets raster change the pixels and then tells the context's listener which area
 * changed. Selection is recorded on both sides: a context holds a bare pixel pointer and a copied
 * brush colour, while bitmaps and brushes hold an owner or a count, which DeleteObject checks so
 * that no context is left with a dangling pointer. The table and the last load failure are shared
 * without locks, so calls must stay on one thread.
 */
#include "platform/blit/Gdi.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Colour.h"
#include "HandleTable.h"
#include "ImageLoader.h"
#include "Raster.h"

namespace gdi {
namespace {

using geometry::Rect;

constexpr HWND kDesktopWindow = 0x00010010;
// GetPixel cannot return this for a real pixel, because colorrefOf leaves the top byte 0.
constexpr COLORREF kInvalidColour = 0xFFFFFFFF;

// Why the latest LoadImageA gave 0; like everything here, used on the window thread alone.
LoadFailure lastFailure = LoadFailure::None;

HandleTable& objects() {
    return HandleTable::instance();
}

// What a raster operation code asks for: a source combined into the destination, a fill that
// takes no source, or nothing (an unknown code).
struct RopAction {
    enum class Kind { None, Blit, FillWhite, FillBrush };
    Kind kind{Kind::None};
    raster::BlitOp blitOp{raster::BlitOp::Copy};
};

// Unknown codes give Kind::None, which PatBlt and BitBlt turn into false before they draw
// anything.
RopAction actionOf(std::uint32_t rop) {
    using Kind = RopAction::Kind;
    switch (rop) {
        case SRCCOPY:
            return {Kind::Blit, raster::BlitOp::Copy};
        case SRCPAINT:
            return {Kind::Blit, raster::BlitOp::Or};
        case SRCAND:
            return {Kind::Blit, raster::BlitOp::And};
        case SRCINVERT:
            return {Kind::Blit, raster::BlitOp::Xor};
        case WHITENESS:
            return {Kind::FillWhite};
        case PATCOPY:
            return {Kind::FillBrush};
        default:
            return {};
    }
}

// The pixels a DC draws into, and the part of them it may touch; no bitmap for the desktop DC
// and for a window DC without a surface.
struct Surface {
    Bitmap* bitmap{nullptr};
    std::int32_t width{0};
    std::int32_t height{0};

    Rect bounds() const { return {0, 0, width, height}; }
};

// A window DC gets the smaller of bitmap and clip on each axis: an 800 x 600 surface with a 1000 x
// 400 clip gives 800 x 400. The default clip, kUnclipped, leaves the bitmap's own size.
Surface surfaceOf(const DeviceContext& dc) {
    Bitmap* pixels = dc.pixels;
    if (pixels == nullptr) return {};
    if (dc.kind == DeviceContext::Kind::Window) {
        return {pixels, std::min(pixels->width(), dc.clipWidth),
                std::min(pixels->height(), dc.clipHeight)};
    }
    return {pixels, pixels->width(), pixels->height()};
}

// The destination area of a block transfer: requested, cut to the destination's bounds and to
// the source's, where the source block lies (offsetX, offsetY) from the destination block. In
// 64 bits, so that no edge overflows; the result lies inside destination.
Rect clipBlock(const Rect& requested, std::int64_t offsetX, std::int64_t offsetY,
               const Rect& destination, const Rect& source) {
    // Subtracting the offset moves a source edge into destination coordinates. With x = -5, width
    // 20, sourceX = 3 and a source 16 wide, offsetX is 8, so left is max(-5, 0, -8) = 0 and right
    // is at most min(15, 8) = 8: eight pixels, read from source columns 8 to 15.
    const std::int64_t left =
        std::max({std::int64_t{requested.x}, std::int64_t{destination.x}, source.x - offsetX});
    const std::int64_t top =
        std::max({std::int64_t{requested.y}, std::int64_t{destination.y}, source.y - offsetY});
    const std::int64_t right =
        std::min({requested.right(), destination.right(), source.right() - offsetX});
    const std::int64_t bottom =
        std::min({requested.bottom(), destination.bottom(), source.bottom() - offsetY});
    // Blocks that miss the destination or the source end here. Past this point both edges lie
    // within destination, so narrowing to 32 bits loses nothing.
    if (right <= left || bottom <= top) return {};
    return {std::int32_t(left), std::int32_t(top), std::int32_t(right - left),
            std::int32_t(bottom - top)};
}

// Only window DCs have listeners.
void tellListener(const DeviceContext& dc, const Rect& area) {
    if (dc.listener != nullptr) dc.listener->drawn(area);
}

// Returns true even when nothing is drawn: a missing surface or an area clipped away counts as
// success, and the listener hears nothing.
bool fillBlock(const DeviceContext& dc, const Rect& requested, RopAction::Kind kind) {
    const Surface surface = surfaceOf(dc);
    if (surface.bitmap == nullptr) return true;
    const Rect area = requested.intersected(surface.bounds());
    if (area.empty()) return true;
    // Both choices are COLORREFs, so that the one rgbOf below serves either. The brush colour is
    // the DC's own copy, which saves looking up the brush.
    const COLORREF colour =
        kind == RopAction::Kind::FillBrush ? dc.brushColour : colorrefOf(kWhiteRgb);
    raster::fill(*surface.bitmap, area, rgbOf(colour));
    tellListener(dc, area);
    return true;
}

bool isColourBitmap(HBITMAP handle) {
    const BitmapObject* bitmap = objects().find<BitmapObject>(handle);
    return bitmap != nullptr && bitmap->pixels.isColour();
}

// Points a window DC at surface, 0 or a colour bitmap, and keeps count of the window DCs that
// draw into each bitmap.
void attachSurface(DeviceContext& dc, HBITMAP surface) {
    HandleTable& table = objects();
    // Tests pixels and not bitmap: once a surface is deleted, dc.bitmap still holds the old
    // handle, find would give null for it, and there is no count left to lower.
    if (dc.pixels != nullptr) --table.find<BitmapObject>(dc.bitmap)->windowDcs;
    dc.bitmap = surface;
    dc.pixels = nullptr;
    // A surface of 0 finds nothing, so the DC is left detached. Attaching the same surface again
    // takes its count down and up, for example 1, 0, 1.
    if (BitmapObject* bitmap = table.find<BitmapObject>(surface)) {
        ++bitmap->windowDcs;
        dc.pixels = &bitmap->pixels;
    }
}

// The DC gives up its bitmap (memory DCs) or surface (window DCs) and brush; they stay alive.
void releaseSelections(DeviceContext& dc) {
    HandleTable& table = objects();
    // The stock bitmap may sit in many memory DCs at once, so its selectedIn is not used. Another
    // selected bitmap is sure to be found, because DeleteObject refuses it while selectedIn is
    // set.
    if (dc.kind == DeviceContext::Kind::Memory && !table.isStock(dc.bitmap)) {
        table.find<BitmapObject>(dc.bitmap)->selectedIn = 0;
    }
    if (dc.kind == DeviceContext::Kind::Window) attachSurface(dc, 0);
    if (BrushObject* brush = table.find<BrushObject>(dc.brush)) --brush->selections;
}

// Returns the handle that was selected before, or 0 when refused, in which case the DC is
// unchanged. Window DCs are refused because their bitmap is a surface, set through attachSurface.
HGDIOBJ selectBitmap(HDC handle, DeviceContext& dc, HBITMAP object, BitmapObject& bitmap) {
    HandleTable& table = objects();
    if (dc.kind != DeviceContext::Kind::Memory) return 0;
    // Must come before the selectedIn test: a bitmap already in this DC has selectedIn set and
    // would be refused as if another DC held it.
    if (object == dc.bitmap) return object;
    const bool stock = table.isStock(object);
    // A bitmap other than the stock one belongs to at most one memory DC. Being a window DC's
    // surface is counted apart, in windowDcs, and does not matter here.
    if (!stock && bitmap.selectedIn != 0) return 0;
    const HBITMAP previous = dc.bitmap;
    if (!table.isStock(previous)) table.find<BitmapObject>(previous)->selectedIn = 0;
    if (!stock) bitmap.selectedIn = handle;
    dc.bitmap = object;
    dc.pixels = &bitmap.pixels;
    return previous;
}

// A brush may be in several DCs at once, so it keeps a count where a bitmap keeps one owner. The
// count moves from the old brush to the new one, and the colour is copied for later fills.
HGDIOBJ selectBrush(DeviceContext& dc, HBRUSH object, BrushObject& brush) {
    const HBRUSH previous = dc.brush;
    if (object == previous) return previous;
    if (BrushObject* old = objects().find<BrushObject>(previous)) --old->selections;
    ++brush.selections;
    dc.brush = object;
    dc.brushColour = brush.colour;
    return previous;
}

DeviceContext* findDc(HDC handle) {
    return objects().find<DeviceContext>(handle);
}

// Memory and desktop DCs give null, so the window DC setters ignore them.
DeviceContext* findWindowDc(HDC handle) {
    DeviceContext* dc = findDc(handle);
    return dc != nullptr && dc->kind == DeviceContext::Kind::Window ? dc : nullptr;
}

// Every new DC, memory or window, starts with the stock brush and the initial colours.
DeviceContext newDc(DeviceContext::Kind kind, HBITMAP bitmap, Bitmap* pixels) {
    HandleTable& table = objects();
    // Counted even though the stock brush cannot be deleted, so that the decrements in selectBrush
    // and releaseSelections balance.
    ++table.find<BrushObject>(table.stockBrush())->selections;
    // brushColour is left at its default, white, which matches the stock brush; the two have to
    // change together.
    return DeviceContext{
        .kind = kind, .bitmap = bitmap, .pixels = pixels, .brush = table.stockBrush()};
}

}  // namespace

HWND GetDesktopWindow() {
    return kDesktopWindow;
}

// Hands out the one shared desktop DC on each call, so ReleaseDC has nothing to free and just
// checks the pair of handles.
HDC GetDC(HWND window) {
    return window == kDesktopWindow ? objects().desktopDc() : 0;
}

int ReleaseDC(HWND window, HDC dc) {
    return window == kDesktopWindow && dc == objects().desktopDc() ? 1 : 0;
}

HDC CreateCompatibleDC(HDC reference) {
    // The reference is only checked: 0 is accepted, a handle that is no DC is refused, and the new
    // DC takes nothing from it.
    if (reference != 0 && findDc(reference) == nullptr) return 0;
    HandleTable& table = objects();
    const HBITMAP stock = table.stockBitmap();
    // The pointer into the stock bitmap outlasts growth of the table, since objects stay in place
    // while their slots move.
    return table.add(
        newDc(DeviceContext::Kind::Memory, stock, &table.find<BitmapObject>(stock)->pixels));
}

HBITMAP CreateCompatibleBitmap(HDC reference, std::int32_t width, std::int32_t height) {
    const DeviceContext* dc = findDc(reference);
    if (dc == nullptr) return 0;
    // A memory DC passes on the format of its selected bitmap, so a fresh one, still holding the
    // stock bitmap, gives a monochrome bitmap. Window and desktop DCs give colour.
    const Bitmap::Format format =
        dc->kind == DeviceContext::Kind::Memory ? dc->pixels->format() : Bitmap::Format::Colour;
    std::optional<Bitmap> bitmap = Bitmap::create(format, width, height);
    if (!bitmap) return 0;
    return objects().add(BitmapObject{std::move(*bitmap)});
}

// The kind of object found behind the handle picks the path. A window DC takes brushes but no
// bitmaps, the desktop DC takes neither, and a handle that is 0, freed or a DC gives 0.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* target = findDc(dc);
    if (target == nullptr || target->kind == DeviceContext::Kind::Desktop) return 0;
    if (BitmapObject* bitmap = objects().find<BitmapObject>(object)) {
        return selectBitmap(dc, *target, object, *bitmap);
    }
    if (BrushObject* brush = objects().find<BrushObject>(object)) {
        return selectBrush(*target, object, *brush);
    }
    return 0;
}

bool DeleteObject(HGDIOBJ object) {
    HandleTable& table = objects();
    // Needed as a check of its own: the stock bitmap's selectedIn stays 0 even while DCs hold it,
    // so the test below would let it go.
    if (table.isStock(object)) return false;
    if (BitmapObject* bitmap = table.find<BitmapObject>(object)) {
        if (bitmap->selectedIn != 0) return false;
        // Window DCs keep drawing into nothing once their surface is gone.
        if (bitmap->windowDcs != 0) {
            // Has to run before remove destroys the pixels, or these DCs would keep dangling
            // pointers. Clearing pixels also tells attachSurface to leave the count alone later.
            table.forEachDc([&](DeviceContext& dc) {
                if (dc.kind == DeviceContext::Kind::Window && dc.pixels == &bitmap->pixels) {
                    dc.pixels = nullptr;
                }
            });
        }
    } else if (const BrushObject* brush = table.find<BrushObject>(object)) {
        if (brush->selections != 0) return false;
    } else {
        return false;
    }
    table.remove(object);
    return true;
}

bool DeleteDC(HDC dc) {
    DeviceContext* target = findDc(dc);
    if (target == nullptr || objects().isStock(dc)) return false;
    // Must precede remove, which destroys target. Without it the bitmap and brush would stay
    // marked as selected, and DeleteObject would refuse them from then on.
    releaseSelections(*target);
    objects().remove(dc);
    return true;
}

HANDLE LoadImageA(HINSTANCE /*instance*/, const std::string& path, std::uint32_t type,
                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    // Takes nothing but an unscaled load from a file; other requests fail without touching the
    // path.
    if (type != IMAGE_BITMAP || flags != LR_LOADFROMFILE || cx != 0 || cy != 0) {
        lastFailure = LoadFailure::CannotBeOpened;
        return 0;
    }
    LoadedBitmap loaded = loadBitmapFile(path, platformDecoder());
    // Set on success too, so that an earlier failure does not linger after a good load.
    lastFailure = loaded.failure;
    if (!loaded.bitmap) return 0;
    return objects().add(BitmapObject{std::move(*loaded.bitmap)});
}

LoadFailure lastLoadFailure() {
    return lastFailure;
}

std::string_view reasonText(LoadFailure failure) {
    switch (failure) {
        case LoadFailure::None:
            return "";
        case LoadFailure::CannotBeOpened:
            return "cannot be opened";
        case LoadFailure::NotABitmapFile:
            return "not a bitmap file";
        case LoadFailure::TooLarge:
            return "too large";
        case LoadFailure::RefusedByDecoder:
            return "refused by the decoder";
    }
    // Reached just for a value outside the enumerators.
    return "";
}

int GetObjectA(HGDIOBJ object, int size, BITMAP* out) {
    const BitmapObject* bitmap = objects().find<BitmapObject>(object);
    if (bitmap == nullptr) return 0;
    // A null out asks for the size needed, and size is then ignored. A buffer that is too small
    // gets 0 and is not written to.
    if (out == nullptr) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return 0;
    const Bitmap& pixels = bitmap->pixels;
    *out = BITMAP{.bmType = 0,
                  .bmWidth = pixels.width(),
                  .bmHeight = pixels.height(),
                  .bmWidthBytes = pixels.bytesPerRow(),
                  .bmPlanes = 1,
                  .bmBitsPixel = std::uint16_t(pixels.isColour() ? 32 : 1),
                  .bmBits = 0};
    return int(sizeof(BITMAP));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return objects().add(BrushObject{colour});
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* target = findDc(dc);
    if (target == nullptr) return kInvalidColour;
    // Stored as passed and handed back the same way; the top byte is dropped when BitBlt converts
    // the colour.
    return std::exchange(target->background, colour);
}

COLORREF GetBkColor(HDC dc) {
    const DeviceContext* target = findDc(dc);
    return target == nullptr ? kInvalidColour : target->background;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* target = findDc(dc);
    if (target == nullptr) return kInvalidColour;
    return std::exchange(target->text, colour);
}

COLORREF GetTextColor(HDC dc) {
    const DeviceContext* target = findDc(dc);
    return target == nullptr ? kInvalidColour : target->text;
}

bool PatBlt(HDC dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            std::uint32_t rop) {
    const RopAction action = actionOf(rop);
    const DeviceContext* target = findDc(dc);
    // The source-combining codes are refused as there is no source here, which leaves WHITENESS
    // and PATCOPY.
    if (action.kind == RopAction::Kind::None || action.kind == RopAction::Kind::Blit ||
        target == nullptr) {
        return false;
    }
    return fillBlock(*target, Rect{x, y, width, height}, action.kind);
}

bool BitBlt(HDC destination, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height, HDC source, std::int32_t sourceX, std::int32_t sourceY,
            std::uint32_t rop) {
    HandleTable& table = objects();
    const RopAction action = actionOf(rop);
    const DeviceContext* target = table.find<DeviceContext>(destination);
    if (action.kind == RopAction::Kind::None || target == nullptr) return false;
    // Operations without a source ignore it, as they do on the desktop.
    if (action.kind != RopAction::Kind::Blit) {
        return fillBlock(*target, Rect{x, y, width, height}, action.kind);
    }
    const DeviceContext* from = table.find<DeviceContext>(source);
    if (from == nullptr) return false;

    const Surface to = surfaceOf(*target);
    const Surface in = surfaceOf(*from);
    // A missing surface on either side, as with the desktop DC, succeeds without drawing, while an
    // unknown handle has already returned false.
    if (to.bitmap == nullptr || in.bitmap == nullptr) return true;
    // Widened before subtracting, because sourceX = 2147483647 with x = -1 would overflow 32 bits.
    const std::int64_t offsetX = std::int64_t{sourceX} - x;
    const std::int64_t offsetY = std::int64_t{sourceY} - y;
    const Rect area =
        clipBlock(Rect{x, y, width, height}, offsetX, offsetY, to.bounds(), in.bounds());
    if (area.empty()) return true;

    // Only a change of format reads the DC colours.
    raster::ConversionColours colours;
    if (to.bitmap->isColour() != in.bitmap->isColour()) {
        colours = {.sourceBackground = rgbOf(from->background),
                   .destinationBackground = rgbOf(target->background),
                   .destinationText = rgbOf(target->text)};
    }
    // area is already cut to the source's bounds, so adding the offset gives a position inside the
    // source and the casts fit.
    raster::blit(*to.bitmap, area, *in.bitmap, std::int32_t(area.x + offsetX),
                 std::int32_t(area.y + offsetY), action.blitOp, colours);
    tellListener(*target, area);
    return true;
}

namespace {

// The bitmap under a DC's pixel, or null outside the DC's drawable area.
Bitmap* bitmapAt(const DeviceContext* dc, std::int32_t x, std::int32_t y) {
    if (dc == nullptr) return nullptr;
    const Surface surface = surfaceOf(*dc);
    // The clip counts for reading as well: GetPixel on a window DC reports an invalid colour
    // beyond it, even where the bitmap has pixels.
    return surface.bounds().contains(x, y) ? surface.bitmap : nullptr;
}

}  // namespace

COLORREF GetPixel(HDC dc, std::int32_t x, std::int32_t y) {
    const Bitmap* bitmap = bitmapAt(findDc(dc), x, y);
    return bitmap == nullptr ? kInvalidColour : colorrefOf(bitmap->pixel(x, y));
}

void SetPixel(HDC dc, std::int32_t x, std::int32_t y, COLORREF colour) {
    const DeviceContext* target = findDc(dc);
    Bitmap* bitmap = bitmapAt(target, x, y);
    // Covers an unknown DC too, since bitmapAt gives null for a null target; so target may be
    // dereferenced below.
    if (bitmap == nullptr) return;
    bitmap->setPixel(x, y, rgbOf(colour));
    tellListener(*target, Rect{x, y, 1, 1});
}

int liveObjectCount() {
    // Stock objects are left out, so the count is back at 0 once everything created has been
    // deleted.
    return objects().liveCount();
}

PixelView colourPixels(HBITMAP bitmap) {
    BitmapObject* object = objects().find<BitmapObject>(bitmap);
    if (object == nullptr || !object->pixels.isColour()) return {};
    Bitmap& pixels = object->pixels;
    // The view does not keep the bitmap alive, and writes made through it reach no listener.
    return PixelView{pixels.colourRow(0), pixels.width(), pixels.height(), pixels.stride()};
}

// The bitmap draws into the caller's memory, and keeper goes along with it to Bitmap::borrow.
// Gives 0 when borrow refuses the arguments.
HBITMAP CreateBitmapOnMemory(std::int32_t width, std::int32_t height, std::uint32_t* pixels,
                             std::shared_ptr<void> keeper) {
    std::optional<Bitmap> bitmap = Bitmap::borrow(width, height, pixels, std::move(keeper));
    if (!bitmap) return 0;
    return objects().add(BitmapObject{std::move(*bitmap)});
}

HDC CreateWindowDC(HBITMAP surface, DrawListener* listener) {
    // Checked before the DC is made, so a refusal leaves nothing behind in the table.
    if (surface != 0 && !isColourBitmap(surface)) return 0;
    DeviceContext dc = newDc(DeviceContext::Kind::Window, 0, nullptr);
    // Kept as a bare pointer and called after each draw that changes an area, so the listener must
    // outlive its use by this DC.
    dc.listener = listener;
    const HDC handle = objects().add(dc);
    // The DC is added without a surface and attached afterwards, so that windowDcs is raised in
    // one place and on the copy the table holds.
    attachSurface(*findDc(handle), surface);
    return handle;
}

void SetWindowDCClip(HDC dc, std::int32_t clipWidth, std::int32_t clipHeight) {
    if (DeviceContext* target = findWindowDc(dc)) {
        // Negative sizes become 0, which lets nothing be drawn. The clip stays in force when the
        // surface is changed.
        target->clipWidth = std::max(clipWidth, 0);
        target->clipHeight = std::max(clipHeight, 0);
    }
}

void SetWindowDCSurface(HDC dc, HBITMAP surface) {
    DeviceContext* target = findWindowDc(dc);
    // A stale or monochrome handle is ignored and the old surface stays; without this test
    // attachSurface would detach the DC for a stale one. Passing 0 detaches on purpose.
    if (target != nullptr && (surface == 0 || isColourBitmap(surface))) {
        attachSurface(*target, surface);
    }
}

}  // namespace gdi
