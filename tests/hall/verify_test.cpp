// The hall's judgement of replays (programs/hall/verify.h), with no network: a flown win is accepted with
// its facts, every other replay refused with the reason, and a run's identity ignores what is no input.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "hall/recorded_wins.h"
#include "programs/hall/verify.h"

namespace {

// Binary mode keeps the bytes as stored. A file that can't be opened gives an empty string, which
// shows up later as a wrong verdict.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string& flownWin() {
    // The lambda runs once, on first use. It returns a string, so it can't use ASSERT; it notes
    // the failure with EXPECT and hands on empty bytes, which the tests then judge.
    static const std::string bytes = [] {
        std::optional<std::string> win = recordWin({});
        EXPECT_TRUE(win) << "no tick's thrust landed the craft to take off";
        return win.value_or("");
    }();
    return bytes;
}

// The text with the first match of pattern replaced (the pattern must match).
std::string edited(const std::string& text, const std::string& pattern, const std::string& replacement) {
    // Patterns are ECMAScript, so literal dots need escaping, and $1 in a replacement is the first
    // group: "fuel 1$1 take-off" turns fuel 345 into 1345.
    const std::regex expression(pattern);
    EXPECT_TRUE(std::regex_search(text, expression)) << pattern;
    // Only the first match changes, so a pattern must be narrow enough to hit the intended line
    // first. Without a match the text comes back unchanged.
    return std::regex_replace(text, expression, replacement, std::regex_constants::format_first_only);
}

TEST(HallVerifyTest, AcceptsAFlownWinWithItsFacts) {
    const Judgement judgement = judgeReplay(flownWin());
    ASSERT_EQ(judgement.verdict, Verdict::accepted) << judgement.reason;
    EXPECT_TRUE(judgement.played);
    EXPECT_EQ(judgement.reason, "");
    // Name, level and speed are the defaults of WinScript, which flownWin uses through
    // recordWin({}).
    EXPECT_EQ(judgement.facts.name, "Ann");
    EXPECT_EQ(judgement.facts.level, 1);
    EXPECT_EQ(judgement.facts.speed, 500);
    EXPECT_EQ(judgement.facts.flights, 1);
    EXPECT_EQ(judgement.facts.version, GQ_VERSION);
    std::smatch fuel;
    // The match keeps iterators into the searched string. That works because flownWin returns a
    // reference to a static string, which outlives the match.
    ASSERT_TRUE(std::regex_search(flownWin(), fuel, std::regex("flight landed fuel (\\d+) take-off")));
    EXPECT_EQ(judgement.facts.fuel, std::stoi(fuel[1]));
    EXPECT_GT(judgement.facts.fuel, 0);
    EXPECT_EQ(judgement.identity.size(), 64u);
}

TEST(HallVerifyTest, TakesTheLevelAndTheNameAsTheGameKeepsThem) {
    // The name is kept in code page 437, twelve characters at most: ☺ is one of its glyphs, € is not.
    const std::optional<std::string> win = recordWin({'2', "Zoë ☺<b>&\"€ and more", 500, 42});
    // Stops here when no run won, since the next line dereferences the optional.
    ASSERT_TRUE(win);
    const Judgement judgement = judgeReplay(*win);
    ASSERT_EQ(judgement.verdict, Verdict::accepted) << judgement.reason;
    EXPECT_EQ(judgement.facts.level, 2);
    // Characters are counted, not bytes: Z, o, ë, space, ☺, <, b, >, &, the quote, € and a space
    // make twelve. The € becomes ?, the space after it is the twelfth and stays, and "and more" is
    // dropped. In UTF-8 the result is 15 bytes long.
    EXPECT_EQ(judgement.facts.name, "Zoë ☺<b>&\"? ");
}

