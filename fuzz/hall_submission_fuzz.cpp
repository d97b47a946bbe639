// A submission's body of any bytes, as the hall takes it: its verdict before playing (the reader's refusal
// with a line number, the cap, the end line, the version), the re-play of a short replay, and the verdict as
// the verifier's child hands it back, which reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_support.h"
#include "programs/hall/verifier_child.h"
#include "programs/hall/verify.h"

namespace {

using fuzzcheck::require;

// Short enough to play for every input; longer replays get their verdict before playing only.
constexpr uint64_t mostTestsPlayed = 3000;

void checkJudgement(const Judgement& judgement, bool readable) {
    require((judgement.verdict == Verdict::accepted) == judgement.reason.empty(),
            "a refusal says why, an acceptance says nothing", judgement.reason);
    require(judgement.reason.find('\n') == std::string::npos, "a reason is one line", judgement.reason);
    require(readable == (judgement.verdict != Verdict::malformed), "malformed exactly when the reader refuses",
            judgement.reason);
    if (judgement.verdict == Verdict::malformed) {
        require(judgement.reason.rfind("line ", 0) == 0, "a malformed replay's reason names its line",
                judgement.reason);
    } else {
        require(judgement.identity.size() == 64 &&
                    judgement.identity.find_first_not_of("0123456789abcdef") == std::string::npos,
                "a replay that reads has an identity", judgement.identity);
    }
    if (judgement.verdict == Verdict::accepted) {
        require(judgement.facts.level >= 1 && judgement.facts.level <= 4, "a level of the game's",
                std::to_string(judgement.facts.level));
        require(judgement.facts.version == GQ_VERSION, "only this version's runs are accepted",
                judgement.facts.version);
        require(fuzzcheck::controlByteAt(judgement.facts.name, false) == std::string::npos,
                "a name holds no control byte", judgement.facts.name);
    }
    const std::optional<Judgement> back = judgementFromLine(judgementLine(judgement));
    require(back.has_value(), "the child's line reads back", judgementLine(judgement));
    require(back->verdict == judgement.verdict && back->reason == judgement.reason &&
                back->identity == judgement.identity && back->facts.name == judgement.facts.name,
            "the child's line reads back the same", judgementLine(judgement));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool readable = readReplay(bytes).index() == 0;
    std::variant<Replay, Judgement> read = readForJudgement(bytes);
    if (const auto* refusal = std::get_if<Judgement>(&read)) {
        require(!refusal->played, "a verdict before playing plays nothing");
        checkJudgement(*refusal, readable);
        return 0;
    }
    const Replay& replay = std::get<Replay>(read);
    require(replay.end && replay.end->keyTests <= mostKeyTestsJudged, "only a replay within the cap is played");
    if (replay.end->keyTests <= mostTestsPlayed) {
        const Judgement judgement = playForJudgement(replay);
        require(judgement.played, "a replay within the cap is played");
        require(judgement.identity == runIdentity(replay), "the identity is the inputs'", judgement.identity);
        checkJudgement(judgement, readable);
    }
    return 0;
}
