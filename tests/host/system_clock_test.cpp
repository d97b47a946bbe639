// The system clock as the game reads it: local date and time of day from the wall clock, and the
// monotonic sleeps that pauses are made of.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "host/posix/system_clock.h"

namespace {

// Local time in a zone far from UTC, so that a clock read in UTC (or with the month or the year left
// as the C library counts them) shows.
class ClockInZone : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        hadZone_ = zone != nullptr;
        if (hadZone_) {
            savedZone_ = zone;
        }
        setenv("TZ", "XYZ-9", 1); // nine hours east of UTC, no summer time
        tzset();
    }
    void TearDown() override {
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool hadZone_ = false;
    std::string savedZone_;
};

TEST_F(ClockInZone, DateAndTimeAreLocal) {
    // Retried across a second boundary, so that both readings fall into the same second. The seconds
    // come from the same clock as the game's (std::time may read a coarser one, a few ms behind).
    const auto realSecond = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = realSecond();
        const CalendarDate date = localDate();
        const TimeOfDay time = localTimeOfDay();
        if (realSecond() != before) {
            continue;
        }
        std::tm expected{};
        const std::time_t shifted = before + 9 * 3600;
        gmtime_r(&shifted, &expected);
        EXPECT_EQ(date.year, expected.tm_year + 1900);
        EXPECT_EQ(date.month, expected.tm_mon + 1);
        EXPECT_EQ(date.day, expected.tm_mday);
        EXPECT_EQ(date.dayOfWeek, expected.tm_wday);
        EXPECT_EQ(time.hour, expected.tm_hour);
        EXPECT_EQ(time.minute, expected.tm_min);
        EXPECT_EQ(time.second, expected.tm_sec);
        EXPECT_LE(time.hundredth, 99);
        return;
    }
    FAIL() << "the clock never stayed within one second";
}

TEST(SystemClockTest, HundredthsMove) {
    const TimeOfDay first = localTimeOfDay();
    sleepUntilNs(monotonicNs() + 30'000'000);
    const TimeOfDay second = localTimeOfDay();
    const int firstCount = first.second * 100 + first.hundredth;
    const int secondCount = second.second * 100 + second.hundredth;
    EXPECT_NE(firstCount, secondCount) << "30 ms later the hundredths must have moved";
}

TEST(SystemClockTest, SleepsReachTheirInstantAndPastOnesReturnAtOnce) {
    const int64_t start = monotonicNs();
    sleepUntilNs(start + 3'000'000);
    const int64_t woke = monotonicNs();
    EXPECT_GE(woke - start, 3'000'000);
    sleepUntilNs(woke - 1'000'000'000);
    EXPECT_LT(monotonicNs() - woke, 50'000'000) << "an instant in the past must not be slept to";
}

} // namespace
