/*
 * Draws frames of the benchmark scene in two deliberately simple ways. RedrawWholeFrame works on
 * the scene's own bitmaps and keeps nothing between calls. PerPixelFrame turns the ball picture
 * into a sheet and a mask once, then each Tick puts back saved background, moves the balls and
 * saves what lies under them, draws them on its stage and copies the changed rectangles to its
 * window. Those four phases are separate loops over the balls, and their order matters. Stores and
 * drawn places carry over from one Tick to the next.
 */
#include "bench/NaiveFrames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/Motion.h"
#include "platform/window/Screen.h"
#include "raster/cBitmap.h"
#include "raster/cSprite.h"

namespace bench {

void RedrawWholeFrame(StandardScene& scene) {
    const model::Balls all = scene.AllBalls();
    const model::FieldSize field = StandardScene::kField;
    model::MotionStep(all, field.width, field.height);
    // Filling the stage wipes the balls at their old places, so no background has to be saved, but
    // it must come before the first ball is drawn.
    scene.StageBitmap().SetColor(model::kStageColour);
    for (const auto& ball : all) {
        if (ball->Active()) {
            ball->TransparentDraw(scene.StageDC(), ball->x(), ball->y(), model::kBallCell, false);
        }
    }
    gdi::BitBlt(scene.WindowDC(), 0, 0, field.width, field.height, scene.StageDC(), 0, 0,
                gdi::SRCCOPY);
}

// --- Per-pixel surfaces --------------------------------------------------------------------

// Pixels as 0x00BBGGRR, reached one at a time. Callers keep (x, y) inside.
class PerPixelFrame::Surface {
public:
    Surface(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {}
    virtual ~Surface() = default;
    virtual gdi::COLORREF get(std::int32_t x, std::int32_t y) const = 0;
    virtual void set(std::int32_t x, std::int32_t y, gdi::COLORREF colour) = 0;

    // The right and bottom edges are outside: with a width of 906, x may be 0 to 905.
    bool contains(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }

private:
    std::int32_t m_width;
    std::int32_t m_height;
};

namespace {

using Surface = PerPixelFrame::Surface;

class ColourSurface : public Surface {
public:
    ColourSurface(std::int32_t width, std::int32_t height, gdi::COLORREF colour)
        : Surface(width, height), m_width(width), m_pixels(std::size_t(width) * height, colour) {}
    gdi::COLORREF get(std::int32_t x, std::int32_t y) const override {
        // Does not check the range. The widening to size_t comes before the multiplication, so the
        // index is not computed in 32 bits.
        return m_pixels[std::size_t(y) * m_width + x];
    }
    void set(std::int32_t x, std::int32_t y, gdi::COLORREF colour) override {
        m_pixels[std::size_t(y) * m_width + x] = colour;
    }

private:
    std::int32_t m_width;
    std::vector<gdi::COLORREF> m_pixels;
};

// One bit a pixel; it reads as the colours of a destination DC with the initial colours:
// 1 white, 0 black.
class MonoSurface : public Surface {
public:
    // The bits start out as 0, so a new surface reads as black.
    MonoSurface(std::int32_t width, std::int32_t height)
        : Surface(width, height), m_width(width), m_bits(std::size_t(width) * height) {}
    gdi::COLORREF get(std::int32_t x, std::int32_t y) const override {
        return m_bits[std::size_t(y) * m_width + x] ? 0x00FFFFFF : 0;
    }
    void set(std::int32_t x, std::int32_t y, gdi::COLORREF colour) override {
        // Only exact white sets the bit; every other colour, even 0x00FFFFFE, is stored as 0.
        m_bits[std::size_t(y) * m_width + x] = colour == 0x00FFFFFF;
    }

private:
    std::int32_t m_width;
    std::vector<bool> m_bits;
};

// How one source pixel combines with the destination pixel. Implementations hold no state, so the
// single constant objects below serve every blit.
class PixelOp {
public:
    virtual ~PixelOp() = default;
    virtual gdi::COLORREF apply(gdi::COLORREF destination, gdi::COLORREF source) const = 0;
};

class CopyOp : public PixelOp {
public:
    gdi::COLORREF apply(gdi::COLORREF, gdi::COLORREF source) const override { return source; }
};

class OrOp : public PixelOp {
public:
    gdi::COLORREF apply(gdi::COLORREF destination, gdi::COLORREF source) const override {
        return destination | source;
    }
};

class AndOp : public PixelOp {
public:
    gdi::COLORREF apply(gdi::COLORREF destination, gdi::COLORREF source) const override {
        return destination & source;
    }
};

const CopyOp kCopyOp;
const OrOp kOrOp;
const AndOp kAndOp;

// Clips pixel by pixel: whatever lies outside either surface is skipped.
void blit(Surface& to, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          const Surface& from, std::int32_t fromX, std::int32_t fromY, const PixelOp& op) {
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            // Pixels go top to bottom and left to right, each written before the next is read, so
            // the two surfaces should be different ones, as they are in every call here.
            const std::int32_t toX = x + column, toY = y + row;
            const std::int32_t sourceX = fromX + column, sourceY = fromY + row;
            // Must come before get and set, which do not check. A block 32 wide placed at x = -10
            // skips columns 0 to 9 and writes column 10 at x = 0.
            if (!to.contains(toX, toY) || !from.contains(sourceX, sourceY)) continue;
            to.set(toX, toY, op.apply(to.get(toX, toY), from.get(sourceX, sourceY)));
        }
    }
}

}  // namespace

// --- The frame -----------------------------------------------------------------------------

