// The hall's verifiers (programs/hall/verifier_pool.h): the verifier's program (and the hall's own, given
// --verify-child) judges in a child as this process would; a child that fails is no judgement, one that spins is stopped by its CPU limit, and a check
// past the queue is turned away.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "hall/recorded_wins.h"
#include "programs/hall/verifier_pool.h"

namespace {

// A stand-in for the hall's program: a shell script with this body.
std::string standIn(const TempFolder& folder, const std::string& name, const std::string& body) {
    // The path is absolute or relative just as the temporary folder's is, and the script stays
    // there only as long as the caller keeps that folder, so the folder must outlive each pool
    // that runs it.
    const std::string path = (folder.path() / name).string();
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

const std::string& flownWin() {
    // Recorded on first use and kept for the rest of the process, since recordWin may fly up to 60
    // runs. If none wins, the bytes are empty and the expected "accepted" verdict fails.
    static const std::string bytes = recordWin({}).value_or("");
    return bytes;
}

// It returns void because ASSERT macros leave by a plain return. A failed one ends only this call,
// and the loop goes on to the next program.
void judgesAsThisProcessDoes(const char* program);

TEST(HallVerifierPoolTest, TheVerifiersProgramJudgesAsThisProcessDoes) {
    for (const char* program : {GQ_HALL_VERIFIER, GQ_HALL_PROGRAM}) {
        SCOPED_TRACE(program);
        judgesAsThisProcessDoes(program);
    }
}

void judgesAsThisProcessDoes(const char* program) {
    VerifierPool pool(program, 2, 2);
    const Check check = pool.check(flownWin());
    ASSERT_EQ(check.outcome, Check::Outcome::judged);
    const Judgement here = judgeReplay(flownWin());
    EXPECT_EQ(verdictName(check.judgement.verdict), "accepted") << check.judgement.reason;
    EXPECT_EQ(check.judgement.identity, here.identity);
    EXPECT_EQ(check.judgement.facts.name, here.facts.name);
    EXPECT_EQ(check.judgement.facts.fuel, here.facts.fuel);
    EXPECT_EQ(check.judgement.facts.level, here.facts.level);
    EXPECT_GT(check.seconds, 0);
    // A refusal still counts as a judgement: the text stops after its version line, so the outcome
    // is judged and the verdict cut_off.
    const Check refused = pool.check("glimmerquake replay 1\nversion \"x\"\n");
    ASSERT_EQ(refused.outcome, Check::Outcome::judged);
    EXPECT_EQ(verdictName(refused.judgement.verdict), "cut_off");
    EXPECT_EQ(pool.queueLength(), 0);
}

TEST(HallVerifierPoolTest, AChildThatFailsOrAnswersNonsenseIsNoJudgement) {
    const TempFolder folder("hall-verifiers");
    const std::pair<const char*, std::string> cases[] = {
        {"exits with 1", standIn(folder, "fails", "exit 1")},
        {"answers nonsense", standIn(folder, "nonsense", "cat >/dev/null; echo '{\"verdict\": \"accepted\"}'")},
        {"is killed", standIn(folder, "killed", "kill -SEGV $$")},
        {"cannot be run", (folder.path() / "missing").string()},
    };
    // The nonsense script drains its input and exits with 0, so only the content of its answer, a
    // verdict with nothing else, can make the check fail.
    for (const auto& [what, program] : cases) {
        SCOPED_TRACE(what);
        VerifierPool pool(program, 1, 0);
        EXPECT_EQ(pool.check(flownWin()).outcome, Check::Outcome::verifierFailed);
    }
}

TEST(HallVerifierPoolTest, AChildThatSpinsIsStoppedByItsCpuLimit) {
    const TempFolder folder("hall-verifiers");
    // The last argument is the CPU limit in seconds. The loop must burn CPU: a script that slept
    // would hardly use any and never reach the limit.
    VerifierPool pool(standIn(folder, "spins", "while :; do :; done"), 1, 0, 1);
    const Check check = pool.check(flownWin());
    // Running out of CPU time is a verdict on the replay, unlike the SEGV death above, which is
    // verifierFailed.
    ASSERT_EQ(check.outcome, Check::Outcome::judged);
    EXPECT_EQ(verdictName(check.judgement.verdict), "too_costly");
    EXPECT_EQ(check.judgement.reason, "the check took more than 1 s of CPU time");
    EXPECT_GE(check.seconds, 0.9);
}

TEST(HallVerifierPoolTest, ChecksPastTheQueueAreTurnedAway) {
    const TempFolder folder("hall-verifiers");
    // Each check waits until the test lets it go by making a file.
    const std::string gate = (folder.path() / "go").string();
    VerifierPool pool(standIn(folder, "waits", "cat >/dev/null; while [ ! -e " + gate +
                                                   " ]; do sleep 0.05; done; exit 1"),
                      1, 1);
    auto running = std::async(std::launch::async, [&] { return pool.check("a").outcome; });
    auto waiting = std::async(std::launch::async, [&] {
        // "b" is sent only once "a" is counted, so "a" holds the single child and "b" the single
        // queue place.
        while (pool.queueLength() < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return pool.check("b").outcome;
    });
    // The length counts the running check too, so 2 means full. Sending "c" sooner could give it a
    // free place, and this thread would then block on a gate that only it opens.
    while (pool.queueLength() < 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // EXPECT, not ASSERT: returning here would leave the gate unmade, and the futures' destructors
    // would wait for their checks.
    EXPECT_EQ(pool.check("c").outcome, Check::Outcome::queueFull);
    // One file frees both: the script started for "b" finds the gate already there. Both then exit
    // with 1, hence verifierFailed.
    std::ofstream(gate) << "go\n";
    EXPECT_EQ(running.get(), Check::Outcome::verifierFailed);
    EXPECT_EQ(waiting.get(), Check::Outcome::verifierFailed);
    EXPECT_EQ(pool.queueLength(), 0);
}

} // namespace
