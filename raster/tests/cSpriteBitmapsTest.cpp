/*
 * Creates sprite sheets from tiny BMP files and pictures, draws one cell onto a fresh destination
 * bitmap and compares the pixels read back with expected rows of colour letters. The expected rows
 * mostly travel in parameter structs, so one test body covers many cases and both settings of the
 * build surface flag. The later tests inject failures or refuse arguments and then compare the
 * number of live GDI objects, which shows what a create released or left behind. Those counts
 * depend on scope: a sheet must be gone before the final count is taken.
 */
#include "raster/cSpriteBitmaps.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "RasterTestSupport.h"
#include "raster/SurfaceFaults.h"
#include "raster/cBitmap.h"

namespace {

using mGDI::faults::Call;
using mGDI::faults::ScopedFailure;
using raster::testing::Lines;
using raster::testing::OwnedPicture;

// White and green pixels side by side, so that a key of either colour shows what it does to
// the other.
const Lines kSheet{"RGWB", "GGRW"};

// A destination with white background and black text colours, as memory DCs have.
void makeDestination(cBitmap& destination, std::int32_t width, std::int32_t height,
                     gdi::COLORREF colour = raster::testing::kYellow) {
    // ASSERT_TRUE needs a function returning void, which is why the destination is an out
    // parameter. Its failure leaves only this helper; the calling function carries on.
    ASSERT_TRUE(destination.CreateAtSize(width, height));
    destination.SetColor(colour);
}

// Gives the tests below the live object count and a ready 4 x 2 sheet on disk. The two static
// helpers draw onto a new destination per call, so pixels from one draw cannot hide a mistake in
// the next.
class cSpriteBitmapsTest : public raster::testing::LiveObjectsTest {
protected:
    // Reads back the whole destination and not just the cell, so a pixel changed outside the cell
    // also fails the comparison. The yellow background shows wherever the mask lets it through.
    static Lines transparentDrawn(cSpriteBitmaps& sheet, std::int32_t width, std::int32_t height,
                                  std::int32_t lX, std::int32_t lY, std::int32_t lCell,
                                  bool bUseBuildDC) {
        cBitmap destination;
        makeDestination(destination, width, height);
        sheet.TransparentDraw(destination.hdc(), lX, lY, lCell, bUseBuildDC);
        return raster::testing::readLines(destination.hdc(), 0, 0, width, height);
    }

    // Shows the sheet's stored pixels, white ones included, because this path applies no mask. The
    // tests use it to see whether a create recoloured the sheet.
    static Lines directDrawn(cSpriteBitmaps& sheet, std::int32_t width, std::int32_t height,
                             std::int32_t lX, std::int32_t lY, std::int32_t lCell) {
        cBitmap destination;
        makeDestination(destination, width, height);
        sheet.DirectBltSprite(destination.hdc(), lX, lY, lCell);
        return raster::testing::readLines(destination.hdc(), 0, 0, width, height);
    }

