/*
 * Draws tiles onto a test window and compares the rectangles the window recorded with the expected
 * ones. A picture, or a file loaded by name, fills the tiler; TileDC then takes a device context
 * and bounds in pixels, while TileObject reads both from a render object given earlier through
 * Initialise. The order of calls matters: Picture and an empty file name drop the render object,
 * and a file name loads nothing without one. The fixture supplies a 50 x 50 tile in both forms,
 * the window and a render object for it.
 */
#include "raster/cTile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RasterTestSupport.h"
#include "platform/window/Screen.h"

namespace {

using raster::testing::Lines;
using raster::testing::OwnedPicture;
using raster::testing::Rect;

// A render object whose properties are set by the test; a missing name has no value.
class TestRender : public platform::PropertyObject {
public:
    // The device context handle is stored as a double beside the two scales, so that one map can
    // answer for all three names.
    TestRender(double scaleWidth, double scaleHeight, gdi::HDC hdc)
        : m_values{{"ScaleWidth", scaleWidth}, {"ScaleHeight", scaleHeight}, {"hdc", hdc}} {}
    std::optional<double> Property(std::string_view name) const override {
        const auto value = m_values.find(std::string(name));
        if (value == m_values.end()) return std::nullopt;
        return value->second;
    }
    void remove(const std::string& name) { m_values.erase(name); }

private:
    std::map<std::string, double> m_values;
};

// The default size matches the fixture's picture and bitmap file, so only the corners need
// listing. The order of the corners counts, because the tests compare whole vectors: the upper row
// from left to right, then the lower.
std::vector<Rect> tilesAt(std::initializer_list<std::pair<std::int32_t, std::int32_t>> corners,
                          std::int32_t size = 50) {
    std::vector<Rect> rects;
    for (const auto& [x, y] : corners) rects.push_back({x, y, size, size});
    return rects;
}

const std::vector<Rect> kSixTiles =
    tilesAt({{0, 0}, {50, 0}, {100, 0}, {0, 50}, {50, 50}, {100, 50}});
const std::vector<Rect> kOneRow = tilesAt({{0, 0}, {50, 0}, {100, 0}});

class cTileTest : public raster::testing::LiveObjectsTest {
protected:
    // Forgetting the earlier rectangles first lets a test tile several times and see only what the
    // latest call drew.
    std::vector<Rect> tiled(cTile& tile, std::int32_t width, std::int32_t height) {
        m_window.forgetDrawn();
        tile.TileDC(m_window.dc(), width, height);
        return m_window.drawnRects();
    }
    // No device context is passed here; the drawing reaches m_window because the render objects in
    // these tests carry its handle as "hdc".
    std::vector<Rect> tiledObject(cTile& tile) {
        m_window.forgetDrawn();
        tile.TileObject();
        return m_window.drawnRects();
    }

