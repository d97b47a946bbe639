// A replay file of any bytes: the reader refuses it with a line number or reads it, what it reads it
// writes again to lines it reads back the same, and a short replay it reads plays headless to an end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "app/replay_runs.h"
#include "backends/replay/replay_format.h"
#include "fuzz_support.h"

namespace {

using fuzzcheck::require;

// Short enough to play for every input; longer replays are only read.
constexpr uint64_t mostTestsPlayed = 3000;

// The replay written again: every item in an order the reader accepts.
std::string written(const Replay& replay) {
    std::string text =
        std::string(replayHeader) + "\n" + formatReplayItem(VersionItem{replay.version}) + "\n";
    const auto add = [&text](const ReplayItem& item) { text += formatReplayItem(item) + "\n"; };
    for (const DateItem& item : replay.dates) {
        add(item);
    }
    for (const TimeItem& item : replay.times) {
        add(item);
    }
    for (const LineItem& item : replay.lines) {
        add(item);
    }
    for (const KeyItem& item : replay.keys) {
        add(item);
    }
    for (const LossItem& item : replay.losses) {
        add(item);
    }
    if (replay.ending) {
        add(*replay.ending);
    }
    for (const FlightItem& item : replay.flights) {
        add(item);
    }
    if (replay.end) {
        add(*replay.end);
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::variant<Replay, ReplayError> read = readReplay(bytes);
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        require(error->line >= 1 && error->line <= mostReplayLines + 1,
                "the error's line number is a line of the file", std::to_string(error->line));
        require(!error->message.empty() && error->message.find('\n') == std::string::npos,
                "the error is one line", error->message);
        require(fuzzcheck::controlByteAt(error->message, false) == std::string::npos,
                "no byte of the file reaches standard error as a control", error->message);
        return 0;
    }
    const Replay& replay = std::get<Replay>(read);
    const std::string again = written(replay);
    const std::variant<Replay, ReplayError> reread = readReplay(again);
    require(reread.index() == 0, "a replay written again reads again", again);
    require(written(std::get<Replay>(reread)) == again, "a replay written again reads back the same", again);
    if (replay.end && replay.end->keyTests <= mostTestsPlayed) {
        const HeadlessReplay played = replayHeadless(replay);
        require(played.asRecorded ? played.exitCode == replay.end->code : played.exitCode == 1,
                "a replay ends with its recorded code, or with 1 and says why not", played.difference);
        require(played.asRecorded == played.difference.empty(),
                "a difference is said exactly when there is one", played.difference);
        require(fuzzcheck::controlByteAt(played.difference, false) == std::string::npos,
                "the difference holds no control byte", played.difference);
    }
    return 0;
}