TEST(HallVerifyTest, RefusesEveryOtherReplayWithTheReason) {
    const std::string& win = flownWin();
    // Without a tick no thrust key is queued, so this run crashes and is a faithful recording of a
    // failed mission.
    const std::string crash = recordRun({}, std::nullopt).first;
    struct Case {
        const char* what;
        std::string bytes;
        Verdict verdict;
        // Must match the whole reason, not a part of it, so a changed wording fails the case.
        std::string reasonPattern;
        // Whether judging got as far as playing the run. It is false where the text alone decides
        // (malformed, cut off, other version, over the cap) and true where the verdict needs the
        // run's result.
        bool played;
    };
    // Most cases change one thing in the same win, so the verdict can be traced to that change.
    // 113 is the code of q, the key that ends the title menu. A key at test 200000 is over the
    // cap, although an end line claiming 200000 tests is not.
    const Case cases[] = {
        {"a line the reader refuses", "glimmerquake replay 1\nversion \"" GQ_VERSION "\"\nthrust 9\n",
         Verdict::malformed, "line 3: .+", false},
        {"landed by the hidden key A", fileBytes(GQ_TEST_DATA_DIR "/landing-tune.replay"), Verdict::hiddenKey,
         "the flight loop acted on the hidden instant-landing or instant-crash key", true},
        {"crashed by C, landed by A", fileBytes(GQ_TEST_DATA_DIR "/mission-500.replay"), Verdict::hiddenKey,
         "the flight loop acted on the hidden .+", true},
        {"an edited fuel", edited(win, "fuel (\\d+) take-off", "fuel 1$1 take-off"), Verdict::notAsRecorded,
         "the replay does not end as it says: flight 1 landed fuel \\d+ take-off, but the replay says landed "
         "fuel 1\\d+ take-off",
         true},
        {"cut off before its end line", edited(win, "end code[^\n]*\n", ""), Verdict::cutOff,
         "the replay was cut off: it has no end line", false},
        {"another version", edited(win, "version \"[^\"]*\"", "version \"0.9\""), Verdict::otherVersion,
         "the replay was recorded by version 0\\.9; this hall checks version " GQ_VERSION, false},
        {"an end line over the cap", edited(win, "tests \\d+", "tests 200001"), Verdict::overCap,
         "the replay claims more than 200000 key tests", false},
        {"a key test over the cap", edited(win, "key test (\\d+) code 113", "key test 200000 code 113"),
         Verdict::overCap, "the replay claims more than 200000 key tests", false},
        {"a crash and no landing", crash, Verdict::notSuccessful, "the run is no successful mission", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Judgement judgement = judgeReplay(c.bytes);
        // Names are compared rather than enum values so that a failure prints readable verdicts.
        EXPECT_EQ(verdictName(judgement.verdict), verdictName(c.verdict)) << judgement.reason;
        EXPECT_TRUE(std::regex_match(judgement.reason, std::regex(c.reasonPattern))) << judgement.reason;
        EXPECT_EQ(judgement.played, c.played);
    }
    // The cap holds at its edge: 200,000 tests claimed is not over it (the run then differs from its claim).
    const Judgement atCap = judgeReplay(edited(win, "tests \\d+", "tests 200000"));
    // Getting not_as_recorded instead of over_cap shows that the claim passed the cap and was then
    // compared with what the run did.
    EXPECT_EQ(verdictName(atCap.verdict), "not_as_recorded") << atCap.reason;
}

TEST(HallVerifyTest, TheSameInputsAreTheSameRunWhateverTheNameClockOrKeyTimes) {
    const std::string& win = flownWin();
    // The baseline for all the cases: each one's identity is compared with that of the unedited
    // win.
    const std::string identity = judgeReplay(win).identity;
    struct Case {
        const char* what;
        std::string bytes;
        // True when the change touches something the identity leaves out.
        bool sameRun;
    };
    // The edited cases keep the rest of the win's text. The key time gets a 9 in front, so 4200 ms
    // would become 94200 ms. The speed answer is recorded anew, 501 against 500, and the other key
    // turns q (113) into Q (81).
    const Case cases[] = {
        {"another name", edited(win, "line \"Ann\"", "line \"Bob\""), true},
        {"other clock lines",
         edited(edited(win, "time \\d\\d:\\d\\d:\\d\\d\\.\\d\\d", "time 23:59:58.00"), "date [^\n]*", "date 1999-01-01 5"),
         true},
        {"other key times", edited(win, "code 113 ms (\\d+)", "code 113 ms 9$1"), true},
        {"a comment", edited(win, "\nend code", "\n# flown by hand\nend code"), true},
        {"another speed answer", recordWin({'1', "Ann", 501, 42}).value_or(""), false},
        {"another key", edited(win, "code 113", "code 81"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the identity is tested here; the verdict may differ from case to case and is not
        // looked at.
        const Judgement judgement = judgeReplay(c.bytes);
        if (c.sameRun) {
            EXPECT_EQ(judgement.identity, identity);
        } else {
            EXPECT_NE(judgement.identity, identity);
        }
    }
    // The name is left out of the identity but still read into the facts, so one run can arrive
    // under two names and be known as the same.
    EXPECT_EQ(judgeReplay(edited(win, "line \"Ann\"", "line \"Bob\"")).facts.name, "Bob");
}

} // namespace
