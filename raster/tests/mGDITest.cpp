#include "raster/mGDI.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "RasterTestSupport.h"
#include "raster/SurfaceFaults.h"

namespace {

using mGDI::faults::Call;
using mGDI::faults::ScopedFailure;
using raster::testing::Lines;
using raster::testing::OwnedPicture;

// Handles as a surface's owner holds them; they start as garbage so that a create has to
// overwrite all three.
struct Surface {
    gdi::HDC dc{0xDEAD};
    gdi::HBITMAP bitmap{0xBEEF};
    gdi::HBITMAP oldBitmap{0xF00D};

    void free() { mGDI::FreeDCBitmap(dc, bitmap, oldBitmap); }
};

std::int32_t bitsPerPixel(gdi::HBITMAP bitmap) {
    gdi::BITMAP record{};
    gdi::GetObjectA(bitmap, sizeof record, &record);
    return record.bmBitsPixel;
}

const Lines kImage{"RGB", "WKY"};

enum class Procedure { Create, Load, Copy };

class SurfaceTest : public raster::testing::LiveObjectsTest {
protected:
    // The procedure under test on a 3 x 2 image; Copy takes picture, Load the file at path.
    bool run(Procedure procedure, bool bMemoryDC, Surface& surface, const std::string& path,
             const platform::Picture& picture, std::int32_t width = 3) {
        switch (procedure) {
            case Procedure::Create:
                return mGDI::CreateDCBitmap(bMemoryDC, surface.dc, surface.bitmap,
                                            surface.oldBitmap, width, 2);
            case Procedure::Load:
                return mGDI::LoadDCBitmap(bMemoryDC, path, surface.dc, surface.bitmap,
                                          surface.oldBitmap);
            case Procedure::Copy:
                return mGDI::CopyDCBitmap(bMemoryDC, picture, surface.dc, surface.bitmap,
                                          surface.oldBitmap);
        }
        return false;
    }

    raster::testing::TempFolder m_folder;
    const std::string m_imageFile = m_folder.writeBmp("image.bmp", kImage);
};

// --- What a failed create leaves -------------------------------------------------------------

// What the procedure is given besides its failing call.
enum class Input {
    Usual,                     // the 3 x 2 image file or picture
    MissingFile,               // a path where no file is
    PictureWithoutBitmap,      // handle 0
    PictureSelectedElsewhere,  // its bitmap is held by another DC during the copy
    ZeroWidth,                 // a 0 x 2 surface
};

struct FailureCase {
    const char* name;
    Procedure procedure;
    bool bMemoryDC;
    std::optional<Call> failingCall;  // none: the failure comes from the input
    int callsToPass;
    bool leavesDC;  // the new DC stays, to be released by the owner's next FreeDCBitmap
    Input input = Input::Usual;
};

void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

class SurfaceFailureTest : public SurfaceTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SurfaceFailureTest, LeavesOnlyWhatItsFailingStepMade) {
    const FailureCase& row = GetParam();
    const OwnedPicture picture =
        row.input == Input::PictureWithoutBitmap ? OwnedPicture() : OwnedPicture::colour(kImage);
    const std::string path =
        row.input == Input::MissingFile ? m_folder.path("missing.bmp") : m_imageFile;
    const gdi::HDC otherDC = gdi::CreateCompatibleDC(0);
    const gdi::HGDIOBJ otherOldBitmap = row.input == Input::PictureSelectedElsewhere
                                            ? gdi::SelectObject(otherDC, picture.Handle())
                                            : 0;
    const int liveBefore = gdi::liveObjectCount();

    Surface surface;
    bool result = true;
    {
        std::optional<ScopedFailure> failure;
        if (row.failingCall) failure.emplace(*row.failingCall, row.callsToPass);
        result = run(row.procedure, row.bMemoryDC, surface, path, picture,
                     row.input == Input::ZeroWidth ? 0 : 3);
    }

