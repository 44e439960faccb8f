/*
 * Advances all balls by one tick and finds the pairs close enough to touch without comparing every
 * ball with every other. The field is cut into a grid whose cells are at least as large as the
 * largest ball, and each ball is filed under the cell of its top-left position in a linked list
 * threaded through m_filings by index. Step brings the filings up to date or rebuilds the grid,
 * then moves the balls in index order and hands Contact only partners from the cell and its
 * neighbours. A filing's position, its cell, the list heads and the occupancy bits must change
 * together, which link, unlink and refile see to.
 */
#include "model/Broadphase.h"

#include <algorithm>
#include <cstdlib>

#include "raster/cSprite.h"

namespace model {

namespace {

// Cells needed to cover `length` pixels, at least one.
std::int32_t cellsToCover(std::int32_t length, std::int32_t cell) {
    // Rounds up without adding to length, so a large length cannot overflow: 906 pixels in cells
    // of 48 give 905 / 48 + 1 = 19, and 96 pixels give exactly 2.
    return length <= 0 ? 1 : (length - 1) / cell + 1;
}

}  // namespace

void Broadphase::Step(Balls balls, std::int32_t width, std::int32_t height,
                      MotionObserver* observer) {
    // A changed ball count must stop the loop below before it indexes m_filings.
    bool stale =
        balls.size() != m_filings.size() || width != m_fieldWidth || height != m_fieldHeight;
    for (std::size_t index = 0; index < balls.size() && !stale; ++index) {
        const cSprite& ball = *balls[index];
        // Only growth beyond the cell matters; balls that shrink are still found with the larger
        // cells.
        stale = ball.Width() > m_cellWidth || ball.Height() > m_cellHeight;
        if (!stale && (ball.x() != m_filings[index].x || ball.y() != m_filings[index].y)) {
            // Catches positions changed since the last filing, whether between steps or after the
            // refile below.
            refile(index, ball.x(), ball.y(), cellOf(ball.x(), ball.y()));
        }
    }
    if (stale) rebuild(balls, width, height);

    for (std::size_t index = 0; index < balls.size(); ++index) {
        cSprite& ball = *balls[index];
        Move(ball);
        const std::int32_t x = ball.x(), y = ball.y();
        const std::int32_t cell = cellOf(x, y);
        gatherLaterNeighbours(index, cell, x, y);
        // Later balls have not had their Move yet, so a pair meets once a step, with the lower
        // index moved and the higher not.
        for (const std::size_t later : m_partners) Contact(balls, index, later, observer);
        refile(index, x, y, cell);
        Rebound(balls, index, width, height, observer);
    }
}

void Broadphase::rebuild(Balls balls, std::int32_t width, std::int32_t height) {
    m_fieldWidth = width;
    m_fieldHeight = height;
    // Starting at 1 keeps the divisions valid when there are no balls or their size is 0.
    m_cellWidth = 1;
    m_cellHeight = 1;
    for (const auto& ball : balls) {
        m_cellWidth = std::max(m_cellWidth, ball->Width());
        m_cellHeight = std::max(m_cellHeight, ball->Height());
    }
    m_columns = cellsToCover(width, m_cellWidth);
    m_rows = cellsToCover(height, m_cellHeight);
    // Larger cells find the same partners; they only keep a huge field of tiny balls small.
    while (static_cast<std::int64_t>(m_columns) * m_rows > kMostCells) {
        m_cellWidth *= 2;
        m_cellHeight *= 2;
        m_columns = cellsToCover(width, m_cellWidth);
        m_rows = cellsToCover(height, m_cellHeight);
    }
    // One entry per pixel turns the division into a lookup. 19 columns of 48 give 912 entries, the
    // last holding 911 / 48 = 18, the last column.
    m_columnOf.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_cellWidth));
    for (std::size_t x = 0; x < m_columnOf.size(); ++x) {
        m_columnOf[x] = static_cast<std::int32_t>(x) / m_cellWidth;
    }
    m_rowOf.resize(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cellHeight));
    for (std::size_t y = 0; y < m_rowOf.size(); ++y) {
        m_rowOf[y] = static_cast<std::int32_t>(y) / m_cellHeight;
    }
    const auto cells = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    m_first.assign(cells, kNone);
    m_occupied.assign((cells + 63) / 64, 0);
    m_filings.assign(balls.size(), Filing{});
    for (std::size_t index = 0; index < balls.size(); ++index) {
        Filing& filing = m_filings[index];
        filing.x = balls[index]->x();
        filing.y = balls[index]->y();
        link(index, cellOf(filing.x, filing.y));
    }
}

