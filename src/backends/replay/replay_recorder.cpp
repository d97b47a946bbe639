// The recorder (see replay_recorder.h): every answer of the inner back end that the game's course depends
// on goes into the file, one line each, flushed at once.
#include "backends/replay/replay_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "host/posix/system_clock.h"

ReplayRecorder::ReplayRecorder(Backend& inner, std::FILE* file, std::string_view version,
                               std::function<bool()> missionSucceeded, std::function<uint64_t()> msSinceStart)
    : inner_(inner), file_(file), missionSucceeded_(std::move(missionSucceeded)),
      clockMs_(std::move(msSinceStart)), startNs_(monotonicNs()) {
    const std::string header(replayHeader);
    failed_ = std::fputs((header + "\n").c_str(), file_) < 0;
    write(VersionItem{std::string(version)});
}

void ReplayRecorder::write(const ReplayItem& item) {
    if (failed_) {
        return;
    }
    const std::string line = formatReplayItem(item) + "\n";
    failed_ = std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0;
}

uint64_t ReplayRecorder::msSinceStart() const {
    const uint64_t ms = clockMs_ ? clockMs_() : static_cast<uint64_t>((monotonicNs() - startNs_) / 1'000'000);
    return std::min(ms, longestRunMs);
}

int16_t ReplayRecorder::openScreen() {
    const int16_t result = inner_.openScreen();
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
    const uint64_t test = keyTests_++;
    inCall_ = LossItem{LossMoment::keyTest, test};
    const bool waiting = inner_.keyWaiting();
    inCall_.reset();
    if (waiting && !keyFoundAtTest_) {
        keyFoundAtTest_ = test;
        keyFoundAtMs_ = msSinceStart();
    }
    return waiting;
}

uint8_t ReplayRecorder::readKey() {
    const uint64_t read = keyReads_++;
    inCall_ = LossItem{LossMoment::keyRead, read};
    const uint8_t code = inner_.readKey();
    inCall_.reset();
    if (keyFoundAtTest_) {
        write(KeyItem{KeyTaken::atTest, *keyFoundAtTest_, code, keyFoundAtMs_});
    } else {
        write(KeyItem{KeyTaken::atRead, read, code, msSinceStart()});
    }
    keyFoundAtTest_.reset();
    return code;
}

// A back end silences the speaker first thing when its window went away (graphicsLost): heard inside a
// key test, key read or pause, that is the moment the window was lost.
void ReplayRecorder::toneOff() {
    if (inCall_) {
        write(*inCall_);
        inCall_.reset();
        keyFoundAtTest_.reset();
    }
    inner_.toneOff();
}

void ReplayRecorder::pauseMs(uint16_t ms) {
    inCall_ = LossItem{LossMoment::pause, pauses_++};
    inner_.pauseMs(ms);
    inCall_.reset();
}

CalendarDate ReplayRecorder::dateNow() {
    const CalendarDate date = inner_.dateNow();
    write(DateItem{date});
    return date;
}

TimeOfDay ReplayRecorder::timeNow() {
    const TimeOfDay time = inner_.timeNow();
    write(TimeItem{time});
    return time;
}

std::optional<std::string> ReplayRecorder::consoleReadLine() {
    std::optional<std::string> line = inner_.consoleReadLine();
    LineItem item{!screenOpened_, line};
    if (item.text && item.text->size() > longestRecordedText) {
        item.text->resize(longestRecordedText);
    }
    write(item);
    return line;
}

void ReplayRecorder::endProgram(int code) {
    write(EndItem{code, missionSucceeded_ && missionSucceeded_(), keyTests_, keyReads_});
    inner_.endProgram(code);
    std::abort(); // a back end never returns from endProgram
}