    // Must stay declared before m_sheetFile, whose initialiser writes into this folder; members
    // are initialised in order of declaration.
    raster::testing::TempFolder m_folder;
    const std::string m_sheetFile = m_folder.writeBmp("sheet.bmp", kSheet);
};

// --- Masks ------------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    // Chooses the create function under test: true for CreateFromPicture, false for
    // CreateFromFile. Both must give the same pixels for the same key.
    bool fromPicture;
    gdi::COLORREF key;
    Lines sheetAfterCreate;  // as DirectBltSprite shows it
    Lines drawnOnYellow;     // as TransparentDraw leaves a yellow destination
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase. Failure messages then show the row's name in place of raw bytes.
void PrintTo(const KeyCase& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class KeyColourTest : public cSpriteBitmapsTest, public ::testing::WithParamInterface<KeyCase> {};

// Checks the sheet first and the masked drawing second, so a failure tells whether the recolouring
// or the mask is wrong. With the green key the top row RGWB is stored as RWWB and drawn as RYWB:
// the second pixel is now white and transparent, the third is white and opaque.
TEST_P(KeyColourTest, MaskIsBuiltFromTheKeyColour) {
    const KeyCase& row = GetParam();
    const OwnedPicture picture = OwnedPicture::colour(kSheet);
    cSpriteBitmaps sheet;
    // Both branches pass 1 x 1 counts, so cell 1 is the whole 4 x 2 picture. In the picture branch
    // the null mask pointer means that the mask is derived from the key.
    ASSERT_TRUE(row.fromPicture ? sheet.CreateFromPicture(picture, 1, 1, nullptr, row.key)
                                : sheet.CreateFromFile(m_sheetFile, 1, 1, "", row.key));
    EXPECT_EQ(sheet.CellWidth(), 4);
    EXPECT_EQ(sheet.CellHeight(), 2);

    EXPECT_EQ(directDrawn(sheet, 4, 2, 0, 0, 1), row.sheetAfterCreate);
    EXPECT_EQ(transparentDrawn(sheet, 4, 2, 0, 0, 1, true), row.drawnOnYellow);
    EXPECT_EQ(transparentDrawn(sheet, 4, 2, 0, 0, 1, false), row.drawnOnYellow);
    // The green key whitens pixels, and this must happen in the sheet's own copy and not in the
    // caller's picture.
    EXPECT_EQ(picture.lines(), kSheet) << "the picture is not altered";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyColourTest,
    ::testing::Values(
        // The sheet is unchanged; every white pixel is transparent.
        KeyCase{"WhiteFromFile", false, raster::testing::kWhite, kSheet, {"RGYB", "GGRY"}},
        KeyCase{"WhiteFromPicture", true, raster::testing::kWhite, kSheet, {"RGYB", "GGRY"}},
        // Green turns white in the sheet and transparent; what was white stays opaque white.
        KeyCase{
            "GreenFromFile", false, raster::testing::kGreen, {"RWWB", "WWRW"}, {"RYWB", "YYRW"}},
        KeyCase{
            "GreenFromPicture", true, raster::testing::kGreen, {"RWWB", "WWRW"}, {"RYWB", "YYRW"}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A given mask is white where opaque; the sheet, white where transparent, is left as it is
// even though a key colour is passed.
const Lines kMaskedSheet{"RWGB"};
// The black second pixel lies over the white one in the sheet, so that is the only place where the
// destination shows through.
const Lines kMask{"WKWW"};
// The G at x = 2 is the telling pixel: had the green key been applied on top of the mask, it would
// have become transparent and read Y.
const Lines kMaskedOnYellow{"RYGB"};

// The direct draw must still show the green pixel, since a key that reached the sheet would have
// turned it white. The two transparent draws then show that the mask file alone decides what is
// opaque.
TEST_F(cSpriteBitmapsTest, MaskFileIsUsedUnchanged) {
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(m_folder.writeBmp("masked.bmp", kMaskedSheet), 1, 1,
                                     m_folder.writeBmp("mask.bmp", kMask),
                                     raster::testing::kGreen));
    EXPECT_EQ(directDrawn(sheet, 4, 1, 0, 0, 1), kMaskedSheet);
    EXPECT_EQ(transparentDrawn(sheet, 4, 1, 0, 0, 1, true), kMaskedOnYellow);
    EXPECT_EQ(transparentDrawn(sheet, 4, 1, 0, 0, 1, false), kMaskedOnYellow);
}

// The parameter tells whether the mask picture is monochrome (true) or colour (false).
class MaskPictureTest : public cSpriteBitmapsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MaskPictureTest, IsUsedUnchanged) {
    const bool monochrome = GetParam();
    const OwnedPicture picture = OwnedPicture::colour(kMaskedSheet);
    // Either kind of picture carries the same letters, so the expected results below need no
    // branch.
    const OwnedPicture mask =
        monochrome ? OwnedPicture::monochrome(kMask) : OwnedPicture::colour(kMask);
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromPicture(picture, 1, 1, &mask, raster::testing::kGreen));
    EXPECT_EQ(directDrawn(sheet, 4, 1, 0, 0, 1), kMaskedSheet);
    EXPECT_EQ(transparentDrawn(sheet, 4, 1, 0, 0, 1, true), kMaskedOnYellow);
    EXPECT_EQ(transparentDrawn(sheet, 4, 1, 0, 0, 1, false), kMaskedOnYellow);
    if (monochrome) {
        EXPECT_EQ(mask.lines(), kMask);  // the monochrome picture is still what it was
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskPictureTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "MonochromeMask" : "ColourMask");
});

// --- Cells ------------------------------------------------------------------------------------

// A 100 x 40 sheet of 3 x 2 cells of 33 x 20, each cell one colour:
//   R G B    and the rightmost column, x = 99, orange: it belongs to no cell.
//   Y C M    Rows from y = 40 on, if any, are orange too.
std::vector<gdi::COLORREF> cellSheet(std::int32_t height) {
    // Indexed by row and then column, in the order in which the cells are numbered: codes[1][0],
    // Y, is cell 4.
    const char codes[2][3] = {{'R', 'G', 'B'}, {'Y', 'C', 'M'}};
    std::vector<gdi::COLORREF> pixels;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < 100; ++x) {
            // Guards the index as well as choosing the colour: x = 99 would give column 99 / 33 =
            // 3 and y = 40 row 40 / 20 = 2, both one past the end of codes. The conditional below
            // evaluates the lookup only when this is true.
            const bool inCells = x < 99 && y < 40;
            pixels.push_back(raster::testing::colourOf(inCells ? codes[y / 20][x / 33] : 'O'));
        }
    }
    return pixels;
}

