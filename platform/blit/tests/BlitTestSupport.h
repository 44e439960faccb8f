#pragma once
// What the blit tests share: a fixture that checks every test gives back all the objects it
// made, small memory surfaces that are filled and read pixel by pixel, and the bytes of
// bitmap files' headers.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/blit/Gdi.h"

namespace gdi {

// Failures print as their reason's words.
inline void PrintTo(LoadFailure failure, std::ostream* out) {
    *out << (failure == LoadFailure::None ? "none" : reasonText(failure));
}

}  // namespace gdi

namespace gdi::testing {

constexpr gdi::COLORREF kInvalidColour = 0xFFFFFFFF;
constexpr gdi::COLORREF kWhite = 0x00FFFFFF;
constexpr gdi::COLORREF kBlack = 0x00000000;

using Bytes = std::vector<std::uint8_t>;

// Writes value at bytes[at] onwards, little end first.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value);

// A file header and an info header of headerSize bytes for width x height, the pixel data
// starting right after them, the file `size` bytes long.
Bytes bitmapFile(std::int32_t width, std::int32_t height, std::uint32_t headerSize = 40,
                 std::size_t size = 64);

// A case's name for its test: "past the right and bottom" gives PastTheRightAndBottom.
std::string caseName(std::string_view words);

// Every test starts and ends with the same number of live objects.
class BlitTest : public ::testing::Test {
protected:
    void SetUp() override { m_liveAtStart = gdi::liveObjectCount(); }
    void TearDown() override { EXPECT_EQ(gdi::liveObjectCount(), m_liveAtStart); }

private:
    int m_liveAtStart{0};
};

// A memory DC with a bitmap of its own, released on destruction the way the raster kit does:
// the earlier bitmap selected back, the bitmap deleted, then the DC.
class TestSurface {
public:
    enum class Format { Colour, Monochrome };
    TestSurface(Format format, std::int32_t width, std::int32_t height);
    ~TestSurface();
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    gdi::HDC dc() const { return m_dc; }
    gdi::HBITMAP bitmap() const { return m_bitmap; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }

    // Colours row by row; the list holds width x height values.
    void setPixels(const std::vector<gdi::COLORREF>& colours);
    std::vector<gdi::COLORREF> pixels() const;
    // Monochrome pictures as rows of '1' (white) and '0' (black), rows separated by '|'.
    void setBits(std::string_view picture);
    std::string bits() const;

private:
    gdi::HDC m_dc{0};
    gdi::HBITMAP m_bitmap{0};
    gdi::HBITMAP m_oldBitmap{0};
    std::int32_t m_width{0};
    std::int32_t m_height{0};
};

}  // namespace gdi::testing
