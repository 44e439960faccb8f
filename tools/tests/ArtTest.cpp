/*
 * Checks a ball bitmap and an icon file by decoding their bytes directly, without the code that
 * draws or encodes them. The file paths come from macros that the build has to define. The bitmap
 * tests share a fixture that reads the file again before each test, while the icon test follows
 * each directory entry to its image and compares the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the size assertions in the tests then
// report.
std::vector<std::uint8_t> readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Little-endian, low byte first: 0x36 0x00 reads as 54. at() throws past the end, so a
    // truncated file fails the test rather than reading stray memory.
    return b.at(at) | (b.at(at + 1) << 8);
}

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

std::int32_t i32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(u32(b, at));
}

struct Rgb {
    int r, g, b;
};

class BallSheet : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = readAll(MORAVEL_TEST_BALL_BMP);
        // 14 bytes of file header and 40 of bitmap header. A fatal failure here keeps the test
        // body from running, so its plain indexing of the first bytes stays in range.
        ASSERT_GE(bytes.size(), 54u);
    }

    // Top-down, whatever the file's row order.
    Rgb at(int x, int y) const {
        // Rows are stored bottom first and take 32 * 3 = 96 bytes, already a multiple of four, so
        // there is no padding. The top row, y = 0, is stored row 31 and starts at 54 + 2976 =
        // 3030.
        const std::size_t row = static_cast<std::size_t>(31 - y) * 96;
        const std::size_t p = 54 + row + static_cast<std::size_t>(x) * 3;
        // Pixels are stored as blue, green, red.
        return {bytes.at(p + 2), bytes.at(p + 1), bytes.at(p)};
    }

    static bool isKey(Rgb c) { return c.r == 0 && c.g == 255 && c.b == 0; }

    std::vector<std::uint8_t> bytes;
};

TEST_F(BallSheet, IsAnUncompressed24BitBottomUp32By32Bitmap) {
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(bytes, 2), bytes.size());
    EXPECT_EQ(u32(bytes, 10), 54u);
    EXPECT_EQ(u32(bytes, 14), 40u);
    EXPECT_EQ(i32(bytes, 18), 32);
    // A positive height marks bottom-up rows, which at() relies on.
    EXPECT_EQ(i32(bytes, 22), 32);
    EXPECT_EQ(u16(bytes, 26), 1u);
    EXPECT_EQ(u16(bytes, 28), 24u);
    EXPECT_EQ(u32(bytes, 30), 0u);
    EXPECT_EQ(bytes.size(), 54u + 96u * 32u);
}

// A pixel that is not the exact key must lie far from it, which catches edges blended towards
// green: (0, 128, 0) is only 127 away. The ball pixels must also number within 60 of about 804.
TEST_F(BallSheet, EveryPixelIsKeyGreenOrClearlyNotGreen) {
    int ball = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Rgb c = at(x, y);
            if (isKey(c)) continue;
            ++ball;
            const double fromGreen = std::hypot(c.r, c.g - 255, c.b);
            EXPECT_GT(fromGreen, 150) << x << "," << y;
            EXPECT_FALSE(c.r == 255 && c.g == 255 && c.b == 255) << x << "," << y;
        }
    }
    // Roughly the area of a disc filling the square.
    EXPECT_NEAR(ball, 3.14159 * 16 * 16, 60);
}

// Mirrors left to right, top to bottom and across the diagonal, which together give all the
// symmetries of a square.
TEST_F(BallSheet, SeeThroughCornersAreSymmetric) {
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool key = isKey(at(x, y));
            EXPECT_EQ(key, isKey(at(31 - x, y))) << x << "," << y;
            EXPECT_EQ(key, isKey(at(x, 31 - y))) << x << "," << y;
            EXPECT_EQ(key, isKey(at(y, x))) << x << "," << y;
        }
    }
    EXPECT_TRUE(isKey(at(0, 0)));
    EXPECT_FALSE(isKey(at(16, 16)));
}

TEST(Icon, HoldsPalettizedImagesOfThreeSizes) {
    const std::vector<std::uint8_t> b = readAll(MORAVEL_TEST_ICO);
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(u16(b, 0), 0u);
    EXPECT_EQ(u16(b, 2), 1u);
    // Fatal, because the loop below reads exactly six entries.
    ASSERT_EQ(u16(b, 4), 6u);
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < 6; ++i) {
        // A 6-byte header comes first, then 16 bytes an entry, so the third entry starts at 38.
        const std::size_t entry = 6 + 16 * i;
        const int size = b.at(entry);
        const int bits = static_cast<int>(u16(b, entry + 6));
        const std::uint32_t length = u32(b, entry + 8);
        const std::uint32_t offset = u32(b, entry + 12);
        seen.insert({size, bits});
        EXPECT_EQ(b.at(entry + 1), size);
        // The colour count is a single byte; 256 does not fit and is stored as 0.
        EXPECT_EQ(b.at(entry + 2), bits == 4 ? 16 : 0);
        ASSERT_LE(offset + length, b.size());
        EXPECT_EQ(u32(b, offset), 40u);
        EXPECT_EQ(i32(b, offset + 4), size);
        // The height in an icon image counts the colour rows and the mask rows together, hence
        // double.
        EXPECT_EQ(i32(b, offset + 8), size * 2);
        EXPECT_EQ(u16(b, offset + 14), static_cast<std::uint32_t>(bits));
        EXPECT_EQ(u32(b, offset + 16), 0u);
        // Rows are padded to whole 32-bit words. At size 48 and 4 bits a colour row takes 24 bytes
        // and a mask row 8; with the 40-byte header and 16 palette entries of 4 bytes the length
        // is 40 + 64 + 32 * 48 = 1640.
        const std::uint32_t colourRow = (size * bits + 31) / 32 * 4;
        const std::uint32_t maskRow = (size + 31) / 32 * 4;
        EXPECT_EQ(length, 40 + (4u << bits) + (colourRow + maskRow) * size);
    }
    const std::set<std::pair<int, int>> expected{{48, 8}, {48, 4}, {32, 8},
                                                 {32, 4}, {16, 8}, {16, 4}};
    // Repeated pairs collapse in the set, so six matching pairs mean each size and depth occurs
    // once.
    EXPECT_EQ(seen, expected);
}

}  // namespace
