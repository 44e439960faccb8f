#pragma once
// What the raster tests share: pictures written as lines of characters, bitmap files and
// pictures made from them, a window DC that records what reaches it, and a fixture that
// proves every test releases all it made.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/blit/Gdi.h"
#include "platform/window/Objects.h"

namespace raster::testing {

// One character a pixel:
//   W white   K black   R red   G green (the ball sheet's key)   B blue   Y yellow
//   S sky blue RGB(24, 186, 239)   C cyan   M magenta   O orange RGB(255, 128, 0)
// Reading a surface gives '?' for any other colour.
using Lines = std::vector<std::string>;

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kBlack = gdi::RGB(0, 0, 0);
constexpr gdi::COLORREF kRed = gdi::RGB(255, 0, 0);
constexpr gdi::COLORREF kGreen = gdi::RGB(0, 255, 0);
constexpr gdi::COLORREF kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::COLORREF kYellow = gdi::RGB(255, 255, 0);
constexpr gdi::COLORREF kSky = gdi::RGB(24, 186, 239);

gdi::COLORREF colourOf(char code);
char codeOf(gdi::COLORREF colour);
std::vector<gdi::COLORREF> toColours(const Lines& lines);
// A block of pixels of dc as lines.
Lines readLines(gdi::HDC dc, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height);
// Lines of one character.
Lines uniform(std::int32_t width, std::int32_t height, char code);

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const;
    // Writes lines as a 24-bit .bmp file; returns its path.
    std::string writeBmp(const std::string& name, const Lines& lines) const;
    std::string writeBmp(const std::string& name, std::int32_t width, std::int32_t height,
                         const std::vector<gdi::COLORREF>& pixels) const;

private:
    std::filesystem::path m_folder;
};

// A picture that owns its bitmap, selected in no DC, as pictures hold theirs.
class OwnedPicture : public platform::Picture {
public:
    // No bitmap: the handle is 0.
    OwnedPicture() = default;
    // A colour bitmap in the display's format.
    static OwnedPicture colour(const Lines& lines);
    // A monochrome bitmap: 'W' is 1, every other character 0.
    static OwnedPicture monochrome(const Lines& lines);
    ~OwnedPicture() override;
    OwnedPicture(OwnedPicture&& other) noexcept;
    OwnedPicture& operator=(OwnedPicture&&) = delete;
    OwnedPicture(const OwnedPicture&) = delete;
    OwnedPicture& operator=(const OwnedPicture&) = delete;

    std::uint32_t Handle() const override { return m_bitmap; }
    // The picture's own pixels, read through a DC made for the purpose.
    Lines lines() const;

private:
    explicit OwnedPicture(gdi::HBITMAP bitmap) : m_bitmap(bitmap) {}

    gdi::HBITMAP m_bitmap{0};
};

using geometry::Rect;

// A window's client area: a colour surface that the test owns, a window DC drawing into it,
// and the list of rectangles that drawing changed. Rectangles clipped to nothing changed
// nothing and are not listed.
class TestWindow : private gdi::DrawListener {
public:
    TestWindow(std::int32_t width, std::int32_t height);
    ~TestWindow() override;
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    gdi::HDC dc() const { return m_dc; }
    const std::vector<Rect>& drawnRects() const { return m_rects; }
    void forgetDrawn() { m_rects.clear(); }
    Lines lines() const;

private:
    void drawn(const Rect& area) override;

    std::int32_t m_width;
    std::int32_t m_height;
    gdi::HBITMAP m_surface{0};
    gdi::HDC m_dc{0};
    std::vector<Rect> m_rects;
};

// Every test that derives from it must leave as many DCs, bitmaps and brushes alive as it
// found. Counted in the constructor and the destructor, so that objects held by a derived
// fixture's members are made after the first count and gone before the second.
class LiveObjectsTest : public ::testing::Test {
protected:
    LiveObjectsTest() : m_liveAtStart(gdi::liveObjectCount()) {}
    ~LiveObjectsTest() override {
        EXPECT_EQ(gdi::liveObjectCount(), m_liveAtStart) << "objects left alive by the test";
    }
    // Objects made since the test began.
    int liveSinceStart() const { return gdi::liveObjectCount() - m_liveAtStart; }

private:
    int m_liveAtStart;
};

}  // namespace raster::testing
