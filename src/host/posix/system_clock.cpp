// The machine's clocks (see system_clock.h).
#include "host/posix/system_clock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace {

// Wall time passes through one helper that splits it into local calendar fields, while pauses use
// a single count of nanoseconds on CLOCK_MONOTONIC. Instants for sleepUntilNs are therefore built
// from monotonicNs, never from the time of day.
constexpr int64_t nsPerSecond = 1'000'000'000;

std::tm localNow(long& nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    nanoseconds = now.tv_nsec;
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return local;
}

} // namespace

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * nsPerSecond + now.tv_nsec;
}

void sleepUntilNs(int64_t instantNs) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(instantNs / nsPerSecond);
    until.tv_nsec = static_cast<long>(instantNs % nsPerSecond);
    // The deadline is absolute, so a sleep cut short by a signal restarts with the same value and
    // adds no drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

void sharpenSleeps() {
    // The default slack of 50 us would eat a good part of a pause's last millisecond.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

TimeOfDay localTimeOfDay() {
    long nanoseconds = 0;
    const std::tm local = localNow(nanoseconds);
    // Whole hundredths, cut off rather than rounded: 987'654'321 ns gives 98, so 99 is the
    // highest.
    return {static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
            static_cast<uint16_t>(local.tm_sec), static_cast<uint16_t>(nanoseconds / 10'000'000)};
}

CalendarDate localDate() {
    long nanoseconds = 0;
    const std::tm local = localNow(nanoseconds);
    return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
            static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_wday)};
}
