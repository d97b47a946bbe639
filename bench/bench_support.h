// What the benchmarks share: the monotonic clock, the processor time this process has used and how often
// its threads woke (all of them), and percentiles of a set of measurements.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline int64_t benchNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// User plus system time of the whole process, in nanoseconds.
inline int64_t benchCpuNs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval& t) {
        return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_usec * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The context switches of all this process's threads so far: each sleep that ends is one.
inline int64_t benchWakeups() {
    int64_t count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string word;
        while (status >> word) {
            if (word == "voluntary_ctxt_switches:" || word == "nonvoluntary_ctxt_switches:") {
                int64_t switches = 0;
                status >> switches;
                count += switches;
            }
        }
    }
    return count;
}

inline int benchThreads() {
    int count = 0;
    std::error_code error;
    for (auto task = std::filesystem::directory_iterator("/proc/self/task", error);
         task != std::filesystem::directory_iterator(); ++task) {
        ++count;
    }
    return count;
}

// The value below which `fraction` of the samples lie (nearest rank).
inline int64_t percentile(std::vector<int64_t> samples, double fraction) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

// Processor time over wall time between two readings, in per cent of one core.
struct CpuShare {
    int64_t wallStart = benchNowNs();
    int64_t cpuStart = benchCpuNs();
    double percent() const {
        const int64_t wall = benchNowNs() - wallStart;
        return wall > 0 ? 100.0 * static_cast<double>(benchCpuNs() - cpuStart) / static_cast<double>(wall)
                        : 0.0;
    }
};
