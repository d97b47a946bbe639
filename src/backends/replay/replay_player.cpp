// The player (see replay_player.h): keys at their recorded key tests and reads, lines, dates and times in
// their order, the window's loss where it was lost, and the run compared with the replay at its end.
#include "backends/replay/replay_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "machine/backend/backend.h"
#include "machine/backend/program_end.h"
#include "machine/console/outside_text.h"

namespace {

// A replay cut off midway ends this many key tests after the last input the game took, or after its next
// key's test when that is later (a menu would wait for ever).
constexpr uint64_t cutOffGrace = 10'000;

std::size_t index(GameCall call) { return static_cast<std::size_t>(call); }

std::string describe(const FlightItem& flight) { return formatReplayItem(flight).substr(7); }

// A typed line as the terminal's echo shows it: a replay's text may hold any bytes, and none may steer the
// terminal.
std::string echoed(std::string_view text) { return outsideTextShown(text, backend().consoleSpeaksUtf8()); }

} // namespace

ReplayPlayer::ReplayPlayer(Backend& inner, Replay replay, ReplayPlayback playback)
    : inner_(inner), replay_(std::move(replay)), playback_(std::move(playback)),
      lastServiceNs_(playback_.clockNs()) {}

void ReplayPlayer::differs(const std::string& difference) {
    verdict_.difference = difference;
    finish(1);
}

void ReplayPlayer::finish(int code) {
    if (!ending_) {
        ending_ = true;
        if (playback_.ended) {
            playback_.ended(verdict_);
        }
    }
    inner_.endProgram(code);
    std::abort(); // a back end never returns from endProgram
}

void ReplayPlayer::flightEnded(const FlightItem& flight) {
    const std::size_t index = verdict_.flights.size();
    verdict_.flights.push_back(flight);
    if (index >= replay_.flights.size()) {
        if (replay_.end) {
            differs("flight " + std::to_string(index + 1) + " " + describe(flight) +
                    ", but the replay has no such flight");
        }
        return;
    }
    if (!(replay_.flights[index] == flight)) {
        differs("flight " + std::to_string(index + 1) + " " + describe(flight) + ", but the replay says " +
                describe(replay_.flights[index]));
    }
}

// ---- The game's calls, and the run's end from outside ----

uint64_t ReplayPlayer::call(GameCall kind) {
    const uint64_t count = calls_[index(kind)]++;
    if (!replay_.losses.empty() && replay_.losses.front().moment == kind &&
        replay_.losses.front().count == count) {
        replay_.losses.clear();
        endingAsRecorded_ = true;
        graphicsLost();
    }
    if (replay_.ending && replay_.ending->call == kind && replay_.ending->count == count) {
        const EndingItem ending = *replay_.ending;
        replay_.ending.reset();
        // The end's moment in the recorded run: a menu idles as long as it did then.
        if (static_cast<double>(ending.atMs) > playedMs_) {
            const double wait = static_cast<double>(ending.atMs) - playedMs_;
            playedMs_ = static_cast<double>(ending.atMs);
            letTimePass(wait);
        }
        typedAtEnd_ = ending.typed;
        endingAsRecorded_ = true;
        if (ending.cause == RunEndCause::interrupted) {
            endAtOnce(ending.code);
        }
        endRequested(ending.code);
    }
    return count;
}

// An end the player did not make comes from the machine the replay is watched on: the viewer closed the
// window, pressed Ctrl+C in it, or the program was told to end. Watching stops, with the code a played run
// would end with.
void ReplayPlayer::runEnds(const RunEnding& ending) {
    if (std::exchange(endingAsRecorded_, false)) {
        return;
    }
    verdict_.stoppedByViewer = true;
    verdict_.asRecorded = true;
    finish(ending.cause == RunEndCause::windowLost ? 0 : ending.code);
}

// ---- Time ----

void ReplayPlayer::serviceWindow() {
    const bool stop = playback_.stopRequested && playback_.stopRequested();
    if (stop) {
        verdict_.stoppedByViewer = true;
        verdict_.asRecorded = true;
        finish(0);
    }
}

