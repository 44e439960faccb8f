// The blit layer against the bandwidth bound (one memcpy per row that a blit touches) and
// against a reference library, on the same buffers, each pair timed side by side.
// tools/bench.sh turns the "speed" counters into docs/performance.md.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "HandleTable.h"
#include "Raster.h"
#include "bench/SideBySide.h"
#include "model/Demonstration.h"
#include "platform/blit/Gdi.h"
#include "raster/cSpriteBitmaps.h"

#if MORAVEL_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// A memory DC with a bitmap of its own, colour or monochrome, filled with a pattern so that
// no operation sees only zeros.
class Surface {
public:
    enum class Format { Colour, Monochrome };

    Surface(Format format, std::int32_t width, std::int32_t height) {
        const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
        m_dc = gdi::CreateCompatibleDC(screen);
        m_bitmap =
            gdi::CreateCompatibleBitmap(format == Format::Colour ? screen : m_dc, width, height);
        m_oldBitmap = gdi::SelectObject(m_dc, m_bitmap);
        gdi::ReleaseDC(gdi::GetDesktopWindow(), screen);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint32_t value = std::uint32_t(x * 2654435761u ^ y * 40503u);
                gdi::SetPixel(m_dc, x, y, value % 3 == 0 ? 0x00FFFFFF : value & 0x00FFFFFF);
            }
        }
    }
    ~Surface() {
        gdi::SelectObject(m_dc, m_oldBitmap);
        gdi::DeleteObject(m_bitmap);
        gdi::DeleteDC(m_dc);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    gdi::HDC dc() const { return m_dc; }
    // The pixels behind the handle, for calling the kernels directly.
    gdi::Bitmap& bitmap() const {
        return gdi::HandleTable::instance().find<gdi::BitmapObject>(m_bitmap)->pixels;
    }
    // Null for a monochrome surface.
    gdi::PixelView pixels() const { return gdi::colourPixels(m_bitmap); }

private:
    gdi::HDC m_dc{0};
    gdi::HBITMAP m_bitmap{0};
    gdi::HBITMAP m_oldBitmap{0};
};

// Which block moves: the whole screen-sized bitmap, or one ball-sized block between two places
// of the same two bitmaps.
struct Block {
    std::int32_t x, y, sourceX, sourceY, width, height;
    int batch;  // blocks a timed run
};

constexpr std::int32_t kScreenWidth = 1280;
constexpr std::int32_t kScreenHeight = 800;
constexpr Block kWholeScreen{0, 0, 0, 0, kScreenWidth, kScreenHeight, 1};
constexpr Block kBallBlock{200, 300, 100, 100, 32, 32, 200};

// The two screen-sized colour bitmaps that every colour figure works on.
struct ColourPair {
    Surface source{Surface::Format::Colour, kScreenWidth, kScreenHeight};
    Surface destination{Surface::Format::Colour, kScreenWidth, kScreenHeight};
};

ColourPair& colourPair() {
    static ColourPair pair;
    return pair;
}

const Block& blockOf(const benchmark::State& state) {
    return state.range(0) == 0 ? kWholeScreen : kBallBlock;
}

// --- The references ------------------------------------------------------------------------

// The bandwidth bound: one memcpy per row of the block.
auto memcpyRows(const Block& block) {
    return [&block, from = colourPair().source.pixels(), to = colourPair().destination.pixels()] {
        for (std::int32_t row = 0; row < block.height; ++row) {
            std::memcpy(
                to.pixels + std::size_t(block.y + row) * to.stride + block.x,
                from.pixels + std::size_t(block.sourceY + row) * from.stride + block.sourceX,
                std::size_t(block.width) * sizeof(std::uint32_t));
        }
    };
}

auto bitBlt(const Block& block, std::uint32_t rop) {
    return [&block, rop, &pair = colourPair()] {
        gdi::BitBlt(pair.destination.dc(), block.x, block.y, block.width, block.height,
                    pair.source.dc(), block.sourceX, block.sourceY, rop);
    };
}

// --- The blit layer against the bandwidth bound --------------------------------------------

void AgainstMemcpy(benchmark::State& state, std::uint32_t rop) {
    const Block& block = blockOf(state);
    bench::runSideBySide(state, block.batch, bitBlt(block, rop), memcpyRows(block));
}
BENCHMARK_CAPTURE(AgainstMemcpy, SRCCOPY, gdi::SRCCOPY)->ArgName("ball")->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(AgainstMemcpy, SRCPAINT, gdi::SRCPAINT)->ArgName("ball")->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(AgainstMemcpy, SRCAND, gdi::SRCAND)->ArgName("ball")->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(AgainstMemcpy, SRCINVERT, gdi::SRCINVERT)->ArgName("ball")->Arg(0)->Arg(1);

// A 32 x 32 mask into a colour block, as transparent drawing ORs it in, and a colour block
// into a monochrome one, as a mask is made from a key colour.
void MonoToColourAgainstMemcpy(benchmark::State& state) {
    const Surface mask(Surface::Format::Monochrome, 32, 32);
    ColourPair& pair = colourPair();
    bench::runSideBySide(
        state, kBallBlock.batch,
        [&] {
            gdi::BitBlt(pair.destination.dc(), kBallBlock.x, kBallBlock.y, 32, 32, mask.dc(), 0, 0,
                        gdi::SRCPAINT);
        },
        memcpyRows(kBallBlock));
}
BENCHMARK(MonoToColourAgainstMemcpy);

