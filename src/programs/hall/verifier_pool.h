// The hall's verifiers: each replay judged by a child process of its own (glimmerquake-hall-verifier, with
// no network and nothing open but its pipes), held to 5 s of CPU and 512 MiB, a set number at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "programs/hall/verifier_child.h"
#include "programs/hall/verify.h"

inline constexpr int verifyCpuSeconds = 5;
inline constexpr uint64_t verifyMemoryBytes = 512ULL << 20;

// What became of a check.
struct Check {
    enum class Outcome : uint8_t { judged, queueFull, verifierFailed } outcome;
    Judgement judgement; // when judged
    double seconds = 0;  // the child's time, start to end
};

class VerifierPool {
  public:
    // program: the hall's own executable; running: children at once; waiting: checks that may wait for one;
    // cpuSeconds: each child's limit (0: verifyCpuSeconds, stretched in a build without optimization or
    // with AddressSanitizer, whose game runs many times slower).
    VerifierPool(std::string program, int running, int waiting, int cpuSeconds = 0);

    Check check(std::string_view replay);
    // Checks running and waiting now.
    int queueLength() const;

  private:
    Check runChild(std::string_view replay) const;

    std::string program_;
    int cpuSeconds_;
    int running_;
    int waitingAllowed_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int active_ = 0;
    int waiting_ = 0;
};

