// The hall's judgement (see verify.h). This is the one place of the hall that calls the game's replay
// player, so the call is easy to follow wherever the replay wiring goes.
#include "programs/hall/verify.h"

#include <openssl/evp.h>

#include <array>
#include <variant>

#include "replays/headless_replay.h"
#include "game/flight/flight_report.h"
#include "game/flow/program.h"
#include "game/records/record_name.h"
#include "game/state.h"
#include "machine/console/code_page.h"
#include "machine/widths.h"

namespace {

// Indexed by the enum's value, so the order must be that of Verdict: overCap is 2 and finds
// "over_cap". A new verdict needs its name at the same position.
constexpr std::array verdictNames = {"accepted",       "malformed",      "over_cap",
                                     "cut_off",        "other_version",  "not_as_recorded",
                                     "hidden_key",     "not_successful", "too_costly"};

// The game's hooks are plain functions with no argument for a judgement, so they leave their
// findings in these file-wide variables. playForJudgement clears them before each run, and two
// runs at once in one process would mix them.
bool hiddenKeyActed = false;

void noteHiddenKey() { hiddenKeyActed = true; }

// The name the replayed run typed at its name step, as the record table would keep it.
std::string replayedName;

void noteReplayedName(const std::string& name) { replayedName = name; }

} // namespace

