// The loader's own share, whatever decoder sits behind it: the header's size read by the loader
// itself, limits applied before the decoder is asked anything, pixels it does not reach left 0,
// top bytes dropped, and its refusals reported.

#include "ImageLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/blit/tests/BlitTestSupport.h"

namespace fs = std::filesystem;

namespace {

using gdi::testing::bitmapFile;
using gdi::testing::Bytes;
using gdi::testing::putU32;

// Tests the bitmap loader with files built byte by byte and a decoder that counts its calls. The
// first suite hands header bytes straight to declaredBitmapSize. The others write a temporary
// file, load it through the fake decoder, and check the failure together with the call counts,
// which shows at what stage a file was refused. checkBitmapFile then runs on the same file and
// decoder: it must give the same reason without decoding, except that it cannot see a failure that
// only decoding brings out.
Bytes coreFile(std::uint16_t width, std::uint16_t height) {
    Bytes bytes = bitmapFile(0, 0, 12, 40);
    // The core header stores its sides as 16-bit little-endian values right after its own size
    // field, so a width of 0x105 becomes 05 01. These bytes replace the zero size passed above.
    bytes[18] = std::uint8_t(width);
    bytes[19] = std::uint8_t(width >> 8);
    bytes[20] = std::uint8_t(height);
    bytes[21] = std::uint8_t(height >> 8);
    return bytes;
}

// Works on its own copy. Cutting a core file to 24 bytes keeps both sides, at bytes 18 to 21, but
// loses the last two bytes of the 26 that the two headers take.
Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Bytes 10 to 13 of the file header say where the pixel data starts.
Bytes withPixelOffset(Bytes bytes, std::uint32_t offset) {
    putU32(bytes, 10, offset);
    return bytes;
}

struct HeaderCase {
    std::string name;
    Bytes file;
    // Empty where the header must be refused.
    std::optional<gdi::ImageSize> size;

