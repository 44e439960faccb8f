#pragma once
// The motion step over a uniform grid: each turn tests ball i only against the later balls in
// the cells around it, not against every later ball, so that a tick costs O(N) instead of
// N (N - 1) / 2 contact tests. The exchanges, their order and every position and direction are
// those of MotionStep, because the turns are the same (Move, Contact, Rebound from Motion.h):
//
// - A cell is as large as the largest ball. Contact needs |xi - xj| < wj and |yi - yj| < hj, so
//   partners lie at most one cell apart across and down; cells are clamped to the field's
//   grid, which keeps neighbours neighbours, so balls beyond the edges are found too.
// - Positions change only in Move, so ball i is refiled in its own turn, after its Move: in each
//   turn the later balls, its partners, stand in the cells of their positions of this moment.
// - Contact reads positions and sizes, never directions, so the set of partners is fixed for
//   the turn; they are taken in increasing index, which keeps the chain of exchanges in which
//   what ball i received from one partner passes on to the next.
//
// The grid keeps its own record of where each ball was filed and checks it against the balls at
// the start of every step, so balls placed or resized between steps are refiled.
//
// One difference: the all-pairs pass would raise an overflow on the sums of a far pair that the
// grid never tests, which needs positions near the 32-bit limits; the motion never makes them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Motion.h"

namespace model {

class Broadphase {
public:
    // One tick, the same as MotionStep(balls, width, height, observer).
    void Step(Balls balls, std::int32_t width, std::int32_t height,
              MotionObserver* observer = nullptr);

private:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int64_t kMostCells = std::int64_t{1} << 22;

    // Where a ball is filed: its cell's list, doubly linked by index, and the position it was
    // filed at, kept here so that far neighbours are passed over without reading their ball.
    struct Filing {
        std::int32_t next{kNone};
        std::int32_t previous{kNone};
        std::int32_t cell{kNone};
        std::int32_t x{0};
        std::int32_t y{0};
    };

    // Makes the grid for this field and the largest ball, and files every ball.
    void rebuild(Balls balls, std::int32_t width, std::int32_t height);
    // Files ball `index` at (x, y) in `cell`, the cell of (x, y).
    void refile(std::size_t index, std::int32_t x, std::int32_t y, std::int32_t cell);
    std::int32_t cellOf(std::int32_t x, std::int32_t y) const;
    static std::int32_t lineOf(const std::vector<std::int32_t>& lines, std::int32_t position);
    void link(std::size_t index, std::int32_t cell);
    void unlink(std::size_t index);
    bool occupied(std::int32_t cell) const;
    // The later balls that may touch a ball at (x, y) in `cell`, in increasing index, into
    // m_partners. Only balls closer than a cell across and down can touch.
    void gatherLaterNeighbours(std::size_t index, std::int32_t cell, std::int32_t x,
                               std::int32_t y);

    std::int32_t m_fieldWidth{0};   // pixels
    std::int32_t m_fieldHeight{0};  // pixels
    std::int32_t m_cellWidth{0};    // pixels, at least the widest ball
    std::int32_t m_cellHeight{0};   // pixels, at least the tallest ball
    std::int32_t m_columns{0};
    std::int32_t m_rows{0};
    // Column of each x and row of each y over the grid, instead of a division per move.
    std::vector<std::int32_t> m_columnOf;
    std::vector<std::int32_t> m_rowOf;
    std::vector<std::int32_t> m_first;      // per cell: the first ball filed there, or kNone
    std::vector<std::uint64_t> m_occupied;  // per cell one bit: small enough to stay in cache
    std::vector<Filing> m_filings;          // per ball
    std::vector<std::size_t> m_partners;    // scratch for one turn
};

}  // namespace model
