// What the hall's judgement costs: a flown win judged in this process and through the verifier's child
// process (one at a time, so per core), the worst replay the cap allows, and a claim over the cap refused
// before playing. Figures only.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "hall/recorded_wins.h"
#include "programs/hall/verifier_pool.h"
#include "programs/hall/verify.h"

namespace {

// User and system time of this process alone, its threads included but a running child left out.
// Whole seconds and microseconds are summed apart, so no carry is needed: 1.7 s user and 0.6 s
// system give 1 + 1,300,000 / 1e6 = 2.3.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time on the steady clock, which a change of the system's time cannot move.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* verdictOf(const Judgement& judgement) { return verdictName(judgement.verdict).data(); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s GLIMMERQUAKE_HALL_VERIFIER\n", argv[0]);
        return 64;
    }
    const std::optional<std::string> win = recordWin({});
    // A win that then idles in the title menu until just short of the cap, the costliest run it allows.
    const std::optional<std::string> idle = recordWin({'1', "Ann", 500, 42, mostKeyTestsJudged - 100});
    // Both replays are dereferenced from here on, so a missing one ends the run before anything is
    // timed.
    if (!win || !idle) {
        std::fprintf(stderr, "the runs did not land\n");
        return 1;
    }
    // The count is read from the replay's own text. The matches only point into the searched
    // string, so the digits are copied out before the next search reuses them; without a match the
    // copy is empty.
    std::smatch tests;
    std::regex_search(*win, tests, std::regex("tests (\\d+) reads"));
    const std::string flownTests = tests[1];
    std::regex_search(*idle, tests, std::regex("tests (\\d+) reads"));
    const std::string idleTests = tests[1];

    constexpr int rounds = 200;
    auto start = std::chrono::steady_clock::now();
    Judgement last;
    for (int i = 0; i < rounds; ++i) {
        last = judgeReplay(*win);
    }
    // One reading serves both figures: 200 rounds in 0.5 s print as 400 a second and 2.50 ms each.
    // The verdict shown is the last round's.
    double seconds = secondsSince(start);
    std::printf("a flown win (%s key tests) judged in process: %.0f a second on one core (%.2f ms each, %s)\n",
                flownTests.c_str(), rounds / seconds, seconds * 1000 / rounds, verdictOf(last));

    // Built before the clock is restarted, so that constructing the pool stays out of the figure.
    VerifierPool pool(argv[1], 1, 0);
    constexpr int childRounds = 100;
    start = std::chrono::steady_clock::now();
    Check check{};
    for (int i = 0; i < childRounds; ++i) {
        check = pool.check(*win);
    }
    seconds = secondsSince(start);
    // The judgement is read only when the outcome is judged.
    std::printf("the same through the verifier's child process: %.0f a second on one core (%.2f ms each, %s)\n",
                childRounds / seconds, seconds * 1000 / childRounds,
                check.outcome == Check::Outcome::judged ? verdictOf(check.judgement) : "the child failed");

    // Processor and wall time are taken around the same single replay, so a gap between them is
    // time spent waiting.
    const double cpuBefore = cpuSeconds();
    start = std::chrono::steady_clock::now();
    last = judgeReplay(*idle);
    std::printf("the worst run the cap allows (%s key tests, idling in the title menu): %.3f s of CPU, %.3f s "
                "in all (%s)\n",
                idleTests.c_str(), cpuSeconds() - cpuBefore, secondsSince(start), verdictOf(last));
    // The time comes from the check itself, as cpuSeconds would miss the child's work.
    check = pool.check(*idle);
    std::printf("the same through the verifier's child process: %.3f s (%s)\n", check.seconds,
                check.outcome == Check::Outcome::judged ? verdictOf(check.judgement) : "the child failed");

    // Only the claimed count is altered; the rest is still the idle run's text.
    const std::string overCap = std::regex_replace(*idle, std::regex("tests \\d+ reads"), "tests 200001 reads");
    constexpr int refusals = 1000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < refusals; ++i) {
        last = judgeReplay(overCap);
    }
    // The played flag shows whether the refusal came before any playing.
    std::printf("a claim over the cap refused: %.3f ms each (%s, played: %s)\n",
                secondsSince(start) * 1000 / refusals, verdictOf(last), last.played ? "yes" : "no");
    return 0;
}