    const platform::ScopedScreen m_screen{12000, 9000};  // 15 twips a pixel
    raster::testing::TempFolder m_folder;
    // Fields are initialised in the order they are declared, so m_folder has to stay above this
    // one, which writes into it.
    const std::string m_tileFile =
        m_folder.writeBmp("tile.bmp", raster::testing::uniform(50, 50, 'R'));
    const OwnedPicture m_picture = OwnedPicture::colour(raster::testing::uniform(50, 50, 'B'));
    // Has to stay above m_render, which takes its device context. At 200 x 150 it has room for all
    // six tiles, which reach 150 x 100.
    raster::testing::TestWindow m_window{200, 150};
    // The window's client area, 100 x 50 pixels.
    TestRender m_render{1500, 750, m_window.dc()};
};

// --- Tiling a rectangle -----------------------------------------------------------------------

struct TileCase {
    const char* name;
    std::int32_t lWidth;
    std::int32_t lHeight;
    std::vector<Rect> drawn;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure message instead of its raw bytes.
void PrintTo(const TileCase& row, std::ostream* out) {
    *out << row.name;
}

// WithParamInterface adds only the parameter, since the fixture is already a GoogleTest test
// class.
class TileDCTest : public cTileTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileDCTest, TilesStartAtEveryMultipleUpToTheBoundsInclusive) {
    const TileCase& row = GetParam();
    cTile tile;
    // There is no Initialise here: TileDC is given its target and bounds, so a picture is enough.
    tile.Picture(m_picture);
    EXPECT_EQ(tiled(tile, row.lWidth, row.lHeight), row.drawn);
}

INSTANTIATE_TEST_SUITE_P(Bounds, TileDCTest,
                         ::testing::Values(TileCase{"TwoRows", 100, 50, kSixTiles},
                                           TileCase{"OneRow", 100, 40, kOneRow},
                                           TileCase{"JustUnderOneTile", 49, 49, tilesAt({{0, 0}})},
                                           TileCase{"ZeroDrawsOne", 0, 0, tilesAt({{0, 0}})},
                                           TileCase{"NegativeWidth", -1, 50, {}},
                                           TileCase{"NegativeHeight", 100, -1, {}}),
                         [](const ::testing::TestParamInfo<TileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(cTileTest, TilesRunningOverTheEdgeAreDrawnWhole) {
    cTile tile;
    // The tile is 3 x 2, so two by two tiles cover 6 x 4 pixels although the bounds are 4 x 2. The
    // 7 x 5 pixels read back add one column and one row that must still be K.
    tile.Picture(OwnedPicture::colour({"RGB", "WKY"}));
    tile.TileDC(m_window.dc(), 4, 2);  // tiles start at x = 0, 3 and y = 0, 2
    EXPECT_EQ(raster::testing::readLines(m_window.dc(), 0, 0, 7, 5),
              (Lines{"RGBRGBK", "WKYWKYK", "RGBRGBK", "WKYWKYK", "KKKKKKK"}));
}

TEST_F(cTileTest, EmptyTileDrawsNothing) {
    cTile fresh;  // its tile object holds no surface: 0 x 0
    EXPECT_TRUE(tiled(fresh, 100, 50).empty());

    cTile failed;
    // Without the render object the load would not even be tried, and this case would be the same
    // as the fresh one.
    failed.Initialise(m_render);
    failed.FileName(m_folder.path("missing.bmp"));
    EXPECT_TRUE(tiled(failed, 100, 50).empty());

    cTile gone;  // no tile object at all
    gone.Initialise(m_render);
    // A name has to be loaded first, because an empty name given to a new tiler changes nothing.
    gone.FileName(m_tileFile);
    gone.FileName("");
    EXPECT_TRUE(tiled(gone, 100, 50).empty());
}

// --- Tiling a render object -------------------------------------------------------------------

struct ClientCase {
    const char* name;
    double scaleWidth, scaleHeight;  // twips
    std::vector<Rect> drawn;
    float twipsPerPixelY = 15;
};

void PrintTo(const ClientCase& row, std::ostream* out) {
    *out << row.name;
}

class TileObjectTest : public cTileTest, public ::testing::WithParamInterface<ClientCase> {};

// The scale is rounded to whole twips, halves to even, and then divided by the twips per pixel
// with the fraction dropped. For example, 1499 / 15 is 99, so no tile starts at x = 100, while
// 742.5 becomes 742 and then 49, which leaves one row.
TEST_P(TileObjectTest, TileObjectTurnsTheClientAreaIntoPixels) {
    const ClientCase& row = GetParam();
    // The vertical scale comes from the row: 999 twips at 20 a pixel are 49 pixels and one row,
    // but at 15 they would be 66 and two rows.
    const platform::ScopedScreen screen(12000, 9000, 15, row.twipsPerPixelY);
    const TestRender render(row.scaleWidth, row.scaleHeight, m_window.dc());
    cTile tile;
    tile.Picture(m_picture);
    tile.Initialise(render);
    EXPECT_EQ(tiledObject(tile), row.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, TileObjectTest,
    ::testing::Values(ClientCase{"HundredByFifty", 1500, 750, kSixTiles},
                      ClientCase{"NinetyNineAcross", 1499, 750,
                                 tilesAt({{0, 0}, {50, 0}, {0, 50}, {50, 50}})},
                      ClientCase{"HalfATwipRoundsUp", 1500, 749.5, kSixTiles},    // 750: 50 down
                      ClientCase{"HalfATwipRoundsToEven", 1500, 742.5, kOneRow},  // 742: 49 down
                      // Pixels taller than wide: 1000 twips down at 20 a pixel are 50 pixels.
                      ClientCase{"TallPixels", 1500, 1000, kSixTiles, 20},
                      ClientCase{"TallPixelsOneShort", 1500, 999, kOneRow, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(cTileTest, TileObjectWithoutARenderObjectDoesNothing) {
    cTile tile;
    tile.Picture(m_picture);
    EXPECT_TRUE(tiledObject(tile).empty());
}

class WithoutAProperty : public cTileTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WithoutAProperty, TileObjectDoesNothing) {
    cTile tile;
    tile.Picture(m_picture);
    TestRender render(1500, 750, m_window.dc());
    // The property goes before Initialise, so the result does not depend on when the tiler reads
    // it.
    render.remove(GetParam());
    tile.Initialise(render);
    EXPECT_TRUE(tiledObject(tile).empty());
}

INSTANTIATE_TEST_SUITE_P(cTileTest, WithoutAProperty,
                         ::testing::Values("ScaleWidth", "ScaleHeight", "hdc"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(cTileTest, AfterPictureTileObjectNeedsAFreshInitialise) {
    cTile tile;
    tile.Initialise(m_render);
    tile.Picture(m_picture);
    EXPECT_TRUE(tiledObject(tile).empty());
    // Only the render object was dropped; the picture is still held and is not set again.
    tile.Initialise(m_render);
    EXPECT_EQ(tiledObject(tile), kSixTiles);
}

// --- Loading by name --------------------------------------------------------------------------

TEST_F(cTileTest, FileNameLoadsOnlyWhileARenderObjectIsSet) {
    cTile tile;
    tile.FileName(m_tileFile);
    EXPECT_TRUE(tiled(tile, 100, 50).empty()) << "no render object: nothing loaded";

    tile.Initialise(m_render);
    tile.FileName(m_tileFile);  // not taken for loaded by the first call
    EXPECT_EQ(tiledObject(tile), kSixTiles);
}

TEST_F(cTileTest, FileNameAlreadyLoadedIsNotLoadedAgain) {
    cTile tile;
    tile.Initialise(m_render);
    tile.FileName(m_tileFile);
    // With the file gone, a second load could not pass unnoticed.
    std::filesystem::remove(m_tileFile);
    tile.FileName(m_tileFile);  // a reload would fail and empty the tile
    EXPECT_EQ(tiled(tile, 100, 50), kSixTiles);
}

TEST_F(cTileTest, EmptyFileNameOnANewTilerDoesNothing) {
    cTile tile;
    tile.Initialise(m_render);
    tile.FileName("");  // equal to the unset name: the render object is not forgotten
    tile.FileName(m_tileFile);
    EXPECT_EQ(tiledObject(tile), kSixTiles);
}

TEST_F(cTileTest, EmptyFileNameForgetsTileAndRenderObject) {
    // Counted before the tiler exists and compared while it is still alive, so its destructor
    // cannot account for the release.
    const int liveBefore = gdi::liveObjectCount();
    cTile tile;
    tile.Initialise(m_render);
    tile.FileName(m_tileFile);
    tile.FileName("");
    EXPECT_TRUE(tiledObject(tile).empty());
    EXPECT_EQ(gdi::liveObjectCount(), liveBefore) << "the tile's surface is released";

    tile.FileName(m_tileFile);
    // With a render object set again, an empty result can only mean that the FileName call before
    // it loaded nothing.
    tile.Initialise(m_render);
    EXPECT_TRUE(tiledObject(tile).empty()) << "loaded nothing without a render object";

    tile.FileName(m_tileFile);  // a new tile object is made to load into
    EXPECT_EQ(tiledObject(tile), kSixTiles);
}

TEST_F(cTileTest, FailedLoadEmptiesTheTileAndForgetsTheName) {
    const int liveBefore = gdi::liveObjectCount();
    cTile tile;
    tile.Initialise(m_render);
    tile.FileName(m_tileFile);
    tile.FileName(m_folder.path("missing.bmp"));
    EXPECT_TRUE(tiled(tile, 100, 50).empty());
    EXPECT_EQ(gdi::liveObjectCount(), liveBefore);

    tile.FileName(m_tileFile);  // the earlier name loads again
    EXPECT_EQ(tiled(tile, 100, 50), kSixTiles);
}

}  // namespace
