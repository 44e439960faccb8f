#pragma once
// The one uniform generator of the program: SplitMix64 from a fixed state, so every run and
// every compiler gives the same doubles in [0, 1). Tests and the probe can queue exact draws,
// which come first; afterwards the generator goes on as if they had not been drawn.

#include <cstdint>
#include <deque>

namespace numeric {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x4D6F726176656C21;  // "Moravel!"

    explicit Random(std::uint64_t seed = kDefaultSeed) : m_state(seed) {}

    // Next draw in [0, 1): a queued value if any, else the generator's own next value.
    double next();

    // Values returned by the next draws, in order, ahead of the generator's own sequence.
    void queue(double value) { m_queued.push_back(value); }
    std::size_t queued() const { return m_queued.size(); }

private:
    std::uint64_t nextBits();

    std::uint64_t m_state;
    std::deque<double> m_queued;
};

}  // namespace numeric