// A 35 x 22 black destination with the 33 x 20 block at (1, 1) of the given character; ' '
// leaves it black.
Lines cellDrawn(char code, std::int32_t rows = 20) {
    // The destination is two pixels wider and higher than a cell, which leaves a black frame one
    // pixel thick around the block. A cell drawn too large or one pixel off disturbs that frame.
    Lines lines = raster::testing::uniform(35, 22, 'K');
    if (code == ' ') return lines;
    // Rows run from 1 because the block starts at y = 1. At most 21 rows fit, as the last index of
    // the 22 lines is 21.
    for (std::int32_t y = 1; y <= rows; ++y) {
        lines[static_cast<std::size_t>(y)].replace(1, 33, 33, code);
    }
    return lines;
}

struct CellCase {
    const char* name;
    // Counted from 1, row by row. Values below 1 or above 6 are passed on purpose, to show that a
    // cell outside the sheet is ignored.
    std::int32_t lCell;
    char drawn;  // ' ': the cell's corner lies outside the sheet and nothing is drawn
};

void PrintTo(const CellCase& row, std::ostream* out) {
    *out << row.name;
}

// The three routes by which a cell can reach a destination. They share their expectations, because
// the sheets used with them contain no white pixel that a mask would make transparent.
enum class Way { Direct, ThroughBuildSurface, Straight };
constexpr Way kWays[] = {Way::Direct, Way::ThroughBuildSurface, Way::Straight};

// The result becomes part of a test name, where GoogleTest accepts only letters, digits and
// underscores, so the strings hold no spaces.
const char* nameOf(Way way) {
    switch (way) {
        case Way::Direct:
            return "DirectBltSprite";
        case Way::ThroughBuildSurface:
            return "TransparentDrawThroughTheBuildSurface";
        case Way::Straight:
            return "TransparentDrawStraight";
    }
    // Reached only by a value that is none of the enumerators; it gives the function a result on
    // that path too.
    return "";
}

void PrintTo(Way way, std::ostream* out) {
    *out << nameOf(way);
}

std::string wayName(const ::testing::TestParamInfo<Way>& info) {
    return nameOf(info.param);
}

// The cell drawn at (1, 1) onto a black 35 x 22 destination.
Lines cellDrawnBy(Way way, cSpriteBitmaps& sheet, std::int32_t lCell) {
    // Black matches the background that cellDrawn builds. The offset (1, 1) and the size 35 x 22
    // must also agree with that function, or the comparisons fail for a reason unrelated to the
    // sheet.
    cBitmap destination;
    makeDestination(destination, 35, 22, raster::testing::kBlack);
    switch (way) {
        case Way::Direct:
            sheet.DirectBltSprite(destination.hdc(), 1, 1, lCell);
            break;
        case Way::ThroughBuildSurface:
            sheet.TransparentDraw(destination.hdc(), 1, 1, lCell, true);
            break;
        case Way::Straight:
            sheet.TransparentDraw(destination.hdc(), 1, 1, lCell, false);
            break;
    }
    return raster::testing::readLines(destination.hdc(), 0, 0, 35, 22);
}

// Pairs a cell number with a route, so that a numbering mistake in just one drawing function is
// reported under that function's name.
class CellTest : public cSpriteBitmapsTest,
                 public ::testing::WithParamInterface<std::tuple<CellCase, Way>> {};

