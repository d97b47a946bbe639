// The game's time on a real back end (see game_time.h).
#include "host/pacing/game_time.h"

#include <algorithm>

void GameTime::pauseEnded(int64_t dueNs, int64_t returnedNs) {
    const int64_t late = returnedNs - dueNs;
    lateNs_ = late > catchUpLimitNs ? 0 : std::max<int64_t>(late, 0);
}

void GameTime::backEndTook(int64_t ns) { lateNs_ = std::clamp<int64_t>(lateNs_ + ns, 0, catchUpLimitNs); }