void Broadphase::refile(std::size_t index, std::int32_t x, std::int32_t y, std::int32_t cell) {
    Filing& filing = m_filings[index];
    filing.x = x;
    filing.y = y;
    if (cell == filing.cell) return;
    // unlink reads the old cell from the filing, which link overwrites, so it must come first.
    unlink(index);
    link(index, cell);
}

std::int32_t Broadphase::cellOf(std::int32_t x, std::int32_t y) const {
    return lineOf(m_rowOf, y) * m_columns + lineOf(m_columnOf, x);
}

// Clamped to the grid: positions before it fall in the first line, after it in the last.
std::int32_t Broadphase::lineOf(const std::vector<std::int32_t>& lines, std::int32_t position) {
    if (position < 0) return 0;
    if (static_cast<std::size_t>(position) >= lines.size()) return lines.back();
    return lines[static_cast<std::size_t>(position)];
}

bool Broadphase::occupied(std::int32_t cell) const {
    const auto bit = static_cast<std::size_t>(cell);
    return (m_occupied[bit / 64] >> (bit % 64) & 1) != 0;
}

// Puts the ball at the head of its cell's list, so list order depends on filing history.
void Broadphase::link(std::size_t index, std::int32_t cell) {
    const auto slot = static_cast<std::size_t>(cell);
    Filing& filing = m_filings[index];
    filing.next = m_first[slot];
    filing.previous = kNone;
    filing.cell = cell;
    if (filing.next != kNone) {
        m_filings[static_cast<std::size_t>(filing.next)].previous =
            static_cast<std::int32_t>(index);
    }
    m_first[slot] = static_cast<std::int32_t>(index);
    // One bit per cell, 64 to a word: cell 70 is bit 6 of word 1.
    m_occupied[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

void Broadphase::unlink(std::size_t index) {
    const Filing& filing = m_filings[index];
    const auto slot = static_cast<std::size_t>(filing.cell);
    if (filing.next != kNone)
        m_filings[static_cast<std::size_t>(filing.next)].previous = filing.previous;
    if (filing.previous != kNone) {
        m_filings[static_cast<std::size_t>(filing.previous)].next = filing.next;
    } else {
        m_first[slot] = filing.next;
        // The bit goes only when the last ball leaves the cell.
        if (filing.next == kNone) m_occupied[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
    }
}

// Positions less than a cell apart lie at most one column and one row apart, even after clamping,
// so the 3 x 3 block around the cell is enough. The ball's own filing may still be the old one,
// since its index is never accepted.
void Broadphase::gatherLaterNeighbours(std::size_t index, std::int32_t cell, std::int32_t x,
                                       std::int32_t y) {
    m_partners.clear();
    const std::int32_t column = cell % m_columns;
    const std::int32_t row = cell / m_columns;
    const std::int32_t firstColumn = std::max(column - 1, 0);
    const std::int32_t lastColumn = std::min(column + 1, m_columns - 1);
    const std::int32_t lastRow = std::min(row + 1, m_rows - 1);
    for (std::int32_t r = std::max(row - 1, 0); r <= lastRow; ++r) {
        for (std::int32_t c = firstColumn; c <= lastColumn; ++c) {
            const std::int32_t near = r * m_columns + c;
            if (!occupied(near)) continue;
            for (std::int32_t other = m_first[static_cast<std::size_t>(near)]; other != kNone;) {
                const Filing& filing = m_filings[static_cast<std::size_t>(other)];
                // Corners a full cell apart cannot overlap, hence the strict comparison; 64-bit
                // differences keep extreme positions from overflowing.
                if (static_cast<std::size_t>(other) > index &&
                    std::abs(std::int64_t{x} - filing.x) < m_cellWidth &&
                    std::abs(std::int64_t{y} - filing.y) < m_cellHeight) {
                    m_partners.push_back(static_cast<std::size_t>(other));
                }
                other = filing.next;
            }
        }
    }
    // Ascending index order makes the contacts independent of cell and list order, as in a plain
    // loop over the later balls.
    std::sort(m_partners.begin(), m_partners.end());
}

}  // namespace model
