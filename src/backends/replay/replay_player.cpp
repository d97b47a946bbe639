// The player (see replay_player.h): keys at their recorded key tests and reads, lines, dates and times in
// their order, the window's loss where it was lost, and the run compared with the replay at its end.
#include "backends/replay/replay_player.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host/posix/system_clock.h"
#include "machine/backend/backend.h"
#include "machine/backend/program_end.h"
#include "machine/console/outside_text.h"

namespace {

// A replay cut off midway ends this many key tests after its last key (a menu would wait for ever).
constexpr uint64_t cutOffGrace = 10'000;

std::string describe(const FlightItem& flight) { return formatReplayItem(flight).substr(7); }

// A typed line as the terminal's echo shows it: a replay's text may hold any bytes, and none may steer the
// terminal.
std::string echoed(std::string_view text) { return outsideTextShown(text, backend().consoleSpeaksUtf8()); }

} // namespace

ReplayPlayer::ReplayPlayer(Backend& inner, Replay replay, ReplayPlayback playback)
    : inner_(inner), replay_(std::move(replay)), playback_(std::move(playback)),
      lastServiceNs_(monotonicNs()) {}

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

// ---- Time ----

void ReplayPlayer::serviceWindow() {
    viewerCall_ = true;
    const bool stop = playback_.stopRequested && playback_.stopRequested();
    viewerCall_ = false;
    if (stop) {
        verdict_.stoppedByViewer = true;
        verdict_.asRecorded = true;
        finish(0);
    }
}

void ReplayPlayer::letTimePass(double ms) {
    owedMs_ += ms * playback_.pace;
    while (owedMs_ >= 1) {
        if (playback_.timePasses) {
            playback_.timePasses();
        }
        const double step = std::min(owedMs_, std::clamp(playback_.waitStepMs, 1.0, 65535.0));
        const auto whole = static_cast<uint16_t>(step);
        viewerCall_ = true;
        inner_.pauseMs(whole);
        viewerCall_ = false;
        owedMs_ -= whole;
        lastServiceNs_ = monotonicNs();
        serviceWindow();
    }
}

// A back end silences the speaker first thing when its window went away: inside a pause or a look at the
// keys that the player made for the viewer, the viewer closed the window, which stops watching.
void ReplayPlayer::toneOff() {
    if (viewerCall_) {
        viewerCall_ = false;
        verdict_.stoppedByViewer = true;
        verdict_.asRecorded = true;
        finish(0);
    }
    inner_.toneOff();
}

void ReplayPlayer::pauseMs(uint16_t ms) {
    loseWindowIf(LossMoment::pause, pauses_++);
    playedMs_ += ms;
    letTimePass(ms);
}

void ReplayPlayer::loseWindowIf(LossMoment moment, uint64_t count) {
    if (!replay_.losses.empty() && replay_.losses.front().moment == moment &&
        replay_.losses.front().count == count) {
        replay_.losses.clear();
        graphicsLost();
    }
}

// ---- Keys ----

bool ReplayPlayer::keyWaiting() {
    const uint64_t test = keyTests_++;
    if (replay_.end && test >= replay_.end->keyTests) {
        differs("the game tests for a key more often than the recorded run did (" +
                std::to_string(replay_.end->keyTests) + " times)");
    }
    loseWindowIf(LossMoment::keyTest, test);
    if (playback_.serviceEveryNs > 0 && monotonicNs() - lastServiceNs_ >= playback_.serviceEveryNs) {
        // At full speed nothing pauses: the window is still shown and the viewer heard now and then.
        viewerCall_ = true;
        inner_.pauseMs(1);
        viewerCall_ = false;
        lastServiceNs_ = monotonicNs();
        serviceWindow();
    }
    const KeyItem* key = nextKey();
    if (key == nullptr) {
        const uint64_t lastTest = replay_.keys.empty() ? 0 : replay_.keys.back().count;
        if (!replay_.end && test > lastTest + cutOffGrace) {
            differs("the replay was cut off here");
        }
        return false;
    }
    if (key->taken != KeyTaken::atTest || key->count > test) {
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
    const uint64_t read = keyReads_++;
    if (replay_.end && read >= replay_.end->keyReads) {
        differs("the game reads more keys than the recorded run did (" +
                std::to_string(replay_.end->keyReads) + ")");
    }
    loseWindowIf(LossMoment::keyRead, read);
    const KeyItem* key = nextKey();
    if (key == nullptr) {
        differs(replay_.end ? "the game waits for a key that the replay does not hold"
                            : "the replay was cut off here");
    }
    const bool found = key->taken == KeyTaken::atTest ? key->count < keyTests_ : key->count == read;
    if (!found) {
        differs("the game reads a key at key read " + std::to_string(read) + " after " +
                std::to_string(keyTests_) + " key tests, but the replay's next key comes at key " +
                (key->taken == KeyTaken::atTest ? "test " : "read ") + std::to_string(key->count));
    }
    if (key->taken == KeyTaken::atRead && static_cast<double>(key->atMs) > playedMs_) {
        const double wait = static_cast<double>(key->atMs) - playedMs_;
        playedMs_ = static_cast<double>(key->atMs);
        letTimePass(wait);
    }
    ++nextKey_;
    return key->code;
}

void ReplayPlayer::closeScreen() {
    // A key the game found waiting but never read goes with the window, as the window's keys do.
    const KeyItem* key = nextKey();
    if (key != nullptr && key->taken == KeyTaken::atTest && key->count < keyTests_) {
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

std::optional<std::string> ReplayPlayer::consoleReadLine() {
    if (nextLine_ >= replay_.lines.size()) {
        if (!replay_.end) {
            differs("the replay was cut off here");
        }
        differs("the game asks for a console line that the replay does not hold");
    }
    const LineItem& line = replay_.lines[nextLine_++];
    if (line.text) {
        // As the terminal echoes what a player types.
        inner_.consoleWrite(echoed(*line.text) + "\n");
    }
    return line.text;
}

// ---- The end ----

void ReplayPlayer::endProgram(int code) {
    if (ending_) {
        inner_.endProgram(code);
    }
    const bool succeeded = playback_.missionSucceeded && playback_.missionSucceeded();
    verdict_.end = EndItem{code, succeeded, keyTests_, keyReads_};
    if (!replay_.end) {
        differs("the replay was cut off before the run's end");
    }
    const EndItem& said = *replay_.end;
    if (verdict_.flights.size() != replay_.flights.size()) {
        differs("the run made " + std::to_string(verdict_.flights.size()) + " flights, the replay says " +
                std::to_string(replay_.flights.size()));
    }
    if (code != said.code || keyTests_ != said.keyTests || keyReads_ != said.keyReads) {
        differs("the run ended with code " + std::to_string(code) + " after " + std::to_string(keyTests_) +
                " key tests and " + std::to_string(keyReads_) + " key reads; the replay says code " +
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
    verdict_.asRecorded = true;
    finish(code);
}
