/*
 * Checks the stopwatch through its public calls alone: it runs from construction, stop() fixes the
 * interval and start() begins a new one. Where real time must pass, a test spins on a stopwatch
 * until the interval is long enough to tell two readings apart.
 */
#include <gtest/gtest.h>

#include <stlmesh/Stopwatch.h>

using stlmesh::Stopwatch;

namespace {

// Spins until the stopwatch shows at least `nanoseconds`; the wall clock
// advances on its own, so this ends after a few microseconds of real time.
void spinFor(Stopwatch& clock, double nanoseconds) {
    while (clock.elapsedNanoseconds() < nanoseconds) {
    }
}

TEST(Stopwatch, NewStopwatchIsRunningFromZero) {
    Stopwatch watch;
    const double first = watch.elapsedSeconds();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
}

TEST(Stopwatch, RunningQueriesNeverDecrease) {
    Stopwatch watch;
    double previous = watch.elapsedNanoseconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = watch.elapsedNanoseconds();
        EXPECT_GE(now, previous);
        previous = now;
    }
}

TEST(Stopwatch, StoppedIntervalIsFixedAndUnitsAgree) {
    Stopwatch watch;
    spinFor(watch, 1000);
    watch.stop();
    const double nanoseconds = watch.elapsedNanoseconds();
    EXPECT_GE(nanoseconds, 1000.0);
    // A second stopwatch lets time pass without querying the first, so a stop that did not hold
    // would show up as a larger value below.
    Stopwatch laterTime;
    spinFor(laterTime, 1000);
    EXPECT_EQ(watch.elapsedNanoseconds(), nanoseconds);
    // Exact equality holds because each unit is the same difference multiplied by the same
    // literal; dividing by 1000 instead could round differently.
    EXPECT_EQ(watch.elapsedMicroseconds(), nanoseconds * 0.001);
    EXPECT_EQ(watch.elapsedMilliseconds(), nanoseconds * 0.000001);
    EXPECT_EQ(watch.elapsedSeconds(), nanoseconds * 0.000000001);
    EXPECT_EQ(watch.elapsed(), watch.elapsedSeconds());
}

TEST(Stopwatch, StartAfterStopMeasuresFromTheNewStart) {
    Stopwatch watch;
    // 2 ms, so that a start and stop back to back falls well under it. Had start() kept the old
    // start time, the second interval would come out longer.
    spinFor(watch, 2000000);
    watch.stop();
    const double firstInterval = watch.elapsedNanoseconds();
    watch.start();
    watch.stop();
    EXPECT_LT(watch.elapsedNanoseconds(), firstInterval);
    EXPECT_GE(watch.elapsedNanoseconds(), 0.0);
}

TEST(Stopwatch, StopWhileStoppedTakesANewStopTime) {
    Stopwatch watch;
    watch.stop();
    const double first = watch.elapsedNanoseconds();
    Stopwatch reference;
    spinFor(reference, 1000);
    // The start time is still that of construction, so this second stop lengthens the interval by
    // at least the 1000 ns spun above.
    watch.stop();
    EXPECT_GT(watch.elapsedNanoseconds(), first);
}

}  // namespace
