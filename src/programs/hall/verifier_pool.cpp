// The hall's verifiers (see verifier_pool.h). A child is a program executed afresh rather than a fork of
// the serving process: a fork of a process with threads may hold another thread's lock for ever, and a fresh
// program starts with the game's state as a program starts.
#include "programs/hall/verifier_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GQ_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GQ_ADDRESS_SANITIZER 1
#endif
// AddressSanitizer reserves terabytes of address space for its shadow at start: a build with it cannot run
// under a limit of addresses, and its children run with the CPU limit alone.
#ifdef GQ_ADDRESS_SANITIZER
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif
#if defined(GQ_ADDRESS_SANITIZER) || !defined(__OPTIMIZE__)
constexpr int cpuStretch = 20;
#else
constexpr int cpuStretch = 1;
#endif

// A child that is stuck without using CPU (it should never be) is ended after this long.
constexpr int childWallMs = 30'000;
constexpr std::size_t mostAnswerBytes = 64 * 1024;

} // namespace

VerifierPool::VerifierPool(std::string program, int running, int waiting, int cpuSeconds)
    : program_(std::move(program)), cpuSeconds_(cpuSeconds > 0 ? cpuSeconds : verifyCpuSeconds * cpuStretch),
      running_(running < 1 ? 1 : running), waitingAllowed_(waiting) {}

int VerifierPool::queueLength() const {
    const std::lock_guard lock(mutex_);
    return active_ + waiting_;
}

Check VerifierPool::check(std::string_view replay) {
    {
        std::unique_lock lock(mutex_);
        if (active_ >= running_ && waiting_ >= waitingAllowed_) {
            return {Check::Outcome::queueFull, {}, 0};
        }
        ++waiting_;
        freed_.wait(lock, [this] { return active_ < running_; });
        --waiting_;
        ++active_;
    }
    Check result = runChild(replay);
    {
        const std::lock_guard lock(mutex_);
        --active_;
    }
    freed_.notify_one();
    return result;
}

Check VerifierPool::runChild(std::string_view replay) const {
    const auto start = std::chrono::steady_clock::now();
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
        return {Check::Outcome::verifierFailed, {}, 0};
    }
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return {Check::Outcome::verifierFailed, {}, 0};
    }
    // The hall's own program checks too when given --verify-child; the verifier's program ignores it.
    const char* const arguments[] = {program_.c_str(), "--verify-child", nullptr};
    const rlimit cpu{static_cast<rlim_t>(cpuSeconds_), static_cast<rlim_t>(cpuSeconds_) + 1};
    const rlimit memory{verifyMemoryBytes, verifyMemoryBytes};
    const rlimit noCore{0, 0};
    // Its pipes and the loader's files one at a time: a check opens nothing else, no socket either.
    const rlimit fewFiles{16, 16};
    // vfork: until it executes the verifier the child runs in the hall's memory, so that starting one copies
    // none of the hall's page tables; it makes only system calls on values made above, writing nothing.
    const pid_t child = ::vfork();
    if (child == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        ::close_range(3, ~0U, 0);
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_NOFILE, &fewFiles);
        ::setrlimit(RLIMIT_CPU, &cpu);
        if (limitAddressSpace) {
            ::setrlimit(RLIMIT_AS, &memory);
        }
        ::execv(program_.c_str(), const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    if (child < 0) {
        ::close(input[1]);
        ::close(output[0]);
        return {Check::Outcome::verifierFailed, {}, 0};
    }
    // The child reads the whole replay before it answers, so writing it all first cannot deadlock; a child
    // that died early makes the write fail (SIGPIPE is ignored by the hall).
    writeAll(input[1], replay);
    ::close(input[1]);
    std::string answer;
    bool overstayed = true;
    const auto deadline = start + std::chrono::milliseconds(childWallMs) + std::chrono::seconds(cpuSeconds_);
    char buffer[4096];
    while (answer.size() < mostAnswerBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{output[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            overstayed = got < 0;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    if (overstayed) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (overstayed) {
        return {Check::Outcome::judged, tooCostly("the check took too long"), seconds};
    }
    // The soft limit sends SIGXCPU, the hard one a second later SIGKILL.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
        Judgement judgement = tooCostly("");
        judgement.reason = "the check took more than " + std::to_string(cpuSeconds_) + " s of CPU time";
        return {Check::Outcome::judged, std::move(judgement), seconds};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (std::optional<Judgement> judgement = judgementFromLine(answer)) {
            return {Check::Outcome::judged, std::move(*judgement), seconds};
        }
    }
    return {Check::Outcome::verifierFailed, {}, seconds};
}

