// LoadImageA over the bmpsuite images and over files that are no bitmap file at all.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"
#include "platform/blit/tests/ReferenceImage.h"

using namespace gdi::testing;
namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(MORAVEL_TEST_DATA) / "bmpsuite";

gdi::HBITMAP load(const std::string& path) {
    return gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE);
}

// Read when the cases are made: a missing folder gives no files, which the counts below catch.
std::vector<fs::path> bitmapsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == ".bmp") files.push_back(entry->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A file's case name: pal8-0.bmp gives pal8_0.
std::string fileName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    for (char& character : name) {
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) character = '_';
    }
    return name;
}

// A scratch folder of its own, removed afterwards.
class TemporaryFolder : public ScratchFolder {
public:
    TemporaryFolder() : ScratchFolder("blit-test") {}
};

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ImageSize {
    std::int32_t width{0};
    std::int32_t height{0};
};

// The size that a bitmap file's header states: after the 14-byte file header comes the
// header size, then 16-bit (OS/2 core header of 12 bytes) or 32-bit width and height; a
// negative height means top-down rows.
ImageSize headerSize(const std::string& file) {
    const auto unsignedAt = [&](std::size_t offset, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | std::uint8_t(file.at(offset + i));
        return value;
    };
    if (unsignedAt(14, 4) == 12) {
        return {std::int32_t(unsignedAt(18, 2)), std::int32_t(unsignedAt(20, 2))};
    }
    return {std::int32_t(unsignedAt(18, 4)), std::abs(std::int32_t(unsignedAt(22, 4)))};
}

class LoadImage : public BlitTest {};

// Good files that Windows' own decoder reads and Wine 8's does not, with what Wine does.
const std::map<std::string, std::string> kWineLimits = {
    {"rgb32bf.bmp",
     "its pixel format comes out as DontCare, and the conversion fails with "
     "0x88982F80"},
};

// 16-bit images (5 or 6 bits a channel) may be widened differently from the reference.
int allowedDifference(const fs::path& file) {
    return file.stem().string().starts_with("rgb16") ? 7 : 0;
}

TEST_F(LoadImage, TheSuiteHasItsImages) {
    EXPECT_GE(bitmapsIn(kSuite / "good").size(), 20u);
    EXPECT_FALSE(bitmapsIn(kSuite / "bad").empty());
    EXPECT_FALSE(bitmapsIn(kSuite / "questionable").empty());
}

class GoodImage : public BlitTest, public ::testing::WithParamInterface<fs::path> {};

TEST_P(GoodImage, MatchesItsReference) {
    const fs::path& file = GetParam();
    const gdi::HBITMAP bitmap = load(file.string());
    if (const auto limit = kWineLimits.find(file.filename().string());
        underWine() && limit != kWineLimits.end()) {
        std::cout << file.filename().string() << ": Wine's limit: " << limit->second << "\n";
        if (bitmap != 0) {
            EXPECT_TRUE(gdi::DeleteObject(bitmap));
        }
        return;
    }
    ASSERT_NE(bitmap, 0u);
    gdi::BITMAP description{};
    ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 24);
    EXPECT_EQ(description.bmBitsPixel, 32);

    const ImageSize size = headerSize(readFile(file));
    EXPECT_EQ(description.bmWidth, size.width);
    EXPECT_EQ(description.bmHeight, size.height);

    const fs::path referencePath = kSuite / "reference" / (file.stem().string() + ".png");
    const gdi::PixelView view = gdi::colourPixels(bitmap);
    int topBytes = 0;
    for (std::int32_t i = 0; i < view.width * view.height; ++i)
        topBytes += view.pixels[i] >> 24 != 0;
    EXPECT_EQ(topBytes, 0);
    if (fs::exists(referencePath)) {
        const std::optional<ReferenceImage> reference = readReference(referencePath);
        ASSERT_TRUE(reference.has_value()) << referencePath;
        ASSERT_EQ(reference->width, view.width);
        ASSERT_EQ(reference->height, view.height);
        int worst = 0;
        for (std::int32_t y = 0; y < view.height; ++y) {
            const std::uint32_t* line = reference->pixels.data() + std::ptrdiff_t(y) * view.width;
            for (std::int32_t x = 0; x < view.width; ++x) {
                const std::uint32_t ours = view.pixels[y * view.stride + x];
                for (const int shift : {0, 8, 16}) {
                    const int a = int(ours >> shift & 0xFF);
                    const int b = int(line[x] >> shift & 0xFF);
                    worst = std::max(worst, std::abs(a - b));
                }
            }
        }
        EXPECT_LE(worst, allowedDifference(file));
        std::cout << file.filename().string() << ": largest channel difference " << worst << "\n";
    }
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

