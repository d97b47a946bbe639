// A run told to end from outside (its terminal closed, a logout, a kill) keeps its win: the win is
// recorded without asking, with the name typed so far (blank before the name prompt), and the program
// ends with the signal's code. Without a win, or with the win already recorded, nothing more is written.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/program.h"
#include "record_test_support.h"

namespace recordtest {
namespace {

// Speed 500, level 1 (as in the window-loss tests): 9 at tick 42 lands the craft, the Enter on the
// landing screen starts the take-off, and the title menu comes back.
constexpr uint64_t tickBringing422Ms = 15 + 500 * 42;
constexpr uint64_t landedMs = tickBringing422Ms + 2 * 45 + 9 * (500 + 45);
constexpr uint64_t enterOnLandingScreenMs = landedMs + 4000;

void winAndComeBackToTheMenu(ScriptedBackend& backend) {
    backend.queueKeys("b");
    backend.queueKeyAt(tickBringing422Ms, '9');
    backend.queueKeyAt(enterOnLandingScreenMs, 13);
}

struct EndCase {
    const char* label;
    void (*script)(ScriptedBackend&);
    int code;
    bool namePromptShown;
    // The top entry's name recorded; nullptr when the file must not exist.
    const char* recordedName;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.label; }

const EndCase endCases[] = {
    {"AtTheFirstQuestion", [](ScriptedBackend& b) { b.queueEndRequestAtLine(129, ""); }, 129, false, nullptr},
    {"InAFlightWithoutAWin",
     [](ScriptedBackend& b) {
         b.queueLine("Y");
         b.queueLine("500");
         b.queueLine("1");
         b.queueKeys("b");
         b.queueEndRequest(143);
     },
     143, false, nullptr},
    {"AtTheNamePromptWithNothingTyped",
     [](ScriptedBackend& b) {
         b.queueLine("Y");
         b.queueLine("500");
         b.queueLine("1");
         winAndComeBackToTheMenu(b);
         b.queueKeys("q");
         b.queueEndRequestAtLine(129, "");
     },
     129, true, ""},
    // What was typed is read as a typed name is: 12 characters, each kept as its code-page byte.
    {"AtTheNamePromptWithANameHalfTyped",
     [](ScriptedBackend& b) {
         b.queueLine("Y");
         b.queueLine("500");
         b.queueLine("1");
         winAndComeBackToTheMenu(b);
         b.queueKeys("q");
         b.queueEndRequestAtLine(143, "Zo\xc3\xab Quatermass-Long");
     },
     143, true, "Zo\x89 Quaterma"},
    {"InALaterFlightWithTheWindowOpen",
     [](ScriptedBackend& b) {
         b.queueLine("Y");
         b.queueLine("500");
         b.queueLine("1");
         winAndComeBackToTheMenu(b);
         b.queueKeys("b");
         b.queueEndRequest(143);
     },
     143, false, ""},
    // The win is in the file already: the end at the closing message writes nothing more.
    {"AtTheClosingMessage",
     [](ScriptedBackend& b) {
         b.queueLine("Y");
         b.queueLine("500");
         b.queueLine("1");
         winAndComeBackToTheMenu(b);
         b.queueKeys("q");
         b.queueLine("Ann");
         b.queueEndRequestAtLine(129, "x");
     },
     129, true, "Ann"},
};

class EndRequest : public RecordFolderTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndRequest, KeepsTheWinAndEndsWithTheCode) {
    const EndCase& c = GetParam();
    ScriptedBackend backend;
    c.script(backend);
    EXPECT_EQ(runScripted(backend, runProgram), c.code) << backend.transcript();
    EXPECT_FALSE(backend.toneSounding());
    EXPECT_EQ(backend.transcript().find("Please type in your name") != std::string::npos, c.namePromptShown)
        << backend.transcript();
    EXPECT_EQ(backend.transcript().find("Runtime error"), std::string::npos) << backend.transcript();
    if (c.recordedName == nullptr) {
        EXPECT_FALSE(fileExists());
        return;
    }
    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh,
                                  handRecord(withNewEntry(freshTable(), 1, c.recordedName, '1', 500))})));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, EndRequest, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace recordtest
