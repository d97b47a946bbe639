// The game's own time on a real back end: the clock's, less what the last pause overslept. A pause
// that wakes late (the machine is busy, the thread waits its turn) does not make the game late: the next
// pause counts from when the last one was due to end, and the speaker's changes are timed the same way,
// so a tune's tones keep their lengths to the sample however late each wake-up is.
#pragma once

#include <cstdint>

class GameTime {
  public:
    // More than this late (the process stopped, the machine suspended) is not made up: the game goes
    // on from there rather than rush through its next pauses.
    static constexpr int64_t catchUpLimitNs = 500'000'000;

    // The game's time when the clock reads nowNs.
    int64_t at(int64_t nowNs) const { return nowNs - lateNs_; }
    // A pause due to end at dueNs (on the game's time) returned at returnedNs (on the clock).
    void pauseEnded(int64_t dueNs, int64_t returnedNs);
    // The back end's own work took this long inside a call of the game's (the speaker starting its
    // thread at the first tone): that is not the game's time either.
    void backEndTook(int64_t ns);
    // The game waited for the player (a key read, a console line): it is on time again.
    void waitedForPlayer() { lateNs_ = 0; }

  private:
    int64_t lateNs_ = 0;
};