INSTANTIATE_TEST_SUITE_P(LoadImage, GoodImage, ::testing::ValuesIn(bitmapsIn(kSuite / "good")),
                         fileName);

// Bad files must be refused or decoded safely; questionable ones may go either way. What
// matters is that nothing crashes, nothing stays allocated on refusal, and a decoded image is
// a sane bitmap.
class DoubtfulImage : public BlitTest, public ::testing::WithParamInterface<fs::path> {};

TEST_P(DoubtfulImage, IsRefusedOrDecodedSafely) {
    const fs::path& file = GetParam();
    const std::string shown =
        file.parent_path().filename().string() + "/" + file.filename().string();
    const int live = gdi::liveObjectCount();
    const gdi::HBITMAP bitmap = load(file.string());
    if (bitmap == 0) {
        EXPECT_EQ(gdi::liveObjectCount(), live);
        std::cout << shown << ": refused\n";
        return;
    }
    gdi::BITMAP description{};
    ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 24);
    EXPECT_GE(description.bmWidth, 1);
    EXPECT_LE(description.bmWidth, 16384);
    EXPECT_GE(description.bmHeight, 1);
    EXPECT_LE(description.bmHeight, 16384);
    std::cout << shown << ": loaded " << description.bmWidth << " x " << description.bmHeight
              << "\n";
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

INSTANTIATE_TEST_SUITE_P(Bad, DoubtfulImage, ::testing::ValuesIn(bitmapsIn(kSuite / "bad")),
                         fileName);
INSTANTIATE_TEST_SUITE_P(Questionable, DoubtfulImage,
                         ::testing::ValuesIn(bitmapsIn(kSuite / "questionable")), fileName);

// Files and names that are no bitmap file, each laid out in a folder of its own.
struct NoBitmapCase {
    const char* name;
    std::string (*path)(const fs::path& folder);
};

class NoBitmapFile : public BlitTest, public ::testing::WithParamInterface<NoBitmapCase> {
protected:
    void SetUp() override {
        BlitTest::SetUp();
        const fs::path& folder = m_folder.path();
        fs::copy_file(kSuite / "reference" / "rgb24.png", folder / "renamed.bmp");
        writeFile(folder / "empty.bmp", "");
        writeFile(folder / "signature.bmp", "BM");
        const std::string good = readFile(kSuite / "good" / "rgb24.bmp");
        writeFile(folder / "truncated.bmp", good.substr(0, 40));
        writeFile(folder / "lowercase.bmp", "bm" + good.substr(2));
    }

    TemporaryFolder m_folder;
};