// The time ends at one deadline, whatever each step took: a step that starts late (the picture took its
// time to show) is made up by the steps after it.
void ReplayPlayer::letTimePass(double ms) {
    owedMs_ += ms * playback_.pace;
    if (owedMs_ < 1) {
        return;
    }
    const double whole = std::floor(owedMs_);
    owedMs_ -= whole;
    constexpr int64_t nsPerMs = 1'000'000;
    const int64_t deadlineNs = playback_.clockNs() + static_cast<int64_t>(whole) * nsPerMs;
    const double longestStep = std::clamp(playback_.waitStepMs, 1.0, 65535.0);
    for (;;) {
        const int64_t leftNs = deadlineNs - playback_.clockNs();
        if (leftNs < nsPerMs) {
            // Less than the shortest pause is left: it is owed to the next.
            owedMs_ += static_cast<double>(std::max<int64_t>(leftNs, 0)) / nsPerMs;
            break;
        }
        if (playback_.timePasses) {
            playback_.timePasses();
        }
        const double step = std::min(static_cast<double>(leftNs / nsPerMs), longestStep);
        inner_.pauseMs(static_cast<uint16_t>(step));
        lastServiceNs_ = playback_.clockNs();
        serviceWindow();
    }
}

void ReplayPlayer::pauseMs(uint16_t ms) {
    call(GameCall::pause);
    playedMs_ += ms;
    letTimePass(ms);
}

// ---- Keys ----

bool ReplayPlayer::keyWaiting() {
    const uint64_t test = calls_[index(GameCall::keyTest)];
    if (replay_.end && test >= replay_.end->keyTests) {
        differs("the game tests for a key more often than the recorded run did (" +
                std::to_string(replay_.end->keyTests) + " times)");
    }
    const KeyItem* key = nextKey();
    if (!replay_.end) {
        const uint64_t due = key != nullptr && key->taken == KeyTaken::atTest
                                 ? std::max(testsAtLastInput_, key->count)
                                 : testsAtLastInput_;
        if (test > due + cutOffGrace) {
            differs("the replay was cut off here");
        }
    }
    call(GameCall::keyTest);
    if (playback_.serviceEveryNs > 0 && playback_.clockNs() - lastServiceNs_ >= playback_.serviceEveryNs) {
        // At full speed nothing pauses: the window is still shown and the viewer heard now and then.
        inner_.pauseMs(1);
        lastServiceNs_ = playback_.clockNs();
        serviceWindow();
    }
    if (key == nullptr || key->taken != KeyTaken::atTest || key->count > test) {
        return false;
    }
    // The key's moment in the recorded run: a wait in a menu lasts as long as the player took.
    if (static_cast<double>(key->atMs) > playedMs_) {
        const double wait = static_cast<double>(key->atMs) - playedMs_;
        playedMs_ = static_cast<double>(key->atMs);
        letTimePass(wait);
    }
    return true;
}

uint8_t ReplayPlayer::readKey() {
    const uint64_t read = calls_[index(GameCall::keyRead)];
    if (replay_.end && read >= replay_.end->keyReads) {
        differs("the game reads more keys than the recorded run did (" +
                std::to_string(replay_.end->keyReads) + ")");
    }
    call(GameCall::keyRead);
    const KeyItem* key = nextKey();
    if (key == nullptr) {
        differs(replay_.end ? "the game waits for a key that the replay does not hold"
                            : "the replay was cut off here");
    }
    const uint64_t tests = calls_[index(GameCall::keyTest)];
    const bool found = key->taken == KeyTaken::atTest ? key->count < tests : key->count == read;
    if (!found) {
        differs("the game reads a key at key read " + std::to_string(read) + " after " +
                std::to_string(tests) + " key tests, but the replay's next key comes at key " +
                (key->taken == KeyTaken::atTest ? "test " : "read ") + std::to_string(key->count));
    }
    if (key->taken == KeyTaken::atRead && static_cast<double>(key->atMs) > playedMs_) {
        const double wait = static_cast<double>(key->atMs) - playedMs_;
        playedMs_ = static_cast<double>(key->atMs);
        letTimePass(wait);
    }
    ++nextKey_;
    testsAtLastInput_ = calls_[index(GameCall::keyTest)];
    return key->code;
}

int16_t ReplayPlayer::openScreen() {
    call(GameCall::openScreen);
    return inner_.openScreen();
}

