/*
 * Keeps a periodic deadline on the caller's clock.
 */
#include "platform/window/TimerSchedule.h"

#include <algorithm>

namespace platform {

void TimerSchedule::start(Micros now, Micros interval) {
    m_interval = interval;
    m_running = interval > 0;
    m_deadline = now + interval;
}

void TimerSchedule::delivered(Micros now) {
    if (!m_running) return;
    m_deadline += m_interval;
    // With interval 100 and deadline 200, delivery at 250 gives 300; at 450, 300 has passed, so
    // 550.
    if (m_deadline < now) m_deadline = now + m_interval;
}

std::optional<TimerSchedule::Micros> TimerSchedule::wait(Micros now) const {
    if (!m_running) return std::nullopt;
    return std::max<Micros>(0, m_deadline - now);
}

}  // namespace platform
