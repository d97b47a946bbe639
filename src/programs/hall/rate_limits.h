// Submissions an hour per token and per address: a sliding hour, kept in memory only as long as a limit
// needs it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;
    // perHour 0: no limit.
    explicit RateLimit(int perHour) : perHour_(perHour) {}

    // Counts one submission by key at now: 0 when it is within the limit, else the seconds until the
    // hour's oldest submission falls out of it (this one is counted all the same).
    int64_t count(const std::string& key, Clock::time_point now = Clock::now());

  private:
    void forgetOld(Clock::time_point now);

    int perHour_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> times_;
    Clock::time_point lastSweep_{};
};
