// The recorder (see replay_recorder.h): every answer of the inner back end that the game's course depends
// on goes into the file, one line each, flushed at once.
#include "backends/replay/replay_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

std::size_t index(GameCall call) { return static_cast<std::size_t>(call); }

} // namespace

ReplayRecorder::InCall::InCall(ReplayRecorder& recorder, GameCall call) : recorder(recorder) {
    // The count taken is the one before the increment, so calls of a kind are numbered from 0: the
    // first pause is held as (pause, 0) and leaves the counter at 1.
    recorder.inCall_ = std::pair{call, recorder.calls_[index(call)]++};
}

ReplayRecorder::ReplayRecorder(Backend& inner, std::FILE* file, std::string_view version,
                               std::function<bool()> missionSucceeded, std::function<uint64_t()> msSinceStart)
    : inner_(inner), file_(file), missionSucceeded_(std::move(missionSucceeded)),
      clockMs_(std::move(msSinceStart)) {
    const std::string header(replayHeader);
    // A failed header sets failed_ before the version item is tried, and write() then does
    // nothing.
    failed_ = std::fputs((header + "\n").c_str(), file_) < 0;
    write(VersionItem{std::string(version)});
}

// Failure is final: after one short write or failed flush no further line is tried, so no later
// line can follow a broken one.
void ReplayRecorder::write(const ReplayItem& item) {
    if (failed_) {
        return;
    }
    const std::string line = formatReplayItem(item) + "\n";
    failed_ = std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0;
}

// Capped, so a time written into the file never exceeds longestRunMs.
uint64_t ReplayRecorder::msSinceStart() const { return std::min(clockMs_(), longestRunMs); }

int16_t ReplayRecorder::openScreen() {
    const InCall call(*this, GameCall::openScreen);
    const int16_t result = inner_.openScreen();
    // Stays true after closeScreen: consoleReadLine marks a line by whether a screen has ever
    // opened, not by whether one is open now.
    screenOpened_ = screenOpened_ || result == 0;
    keyFoundAtTest_.reset();
    return result;
}

void ReplayRecorder::closeScreen() {
    // The window's keys go with it.
    keyFoundAtTest_.reset();
    inner_.closeScreen();
}

bool ReplayRecorder::keyWaiting() {
    // Read before InCall raises the counter, so this is the number InCall holds for the same test.
    const uint64_t test = calls_[index(GameCall::keyTest)];
    const InCall call(*this, GameCall::keyTest);
    const bool waiting = inner_.keyWaiting();
    // Only the first "yes" for a key counts. If tests 5, 6 and 7 all find it before the game reads
    // it, the key is written with test 5 and the time of test 5.
    if (waiting && !keyFoundAtTest_) {
        keyFoundAtTest_ = test;
        keyFoundAtMs_ = msSinceStart();
    }
    return waiting;
}

uint8_t ReplayRecorder::readKey() {
    const uint64_t read = calls_[index(GameCall::keyRead)];
    const InCall call(*this, GameCall::keyRead);
    const uint8_t code = inner_.readKey();
    // A key that a test had found is written under that test; one that came straight to a read
    // gets the read's number and the time at which the read returned.
    if (keyFoundAtTest_) {
        write(KeyItem{KeyTaken::atTest, *keyFoundAtTest_, code, keyFoundAtMs_});
    } else {
        write(KeyItem{KeyTaken::atRead, read, code, msSinceStart()});
    }
    keyFoundAtTest_.reset();
    return code;
}

void ReplayRecorder::pauseMs(uint16_t ms) {
    const InCall call(*this, GameCall::pause);
    inner_.pauseMs(ms);
}

CalendarDate ReplayRecorder::dateNow() {
    // Dates and times have no call number and set no inCall_; each answer becomes an item in the
    // order asked.
    const CalendarDate date = inner_.dateNow();
    write(DateItem{date});
    return date;
}

TimeOfDay ReplayRecorder::timeNow() {
    const TimeOfDay time = inner_.timeNow();
    write(TimeItem{time});
    return time;
}

bool ReplayRecorder::consoleWrite(std::string_view text) {
    const InCall call(*this, GameCall::consoleWrite);
    return inner_.consoleWrite(text);
}

bool ReplayRecorder::consoleClear() {
    // Clearing shares the counter of consoleWrite, so a write, a clear and a write are numbered 0,
    // 1 and 2.
    const InCall call(*this, GameCall::consoleWrite);
    return inner_.consoleClear();
}

std::optional<std::string> ReplayRecorder::consoleReadLine() {
    std::optional<std::string> line;
    {
        const InCall call(*this, GameCall::consoleLine);
        line = inner_.consoleReadLine();
    }
    LineItem item{!screenOpened_, line};
    // Only the item is shortened; the game still gets the whole line. An absent line is written
    // too, as an item without text.
    if (item.text && item.text->size() > longestRecordedText) {
        item.text->resize(longestRecordedText);
    }
    write(item);
    return line;
}

std::string ReplayRecorder::consoleTypedSoFar() {
    if (typedAtEnd_) {
        // Leaves an empty string behind, not an empty optional: the first call gets the saved
        // text, later ones get "" and the inner back end is not asked again.
        return std::exchange(typedAtEnd_, std::string()).value_or(std::string());
    }
    return inner_.consoleTypedSoFar();
}

// The end comes inside the call the game was in, which never returns: that call is its moment. Whatever the
// player had typed of a line then is taken now, so that the replay hands the game the same.
void ReplayRecorder::runEnds(const RunEnding& ending) {
    // Taking the call out means a second runEnds within it finds none and writes nothing.
    const std::optional<std::pair<GameCall, uint64_t>> call = std::exchange(inCall_, std::nullopt);
    keyFoundAtTest_.reset();
    if (!call) {
        return;
    }
    if (ending.cause == RunEndCause::windowLost) {
        write(LossItem{call->first, call->second});
        return;
    }
    std::string typed = inner_.consoleTypedSoFar();
    // The game's copy is kept whole; only the one for the file is cut to longestRecordedText.
    typedAtEnd_ = typed;
    typed.resize(std::min(typed.size(), longestRecordedText));
    write(EndingItem{ending.cause, call->first, call->second, ending.code, msSinceStart(), std::move(typed)});
}

void ReplayRecorder::endProgram(int code) {
    // Written before the inner back end is called, as that call does not come back. The two counts
    // are totals, one more than the number of the last test or read. Without a missionSucceeded_
    // function the mission counts as not succeeded.
    write(EndItem{code, missionSucceeded_ && missionSucceeded_(), calls_[index(GameCall::keyTest)],
                  calls_[index(GameCall::keyRead)]});
    inner_.endProgram(code);
    std::abort(); // a back end never returns from endProgram
}
