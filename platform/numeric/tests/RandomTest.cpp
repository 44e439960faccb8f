/*
 * Holds the generator to a fixed sequence, to its half-open interval and to the rule that queued
 * draws leave its own sequence untouched.
 */
#include "platform/numeric/Random.h"

#include <gtest/gtest.h>

#include <vector>

using numeric::Random;

namespace {

std::vector<double> take(Random& random, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(random.next());
    return values;
}

TEST(Random, FirstValuesArePinned) {
    // Any change here changes every layout of every run: it must be deliberate.
    Random random;
    const std::vector<double> golden = {0.77462791238634854, 0.18955298556268174,
                                        0.097500170605180014, 0.73272087524653373,
                                        0.020268061781392732};
    // The doubles are compared exactly, without a tolerance, because the same bits are expected on
    // every platform.
    EXPECT_EQ(take(random, 5), golden);
}

TEST(Random, ValuesLieInTheUnitInterval) {
    Random random;
    for (double value : take(random, 100000)) {
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
    }
}

TEST(Random, QueuedDrawsComeFirstAndTheSequenceResumes) {
    Random plain;
    const std::vector<double> expected = take(plain, 4);

    Random queued;
    queued.next();  // a draw before the queue is filled
    queued.queue(0.25);
    queued.queue(0.75);
    EXPECT_EQ(queued.next(), 0.25);
    EXPECT_EQ(queued.next(), 0.75);
    EXPECT_EQ(queued.queued(), 0u);
    // One generated value was used before the queue was filled, so the sequence resumes at the
    // second; had the queued draws advanced the state, it would resume at the fourth.
    EXPECT_EQ(take(queued, 3), std::vector<double>(expected.begin() + 1, expected.end()));
}

}  // namespace