void ReplayPlayer::closeScreen() {
    // A key the game found waiting but never read goes with the window, as the window's keys do.
    const KeyItem* key = nextKey();
    if (key != nullptr && key->taken == KeyTaken::atTest && key->count < calls_[index(GameCall::keyTest)]) {
        differs("a key found waiting at key test " + std::to_string(key->count) + " was never read");
    }
    // What the game drew last is on the screen when the window closes.
    if (playback_.timePasses) {
        playback_.timePasses();
    }
    inner_.closeScreen();
}

// ---- Clock and console ----

CalendarDate ReplayPlayer::dateNow() {
    if (nextDate_ >= replay_.dates.size()) {
        differs("the game asks for the date more often than the recorded run did");
    }
    return replay_.dates[nextDate_++].date;
}

TimeOfDay ReplayPlayer::timeNow() {
    if (nextTime_ >= replay_.times.size()) {
        differs("the game asks for the time more often than the recorded run did");
    }
    return replay_.times[nextTime_++].time;
}

bool ReplayPlayer::consoleWrite(std::string_view text) {
    call(GameCall::consoleWrite);
    return inner_.consoleWrite(text);
}

bool ReplayPlayer::consoleClear() {
    call(GameCall::consoleWrite);
    return inner_.consoleClear();
}

std::optional<std::string> ReplayPlayer::consoleReadLine() {
    call(GameCall::consoleLine);
    if (nextLine_ >= replay_.lines.size()) {
        if (!replay_.end) {
            differs("the replay was cut off here");
        }
        differs("the game asks for a console line that the replay does not hold");
    }
    const LineItem& line = replay_.lines[nextLine_++];
    testsAtLastInput_ = calls_[index(GameCall::keyTest)];
    if (line.text) {
        // As the terminal echoes what a player types.
        inner_.consoleWrite(echoed(*line.text) + "\n");
    }
    return line.text;
}

// What the recorded player had typed when the run was ended; the viewer's terminal holds nothing of the
// game's.
std::string ReplayPlayer::consoleTypedSoFar() {
    return std::exchange(typedAtEnd_, std::nullopt).value_or("");
}

// ---- The end ----

std::string ReplayPlayer::claimLeftOver() const {
    if (!replay_.losses.empty()) {
        return "the replay says '" + formatReplayItem(replay_.losses.front()) +
               "', but the run never lost its window there";
    }
    if (replay_.ending) {
        return "the replay says '" + formatReplayItem(*replay_.ending) +
               "', but the run was never ended there";
    }
    if (nextDate_ != replay_.dates.size() || nextTime_ != replay_.times.size()) {
        return "the run read the clock for " + std::to_string(nextDate_) + " dates and " +
               std::to_string(nextTime_) + " times, the replay holds " +
               std::to_string(replay_.dates.size()) + " and " + std::to_string(replay_.times.size());
    }
    return {};
}

void ReplayPlayer::endProgram(int code) {
    if (ending_) {
        inner_.endProgram(code);
    }
    const bool succeeded = playback_.missionSucceeded && playback_.missionSucceeded();
    const uint64_t keyTests = calls_[index(GameCall::keyTest)];
    const uint64_t keyReads = calls_[index(GameCall::keyRead)];
    verdict_.end = EndItem{code, succeeded, keyTests, keyReads};
    if (!replay_.end) {
        differs("the replay was cut off before the run's end");
    }
    const EndItem& said = *replay_.end;
    if (verdict_.flights.size() != replay_.flights.size()) {
        differs("the run made " + std::to_string(verdict_.flights.size()) + " flights, the replay says " +
                std::to_string(replay_.flights.size()));
    }
    if (code != said.code || keyTests != said.keyTests || keyReads != said.keyReads) {
        differs("the run ended with code " + std::to_string(code) + " after " + std::to_string(keyTests) +
                " key tests and " + std::to_string(keyReads) + " key reads; the replay says code " +
                std::to_string(said.code) + " after " + std::to_string(said.keyTests) + " and " +
                std::to_string(said.keyReads));
    }
    if (succeeded != said.missionSucceeded) {
        differs(std::string("the mission ") + (succeeded ? "succeeded" : "failed") + ", the replay says it " +
                (said.missionSucceeded ? "succeeded" : "failed"));
    }
    if (nextKey_ != replay_.keys.size() || nextLine_ != replay_.lines.size()) {
        differs("the run ended with keys or lines of the replay left over");
    }
    if (const std::string leftOver = claimLeftOver(); !leftOver.empty()) {
        differs(leftOver);
    }
    verdict_.asRecorded = true;
    finish(code);
}
