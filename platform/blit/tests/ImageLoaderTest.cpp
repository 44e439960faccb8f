// The loader's own share, whatever decoder sits behind it: limits applied before the decoder
// decodes, pixels it does not reach left 0, top bytes dropped, and its refusals reported.

#include "ImageLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/blit/tests/BlitTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Declares a size and, asked to decode, writes its first row only, with the top byte set.
class FakeDecoder : public gdi::ImageDecoder {
public:
    std::optional<gdi::ImageSize> declared;
    bool decodes{true};
    mutable int decoded{0};

    std::optional<gdi::ImageSize> declaredSize(std::span<const std::uint8_t>) const override {
        return declared;
    }
    bool decode(std::span<const std::uint8_t>, const gdi::PixelView& pixels) const override {
        ++decoded;
        for (std::int32_t x = 0; x < pixels.width; ++x) pixels.pixels[x] = 0xFF000000u | x;
        return decodes;
    }
};

// A file the loader hands on: "BM", and pixel data starting inside it. Or another offset of
// the pixel data, and another size (made sparse where the file grows).
class BitmapFile {
public:
    explicit BitmapFile(std::uint32_t pixelOffset = 14, std::uintmax_t size = 20) {
        std::string bytes = "BM" + std::string(8, '\0');
        for (int i = 0; i < 4; ++i) bytes += char(pixelOffset >> (8 * i) & 0xFF);
        std::ofstream(m_path, std::ios::binary) << bytes + "pixels";
        fs::resize_file(m_path, size);
    }
    ~BitmapFile() { fs::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path = fs::temp_directory_path() / ("loader-" + std::to_string(::getpid()) + ".bmp");
};

TEST(ImageLoader, KeepsWhatTheDecoderWroteAndLeavesTheRestZero) {
    const BitmapFile file;
    FakeDecoder decoder;
    decoder.declared = gdi::ImageSize{3, 2};
    const gdi::LoadedBitmap loaded = gdi::loadBitmapFile(file.path(), decoder);
    ASSERT_TRUE(loaded.bitmap);
    EXPECT_EQ(loaded.failure, gdi::LoadFailure::None);
    ASSERT_EQ(loaded.bitmap->bounds(), (geometry::Rect{0, 0, 3, 2}));
    for (std::int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(loaded.bitmap->pixel(x, 0), std::uint32_t(x)) << "top byte dropped";
        EXPECT_EQ(loaded.bitmap->pixel(x, 1), 0u) << "never written";
    }
}

struct SizeCase {
    std::string name;
    std::optional<gdi::ImageSize> declared;
    bool decodes;
    gdi::LoadFailure failure;

    friend void PrintTo(const SizeCase& row, std::ostream* out) { *out << row.name; }
};

class ImageLoaderSizeTest : public testing::TestWithParam<SizeCase> {};

// The limits hold for every decoder, and a size they refuse is never decoded.
TEST_P(ImageLoaderSizeTest, RefusesBeforeDecodingOrLoads) {
    const SizeCase& row = GetParam();
    const BitmapFile file;
    FakeDecoder decoder;
    decoder.declared = row.declared;
    decoder.decodes = row.decodes;
    const gdi::LoadedBitmap loaded = gdi::loadBitmapFile(file.path(), decoder);
    EXPECT_EQ(loaded.failure, row.failure);
    EXPECT_EQ(loaded.bitmap.has_value(), row.failure == gdi::LoadFailure::None);
    const bool sizeAccepted =
        row.failure == gdi::LoadFailure::None || row.failure == gdi::LoadFailure::RefusedByDecoder;
    EXPECT_EQ(decoder.decoded, row.declared && sizeAccepted ? 1 : 0);

    // The checks alone agree, and decode nothing.
    const gdi::LoadFailure checked = gdi::checkBitmapFile(file.path(), decoder);
    EXPECT_EQ(checked, row.declared && sizeAccepted ? gdi::LoadFailure::None : row.failure);
    EXPECT_EQ(decoder.decoded, row.declared && sizeAccepted ? 1 : 0);
}

using gdi::ImageSize;
using gdi::LoadFailure;

INSTANTIATE_TEST_SUITE_P(
    ImageLoader, ImageLoaderSizeTest,
    testing::Values(
        SizeCase{"AtTheSideAndPixelLimits", ImageSize{16384, 256}, true, LoadFailure::None},
        SizeCase{"OneOverTheSideLimit", ImageSize{16385, 1}, true, LoadFailure::TooLarge},
        SizeCase{"OneRowOverThePixelLimit", ImageSize{2048, 2049}, true, LoadFailure::TooLarge},
        SizeCase{"NoHeight", ImageSize{5, 0}, true, LoadFailure::NotABitmapFile},
        SizeCase{"HeaderUnread", std::nullopt, true, LoadFailure::RefusedByDecoder},
        SizeCase{"DecoderRefuses", ImageSize{4, 4}, false, LoadFailure::RefusedByDecoder}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

struct FileCase {
    std::string name;
    std::uint32_t pixelOffset;
    std::uintmax_t size;
    gdi::LoadFailure failure;

    friend void PrintTo(const FileCase& row, std::ostream* out) { *out << row.name; }
};

class ImageLoaderFileTest : public testing::TestWithParam<FileCase> {};

// The file's own limits, at each boundary, whatever the decoder would say; the checks alone
// give the same reason.
TEST_P(ImageLoaderFileTest, RefusesAtTheBoundaryOrLoads) {
    const FileCase& row = GetParam();
    const BitmapFile file(row.pixelOffset, row.size);
    FakeDecoder decoder;
    decoder.declared = gdi::ImageSize{1, 1};
    EXPECT_EQ(gdi::loadBitmapFile(file.path(), decoder).failure, row.failure);
    EXPECT_EQ(gdi::checkBitmapFile(file.path(), decoder), row.failure);
    EXPECT_EQ(decoder.decoded, row.failure == LoadFailure::None ? 1 : 0);
}

constexpr std::uintmax_t kFileLimit = std::uintmax_t{64} << 20;

INSTANTIATE_TEST_SUITE_P(
    ImageLoader, ImageLoaderFileTest,
    testing::Values(FileCase{"PixelDataAtTheLastByte", 19, 20, LoadFailure::None},
                    FileCase{"PixelDataAtTheEnd", 20, 20, LoadFailure::NotABitmapFile},
                    FileCase{"PixelDataPastTheEnd", 21, 20, LoadFailure::NotABitmapFile},
                    FileCase{"AtTheFileLimit", 14, kFileLimit, LoadFailure::None},
                    FileCase{"OneByteOverTheFileLimit", 14, kFileLimit + 1, LoadFailure::TooLarge}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
