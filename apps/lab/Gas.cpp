/*
 * Makes the balls of a run and the sheet they share, and spreads them over a field. The sheet
 * comes from a file or from a bitmap made in memory; a Gas binds its balls to it, and Place then
 * gives them directions and positions. Capacity and Place take the slots per row from the same
 * function, so the rows of a count within Capacity fit the field.
 */
#include "apps/lab/Gas.h"

#include <cmath>

#include "model/Direction.h"
#include "platform/blit/Gdi.h"
#include "platform/numeric/Numeric.h"
#include "platform/window/Objects.h"

using numeric::checkedMultiply;
using numeric::checkedSubtract;
using numeric::divide;
using numeric::roundToInt32;

namespace lab {

namespace {

// A picture that owns a colour bitmap of the screen's format.
class MemoryPicture : public platform::Picture {
public:
    MemoryPicture(std::int32_t width, std::int32_t height) {
        const gdi::HDC screen = gdi::GetDC(gdi::GetDesktopWindow());
        m_bitmap = gdi::CreateCompatibleBitmap(screen, width, height);
        gdi::ReleaseDC(gdi::GetDesktopWindow(), screen);
    }
    ~MemoryPicture() override { gdi::DeleteObject(m_bitmap); }
    // Two copies would hold the same handle and delete the bitmap twice.
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;
    std::uint32_t Handle() const override { return m_bitmap; }

private:
    gdi::HBITMAP m_bitmap{0};
};

// For a 32 pixel ball in a field 906 wide the span is 906 - 48 = 858, and 858 / 33 gives 26 slots.
// A field narrower than 1.5 balls gives a negative number, so callers must check the result.
std::int32_t slotsPerRow(model::FieldSize field, std::int32_t width) {
    const double span = field.width - 1.5 * width;
    return static_cast<std::int32_t>(std::floor(span / (width + 1)));
}

}  // namespace

std::shared_ptr<cSpriteBitmaps> LoadBallSheet(const std::string& fileName) {
    auto sheet = std::make_shared<cSpriteBitmaps>();
    if (!sheet->CreateFromFile(fileName, 1, 1, "", model::kKeyColour)) return nullptr;
    return sheet;
}

std::shared_ptr<cSpriteBitmaps> MakeSquareSheet(std::int32_t size) {
    const MemoryPicture picture(size, size);
    auto sheet = std::make_shared<cSpriteBitmaps>();
    if (!sheet->CreateFromPicture(picture, 1, 1, nullptr, model::kKeyColour)) return nullptr;
    return sheet;
}

std::int64_t Capacity(model::FieldSize field, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || field.height < height) return 0;
    const std::int32_t columns = slotsPerRow(field, width);
    if (columns < 1) return 0;
    return static_cast<std::int64_t>(columns) * (field.height / height);
}

Gas::Gas(const std::shared_ptr<cSpriteBitmaps>& sheet, std::int32_t count) {
    m_balls.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto ball = std::make_unique<cSprite>();
        ball->SpriteData(sheet);
        m_balls.push_back(std::move(ball));
    }
}

std::int32_t Gas::ballWidth() const {
    return m_balls.empty() ? 0 : m_balls.front()->Width();
}

std::int32_t Gas::ballHeight() const {
    return m_balls.empty() ? 0 : m_balls.front()->Height();
}

void Gas::Place(model::FieldSize field, std::int32_t speed, numeric::Random& random) {
    const auto count = static_cast<std::int32_t>(m_balls.size());
    if (count == 0) return;
    const std::int32_t width = ballWidth();
    const std::int32_t height = ballHeight();
    const std::int32_t perRow = std::max(1, slotsPerRow(field, width));
    // The quotient rounded up: 27 balls at 26 a row give 26 / 26 + 1 = 2 rows.
    const std::int32_t rows = (count - 1) / perRow + 1;
    const double span = field.width - 1.5 * width;

    for (std::int32_t index = 0; index < count; ++index) {
        cSprite& ball = *m_balls[static_cast<std::size_t>(index)];
        model::NewDirection(ball, speed, random);

        const std::int32_t row = index / perRow;
        // The last row spreads what is left over the whole span: 30 balls at 26 a row leave 4,
        // which stand at 1/4, 2/4, 3/4 and 4/4 of it.
        const std::int32_t inRow = row < rows - 1 ? perRow : count - row * perRow;
        const double slot = index % perRow + 1;
        ball.x(roundToInt32(span * slot / inRow));

        // A row's bottom and the next row's top come from the same division, so the bands meet
        // without a gap: a height of 525 in two rows gives 0 to 262 and 262 to 525.
        const std::int32_t top = divide(checkedMultiply(row, field.height), rows);
        const std::int32_t bottom = divide(checkedMultiply(row + 1, field.height), rows);
        // Capacity allows at most field.height / height rows, so within it a band is at least one
        // ball high and room is not negative.
        const std::int32_t room = checkedSubtract(checkedSubtract(bottom, top), height);
        ball.y(numeric::checkedAdd(top, roundToInt32(random.next() * room)));
        ball.Active(true);
    }
}

}  // namespace lab
