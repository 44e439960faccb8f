/*
 * Builds the blit tests' inputs and reads their results back: headers of bitmap files, names for
 * test cases, and small memory surfaces. A surface makes its DC and bitmap in the constructor,
 * writes and reads pixels through that DC, and gives both objects back in the destructor. Colour
 * lists and text pictures both run row by row from y = 0, so what is written can be compared
 * directly with what is read.
 */
#include "platform/blit/tests/BlitTestSupport.h"

#include <algorithm>
#include <cctype>

namespace gdi::testing {

void putU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
}

Bytes bitmapFile(std::int32_t width, std::int32_t height, std::uint32_t headerSize,
                 std::size_t size) {
    // The height field ends at byte 26, so the buffer is at least that long while the fields are
    // written. The resize below then cuts it to size, which lets a test ask for a file that ends
    // inside its headers.
    Bytes bytes(std::max<std::size_t>(size, 26), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    putU32(bytes, 2, std::uint32_t(size));
    putU32(bytes, 10, 14 + headerSize);
    putU32(bytes, 14, headerSize);
    putU32(bytes, 18, std::uint32_t(width));
    putU32(bytes, 22, std::uint32_t(height));
    bytes.resize(size);
    return bytes;
}

std::string caseName(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (const char character : words) {
        if (std::isalnum(static_cast<unsigned char>(character)) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(character)))
                          : character;
        wordStart = false;
    }
    return name;
}

TestSurface::TestSurface(Format format, std::int32_t width, std::int32_t height)
    : m_width(width), m_height(height) {
    const gdi::HWND desktop = gdi::GetDesktopWindow();
    const gdi::HDC screen = gdi::GetDC(desktop);
    m_dc = gdi::CreateCompatibleDC(screen);
    // A new memory DC holds a monochrome bitmap, so a bitmap compatible with it is monochrome too,
    // while the screen gives a colour one. This has to come before m_bitmap is selected.
    m_bitmap = gdi::CreateCompatibleBitmap(format == Format::Colour ? screen : m_dc, width, height);
    m_oldBitmap = gdi::SelectObject(m_dc, m_bitmap);
    gdi::ReleaseDC(desktop, screen);
    EXPECT_NE(m_dc, 0u);
    EXPECT_NE(m_bitmap, 0u);
    EXPECT_NE(m_oldBitmap, 0u);
}

TestSurface::~TestSurface() {
    gdi::SelectObject(m_dc, m_oldBitmap);
    EXPECT_TRUE(gdi::DeleteObject(m_bitmap));
    EXPECT_TRUE(gdi::DeleteDC(m_dc));
}

void TestSurface::setPixels(const std::vector<gdi::COLORREF>& colours) {
    // A wrong count leaves only this function, before any pixel is written; the calling test runs
    // on.
    ASSERT_EQ(colours.size(), std::size_t(m_width) * m_height);
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) {
            gdi::SetPixel(m_dc, x, y, colours[std::size_t(y) * m_width + x]);
        }
    }
}

std::vector<gdi::COLORREF> TestSurface::pixels() const {
    std::vector<gdi::COLORREF> colours;
    for (std::int32_t y = 0; y < m_height; ++y) {
        for (std::int32_t x = 0; x < m_width; ++x) colours.push_back(gdi::GetPixel(m_dc, x, y));
    }
    return colours;
}

void TestSurface::setBits(std::string_view picture) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    for (const char c : picture) {
        if (c == '|') {
            ++y;
            x = 0;
            continue;
        }
        // Anything but '1' and '|' paints black, and pixels that a short row does not reach keep
        // their colour.
        gdi::SetPixel(m_dc, x++, y, c == '1' ? kWhite : kBlack);
    }
}

std::string TestSurface::bits() const {
    std::string picture;
    for (std::int32_t y = 0; y < m_height; ++y) {
        if (y > 0) picture += '|';
        for (std::int32_t x = 0; x < m_width; ++x) {
            const gdi::COLORREF colour = gdi::GetPixel(m_dc, x, y);
            // Any third colour shows as '?', so it cannot pass for black or white in a comparison.
            picture += colour == kWhite ? '1' : colour == kBlack ? '0' : '?';
        }
    }
    return picture;
}

}  // namespace gdi::testing