void ColourToMonoAgainstMemcpy(benchmark::State& state) {
    const Surface mask(Surface::Format::Monochrome, 32, 32);
    ColourPair& pair = colourPair();
    bench::runSideBySide(
        state, kBallBlock.batch,
        [&] {
            gdi::BitBlt(mask.dc(), 0, 0, 32, 32, pair.source.dc(), kBallBlock.sourceX,
                        kBallBlock.sourceY, gdi::SRCCOPY);
        },
        memcpyRows(kBallBlock));
}
BENCHMARK(ColourToMonoAgainstMemcpy);

// One ball drawn through mask and sheet straight onto a screen-sized colour bitmap, as the
// tick draws it, against a copy of the same block.
void SrccopyAgainstTransparentDraw(benchmark::State& state) {
    cSpriteBitmaps sheet;
    if (!sheet.CreateFromFile(std::string(MORAVEL_BALL_FOLDER) + "/ball.bmp", 1, 1, "",
                              model::kKeyColour)) {
        state.SkipWithError("no ball.bmp");
        return;
    }
    ColourPair& pair = colourPair();
    bench::runSideBySide(state, kBallBlock.batch, bitBlt(kBallBlock, gdi::SRCCOPY), [&] {
        sheet.TransparentDraw(pair.destination.dc(), kBallBlock.x, kBallBlock.y, 1, false);
    });
}
BENCHMARK(SrccopyAgainstTransparentDraw);

// --- The kernels of the build's own target ------------------------------------------------
// What a processor without AVX2 runs: the same blocks given straight to those kernels.

void BaselineAgainstMemcpy(benchmark::State& state, gdi::raster::BlitOp op) {
    const Block& block = blockOf(state);
    ColourPair& pair = colourPair();
    const geometry::Rect area{block.x, block.y, block.width, block.height};
    bench::runSideBySide(
        state, block.batch,
        [&] {
            gdi::raster::blitBaseline(pair.destination.bitmap(), area, pair.source.bitmap(),
                                      block.sourceX, block.sourceY, op, {});
        },
        memcpyRows(block));
}
BENCHMARK_CAPTURE(BaselineAgainstMemcpy, SRCCOPY, gdi::raster::BlitOp::Copy)
    ->ArgName("ball")
    ->Arg(0)
    ->Arg(1);
BENCHMARK_CAPTURE(BaselineAgainstMemcpy, SRCAND, gdi::raster::BlitOp::And)
    ->ArgName("ball")
    ->Arg(0)
    ->Arg(1);

void BaselineMonoToColourAgainstMemcpy(benchmark::State& state) {
    const Surface mask(Surface::Format::Monochrome, 32, 32);
    ColourPair& pair = colourPair();
    const geometry::Rect area{kBallBlock.x, kBallBlock.y, 32, 32};
    // The destination DC's initial colours: background white, text black.
    const gdi::raster::ConversionColours colours{.destinationBackground = 0x00FFFFFF};
    bench::runSideBySide(
        state, kBallBlock.batch,
        [&] {
            gdi::raster::blitBaseline(pair.destination.bitmap(), area, mask.bitmap(), 0, 0,
                                      gdi::raster::BlitOp::Or, colours);
        },
        memcpyRows(kBallBlock));
}
BENCHMARK(BaselineMonoToColourAgainstMemcpy);

// --- The blit layer against the reference library ------------------------------------------

#if MORAVEL_HAVE_PIXMAN

void SrccopyAgainstPixmanBlt(benchmark::State& state) {
    const Block& block = blockOf(state);
    const gdi::PixelView from = colourPair().source.pixels();
    const gdi::PixelView to = colourPair().destination.pixels();
    bench::runSideBySide(state, block.batch, bitBlt(block, gdi::SRCCOPY), [&] {
        pixman_blt(from.pixels, to.pixels, from.stride, to.stride, 32, 32, block.sourceX,
                   block.sourceY, block.x, block.y, block.width, block.height);
    });
}
BENCHMARK(SrccopyAgainstPixmanBlt)->ArgName("ball")->Arg(0)->Arg(1);

pixman_image_t* imageOver(const gdi::PixelView& view) {
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, view.width, view.height, view.pixels,
                                    view.stride * int(sizeof(std::uint32_t)));
}

void SrccopyAgainstPixmanComposite(benchmark::State& state) {
    const Block& block = blockOf(state);
    pixman_image_t* from = imageOver(colourPair().source.pixels());
    pixman_image_t* to = imageOver(colourPair().destination.pixels());
    bench::runSideBySide(state, block.batch, bitBlt(block, gdi::SRCCOPY), [&] {
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, block.sourceX, block.sourceY, 0,
                                 0, block.x, block.y, block.width, block.height);
    });
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(SrccopyAgainstPixmanComposite)->ArgName("ball")->Arg(0)->Arg(1);

#endif

}  // namespace

BENCHMARK_MAIN();
