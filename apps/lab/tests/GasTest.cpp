/*
 * Checks how a gas starts and how large its field is. The first test builds a real Demonstration
 * on a FixedField and expects lab::Gas to place its balls identically. The parameterized GasFill
 * compares Capacity with counts worked out by hand, then fills fields and looks for balls that
 * overlap or stick out. The remaining tests cover ball sizes taken from the sheet and the field at
 * each volume level. The ball picture is read from MORAVEL_BALL_FOLDER.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "apps/lab/Field.h"
#include "apps/lab/Gas.h"
#include "model/Demonstration.h"

namespace {

// The main window's container reduced to its field; no window DC.
class FixedField : public model::Container {
public:
    explicit FixedField(model::FieldSize field) : m_field(field) {}
    model::FieldSize fieldSize() const override { return m_field; }
    gdi::HDC windowDC() const override { return 0; }

private:
    model::FieldSize m_field;
};

TEST(Gas, TwelveBallsArePlacedAsTheMainWindowPlacesThem) {
    const std::string ballFile = MORAVEL_BALL_FOLDER "/ball.bmp";
    // The fields of volume levels 3 and 1 on a 1280 x 800 screen, as the last test lists them.
    for (const model::FieldSize size : {model::FieldSize{906, 525}, model::FieldSize{540, 296}}) {
        const FixedField field(size);
        // Two generators, both in their default state. With a single one the gas would draw after
        // the demonstration and get other directions.
        numeric::Random mainWindowDraws, labDraws;
        model::Demonstration demonstration(field, mainWindowDraws);
        demonstration.SetUp(ballFile, platform::screen());
        const auto sheet = lab::LoadBallSheet(ballFile);
        ASSERT_NE(sheet, nullptr);
        lab::Gas gas(sheet, 12);
        gas.Place(size, demonstration.Speed(), labDraws);
        // The demonstration counts its balls from 1, the gas from 0.
        for (std::int32_t i = 1; i <= model::kBallCount; ++i) {
            const cSprite& expected = *demonstration.Ball(i);
            const cSprite& ball = *gas.balls()[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(ball.Width(), expected.Width()) << "ball " << i;
            EXPECT_EQ(ball.x(), expected.x()) << "ball " << i;
            EXPECT_EQ(ball.y(), expected.y()) << "ball " << i;
            EXPECT_EQ(ball.XDir(), expected.XDir()) << "ball " << i;
            EXPECT_EQ(ball.YDir(), expected.YDir()) << "ball " << i;
            EXPECT_TRUE(ball.Active());
        }
    }
}

struct FillCase {
    const char* name;
    model::FieldSize field;
    std::int32_t size;
    std::int64_t capacity;
};

// GoogleTest calls this to print a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const FillCase& row, std::ostream* out) {
    *out << row.name;
}

class GasFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(GasFill, AsManyBallsAsTheCapacityStartApartInsideTheField) {
    const FillCase& c = GetParam();
    EXPECT_EQ(lab::Capacity(c.field, c.size, c.size), c.capacity) << c.name;
    // A full gas, and one whose last row holds a single ball.
    const std::int32_t rows = c.field.height / c.size;
    // For 2 px balls in a height of 525 there are 262 rows, and 301 * 262 / 262 = 301 per row, so
    // 302 balls leave one alone in the last row. A field lower than a ball has no rows, hence the
    // guard against dividing by zero.
    const std::int64_t perRow = rows > 0 ? c.capacity / rows : 0;
    // The pair loop below grows with the square of the count: 3000 balls make 4,498,500 pairs,
    // while the 78,862 of the first case would make about three billion.
    for (const std::int64_t count : {std::min<std::int64_t>(c.capacity, 3000), perRow + 1}) {
        // Skips counts that cannot be placed. Where the capacity is 0, both counts drop out and
        // the case tests Capacity alone; RoomForOne skips its second count, 2.
        if (count < 1 || count > c.capacity) continue;
        lab::Gas gas(lab::MakeSquareSheet(c.size), static_cast<std::int32_t>(count));
        numeric::Random random;
        gas.Place(c.field, 9, random);
        const model::Balls balls = gas.balls();
        for (std::size_t i = 0; i < balls.size(); ++i) {
            const cSprite& a = *balls[i];
            ASSERT_GE(a.x(), 0) << c.name;
            ASSERT_LE(a.x() + a.Width(), c.field.width) << c.name;
            ASSERT_GE(a.y(), 0) << c.name;
            ASSERT_LE(a.y() + a.Height(), c.field.height) << c.name;
            for (std::size_t j = i + 1; j < balls.size(); ++j) {
                const cSprite& b = *balls[j];
                // Two squares overlap if they are closer than one side on both axes. Balls that
                // just touch, exactly one side apart, pass.
                ASSERT_FALSE(std::abs(a.x() - b.x()) < c.size && std::abs(a.y() - b.y()) < c.size)
                    << c.name << ": balls " << i << " and " << j << " of " << count;
            }
        }
    }
}

// As in the first two cases, a ball and a half comes off the width and a slot is one pixel wider
// than a ball. For 10 px balls, 26 - 15 = 11 leaves exactly one slot; for 32 px balls, 80 - 48 =
// 32 is one pixel short of a slot of 33.
INSTANTIATE_TEST_SUITE_P(Fields, GasFill,
                         ::testing::Values(
                             // 301 slots of 3 px across 903, 262 rows of 2 px.
                             FillCase{"TheDefaultField2px", {906, 525}, 2, 301 * 262},
                             // 14 slots of 33 px across 492, 9 rows of 32 px.
                             FillCase{"TheSmallestField32px", {540, 296}, 32, 14 * 9},
                             FillCase{"AnOddSizeInASmallField", {120, 40}, 7, 13 * 5},
                             FillCase{"RoomForOne", {26, 10}, 10, 1},
                             FillCase{"AFieldLowerThanABall", {906, 20}, 32, 0},
                             FillCase{"AFieldNarrowerThanTwoAndAHalfBalls", {80, 525}, 32, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gas, BallsTakeTheirSizeFromTheSheet) {
    lab::Gas square(lab::MakeSquareSheet(5), 3);
    EXPECT_EQ(square.ballWidth(), 5);
    EXPECT_EQ(square.balls()[2]->Height(), 5);
    const auto picture = lab::LoadBallSheet(MORAVEL_BALL_FOLDER "/ball.bmp");
    ASSERT_NE(picture, nullptr);
    lab::Gas fromFile(picture, 1);
    EXPECT_EQ(fromFile.ballWidth(), picture->CellWidth());
    EXPECT_GT(fromFile.ballWidth(), 0);
    // A file that cannot be loaded gives a null pointer, on which the program's own error message
    // depends.
    EXPECT_EQ(lab::LoadBallSheet(MORAVEL_BALL_FOLDER "/no-such-ball.bmp"), nullptr);
}

TEST(Gas, TheFieldIsTheMainWindowsClientAreaAtEachVolume) {
    // 5/7 of 19200 x 12000 twips, times the level's factor, less the 8 x 46 pixel frame.
    const model::FieldSize expected[] = {
        {540, 296}, {723, 411}, {906, 525}, {1089, 639}, {1271, 753}};
    // Level 3 fits a factor of 1: 1280 * 5/7 is 914 whole pixels, less 8 gives 906, and 800 * 5/7
    // is 571, less 46 gives 525.
    for (std::int32_t volume = 1; volume <= 5; ++volume) {
        const model::FieldSize field = lab::MainWindowField(1280, 800, volume, MORAVEL_BALL_FOLDER);
        EXPECT_EQ(field.width, expected[volume - 1].width) << "volume " << volume;
        EXPECT_EQ(field.height, expected[volume - 1].height) << "volume " << volume;
    }
}

}  // namespace