    EXPECT_FALSE(result);
    EXPECT_EQ(surface.dc != 0, row.leavesDC);
    EXPECT_EQ(surface.bitmap, 0u);
    EXPECT_EQ(surface.oldBitmap, 0u);
    EXPECT_EQ(gdi::liveObjectCount() - liveBefore, row.leavesDC ? 1 : 0);

    surface.free();
    EXPECT_EQ(surface.dc, 0u);
    EXPECT_EQ(gdi::liveObjectCount(), liveBefore);
    if (otherOldBitmap != 0) gdi::SelectObject(otherDC, otherOldBitmap);
    gdi::DeleteDC(otherDC);
    if (row.input != Input::PictureWithoutBitmap) {
        EXPECT_EQ(picture.lines(), kImage) << "the picture is kept";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FailureTable, SurfaceFailureTest,
    ::testing::Values(
        FailureCase{"CreateDCBitmap_DC", Procedure::Create, false, Call::CreateCompatibleDC, 0,
                    false},
        FailureCase{"CreateDCBitmap_DC_Mono", Procedure::Create, true, Call::CreateCompatibleDC, 0,
                    false},
        FailureCase{"CreateDCBitmap_Bitmap", Procedure::Create, false, Call::CreateCompatibleBitmap,
                    0, true},
        FailureCase{"CreateDCBitmap_Bitmap_Mono", Procedure::Create, true,
                    Call::CreateCompatibleBitmap, 0, true},
        FailureCase{"CreateDCBitmap_ZeroWidth", Procedure::Create, false, std::nullopt, 0, true,
                    Input::ZeroWidth},
        FailureCase{"LoadDCBitmap_MissingFile", Procedure::Load, false, std::nullopt, 0, false,
                    Input::MissingFile},
        FailureCase{"LoadDCBitmap_FileLoad", Procedure::Load, true, Call::LoadImage, 0, false},
        // The loaded bitmap is deleted rather than left selected nowhere and owned by nobody.
        FailureCase{"LoadDCBitmap_DC", Procedure::Load, false, Call::CreateCompatibleDC, 0, false},
        FailureCase{"LoadDCBitmap_DC_Mono", Procedure::Load, true, Call::CreateCompatibleDC, 0,
                    false},
        FailureCase{"CopyDCBitmap_TemporaryDC", Procedure::Copy, false, Call::CreateCompatibleDC, 0,
                    false},
        // The temporary DC holding the picture's bitmap is still given up and deleted.
        FailureCase{"CopyDCBitmap_NewDC", Procedure::Copy, false, Call::CreateCompatibleDC, 1,
                    false},
        FailureCase{"CopyDCBitmap_NewDC_Mono", Procedure::Copy, true, Call::CreateCompatibleDC, 1,
                    false},
        FailureCase{"CopyDCBitmap_Bitmap", Procedure::Copy, false, Call::CreateCompatibleBitmap, 0,
                    true},
        FailureCase{"CopyDCBitmap_Bitmap_Mono", Procedure::Copy, true, Call::CreateCompatibleBitmap,
                    0, true},
        // Nothing to copy from: refused before a surface of undefined pixels is made.
        FailureCase{"CopyDCBitmap_PictureWithoutBitmap", Procedure::Copy, false, std::nullopt, 0,
                    false, Input::PictureWithoutBitmap},
        FailureCase{"CopyDCBitmap_PictureSelectedElsewhere", Procedure::Copy, false, std::nullopt,
                    0, false, Input::PictureSelectedElsewhere},
        FailureCase{"CopyDCBitmap_PictureSelectedElsewhere_Mono", Procedure::Copy, true,
                    std::nullopt, 0, false, Input::PictureSelectedElsewhere}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// --- Formats and contents of complete surfaces ------------------------------------------------

struct FormatCase {
    const char* name;
    Procedure procedure;
    bool bMemoryDC;
    bool monochromePicture;
    std::int32_t bits;  // bits per pixel of the surface's bitmap
    Lines pixels;       // the surface's contents; empty where they are undefined
};

void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.name;
}

class SurfaceFormatTest : public SurfaceTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SurfaceFormatTest, TakesTheFormatOfItsReferenceDevice) {
    const FormatCase& row = GetParam();
    const OwnedPicture picture =
        row.monochromePicture ? OwnedPicture::monochrome(kImage) : OwnedPicture::colour(kImage);
    const Lines pictureBefore = picture.lines();
    const int liveBefore = gdi::liveObjectCount();