TEST_P(CellTest, CellsCountFromOneRowByRow) {
    const auto& [row, way] = GetParam();
    cSpriteBitmaps sheet;
    // The division drops the remainder: 100 / 3 gives 33 and leaves column 99 over, while 40 / 2
    // gives exactly 20.
    ASSERT_TRUE(sheet.CreateFromFile(m_folder.writeBmp("cells.bmp", 100, 40, cellSheet(40)), 3, 2));
    EXPECT_EQ(sheet.CellWidth(), 33);
    EXPECT_EQ(sheet.CellHeight(), 20);
    EXPECT_EQ(cellDrawnBy(way, sheet, row.lCell), cellDrawn(row.drawn));
}

// Nine cells times three routes make 27 tests. The four valid numbers are the ends of both rows,
// where an error in the wrap from cell 3 to cell 4 would show; the other five have their corner
// outside the sheet on the left, above or below.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTest,
    ::testing::Combine(::testing::Values(CellCase{"First", 1, 'R'},
                                         CellCase{"EndOfFirstRow", 3, 'B'},
                                         CellCase{"StartOfSecondRow", 4, 'Y'},
                                         CellCase{"Last", 6, 'M'},
                                         CellCase{"ZeroLeftOfTheSheet", 0, ' '},
                                         CellCase{"NegativeLeftOfTheSheet", -1, ' '},
                                         CellCase{"NegativeAboveTheSheet", -3, ' '},
                                         CellCase{"BeyondTheLastBelowTheSheet", 7, ' '},
                                         CellCase{"FarBeyondTheLast", 100, ' '}),
                       ::testing::ValuesIn(kWays)),
    [](const auto& info) {
        // Both halves are needed to keep the names unique, as in Last_DirectBltSprite.
        return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
    });

// Covers a number past the last cell whose corner still lies inside the sheet. It is drawn as far
// as pixels exist, unlike cell 7 of the 40-row sheet, which draws nothing.
class CellBelowTheLastTest : public cSpriteBitmapsTest,
                             public ::testing::WithParamInterface<Way> {};

// 41 rows: cell 7's corner (0, 40) leaves one row of the sheet below the cells.
TEST_P(CellBelowTheLastTest, DrawsOnlyTheRowsInsideTheSheet) {
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(m_folder.writeBmp("cells.bmp", 100, 41, cellSheet(41)), 3, 2));
    // 41 / 2 still gives 20, so the extra row joins no cell. The expected picture rests on this
    // height, hence the fatal check.
    ASSERT_EQ(sheet.CellHeight(), 20);
    // Only y = 40 exists below the corner, so one orange row appears at y = 1 of the destination
    // and the other 19 rows of the block stay black.
    EXPECT_EQ(cellDrawnBy(GetParam(), sheet, 7), cellDrawn('O', 1));
}

INSTANTIATE_TEST_SUITE_P(Cells, CellBelowTheLastTest, ::testing::ValuesIn(kWays), wayName);

// --- Drawing ----------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    // The destination position of the cell's top left corner. It may be negative or past the edge,
    // in which case the drawing is clipped.
    std::int32_t lX;
    std::int32_t lY;
    Lines expected;  // on a 5 x 4 yellow destination
};

void PrintTo(const PlaceCase& row, std::ostream* out) {
    *out << row.name;
}

class BuildSurfaceTest : public cSpriteBitmapsTest,
                         public ::testing::WithParamInterface<PlaceCase> {};

// Draws the same cell at the same place with the flag on and off and holds both against one
// expected picture, so the flag cannot change a pixel, not even where the cell is clipped.
TEST_P(BuildSurfaceTest, ChangesNothingButTheNumberOfCopies) {
    const PlaceCase& place = GetParam();
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(m_sheetFile, 1, 1, "", raster::testing::kGreen));
    EXPECT_EQ(transparentDrawn(sheet, 5, 4, place.lX, place.lY, 1, true), place.expected);
    EXPECT_EQ(transparentDrawn(sheet, 5, 4, place.lX, place.lY, 1, false), place.expected);
}

