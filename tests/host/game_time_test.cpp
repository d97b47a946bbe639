// The game's time on a real back end (host/pacing/game_time): a late wake-up from a pause is made up by
// what comes after it, up to a limit.
#include <gtest/gtest.h>

#include "host/pacing/game_time.h"

namespace {

// GameTime is told when a pause was due to end and when it really did, and subtracts the
// difference from the clock it is later asked about. The tests feed it pauses, back-end work and
// waits for the player, then compare its time with the clock's.
constexpr int64_t ms = 1'000'000;

TEST(GameTimeTest, WhatAPauseOversleptIsTakenOffTheGamesTime) {
    struct Case {
        const char* what;
        int64_t dueNs;
        int64_t returnedNs;
        int64_t gameAtLaterNs; // the game's time when the clock reads 1000 ms
    };
    const Case cases[] = {
        {"on time", 900 * ms, 900 * ms, 1000 * ms},
        {"3 ms late", 900 * ms, 903 * ms, 997 * ms},
        {"at the limit", 900 * ms, 900 * ms + GameTime::catchUpLimitNs, 1000 * ms - GameTime::catchUpLimitNs},
        {"later than the limit: not made up", 900 * ms, 901 * ms + GameTime::catchUpLimitNs, 1000 * ms},
        {"early (no pause ends early, but a clock may step): nothing owed", 900 * ms, 899 * ms, 1000 * ms},
    };
    for (const Case& c : cases) {
        GameTime time;
        time.pauseEnded(c.dueNs, c.returnedNs);
        EXPECT_EQ(time.at(1000 * ms), c.gameAtLaterNs) << c.what;
    }
}

TEST(GameTimeTest, PausesInARowKeepTheirLengthsWhateverTheWakeUps) {
    GameTime time;
    int64_t clock = 0;
    int64_t due = 0;
    // The first pause is due at 625 ms and wakes at 627, so the game reads 625 and the next is due
    // at 1250. That one is on time, which clears the 2 ms owed: each pause's lateness replaces the
    // last and is not added to it.
    const int64_t wakeUps[] = {2 * ms, 0, 7 * ms, 1 * ms, 4 * ms};
    for (const int64_t late : wakeUps) {
        const int64_t start = time.at(clock);
        EXPECT_EQ(start, due) << "each pause starts where the last was due to end";
        due = start + 625 * ms;
        clock = due + late;
        time.pauseEnded(due, clock);
    }
}

TEST(GameTimeTest, TheBackEndsOwnWorkIsNotTheGamesTimeUpToTheLimit) {
    GameTime time;
    time.pauseEnded(100 * ms, 102 * ms);
    time.backEndTook(1 * ms);
    EXPECT_EQ(time.at(200 * ms), 197 * ms);
    // The 3 ms already owed plus the limit would exceed the limit, so the sum is cut to it. A
    // single pause that is later than the limit is treated differently and owes nothing.
    time.backEndTook(GameTime::catchUpLimitNs);
    EXPECT_EQ(time.at(200 * ms), 200 * ms - GameTime::catchUpLimitNs);
}

TEST(GameTimeTest, WaitingForThePlayerPutsTheGameOnTimeAgain) {
    GameTime time;
    time.pauseEnded(100 * ms, 110 * ms);
    time.waitedForPlayer();
    EXPECT_EQ(time.at(5000 * ms), 5000 * ms);
}

} // namespace