TEST_P(NoBitmapFile, GivesZero) {
    EXPECT_EQ(load(GetParam().path(m_folder.path())), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    LoadImage, NoBitmapFile,
    ::testing::Values(
        NoBitmapCase{"a folder", [](const fs::path& folder) { return folder.string(); }},
        NoBitmapCase{"missing",
                     [](const fs::path& folder) { return (folder / "missing.bmp").string(); }},
        NoBitmapCase{"a renamed PNG",
                     [](const fs::path& folder) { return (folder / "renamed.bmp").string(); }},
        NoBitmapCase{"empty",
                     [](const fs::path& folder) { return (folder / "empty.bmp").string(); }},
        NoBitmapCase{"only the signature",
                     [](const fs::path& folder) { return (folder / "signature.bmp").string(); }},
        NoBitmapCase{"truncated",
                     [](const fs::path& folder) { return (folder / "truncated.bmp").string(); }},
        NoBitmapCase{"a lowercase signature",
                     [](const fs::path& folder) { return (folder / "lowercase.bmp").string(); }},
        NoBitmapCase{"dev zero", [](const fs::path&) { return std::string("/dev/zero"); }},
        NoBitmapCase{"dev null", [](const fs::path&) { return std::string("/dev/null"); }},
        NoBitmapCase{"no name", [](const fs::path&) { return std::string(); }},
        NoBitmapCase{"a name with a NUL",
                     [](const fs::path&) { return std::string("good.bmp\0rest", 13); }}),
    [](const auto& info) { return caseName(info.param.name); });

#ifndef _WIN32
TEST_F(LoadImage, AFifoGivesZeroWithoutBlocking) {
    TemporaryFolder folder;
    const fs::path fifo = folder.path() / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(20);  // a blocking open would end the test program here
    EXPECT_EQ(load(fifo.string()), 0u);
    ::alarm(0);
}
#endif

TEST_F(LoadImage, AFileOverTheSizeLimitGivesZero) {
    TemporaryFolder folder;
    const fs::path big = folder.path() / "big.bmp";
    writeFile(big, readFile(kSuite / "good" / "rgb24.bmp"));
    fs::resize_file(big, (std::uintmax_t{64} << 20) + 1);  // sparse: costs no disk
    EXPECT_EQ(load(big.string()), 0u);
}

TEST_F(LoadImage, OtherRequestsGiveZero) {
    const std::string path = (kSuite / "good" / "rgb24.bmp").string();
    EXPECT_EQ(gdi::LoadImageA(1, path, 1, 0, 0, gdi::LR_LOADFROMFILE), 0u);  // an icon
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, 0), 0u);     // a resource
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 0, 0, gdi::LR_LOADFROMFILE | 0x2000), 0u);
    EXPECT_EQ(gdi::LoadImageA(1, path, gdi::IMAGE_BITMAP, 32, 32, gdi::LR_LOADFROMFILE), 0u);
    const gdi::HBITMAP bitmap = load(path);
    EXPECT_NE(bitmap, 0u);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

TEST_F(LoadImage, ALoadedBitmapDrawsLikeAnyOther) {
    const gdi::HBITMAP bitmap = load((kSuite / "good" / "rgb24.bmp").string());
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::GetDC(gdi::GetDesktopWindow()));
    const gdi::HBITMAP old = gdi::SelectObject(dc, bitmap);
    const std::optional<ReferenceImage> reference =
        readReference(kSuite / "reference" / "rgb24.png");
    ASSERT_TRUE(reference.has_value());
    const std::uint32_t corner = reference->pixels.front();
    EXPECT_EQ(gdi::GetPixel(dc, 0, 0), gdi::RGB(corner >> 16, corner >> 8 & 0xFF, corner & 0xFF));
    gdi::SelectObject(dc, old);
    EXPECT_TRUE(gdi::DeleteDC(dc));
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

// --- The loader's limits, each at its boundary ------------------------------------------------

namespace limits {

void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A 1-bit bitmap file of the given size, every pixel palette entry 0; zero in pixelOffset means
// the true offset, right after the palette.
std::string oneBitFile(std::int32_t width, std::int32_t height, std::uint32_t pixelOffset = 0) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::string pixels(std::size_t{rowBytes} * static_cast<std::uint32_t>(height), '\0');
    const std::uint32_t offset = 14 + 40 + 8;
    std::string out = "BM";
    put(out, static_cast<std::uint32_t>(offset + pixels.size()), 4);
    put(out, 0, 4);
    put(out, pixelOffset != 0 ? pixelOffset : offset, 4);
    put(out, 40, 4);
    put(out, static_cast<std::uint32_t>(width), 4);
    put(out, static_cast<std::uint32_t>(height), 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, 0, 4);
    put(out, static_cast<std::uint32_t>(pixels.size()), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, 2, 4);
    put(out, 0, 4);
    put(out, 0x00FF00, 4);  // green
    put(out, 0x0000FF, 4);  // red
    return out + pixels;
}

// A 2 x 2 image whose pixel data starts `shift` bytes from the end of its file: the file holds
// the headers, the palette and exactly one byte more than the offset a shift of 1 names.
std::string offsetFromTheEnd(std::int64_t shift) {
    std::string file = oneBitFile(2, 2);
    file.resize(14 + 40 + 8 + 1);
    const auto offset = static_cast<std::uint32_t>(std::int64_t(file.size()) - shift);
    for (int i = 0; i < 4; ++i) file[10 + i] = static_cast<char>(offset >> (8 * i) & 0xFF);
    return file;
}

}  // namespace limits

