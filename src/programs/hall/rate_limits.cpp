// Submissions an hour (see rate_limits.h).
#include "programs/hall/rate_limits.h"

#include <algorithm>

namespace {
constexpr auto hour = std::chrono::hours(1);
} // namespace

int64_t RateLimit::count(const std::string& key, Clock::time_point now) {
    if (perHour_ <= 0) {
        return 0;
    }
    const std::lock_guard lock(mutex_);
    forgetOld(now);
    std::deque<Clock::time_point>& times = times_[key];
    while (!times.empty() && now - times.front() >= hour) {
        times.pop_front();
    }
    times.push_back(now);
    if (times.size() <= static_cast<std::size_t>(perHour_)) {
        return 0;
    }
    // Only the latest perHour_ + 1 are needed to know when the next one is allowed.
    while (times.size() > static_cast<std::size_t>(perHour_) + 1) {
        times.pop_front();
    }
    const auto wait = std::chrono::ceil<std::chrono::seconds>(times.front() + hour - now);
    return std::max<int64_t>(1, wait.count());
}

// Once a minute, every key whose submissions are all older than an hour goes: its address or token hash is
// kept no longer than a limit needs it.
void RateLimit::forgetOld(Clock::time_point now) {
    if (now - lastSweep_ < std::chrono::minutes(1)) {
        return;
    }
    lastSweep_ = now;
    for (auto it = times_.begin(); it != times_.end();) {
        if (it->second.empty() || now - it->second.back() >= hour) {
            it = times_.erase(it);
        } else {
            ++it;
        }
    }
}