// The visible cell is RYWB over YYRW. At (2, 1) only three columns fit, which gives YYRYW and
// YYYYR; at (-1, -1) the top row and left column are lost and YRW remains in the corner. At x = 5
// the cell starts just past the last column and nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Drawing, BuildSurfaceTest,
    ::testing::Values(PlaceCase{"AtTheCorner", 0, 0, {"RYWBY", "YYRWY", "YYYYY", "YYYYY"}},
                      PlaceCase{"Inside", 2, 1, {"YYYYY", "YYRYW", "YYYYR", "YYYYY"}},
                      PlaceCase{"AboveLeft", -1, -1, {"YRWYY", "YYYYY", "YYYYY", "YYYYY"}},
                      PlaceCase{"BelowRight", 3, 3, {"YYYYY", "YYYYY", "YYYYY", "YYYRY"}},
                      PlaceCase{"PastTheRight", 5, 0, raster::testing::uniform(5, 4, 'Y')}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Creating again and failing ---------------------------------------------------------------

TEST_F(cSpriteBitmapsTest, SecondCreateReleasesTheFirst) {
    // Differs from the first sheet in size and colour, so neither an old dimension nor an old
    // pixel can pass for the new one.
    const Lines otherSheet{"BBB", "BBB", "BBB"};
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(m_sheetFile, 1, 1, "", raster::testing::kGreen));
    const int liveWithOne = liveSinceStart();
    EXPECT_EQ(liveWithOne, 6) << "sheet, mask and build surface: a DC and a bitmap each";

    ASSERT_TRUE(sheet.CreateFromFile(m_folder.writeBmp("other.bmp", otherSheet), 1, 1));
    // An equal count means that the first six objects were released; had they been kept, twelve
    // would be alive.
    EXPECT_EQ(liveSinceStart(), liveWithOne);
    EXPECT_EQ(sheet.CellWidth(), 3);
    EXPECT_EQ(directDrawn(sheet, 3, 3, 0, 0, 1), otherSheet);

    // A create whose sheet is missing has released all of the second one.
    EXPECT_FALSE(sheet.CreateFromFile(m_folder.path("missing.bmp"), 1, 1));
    // The old sheet is released before the new file proves loadable, so a failed create does not
    // bring the earlier sheet back.
    EXPECT_EQ(liveSinceStart(), 0);
    EXPECT_EQ(sheet.CellWidth(), 3) << "sizes keep the earlier values";
    // The destination stays yellow: with no sheet held the draw is ignored, although the cell size
    // still reads 3.
    EXPECT_EQ(directDrawn(sheet, 3, 3, 0, 0, 1), raster::testing::uniform(3, 3, 'Y'));
}

TEST_F(cSpriteBitmapsTest, MissingSheetOnANewObjectLeavesItEmpty) {
    cSpriteBitmaps sheet;
    EXPECT_FALSE(sheet.CreateFromFile(m_folder.path("missing.bmp"), 1, 1));
    EXPECT_EQ(sheet.CellWidth(), 0);
    EXPECT_EQ(sheet.CellHeight(), 0);
    EXPECT_EQ(liveSinceStart(), 0);

    // Made after the live count above, so the window's own objects cannot enter it.
    raster::testing::TestWindow window(8, 8);
    // Tries one plausible cell number and three that no sheet would have. With nothing loaded,
    // none of them may put a rectangle on the window.
    for (std::int32_t lCell : {1, 0, -5, 9}) {
        sheet.TransparentDraw(window.dc(), 1, 1, lCell, true);
        sheet.TransparentDraw(window.dc(), 1, 1, lCell, false);
        sheet.DirectBltSprite(window.dc(), 1, 1, lCell);
    }
    EXPECT_TRUE(window.drawnRects().empty());
}

// Counts below 1 are refused before the sheet held is released.
struct Counts {
    const char* name;
    std::int32_t x;
    std::int32_t y;
};

void PrintTo(const Counts& row, std::ostream* out) {
    *out << row.name;
}

class CountsBelowOneTest : public cSpriteBitmapsTest,
                           public ::testing::WithParamInterface<Counts> {};

// The file and the picture are both usable, so the counts alone cause the refusal. Two columns are
// used for the sheet held, which makes a lost or replaced column count visible in the cell width.
TEST_P(CountsBelowOneTest, AreRefusedAndTheSheetHeldStays) {
    const Counts& count = GetParam();
    const OwnedPicture picture = OwnedPicture::colour({"BBB"});
    cSpriteBitmaps sheet;
    ASSERT_TRUE(sheet.CreateFromFile(m_sheetFile, 2, 1, "", raster::testing::kGreen));
    const int liveWithOne = liveSinceStart();
    EXPECT_FALSE(sheet.CreateFromFile(m_sheetFile, count.x, count.y));
    EXPECT_FALSE(sheet.CreateFromPicture(picture, count.x, count.y));
    EXPECT_EQ(liveSinceStart(), liveWithOne);
    EXPECT_EQ(sheet.CellWidth(), 2);
    EXPECT_EQ(sheet.CellHeight(), 2);
    // Cell 2 is the right half of the 4 x 2 sheet: WB from RGWB and RW from GGRW. It contains no
    // green, so the key leaves it as it was.
    EXPECT_EQ(directDrawn(sheet, 2, 2, 0, 0, 2), (Lines{"WB", "RW"}));
}

