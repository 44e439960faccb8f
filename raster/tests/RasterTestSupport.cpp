/*
 * Turns lines of letters into bitmaps, files and pictures, and turns drawn pixels back into
 * letters, so that tests can compare images as text. One table of letters and colours serves both
 * directions. Pictures are painted and read through short-lived memory DCs that put the previous
 * bitmap back before they go, which leaves the picture's bitmap free to be selected elsewhere. The
 * test window instead reads its surface's pixels directly, while its DC reports drawing to it as
 * rectangles.
 */
#include "RasterTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "platform/bmp/BmpWriter.h"

namespace raster::testing {

namespace {

struct Code {
    char code;
    gdi::COLORREF colour;
};

// Searched by letter and by colour, first match winning, so both must stay unique for a picture to
// read back as it was written.
constexpr std::array<Code, 10> kCodes{{
    {'W', kWhite},
    {'K', kBlack},
    {'R', kRed},
    {'G', kGreen},
    {'B', kBlue},
    {'Y', kYellow},
    {'S', kSky},
    {'C', gdi::RGB(0, 255, 255)},
    {'M', gdi::RGB(255, 0, 255)},
    {'O', gdi::RGB(255, 128, 0)},
}};

// Also the shape check: an empty picture or lines of unequal length throw here, before the width
// is used to index or to size anything.
std::int32_t widthOf(const Lines& lines) {
    if (lines.empty() || lines.front().empty()) throw std::invalid_argument("empty picture");
    for (const std::string& line : lines) {
        if (line.size() != lines.front().size()) throw std::invalid_argument("ragged picture");
    }
    return static_cast<std::int32_t>(lines.front().size());
}

std::int32_t heightOf(const Lines& lines) {
    return static_cast<std::int32_t>(lines.size());
}

// Draws lines into a bitmap selected in no DC, through a DC made for the purpose.
void paintBitmap(gdi::HBITMAP bitmap, const Lines& lines) {
    // A bitmap can be selected into only one DC at a time, so the old one is selected back before
    // this DC is deleted. The bitmap must be at least as large as lines.
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ oldBitmap = gdi::SelectObject(dc, bitmap);
    for (std::int32_t y = 0; y < heightOf(lines); ++y) {
        for (std::int32_t x = 0; x < widthOf(lines); ++x) {
            gdi::SetPixel(dc, x, y, colourOf(lines[static_cast<std::size_t>(y)][x]));
        }
    }
    gdi::SelectObject(dc, oldBitmap);
    gdi::DeleteDC(dc);
}

}  // namespace

gdi::COLORREF colourOf(char code) {
    for (const Code& entry : kCodes) {
        if (entry.code == code) return entry.colour;
    }
    throw std::invalid_argument(std::string("no colour for '") + code + "'");
}

// An unlisted colour gives '?' instead of throwing, so a comparison fails with a readable picture.
// GetPixel's 0xFFFFFFFF for a point outside the surface ends up as '?' too.
char codeOf(gdi::COLORREF colour) {
    for (const Code& entry : kCodes) {
        if (entry.colour == colour) return entry.code;
    }
    return '?';
}

std::vector<gdi::COLORREF> toColours(const Lines& lines) {
    std::vector<gdi::COLORREF> colours;
    colours.reserve(static_cast<std::size_t>(widthOf(lines) * heightOf(lines)));
    for (const std::string& line : lines) {
        for (char code : line) colours.push_back(colourOf(code));
    }
    return colours;
}

// left and top are positions in dc, but the result starts at index 0: the pixel at (left, top)
// becomes the first character of the first line.
Lines readLines(gdi::HDC dc, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height) {
    Lines lines;
    for (std::int32_t y = top; y < top + height; ++y) {
        std::string line;
        for (std::int32_t x = left; x < left + width; ++x) line += codeOf(gdi::GetPixel(dc, x, y));
        lines.push_back(std::move(line));
    }
    return lines;
}

Lines uniform(std::int32_t width, std::int32_t height, char code) {
    return Lines(static_cast<std::size_t>(height),
                 std::string(static_cast<std::size_t>(width), code));
}

TempFolder::TempFolder() {
    static int made = 0;
    // Process id and running count keep folders apart, both between test programs running at once
    // and between fixtures within one.
    m_folder = std::filesystem::temp_directory_path() /
               ("moravel-raster-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    // Process ids are reused, so a folder of the same name may remain from a run that ended early;
    // its files must not leak into this test.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which inside a
    // destructor would end the program.
    std::filesystem::remove_all(m_folder, ignored);
}

std::string TempFolder::path(const std::string& name) const {
    return (m_folder / name).string();
}

std::string TempFolder::writeBmp(const std::string& name, const Lines& lines) const {
    return writeBmp(name, widthOf(lines), heightOf(lines), toColours(lines));
}

std::string TempFolder::writeBmp(const std::string& name, std::int32_t width, std::int32_t height,
                                 const std::vector<gdi::COLORREF>& pixels) const {
    std::vector<bmp::Rgb> rgb;
    rgb.reserve(pixels.size());
    for (const gdi::COLORREF colour : pixels) {
        // Rgb is filled by position, red first, whereas a COLORREF keeps red in its lowest byte:
        // 0x000000FF becomes {255, 0, 0}.
        rgb.push_back({static_cast<std::uint8_t>(gdi::GetRValue(colour)),
                       static_cast<std::uint8_t>(gdi::GetGValue(colour)),
                       static_cast<std::uint8_t>(gdi::GetBValue(colour))});
    }
    std::string file = path(name);
    if (!bmp::writeFile(file, bmp::encode(width, height, rgb))) {
        throw std::runtime_error("cannot write " + file);
    }
    return file;
}

OwnedPicture OwnedPicture::colour(const Lines& lines) {
    const gdi::HWND desktop = gdi::GetDesktopWindow();
    const gdi::HDC screen = gdi::GetDC(desktop);
    const gdi::HBITMAP bitmap =
        gdi::CreateCompatibleBitmap(screen, widthOf(lines), heightOf(lines));
    // The screen DC only lends its colour format; the new bitmap does not depend on it, so it can
    // be released before painting.
    gdi::ReleaseDC(desktop, screen);
    paintBitmap(bitmap, lines);
    return OwnedPicture(bitmap);
}

OwnedPicture OwnedPicture::monochrome(const Lines& lines) {
    // A fresh memory DC holds a monochrome bitmap, so its compatible bitmaps are monochrome.
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, widthOf(lines), heightOf(lines));
    gdi::DeleteDC(dc);
    // Reducing the letters to white and black first means no colour has to be converted to one
    // bit: "WRKG" is painted as "WKKK". Letters missing from the table are accepted here for the
    // same reason, as black.
    Lines bits = lines;
    for (std::string& line : bits) {
        for (char& code : line) code = code == 'W' ? 'W' : 'K';
    }
    paintBitmap(bitmap, bits);
    return OwnedPicture(bitmap);
}

OwnedPicture::~OwnedPicture() {
    if (m_bitmap != 0) gdi::DeleteObject(m_bitmap);
}

// The source is left with handle 0, so its destructor deletes nothing and the bitmap keeps a
// single owner.
OwnedPicture::OwnedPicture(OwnedPicture&& other) noexcept
    : m_bitmap(std::exchange(other.m_bitmap, 0)) {}

Lines OwnedPicture::lines() const {
    const gdi::BITMAP record = [this] {
        // Zeroed first, so that without a bitmap to describe the size stays 0 x 0 and the result
        // has no lines.
        gdi::BITMAP bitmapRecord{};
        gdi::GetObjectA(m_bitmap, sizeof bitmapRecord, &bitmapRecord);
        return bitmapRecord;
    }();
    const gdi::HDC dc = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ oldBitmap = gdi::SelectObject(dc, m_bitmap);
    Lines result = readLines(dc, 0, 0, record.bmWidth, record.bmHeight);
    gdi::SelectObject(dc, oldBitmap);
    gdi::DeleteDC(dc);
    return result;
}

TestWindow::TestWindow(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {
    const gdi::HWND desktop = gdi::GetDesktopWindow();
    const gdi::HDC screen = gdi::GetDC(desktop);
    m_surface = gdi::CreateCompatibleBitmap(screen, width, height);
    gdi::ReleaseDC(desktop, screen);
    // The surface is blackened through its pixels before the window DC exists, so this fill is not
    // recorded as drawing. Rows are stride pixels apart, which need not equal the width.
    const gdi::PixelView view = gdi::colourPixels(m_surface);
    for (std::int32_t y = 0; y < view.height; ++y) {
        std::fill_n(view.pixels + y * view.stride, view.width, 0x000000u);  // black
    }
    m_dc = gdi::CreateWindowDC(m_surface, this);
    gdi::SetWindowDCClip(m_dc, width, height);
}

TestWindow::~TestWindow() {
    // The DC draws into the surface and reports to this object, so it goes first.
    gdi::DeleteDC(m_dc);
    gdi::DeleteObject(m_surface);
}

Lines TestWindow::lines() const {
    const gdi::PixelView view = gdi::colourPixels(m_surface);
    Lines result;
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::string line;
        for (std::int32_t x = 0; x < m_width; ++x) {
            // The surface holds 0x00RRGGBB; codes are looked up by COLORREF, 0x00BBGGRR.
            const std::uint32_t pixel = view.pixels[y * view.stride + x];
            // Red is stored as 0x00FF0000; its channels are 255, 0, 0, and RGB makes 0x000000FF of
            // them, which the table knows as 'R'.
            line += codeOf(gdi::RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF));
        }
        result.push_back(std::move(line));
    }
    return result;
}

void TestWindow::drawn(const Rect& area) {
    if (!area.empty()) m_rects.push_back(area);
}

}  // namespace raster::testing
