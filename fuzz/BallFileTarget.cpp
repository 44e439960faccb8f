// One ball file through the whole ball path, as the main window takes it at load: the bytes
// become a file, the file becomes a sheet of one cell with its mask made from the key colour,
// and the cell is drawn transparently onto a small sky-blue stage, once straight and once
// through the build surface, partly outside the stage.
//
// Besides what the sanitizers catch, these are faults: a live handle left behind, a sheet that
// loads where the same file as a plain image does not (or the other way round), and any stage
// pixel other than what transparent drawing promises: the image's pixel where it is not the
// key colour, the stage's own colour everywhere else.

#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/blit/Gdi.h"
#include "raster/cBitmap.h"
#include "raster/cSpriteBitmaps.h"

namespace {

constexpr gdi::COLORREF kKey = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kSky = gdi::RGB(24, 186, 239);
constexpr std::int32_t kStageWidth = 64;
constexpr std::int32_t kStageHeight = 48;

// Where the cell's top-left corner goes, in drawing order.
struct Placement {
    std::int32_t x;
    std::int32_t y;
    bool throughBuildSurface;
};
constexpr Placement kPlacements[] = {{8, 8, false}, {-4, 20, true}};

// The image pixels that can land on the stage: no cell pixel right of or below this is drawn.
constexpr std::int32_t kSeenWidth = kStageWidth + 4;
constexpr std::int32_t kSeenHeight = kStageHeight - 8;

// Where the C library allows it, memory comes from malloc filled with this byte's complement,
// a different one for each decode: a pixel that the decoder never wrote then differs between
// the two, instead of both holding the same zeros of fresh pages. (Sanitizer builds have an
// allocator of their own and ignore it.)
void fillNewMemoryWith(int byte) {
#ifdef __GLIBC__
    mallopt(M_PERTURB, byte);
#else
    (void)byte;
#endif
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "ball file fault: %s\n", what);
    std::abort();
}

// One file in memory for the whole run, reached by a path as the loader wants it: nothing is
// written to disk, and the product needs no other entry point.
class MemoryFile {
public:
    MemoryFile() : m_descriptor(::memfd_create("ball.bmp", MFD_CLOEXEC)) {
        if (m_descriptor < 0) fault("memfd_create failed");
        m_path = "/proc/self/fd/" + std::to_string(m_descriptor);
    }
    ~MemoryFile() { ::close(m_descriptor); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    void replace(const std::uint8_t* data, std::size_t size) {
        if (::ftruncate(m_descriptor, 0) != 0) fault("ftruncate failed");
        std::size_t written = 0;
        while (written < size) {
            const ssize_t step =
                ::pwrite(m_descriptor, data + written, size - written, static_cast<off_t>(written));
            if (step <= 0) fault("pwrite failed");
            written += static_cast<std::size_t>(step);
        }
    }
    const std::string& path() const { return m_path; }

private:
    int m_descriptor;
    std::string m_path;
};

// The top-left corner of the file decoded on its own, as the sheet must show it.
struct Reference {
    bool loaded = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<gdi::COLORREF> seen;  // kSeenWidth x kSeenHeight, row by row

    gdi::COLORREF at(std::int32_t x, std::int32_t y) const {
        return seen[static_cast<std::size_t>(y * kSeenWidth + x)];
    }
};

Reference decodeAlone(const std::string& path) {
    Reference reference;
    const gdi::HBITMAP bitmap =
        gdi::LoadImageA(0, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE);
    if (bitmap == 0) return reference;
    gdi::BITMAP record{};
    gdi::GetObjectA(bitmap, sizeof record, &record);
    reference.loaded = true;
    reference.width = record.bmWidth;
    reference.height = record.bmHeight;
    reference.seen.assign(std::size_t{kSeenWidth} * kSeenHeight, kKey);
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
    for (std::int32_t y = 0; y < std::min(kSeenHeight, record.bmHeight); ++y) {
        for (std::int32_t x = 0; x < std::min(kSeenWidth, record.bmWidth); ++x) {
            reference.seen[static_cast<std::size_t>(y * kSeenWidth + x)] = gdi::GetPixel(dc, x, y);
        }
    }
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(bitmap);
    return reference;
}

// The stage as transparent drawing must leave it.
std::vector<gdi::COLORREF> expectedStage(const Reference& reference) {
    std::vector<gdi::COLORREF> stage(std::size_t{kStageWidth} * kStageHeight, kSky);
    if (!reference.loaded) return stage;
    for (const Placement& placement : kPlacements) {
        for (std::int32_t y = 0; y < kStageHeight; ++y) {
            for (std::int32_t x = 0; x < kStageWidth; ++x) {
                const std::int32_t cellX = x - placement.x;
                const std::int32_t cellY = y - placement.y;
                if (cellX < 0 || cellY < 0 || cellX >= reference.width ||
                    cellY >= reference.height) {
                    continue;
                }
                const gdi::COLORREF pixel = reference.at(cellX, cellY);
                if (pixel != kKey) stage[static_cast<std::size_t>(y * kStageWidth + x)] = pixel;
            }
        }
    }
    return stage;
}

void drawAndCheck(const std::string& path) {
    fillNewMemoryWith(0x11);
    const Reference reference = decodeAlone(path);
    fillNewMemoryWith(0xEE);

    cBitmap stage;
    if (!stage.CreateAtSize(kStageWidth, kStageHeight)) fault("no stage");
    stage.SetColor(kSky);
    cSpriteBitmaps sheet;
    const bool loaded = sheet.CreateFromFile(path, 1, 1, "", kKey);
    fillNewMemoryWith(0);
    if (loaded != reference.loaded) fault("the sheet and the plain image disagree");
    if (loaded && (sheet.CellWidth() != reference.width || sheet.CellHeight() != reference.height))
        fault("the cell is not the whole image");
    for (const Placement& placement : kPlacements) {
        sheet.TransparentDraw(stage.hdc(), placement.x, placement.y, 1,
                              placement.throughBuildSurface);
    }

    const std::vector<gdi::COLORREF> expected = expectedStage(reference);
    for (std::int32_t y = 0; y < kStageHeight; ++y) {
        for (std::int32_t x = 0; x < kStageWidth; ++x) {
            if (gdi::GetPixel(stage.hdc(), x, y) !=
                expected[static_cast<std::size_t>(y * kStageWidth + x)]) {
                std::fprintf(stderr, "stage pixel (%d, %d) is wrong\n", x, y);
                fault("transparent drawing changed what it must not");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    file.replace(data, size);
    const int liveBefore = gdi::liveObjectCount();
    drawAndCheck(file.path());
    if (gdi::liveObjectCount() != liveBefore) fault("a handle outlived the sheet and the stage");
    return 0;
}