INSTANTIATE_TEST_SUITE_P(Counts, CountsBelowOneTest,
                         ::testing::Values(Counts{"NoColumns", 0, 1}, Counts{"NoRows", 1, 0},
                                           Counts{"Neither", 0, 0},
                                           Counts{"NegativeColumns", -1, 1},
                                           Counts{"NegativeRows", 1, -2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CreateFailureCase {
    const char* name;
    std::optional<Call> failingCall;  // none: the mask file is missing
    // How many calls of the chosen function succeed before one fails; 0 makes the first call fail.
    int callsToPass;
    gdi::COLORREF key;
    // Tells how far the create got: 0 if it stopped before the sizes were set, 4 if it failed
    // later.
    std::int32_t cellWidth;  // after the failed create on a new object
    int liveObjects;         // what the failed create leaves until the object goes
};

void PrintTo(const CreateFailureCase& row, std::ostream* out) {
    *out << row.name;
}

class CreateFailureTest : public cSpriteBitmapsTest,
                          public ::testing::WithParamInterface<CreateFailureCase> {};

// The outer block ends the sheet's life before the last count, and the inner block ends the
// injected failure before the state is examined. Between the two, the count shows exactly what a
// failed create leaves in the object.
TEST_P(CreateFailureTest, ReportsFalseAndRollsNothingBack) {
    const CreateFailureCase& row = GetParam();
    {
        cSpriteBitmaps sheet;
        // Starts as true so that the check below passes only if the create itself returned false.
        bool created = true;
        {
            // Stays empty in the missing mask case, where the failure comes from the file and no
            // call is made to fail.
            std::optional<ScopedFailure> failure;
            if (row.failingCall) failure.emplace(*row.failingCall, row.callsToPass);
            const std::string mask = row.failingCall ? "" : m_folder.path("missing-mask.bmp");
            created = sheet.CreateFromFile(m_sheetFile, 1, 1, mask, row.key);
        }
        EXPECT_FALSE(created);
        EXPECT_EQ(sheet.CellWidth(), row.cellWidth);
        EXPECT_EQ(liveSinceStart(), row.liveObjects);
    }
    EXPECT_EQ(liveSinceStart(), 0) << "the destructor releases what the create left";
}

// The pass counts follow the order of the calls. The sheet takes no compatible bitmap, so call 0
// is the mask's. A green key needs a key surface as call 1 and the build surface becomes call 2; a
// white key needs no key surface, so the build surface is already call 1. The live counts add up
// alike: 2 for the sheet, 2 for a finished mask and 1 for a DC still without its own bitmap.
INSTANTIATE_TEST_SUITE_P(
    Failures, CreateFailureTest,
    ::testing::Values(CreateFailureCase{"SheetImage", Call::LoadImage, 0, raster::testing::kGreen,
                                        0, 0},
                      CreateFailureCase{"MaskFile", std::nullopt, 0, raster::testing::kGreen, 0, 2},
                      // The mask's DC stays, holding its 1 x 1 bitmap.
                      CreateFailureCase{"MaskSurface", Call::CreateCompatibleBitmap, 0,
                                        raster::testing::kGreen, 0, 3},
                      // The mask stays as made; the key surface's DC does not outlive BuildMask.
                      CreateFailureCase{"KeySurfaceBitmap", Call::CreateCompatibleBitmap, 1,
                                        raster::testing::kGreen, 0, 4},
                      CreateFailureCase{"KeySurfaceDC", Call::CreateCompatibleDC, 2,
                                        raster::testing::kGreen, 0, 4},
                      // Sizes and counts are set; sheet, mask and the build surface's DC stay.
                      CreateFailureCase{"BuildSurfaceWhiteKey", Call::CreateCompatibleBitmap, 1,
                                        raster::testing::kWhite, 4, 5},
                      CreateFailureCase{"BuildSurfaceGreenKey", Call::CreateCompatibleBitmap, 2,
                                        raster::testing::kGreen, 4, 5}),
    [](const ::testing::TestParamInfo<CreateFailureCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
