// How a run ends from outside: the machine tells the installed back end which end it is, with its code,
// before the speaker falls silent and before it re-enters the game; an interruption re-enters nothing.
#include <gtest/gtest.h>

#include <string>

#include "backends/scripted/scripted_backend.h"
#include "machine/backend/program_end.h"
#include "machine/install_backend.h"

namespace {

std::string happened;

// The back end's side of an end, noted in order.
class NotingMachine final : public ScriptedBackend {
  public:
    void runEnds(const RunEnding& ending) override {
        const char* cause = ending.cause == RunEndCause::windowLost     ? "lost"
                            : ending.cause == RunEndCause::endRequested ? "requested"
                                                                        : "interrupted";
        happened += std::string("told ") + cause + " " + std::to_string(ending.code) + "; ";
    }
    void toneOff() override {
        happened += "silence; ";
        ScriptedBackend::toneOff();
    }
};

void finishAfterLoss() {
    happened += "game finishes; ";
    endProgram(0);
}

void finishAfterRequest(int code) {
    happened += "game keeps its win; ";
    endProgram(code);
}

TEST(ProgramEndTest, TheBackEndIsToldWhichEndBeforeTheGameIsReEntered) {
    struct Case {
        void (*end)();
        int code;
        std::string_view happened;
    };
    const Case cases[] = {
        {[] { graphicsLost(); }, 0, "told lost 0; silence; game finishes; "},
        {[] { endRequested(143); }, 143, "told requested 143; silence; game keeps its win; "},
        {[] { endRequested(129); }, 129, "told requested 129; silence; game keeps its win; "},
        {[] { endAtOnce(130); }, 130, "told interrupted 130; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.happened));
        NotingMachine machine;
        happened.clear();
        const int code = runScripted(machine, [&c] {
            onGraphicsLost(finishAfterLoss);
            onEndRequested(finishAfterRequest);
            c.end();
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(happened, c.happened);
    }
}

} // namespace