struct LimitCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool loads;
    std::int32_t width = 0, height = 0;  // of the bitmap, when it loads
    // Wine's decoder refuses a file whose pixel data stops short; the loader must still have
    // handed it on.
    bool wineDecoderRefuses = false;
};

void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.name;
}

std::function<void(const fs::path&)> image(std::int32_t width, std::int32_t height) {
    return [=](const fs::path& file) { writeFile(file, limits::oneBitFile(width, height)); };
}

std::function<void(const fs::path&)> pixelsFromTheEnd(std::int64_t shift) {
    return [=](const fs::path& file) { writeFile(file, limits::offsetFromTheEnd(shift)); };
}

// A small good image padded to the given file size; sparse, so it costs no disk.
std::function<void(const fs::path&)> fileOf(std::uintmax_t bytes) {
    return [=](const fs::path& file) {
        writeFile(file, limits::oneBitFile(4, 4));
        fs::resize_file(file, bytes);
    };
}

class LoadImageLimits : public BlitTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LoadImageLimits, RefusesJustPastEachLimit) {
    const LimitCase& row = GetParam();
    TemporaryFolder folder;
    const fs::path file = folder.path() / "ball.bmp";
    row.make(file);
    const int live = gdi::liveObjectCount();
    const gdi::HBITMAP bitmap = load(file.string());
    if (row.wineDecoderRefuses && underWine()) {
        EXPECT_EQ(bitmap, 0u);
        EXPECT_EQ(gdi::lastLoadFailure(), gdi::LoadFailure::RefusedByDecoder);
        return;
    }
    ASSERT_EQ(bitmap != 0, row.loads);
    if (bitmap == 0) {
        EXPECT_EQ(gdi::liveObjectCount(), live);
        return;
    }
    gdi::BITMAP description{};
    ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), 24);
    EXPECT_EQ(description.bmWidth, row.width);
    EXPECT_EQ(description.bmHeight, row.height);
    EXPECT_TRUE(gdi::DeleteObject(bitmap));
}

constexpr std::uintmax_t kFileCap = std::uintmax_t{64} << 20;

INSTANTIATE_TEST_SUITE_P(
    Boundaries, LoadImageLimits,
    ::testing::Values(
        // The pixel data's offset: inside the file, at its end, past it.
        LimitCase{"PixelsStartAtTheLastByte", pixelsFromTheEnd(1), true, 2, 2, true},
        LimitCase{"PixelsStartAtTheEndOfTheFile", pixelsFromTheEnd(0), false},
        LimitCase{"PixelsStartOnePastTheEnd", pixelsFromTheEnd(-1), false},
        // The file's size.
        LimitCase{"FileOneByteUnderTheCap", fileOf(kFileCap - 1), true, 4, 4},
        LimitCase{"FileAtTheCap", fileOf(kFileCap), true, 4, 4},
        LimitCase{"FileOneByteOverTheCap", fileOf(kFileCap + 1), false},
        // Each side: at least 1, at most 16384.
        LimitCase{"WidthZero", image(0, 4), false}, LimitCase{"WidthOne", image(1, 4), true, 1, 4},
        LimitCase{"HeightZero", image(4, 0), false},
        LimitCase{"HeightOne", image(4, 1), true, 4, 1},
        LimitCase{"WidthOneUnderTheLimit", image(16383, 1), true, 16383, 1},
        LimitCase{"WidthAtTheLimit", image(16384, 1), true, 16384, 1},
        LimitCase{"WidthOneOverTheLimit", image(16385, 1), false},
        LimitCase{"HeightOneUnderTheLimit", image(1, 16383), true, 1, 16383},
        LimitCase{"HeightAtTheLimit", image(1, 16384), true, 1, 16384},
        LimitCase{"HeightOneOverTheLimit", image(1, 16385), false},
        // The pixel count, 4 Mi: 2048 x 2048 is at it, 2047 x 2049 one under, 1985 x 2113
        // one over.
        LimitCase{"PixelsOneUnderTheLimit", image(2047, 2049), true, 2047, 2049},
        LimitCase{"PixelsAtTheLimit", image(2048, 2048), true, 2048, 2048},
        LimitCase{"PixelsOneOverTheLimit", image(1985, 2113), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