    friend void PrintTo(const HeaderCase& row, std::ostream* out) { *out << row.name; }
};

class DeclaredSizeTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(DeclaredSizeTest, ReadsTheHeadersSize) {
    const std::optional<gdi::ImageSize> size = gdi::declaredBitmapSize(GetParam().file);
    // Stops the test on a mismatch, so the expected size is known to be present when it is read
    // below.
    ASSERT_EQ(size.has_value(), GetParam().size.has_value());
    if (size) {
        EXPECT_EQ(size->width, GetParam().size->width);
        EXPECT_EQ(size->height, GetParam().size->height);
    }
}

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
// The lowest 32-bit value has no positive counterpart, so its magnitude is expected to be held at
// this one.
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// The size is reported as a magnitude, with a negative height accepted as rows stored top down and
// a negative width refused. The file cut to 24 bytes ends inside the 40-byte header's height
// field, at bytes 22 to 25.
INSTANTIATE_TEST_SUITE_P(
    Headers, DeclaredSizeTest,
    testing::Values(HeaderCase{"Plain", bitmapFile(3, 2), gdi::ImageSize{3, 2}},
                    HeaderCase{"RowsTopDown", bitmapFile(3, -2), gdi::ImageSize{3, 2}},
                    HeaderCase{"LatestHeader", bitmapFile(7, 5, 124, 160), gdi::ImageSize{7, 5}},
                    HeaderCase{"CoreHeader", coreFile(0x105, 4), gdi::ImageSize{0x105, 4}},
                    // Sides of the core header are unsigned.
                    HeaderCase{"CoreHeaderPast32767", coreFile(40000, 1), gdi::ImageSize{40000, 1}},
                    // The loader refuses this one as too large: no magnitude overflows on the way.
                    HeaderCase{"LowestHeight", bitmapFile(1, kLowest), gdi::ImageSize{1, kHighest}},
                    HeaderCase{"NegativeWidth", bitmapFile(-3, 2), std::nullopt},
                    HeaderCase{"HeaderOfNoKnownSize", bitmapFile(3, 2, 14), std::nullopt},
                    HeaderCase{"CutInsideTheSize", bitmapFile(3, 2, 40, 24), std::nullopt},
                    HeaderCase{"CoreHeaderCutShort", cut(coreFile(5, 4), 24), std::nullopt}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Declares a size and, asked to decode, writes its first row only, with the top byte set.
class FakeDecoder : public gdi::ImageDecoder {
public:
    std::optional<gdi::ImageSize> declared;
    bool decodes{true};
    // The counters are mutable because the decoder interface is const.
    mutable int asked{0};
    mutable int decoded{0};

    std::optional<gdi::ImageSize> declaredSize(std::span<const std::uint8_t>) const override {
        ++asked;
        return declared;
    }
    // Writes the row even when it is set to report failure. The set top byte lets a test see
    // whether the loader drops it, and the untouched later rows whether they start as 0.
    bool decode(std::span<const std::uint8_t>, const gdi::PixelView& pixels) const override {
        ++decoded;
        for (std::int32_t x = 0; x < pixels.width; ++x) pixels.pixels[x] = 0xFF000000u | x;
        return decodes;
    }
};

// bytes written to a file, grown to size (sparse) where that is longer.
class BitmapFile {
public:
    explicit BitmapFile(const Bytes& bytes, std::uintmax_t size = 0) {
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before it is resized.
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Growing the file this way reaches the 64 MiB boundary without writing that much data; a
        // size of 0 leaves it as written.
        if (size > bytes.size()) fs::resize_file(m_path, size);
    }
    ~BitmapFile() { fs::remove(m_path); }
    std::string path() const { return m_path.string(); }

private:
    // The process id keeps tests running in parallel processes apart. Within one process the path
    // is always the same, so only one such file may exist at a time.
    fs::path m_path = fs::temp_directory_path() / ("loader-" + std::to_string(::getpid()) + ".bmp");
};

TEST(ImageLoader, KeepsWhatTheDecoderWroteAndLeavesTheRestZero) {
    const BitmapFile file(bitmapFile(3, -2));
    FakeDecoder decoder;
    decoder.declared = gdi::ImageSize{3, 2};
    const gdi::LoadedBitmap loaded = gdi::loadBitmapFile(file.path(), decoder);
    ASSERT_TRUE(loaded.bitmap);
    EXPECT_EQ(loaded.failure, gdi::LoadFailure::None);
    ASSERT_EQ(loaded.bitmap->bounds(), (geometry::Rect{0, 0, 3, 2}));
    for (std::int32_t x = 0; x < 3; ++x) {
        // The decoder stored 0xFF000002 at x = 2, for example, and the loaded bitmap must hold 2.
        EXPECT_EQ(loaded.bitmap->pixel(x, 0), std::uint32_t(x)) << "top byte dropped";
        EXPECT_EQ(loaded.bitmap->pixel(x, 1), 0u) << "never written";
    }
}

struct SizeCase {
    std::string name;
    gdi::ImageSize header;                   // what the file's header declares
    std::optional<gdi::ImageSize> declared;  // what the decoder reads there
    bool decodes;
    gdi::LoadFailure failure;

    friend void PrintTo(const SizeCase& row, std::ostream* out) { *out << row.name; }
};

class ImageLoaderSizeTest : public testing::TestWithParam<SizeCase> {};

// The limits hold for every decoder, on the size the header declares: a size they refuse is
// refused before the decoder is asked anything, whatever it could read.
TEST_P(ImageLoaderSizeTest, RefusesBeforeDecodingOrLoads) {
    const SizeCase& row = GetParam();
    const BitmapFile file(bitmapFile(row.header.width, row.header.height));
    FakeDecoder decoder;
    decoder.declared = row.declared;
    decoder.decodes = row.decodes;
    const gdi::LoadedBitmap loaded = gdi::loadBitmapFile(file.path(), decoder);
    EXPECT_EQ(loaded.failure, row.failure);
    EXPECT_EQ(loaded.bitmap.has_value(), row.failure == gdi::LoadFailure::None);
    // Both reasons come from the header's size alone in this table, so the decoder must not have
    // been asked even for its size.
    const bool sizeRefused = row.failure == gdi::LoadFailure::TooLarge ||
                             row.failure == gdi::LoadFailure::NotABitmapFile;
    // Decoding is reached when the load succeeds or when the decoder itself reports failure. A row
    // with decodes true that is still refused stopped earlier, at the comparison of sizes.
    const bool handedOn = row.failure == gdi::LoadFailure::None || !row.decodes;
    EXPECT_EQ(decoder.asked, sizeRefused ? 0 : 1);
    EXPECT_EQ(decoder.decoded, handedOn ? 1 : 0);

    // The checks alone agree, and decode nothing.
    const gdi::LoadFailure checked = gdi::checkBitmapFile(file.path(), decoder);
    // The check does not decode, so it accepts the file whose only fault is that decoding fails.
    EXPECT_EQ(checked, handedOn ? gdi::LoadFailure::None : row.failure);
    // The same decoder serves both calls, so its size has now been asked for twice while the
    // decode count has not moved.
    EXPECT_EQ(decoder.asked, sizeRefused ? 0 : 2);
    EXPECT_EQ(decoder.decoded, handedOn ? 1 : 0);
}

using gdi::ImageSize;
using gdi::LoadFailure;

// 16384 by 256 is exactly 4194304 pixels and passes. 16385 by 1 breaks only the side limit; 2048
// by 2049 breaks only the pixel limit, by one row of 2048.
INSTANTIATE_TEST_SUITE_P(
    ImageLoader, ImageLoaderSizeTest,
    testing::Values(
        SizeCase{"AtTheSideAndPixelLimits",
                 {16384, 256},
                 ImageSize{16384, 256},
                 true,
                 LoadFailure::None},
        SizeCase{
            "OneOverTheSideLimit", {16385, 1}, ImageSize{16385, 1}, true, LoadFailure::TooLarge},
        SizeCase{"OneRowOverThePixelLimit",
                 {2048, 2049},
                 ImageSize{2048, 2049},
                 true,
                 LoadFailure::TooLarge},
        // A decoder that cannot read so large a header does not change the reason.
        SizeCase{"TooLargeForTheDecoderToRead",
                 {20000, 20000},
                 std::nullopt,
                 true,
                 LoadFailure::TooLarge},
        SizeCase{"NoHeight", {5, 0}, ImageSize{5, 0}, true, LoadFailure::NotABitmapFile},
        SizeCase{"HeaderUnread", {4, 4}, std::nullopt, true, LoadFailure::RefusedByDecoder},
        SizeCase{"DecoderReadsAnotherSize",
                 {4, 4},
                 ImageSize{4, 5},
                 true,
                 LoadFailure::RefusedByDecoder},
        SizeCase{"DecoderRefuses", {4, 4}, ImageSize{4, 4}, false, LoadFailure::RefusedByDecoder}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

struct FileCase {
    std::string name;
    std::uint32_t pixelOffset;
    // Final length of the file; the bytes written are 60, so 60 means no growth.
    std::uintmax_t size;
    gdi::LoadFailure failure;

    friend void PrintTo(const FileCase& row, std::ostream* out) { *out << row.name; }
};

class ImageLoaderFileTest : public testing::TestWithParam<FileCase> {};

// The file's own limits, at each boundary, whatever the decoder would say; the checks alone
// give the same reason.
TEST_P(ImageLoaderFileTest, RefusesAtTheBoundaryOrLoads) {
    const FileCase& row = GetParam();
    const BitmapFile file(withPixelOffset(bitmapFile(1, 1, 40, 60), row.pixelOffset), row.size);
    FakeDecoder decoder;
    // Agrees with the header, so only the file's own limits can cause a refusal.
    decoder.declared = gdi::ImageSize{1, 1};
    EXPECT_EQ(gdi::loadBitmapFile(file.path(), decoder).failure, row.failure);
    EXPECT_EQ(gdi::checkBitmapFile(file.path(), decoder), row.failure);
    // Loading accounts for the single decode; the check that follows adds none.
    EXPECT_EQ(decoder.decoded, row.failure == LoadFailure::None ? 1 : 0);
}

// 67108864 bytes, itself still accepted.
constexpr std::uintmax_t kFileLimit = std::uintmax_t{64} << 20;

// Offsets count from 0, so in a 60-byte file 59 is the last byte and 60 is already outside. The
// limit rows start their data at 54, right after the 14-byte and 40-byte headers, so only the
// length differs between them.
INSTANTIATE_TEST_SUITE_P(
    ImageLoader, ImageLoaderFileTest,
    testing::Values(FileCase{"PixelDataAtTheLastByte", 59, 60, LoadFailure::None},
                    FileCase{"PixelDataAtTheEnd", 60, 60, LoadFailure::NotABitmapFile},
                    FileCase{"PixelDataPastTheEnd", 61, 60, LoadFailure::NotABitmapFile},
                    FileCase{"AtTheFileLimit", 54, kFileLimit, LoadFailure::None},
                    FileCase{"OneByteOverTheFileLimit", 54, kFileLimit + 1, LoadFailure::TooLarge}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