    Surface surface;
    ASSERT_TRUE(run(row.procedure, row.bMemoryDC, surface, m_imageFile, picture));
    EXPECT_NE(surface.dc, 0u);
    EXPECT_NE(surface.bitmap, 0u);
    EXPECT_NE(surface.oldBitmap, 0u);
    EXPECT_NE(surface.oldBitmap, surface.bitmap);
    EXPECT_EQ(gdi::liveObjectCount() - liveBefore, 2);
    EXPECT_EQ(bitsPerPixel(surface.bitmap), row.bits);
    if (!row.pixels.empty()) {
        EXPECT_EQ(raster::testing::readLines(surface.dc, 0, 0, 3, 2), row.pixels);
    }

    surface.free();
    EXPECT_EQ(gdi::liveObjectCount(), liveBefore);
    EXPECT_EQ(picture.lines(), pictureBefore) << "the picture keeps its bitmap";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SurfaceFormatTest,
    ::testing::Values(
        FormatCase{"CreateColour", Procedure::Create, false, false, 32, {}},
        // Monochrome even though the screen has colour.
        FormatCase{"CreateMono", Procedure::Create, true, false, 1, {}},
        FormatCase{"LoadColour", Procedure::Load, false, false, 32, kImage},
        // A loaded bitmap has the display's format whatever the reference.
        FormatCase{"LoadMono", Procedure::Load, true, false, 32, kImage},
        FormatCase{"CopyColourPictureToColour", Procedure::Copy, false, false, 32, kImage},
        FormatCase{"CopyColourPictureKeepingFormat", Procedure::Copy, true, false, 32, kImage},
        FormatCase{"CopyMonoPictureKeepingFormat", Procedure::Copy, true, true, 1, {"KKK", "WKK"}},
        // Against the new DC's white background and black text colour.
        FormatCase{"CopyMonoPictureToColour", Procedure::Copy, false, true, 32, {"KKK", "WKK"}}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// --- Releasing ----------------------------------------------------------------------------------

TEST_F(SurfaceTest, FreeingReleasesBothAndLeavesTheOldBitmapHandleAlone) {
    Surface surface;
    ASSERT_TRUE(mGDI::CreateDCBitmap(false, surface.dc, surface.bitmap, surface.oldBitmap, 4, 4));
    const gdi::HBITMAP oldBitmap = surface.oldBitmap;

    surface.free();
    EXPECT_EQ(surface.dc, 0u);
    EXPECT_EQ(surface.bitmap, 0u);
    EXPECT_EQ(surface.oldBitmap, oldBitmap);
    EXPECT_EQ(liveSinceStart(), 0);

    surface.free();  // the second call finds no DC and does nothing
    EXPECT_EQ(surface.dc, 0u);
    EXPECT_EQ(surface.bitmap, 0u);
    EXPECT_EQ(liveSinceStart(), 0);
}

TEST_F(SurfaceTest, FreeingAnAbsentSurfaceChangesNothing) {
    // A bitmap whose DC is 0 is left as it is, handle and object alike.
    const OwnedPicture picture = OwnedPicture::colour(kImage);
    gdi::HDC dc = 0;
    gdi::HBITMAP bitmap = picture.Handle();
    mGDI::FreeDCBitmap(dc, bitmap, 0);
    EXPECT_EQ(dc, 0u);
    EXPECT_EQ(bitmap, picture.Handle());
    EXPECT_EQ(picture.lines(), kImage);
}

}  // namespace