// Each byte gives two lowercase digits, the high half first: 0xAF becomes "af". The 32 bytes of a
// SHA-256 make 64 characters.
std::string sha256Hex(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

namespace {

// played keeps its default of false, as refusals are made before the game runs. The identity stays
// empty for a replay that could not be read.
Judgement refused(Verdict verdict, std::string reason, std::string identity = {}) {
    Judgement judgement;
    judgement.verdict = verdict;
    judgement.reason = std::move(reason);
    judgement.identity = std::move(identity);
    return judgement;
}

// The end line holds a total, so 200,000 still passes, while a key or loss at test 200,000 would
// be the 200,001st and fails. Keys and losses are looked at as well because the end line may be
// absent or claim less than they do.
bool overCap(const Replay& replay) {
    if (replay.end && replay.end->keyTests > mostKeyTestsJudged) {
        return true;
    }
    for (const KeyItem& key : replay.keys) {
        // Test numbers count from 0: a key at test n claims n + 1 tests.
        if (key.taken == KeyTaken::atTest && key.count >= mostKeyTestsJudged) {
            return true;
        }
    }
    for (const LossItem& loss : replay.losses) {
        if (loss.moment == LossMoment::keyTest && loss.count >= mostKeyTestsJudged) {
            return true;
        }
    }
    return false;
}

// The level as the game itself reports it at the run's end (the setting is reset after that).
int reportedLevel(const std::string& transcript) {
    // The last such sentence in the transcript counts. Anything but a digit from 1 to 4 after it,
    // or no sentence at all, gives 0, which playForJudgement takes as no success.
    constexpr std::string_view said = " You have played the game at level ";
    const std::size_t at = transcript.rfind(said);
    if (at == std::string::npos || at + said.size() >= transcript.size()) {
        return 0;
    }
    const char digit = transcript[at + said.size()];
    return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

// Searches from the last flight backwards, passing over flights that ended otherwise; 0 when none
// landed.
int lastLandingFuel(const Replay& replay) {
    for (auto flight = replay.flights.rbegin(); flight != replay.flights.rend(); ++flight) {
        if (flight->end == FlightEnd::landed) {
            return flight->fuelLeft;
        }
    }
    return 0;
}

} // namespace

std::string runIdentity(const Replay& replay) {
    // The hashed text is set-up answers, then keys, then losses, each group in the replay's order
    // and one item to a line. Changing this order or the item format changes the identity of every
    // run.
    std::string inputs;
    for (const LineItem& line : replay.lines) {
        if (line.setupAnswer) {
            inputs += formatReplayItem(line) + "\n";
        }
    }
    for (const KeyItem& key : replay.keys) {
        // The key's time is written as 0, so the same keys pressed at another pace give the same
        // identity.
        inputs += formatReplayItem(KeyItem{key.taken, key.count, key.code, 0}) + "\n";
    }
    for (const LossItem& loss : replay.losses) {
        inputs += formatReplayItem(loss) + "\n";
    }
    return sha256Hex(inputs);
}

// The checks run in a fixed order and the first to fail names the verdict: a replay that is both
// over the cap and without an end line is over_cap, not cut_off.
std::variant<Replay, Judgement> readForJudgement(std::string_view bytes) {
    std::variant<Replay, ReplayError> read = readReplay(bytes);
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        return refused(Verdict::malformed, "line " + std::to_string(error->line) + ": " + error->message);
    }
    Replay& replay = std::get<Replay>(read);
    if (overCap(replay)) {
        return refused(Verdict::overCap,
                       "the replay claims more than " + std::to_string(mostKeyTestsJudged) + " key tests",
                       runIdentity(replay));
    }
    if (!replay.end) {
        return refused(Verdict::cutOff, "the replay was cut off: it has no end line", runIdentity(replay));
    }
    if (replay.version != GQ_VERSION) {
        return refused(Verdict::otherVersion,
                       "the replay was recorded by version " + std::string(replayTextPrefix(replay.version, 40)) +
                           "; this hall checks version " GQ_VERSION,
                       runIdentity(replay));
    }
    // replay is a reference into the local variant, so without the move the whole replay would be
    // copied.
    return std::move(replay);
}

// The hooks must be set and their variables cleared before the replay plays, and the results read
// before the closing reset.
Judgement playForJudgement(const Replay& replay) {
    resetProgramState();
    hiddenKeyActed = false;
    replayedName.clear();
    onHiddenKeyActed(noteHiddenKey);
    onReplayedName(noteReplayedName);
    const HeadlessReplay played = replayHeadless(replay);
    onHiddenKeyActed(nullptr);
    onReplayedName(nullptr);

    Judgement judgement;
    judgement.identity = runIdentity(replay);
    judgement.played = true;
    const int level = reportedLevel(played.transcript);
    // The order of the cases matters. Whether the mission succeeded is taken from the replay's own
    // end line, which means something only once the re-play has ended as recorded.
    if (!played.asRecorded) {
        judgement.verdict = Verdict::notAsRecorded;
        judgement.reason = "the replay does not end as it says: " + played.difference;
    } else if (hiddenKeyActed) {
        judgement.verdict = Verdict::hiddenKey;
        judgement.reason = "the flight loop acted on the hidden instant-landing or instant-crash key";
    } else if (!replay.end || !replay.end->missionSucceeded || level == 0) {
        judgement.verdict = Verdict::notSuccessful;
        judgement.reason = "the run is no successful mission";
    } else {
        judgement.verdict = Verdict::accepted;
        // The speed is read from the game's live settings, so this has to come before the reset
        // below. The name is converted to UTF-8 because it goes into the JSON answer.
        judgement.facts = {pcTextToUtf8(replayedName),
                           level,
                           lowWordSigned(GameSettings.speedSetting),
                           lastLandingFuel(replay),
                           static_cast<int>(replay.flights.size()),
                           replay.version};
    }
    resetProgramState();
    return judgement;
}

Judgement judgeReplay(std::string_view bytes) {
    std::variant<Replay, Judgement> read = readForJudgement(bytes);
    if (auto* refusal = std::get_if<Judgement>(&read)) {
        return std::move(*refusal);
    }
    return playForJudgement(std::get<Replay>(read));
}

// at() throws for a value outside the table instead of reading past it.
std::string_view verdictName(Verdict verdict) { return verdictNames.at(static_cast<std::size_t>(verdict)); }

// The match is exact, and the position found becomes the value: "cut_off" stands at 3, which is
// cutOff. When no name matches, verdict is left as it was.
bool verdictNamed(std::string_view name, Verdict& verdict) {
    for (std::size_t i = 0; i < verdictNames.size(); ++i) {
        if (name == verdictNames[i]) {
            verdict = static_cast<Verdict>(i);
            return true;
        }
    }
    return false;
}
