/*
 * Compares the bitmap writer's output byte by byte with files assembled here by hand, so any
 * change in header layout, row order or padding shows as a mismatch. The expected bytes are built
 * from 32-bit fields and literal runs without calling the writer's own append functions. Other
 * cases look at the padding, at row sizes for other depths, at refused sizes and at the info
 * header alone. The last one goes through the disk, in a temporary folder named after the process
 * id so that runs side by side do not share it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bmp/BmpWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each cast keeps the low eight bits of the shifted value, so 0x01020304 gives 4, 3, 2, 1.
Bytes littleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// 3 x 2: nine bytes of pixels and three of padding a row, the bottom row first, blue first.
TEST(BmpWriter, EncodesHeadersThenRowsBottomUpInBlueGreenRedPaddedToFourBytes) {
    const std::vector<bmp::Rgb> pixels = {
        {1, 2, 3},    {4, 5, 6},    {7, 8, 9},     // top
        {10, 11, 12}, {13, 14, 15}, {16, 17, 18},  // bottom
    };
    // The pixel data starts at 54 = 14 + 40 header bytes and takes 24 = 2 rows of 12, so the file
    // is 78 bytes long. The run {1, 0, 24, 0} is two 16-bit fields, planes and bits per pixel, and
    // 3937 appears twice because the density is stored for both directions.
    const Bytes expected = concat({
        {'B', 'M'},
        littleEndian(54 + 24),
        littleEndian(0),
        littleEndian(54),
        littleEndian(40),
        littleEndian(3),
        littleEndian(2),
        {1, 0, 24, 0},
        littleEndian(0),
        littleEndian(24),
        littleEndian(3937),
        littleEndian(3937),
        littleEndian(0),
        littleEndian(0),
        {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0},
        {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0},
    });
    EXPECT_EQ(bmp::encode(3, 2, pixels, bmp::k100Dpi), expected);
}

class RowsOfWidth : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(RowsOfWidth, PadToFourBytes) {
    const std::int32_t width = GetParam();
    std::array<bmp::Rgb, 5> white;
    white.fill({255, 255, 255});
    const Bytes file =
        bmp::encode(width, 1, std::span(white).first(static_cast<std::size_t>(width)));
    const std::uint64_t row = bmp::rowBytes(width, 24);
    // A multiple of four with fewer than four spare bytes can only be the smallest padded size:
    // width 1 gives 3 -> 4, width 4 stays at 12, width 5 gives 15 -> 16.
    EXPECT_EQ(row % 4, 0u);
    EXPECT_LT(row - static_cast<std::uint64_t>(width) * 3, 4u);
    ASSERT_EQ(file.size(), 54 + row);
    // Two of the four size bytes are enough here, as the largest file is 54 + 16 = 70 bytes.
    EXPECT_EQ(file[2] | file[3] << 8, static_cast<int>(file.size()));
    // Padding is zero, pixels are not.
    for (std::size_t i = 54; i < file.size(); ++i) {
        EXPECT_EQ(file[i], i < 54 + static_cast<std::size_t>(width) * 3 ? 255 : 0) << i;
    }
}

// Range leaves out its end, so the widths are 1 to 5, which the five-pixel array just covers.
INSTANTIATE_TEST_SUITE_P(BmpWriter, RowsOfWidth, ::testing::Range(1, 6),
                         [](const auto& info) { return "Width" + std::to_string(info.param); });

TEST(BmpWriter, RowBytesOfThePalettizedDepths) {
    EXPECT_EQ(bmp::rowBytes(1, 1), 4u);
    // 33 pixels of one bit need five bytes, which pad to eight; a size rounded down to whole bytes
    // first would give four.
    EXPECT_EQ(bmp::rowBytes(33, 1), 8u);
    EXPECT_EQ(bmp::rowBytes(16, 4), 8u);
    EXPECT_EQ(bmp::rowBytes(48, 8), 48u);
    // 2147483647 x 3 = 6442450941, padded to 6442450944: the result needs more than 32 bits even
    // though the width fits in 31.
    EXPECT_EQ(bmp::rowBytes(0x7fffffff, 24), 0x180000000ull);
}

TEST(BmpWriter, RefusesSizesThatDoNotMatchOrDoNotFit) {
    const std::vector<bmp::Rgb> six(6);
    EXPECT_THROW((void)bmp::encode(0, 6, six), std::invalid_argument);
    EXPECT_THROW((void)bmp::encode(6, 0, six), std::invalid_argument);
    // The product of -2 and -3 is 6 and matches the count, so only a check of each side can refuse
    // this one.
    EXPECT_THROW((void)bmp::encode(-2, -3, six), std::invalid_argument);
    EXPECT_THROW((void)bmp::encode(4, 2, six), std::invalid_argument);
    EXPECT_THROW((void)bmp::encode(2, 2, six), std::invalid_argument);
    try {
        (void)bmp::encode(65536, 65536, six);  // 12 GiB of pixels
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        // Six pixels would also fail the count check, so the message is examined to prove that the
        // size limit was what refused the picture.
        EXPECT_NE(std::string(error.what()).find("4 GiB"), std::string::npos) << error.what();
    }
}

TEST(BmpWriter, InfoHeaderCarriesEveryField) {
    Bytes out;
    bmp::appendInfoHeader(out, {.width = -5,
                                .height = INT32_MIN,
                                .bitCount = 8,
                                .compression = 1,
                                .imageBytes = 0x01020304,
                                .pixelsPerMetre = 2835,
                                .coloursUsed = 0x80000000u});
    // Negative numbers appear as their two's complement: -5 is 0xfffffffb and INT32_MIN is
    // 0x80000000. The closing zero is a header field that InfoHeader has no member for.
    EXPECT_EQ(out, concat({littleEndian(40),
                           littleEndian(0xfffffffb),
                           littleEndian(0x80000000u),
                           {1, 0, 8, 0},
                           littleEndian(1),
                           littleEndian(0x01020304),
                           littleEndian(2835),
                           littleEndian(2835),
                           littleEndian(0x80000000u),
                           littleEndian(0)}));
}

TEST(BmpWriter, WritesTheFileAndReportsAFileItCannotWrite) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("moravel-bmp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const Bytes file = bmp::encode(1, 1, std::vector<bmp::Rgb>{{9, 8, 7}});
    ASSERT_TRUE(bmp::writeFile(folder / "one.bmp", file));
    {
        // Closed before the folder goes: Windows does not remove an open file.
        std::ifstream in(folder / "one.bmp", std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), file);
    }
    // The parent folder does not exist, and writeFile must report that rather than create it.
    EXPECT_FALSE(bmp::writeFile(folder / "no such folder" / "one.bmp", file));
    EXPECT_FALSE(bmp::writeFile(folder, file));  // a folder is not a file
    std::filesystem::remove_all(folder);
}

}  // namespace
