#include "Random.h"

namespace numeric {

double Random::next() {
    if (!m_queued.empty()) {
        double value = m_queued.front();
        m_queued.pop_front();
        return value;
    }
    // The top 53 bits make every double of the form k / 2^53 equally likely.
    return static_cast<double>(nextBits() >> 11) * 0x1.0p-53;
}

std::uint64_t Random::nextBits() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

}  // namespace numeric
