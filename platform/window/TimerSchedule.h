#pragma once
// The deadlines of a periodic timer, for backends whose message loop waits for the next one
// itself. Late events are not made up: after a stall the timer fires once and then keeps its
// period from then on, as Qt's precise timers do. Times are microseconds on any steady clock,
// handed in by the caller, so that tests can step a clock of their own.

#include <cstdint>
#include <optional>

namespace platform {

class TimerSchedule {
public:
    using Micros = std::int64_t;

    // The first event is due one interval from now. An interval below 1 never fires.
    void start(Micros now, Micros interval);
    void stop() { m_running = false; }
    bool running() const { return m_running; }
    Micros deadline() const { return m_deadline; }

    // Whether an event is due at `now`; `early` lets a loop that wakes on a coarse clock fire
    // that much before the deadline.
    bool due(Micros now, Micros early = 0) const { return m_running && now + early >= m_deadline; }
    // An event has been delivered at `now`: the next is due one interval after this one's
    // deadline, or one interval after now when that has passed already.
    void delivered(Micros now);
    // How long the loop may wait before the next deadline (0 when one is due); none while the
    // timer is stopped.
    std::optional<Micros> wait(Micros now) const;

private:
    Micros m_interval = 0;
    Micros m_deadline = 0;
    bool m_running = false;
};

}  // namespace platform