// The sheet and its mask come from ball.bmp as the sheet makes them: key-colour pixels turn
// white in the sheet and 0 in the mask.
PerPixelFrame::PerPixelFrame(StandardScene& scene, const std::string& ballFolder) : m_scene(scene) {
    const platform::Screen& screen = platform::screen();
    // The stage is as large as the screen and the window only as large as the field, so a ball
    // partly beyond the field is still drawn whole on the stage and clipped when presented.
    m_stage = std::make_unique<ColourSurface>(platform::screenPixelsX(screen),
                                              platform::screenPixelsY(screen), model::kStageColour);
    m_window = std::make_unique<ColourSurface>(StandardScene::kField.width,
                                               StandardScene::kField.height, 0);

    const gdi::HBITMAP image =
        gdi::LoadImageA(0, ballFolder + "/ball.bmp", gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE);
    // Zeroed first, so if no size is filled in, the ball is 0 x 0 and the blits loop over nothing.
    gdi::BITMAP record{};
    gdi::GetObjectA(image, sizeof record, &record);
    m_width = record.bmWidth;
    m_height = record.bmHeight;
    m_sheet = std::make_unique<ColourSurface>(m_width, m_height, 0);
    m_mask = std::make_unique<MonoSurface>(m_width, m_height);
    if (image != 0) {
        const gdi::HDC reader = gdi::CreateCompatibleDC(0);
        const gdi::HGDIOBJ kept = gdi::SelectObject(reader, image);
        for (std::int32_t y = 0; y < m_height; ++y) {
            for (std::int32_t x = 0; x < m_width; ++x) {
                const gdi::COLORREF colour = gdi::GetPixel(reader, x, y);
                const bool key = colour == model::kKeyColour;
                m_sheet->set(x, y, key ? 0x00FFFFFF : colour);
                m_mask->set(x, y, key ? 0 : 0x00FFFFFF);
            }
        }
        // The picture leaves the DC before either is deleted, the order GDI asks for.
        gdi::SelectObject(reader, kept);
        gdi::DeleteDC(reader);
        gdi::DeleteObject(image);
    }
    // One store for each ball, the size of the picture, for the background under it.
    for (auto& store : m_stores) store = std::make_unique<ColourSurface>(m_width, m_height, 0);
    // Never drawn yet: one screen size above and left, as a new ball starts.
    m_drawn.fill({-platform::screenPixelsX(screen), -platform::screenPixelsY(screen)});
    m_previous = m_drawn;
}

// Defined here because the unique_ptr members need the complete Surface to delete it, and the
// header only declares that class.
PerPixelFrame::~PerPixelFrame() = default;

void PerPixelFrame::Tick() {
    const model::Balls all = m_scene.AllBalls();
    const model::FieldSize field = StandardScene::kField;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // All restoring is done before any saving, so that a store does not pick up a picture
        // about to be erased. On the first Tick m_stored is false throughout and nothing is put
        // back.
        if (all[i]->Active() && m_stored[i]) {
            blit(*m_stage, m_drawn[i].x, m_drawn[i].y, m_width, m_height, *m_stores[i], 0, 0,
                 kCopyOp);
        }
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        model::MotionTurn(all, i, field.width, field.height);
        // Saved at the place the ball has after its turn, and before any ball of this frame is
        // drawn. Drawing in this same loop would put earlier balls into later stores, and they
        // would come back as ghosts. Inactive balls are saved too.
        blit(*m_stores[i], 0, 0, m_width, m_height, *m_stage, all[i]->x(), all[i]->y(), kCopyOp);
        m_stored[i] = true;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!all[i]->Active()) continue;
        // Keeps the old place before the next line overwrites it; Present needs both.
        m_previous[i] = m_drawn[i];
        m_drawn[i] = {all[i]->x(), all[i]->y()};
        // The order matters. At a key pixel OR with 0 and AND with white leave the stage as it
        // was; elsewhere OR makes the stage white and AND then leaves the sheet's colour. With AND
        // first, the ball would end up as a white shape.
        blit(*m_stage, m_drawn[i].x, m_drawn[i].y, m_width, m_height, *m_mask, 0, 0, kOrOp);
        blit(*m_stage, m_drawn[i].x, m_drawn[i].y, m_width, m_height, *m_sheet, 0, 0, kAndOp);
    }
    // Waits until all balls are drawn, since a rectangle copied for one ball may contain parts of
    // others.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->Active()) Present(i);
    }
}

// The rectangles of the ball's old and new places: one around both when they lie close, as
// the sprite presents them, else each on its own.
void PerPixelFrame::Present(std::size_t ball) {
    const Place now = m_drawn[ball], before = m_previous[ball];
    const std::int32_t dx = std::abs(now.x - before.x), dy = std::abs(now.y - before.y);
    // With a 32 x 32 ball, a move of (10, 8) sums to 18 and gives one rectangle of 42 x 40; a move
    // of (20, 5) sums to 25 and gives two of 32 x 32. A sum of exactly 24 still gives one.
    if (dx + dy > 24) {
        // On a ball's first drawing the old place lies a whole screen away, so it takes this path
        // and the clipping drops that rectangle.
        for (const Place& place : {before, now}) {
            blit(*m_window, place.x, place.y, m_width, m_height, *m_stage, place.x, place.y,
                 kCopyOp);
        }
        return;
    }
    const std::int32_t left = std::min(now.x, before.x), top = std::min(now.y, before.y);
    // The smaller coordinates give the corner, and the distance added to the ball's size reaches
    // the far edge of whichever place lies further right or down.
    blit(*m_window, left, top, dx + m_width, dy + m_height, *m_stage, left, top, kCopyOp);
}

}  // namespace bench
