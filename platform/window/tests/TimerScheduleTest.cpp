// The message loop's timer deadlines, on a clock the test steps itself.

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/TimerSchedule.h"

using platform::TimerSchedule;

namespace {

constexpr TimerSchedule::Micros kInterval = 10'000;

// Runs a loop that wakes at the given times and delivers an event whenever one is due; returns
// the times of the events.
std::vector<TimerSchedule::Micros> eventsAt(TimerSchedule& schedule,
                                            const std::vector<TimerSchedule::Micros>& wakes) {
    std::vector<TimerSchedule::Micros> events;
    for (const TimerSchedule::Micros now : wakes) {
        if (!schedule.due(now)) continue;
        events.push_back(now);
        schedule.delivered(now);
    }
    return events;
}

TEST(TimerSchedule, WakingAtEachDeadlineGivesOneEventAPeriod) {
    TimerSchedule schedule;
    schedule.start(0, kInterval);
    TimerSchedule::Micros now = 0;
    for (int i = 0; i < 100; ++i) {
        now += *schedule.wait(now);
        // A wake-up of the loop for a message, in between, delivers nothing.
        ASSERT_EQ(eventsAt(schedule, {now, now + 3'000}).size(), 1U);
    }
    EXPECT_EQ(now, 100 * kInterval);
}

TEST(TimerSchedule, LateWakingKeepsThePeriodWithoutDrift) {
    // Each wake-up 1.5 ms late: the deadlines stay on the 10 ms grid.
    TimerSchedule schedule;
    schedule.start(0, kInterval);
    for (int i = 1; i <= 50; ++i) {
        const TimerSchedule::Micros now = i * kInterval + 1'500;
        ASSERT_TRUE(schedule.due(now));
        schedule.delivered(now);
        EXPECT_EQ(schedule.deadline(), (i + 1) * kInterval);
        EXPECT_EQ(*schedule.wait(now), kInterval - 1'500);
    }
}

TEST(TimerSchedule, AStallGivesOneEventAndNoBurst) {
    TimerSchedule schedule;
    schedule.start(0, kInterval);
    // The loop was held up for 95 ms (a modal loop without a timer, a slow handler).
    const std::vector<TimerSchedule::Micros> events =
        eventsAt(schedule, {95'000, 95'001, 95'500, 104'000, 105'000});
    EXPECT_EQ(events, (std::vector<TimerSchedule::Micros>{95'000, 105'000}));
}

TEST(TimerSchedule, ACoarseClockFiresWithinTheAllowanceAndKeepsTheRate) {
    // SetTimer in a modal loop: wakes every 10 ms, sometimes a little before the deadline.
    TimerSchedule schedule;
    schedule.start(0, kInterval);
    int events = 0;
    for (TimerSchedule::Micros now = 9'800; now < 1'000'000; now += kInterval) {
        if (schedule.due(now, 2'000)) {
            ++events;
            schedule.delivered(now);
        }
    }
    EXPECT_EQ(events, 100);
}

TEST(TimerSchedule, StoppedOrWithoutIntervalNeverFires) {
    TimerSchedule schedule;
    EXPECT_FALSE(schedule.due(1'000'000));
    EXPECT_FALSE(schedule.wait(0).has_value());
    schedule.start(0, kInterval);
    schedule.stop();
    EXPECT_FALSE(schedule.due(1'000'000));
    EXPECT_FALSE(schedule.wait(0).has_value());
    schedule.start(0, 0);
    EXPECT_FALSE(schedule.running());
    EXPECT_FALSE(schedule.due(1'000'000));
}

TEST(TimerSchedule, RestartingCountsFromTheRestart) {
    TimerSchedule schedule;
    schedule.start(0, kInterval);
    schedule.stop();
    schedule.start(123'456, kInterval);
    EXPECT_FALSE(schedule.due(123'456 + kInterval - 1));
    EXPECT_TRUE(schedule.due(123'456 + kInterval));
}

}  // namespace
