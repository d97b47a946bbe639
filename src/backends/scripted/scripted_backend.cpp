// The headless back end: scripted keys and lines, a clock that only pauses move, and a record of the
// transcript, the tones and the program's end.
#include "backends/scripted/scripted_backend.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "host/posix/write_signals.h"
#include "machine/backend/program_end.h"
#include "machine/install_backend.h"
#include "machine/pictures/palette_png.h"

namespace {

// How endProgram unwinds the game back to runScripted. It is no std::exception, so that no handler
// meant for real errors can swallow the program's end.
struct ProgramEnded {
    int code;
};

constexpr uint64_t msPerDay = 24ULL * 60 * 60 * 1000;
// How many of the last transcript lines a ScriptExhausted message quotes.
constexpr std::size_t tailLines = 8;

// The ULL factors widen the sum before it can overflow a smaller type. 23:59:59.99 gives 86399990,
// just under msPerDay.
uint64_t msOfDay(const TimeOfDay& time) {
    return ((time.hour * 60ULL + time.minute) * 60ULL + time.second) * 1000ULL + time.hundredth * 10ULL;
}

} // namespace

ScriptedBackend::ScriptedBackend() { ignoreWriteSignals(); }

// ---- The script ----

void ScriptedBackend::queueKeys(std::string_view codes) {
    for (char code : codes) {
        // The cast keeps codes above 127 in the range 128 to 255, also where char is signed.
        keys_.push_back({KeyCondition::atOnce, 0, static_cast<uint8_t>(code)});
    }
}

void ScriptedBackend::queueKeyAt(uint64_t atMs, uint8_t code) {
    // The time is on the virtual clock nowMs_. Only the head of the queue is ever looked at, so a
    // key with an early time still waits behind those queued before it.
    keys_.push_back({KeyCondition::atTime, atMs, code});
}

void ScriptedBackend::queueKeyAfterTests(uint64_t tests, uint8_t code) {
    keys_.push_back({KeyCondition::afterTests, tests, code});
}

void ScriptedBackend::queueWindowLoss() {
    // The threshold is the number of keys read once everything queued so far is gone: 2 read and 3
    // waiting give 5. Keys queued later do not put the loss off. There is one windowLoss_, so a
    // later call of any of the three replaces it.
    windowLoss_ = ScriptedKey{KeyCondition::atOnce, keysRead_ + keys_.size(), 0};
}

void ScriptedBackend::queueWindowLossAt(uint64_t atMs) {
    windowLoss_ = ScriptedKey{KeyCondition::atTime, atMs, 0};
}

void ScriptedBackend::queueWindowLossAfterTests(uint64_t tests) {
    windowLoss_ = ScriptedKey{KeyCondition::afterTests, tests, 0};
}

void ScriptedBackend::queueLine(std::string_view line) { lines_.emplace_back(line); }

void ScriptedBackend::queueEndRequestAtLine(int code, std::string typedSoFar) {
    endAtLine_ = code;
    typedSoFar_ = std::move(typedSoFar);
}

// Falls due by the same sum as queueWindowLoss: when the last key queued by now has been read.
void ScriptedBackend::queueEndRequest(int code) { endAfterKeys_ = {keysRead_ + keys_.size(), code}; }

void ScriptedBackend::queueInterrupt() { interruptAfterKeys_ = keysRead_ + keys_.size(); }

// Run at the start of each key test, key read and pause, so a request takes effect at the first of
// these after its last key was read. Each request is cleared before it is acted on, so that it
// cannot fire twice.
void ScriptedBackend::endIfRequested() {
    if (interruptAfterKeys_ && keysRead_ >= *interruptAfterKeys_) {
        interruptAfterKeys_.reset();
        endAtOnce(130);
    }
    if (endAfterKeys_ && keysRead_ >= endAfterKeys_->first) {
        const int code = endAfterKeys_->second;
        endAfterKeys_.reset();
        endRequested(code);
    }
}

// The supplier is asked only when no queued line is left.
void ScriptedBackend::supplyLinesFrom(std::function<std::optional<std::string>()> supplier) {
    lineSupplier_ = std::move(supplier);
}

void ScriptedBackend::setConsoleUtf8(bool utf8) { consoleUtf8_ = utf8; }

// With no line left, and no supplier or end request, a read then returns nothing instead of
// throwing ScriptExhausted.
void ScriptedBackend::closeInputAfterLines() { inputClosesAfterLines_ = true; }

void ScriptedBackend::setStartClock(TimeOfDay time, CalendarDate date) {
    startTime_ = time;
    startDate_ = date;
}

void ScriptedBackend::failGraphicsStart(int16_t code) { graphicsFailure_ = code; }

// ---- Screen ----

int16_t ScriptedBackend::openScreen() {
    // Any code but 0 makes each opening fail with it and leaves the screen closed;
    // failGraphicsStart(0) lifts that.
    if (graphicsFailure_ != 0) {
        return graphicsFailure_;
    }
    screenOpen_ = true;
    return 0;
}

void ScriptedBackend::closeScreen() { screenOpen_ = false; }

// ---- Keys ----

bool ScriptedBackend::headAvailable(uint64_t testsBefore) const {
    // The queue must not be empty here; keyWaiting checks that first. testsBefore leaves out the
    // test being answered: with a threshold of 3, the first three tests say no and the fourth says
    // yes.
    const ScriptedKey& head = keys_.front();
    switch (head.condition) {
    case KeyCondition::atOnce:
        return true;
    case KeyCondition::atTime:
        return nowMs_ >= head.threshold;
    case KeyCondition::afterTests:
        return testsBefore >= head.threshold;
    }
    return false;
}

// A "no" to a key test. The title menu and the pages spin on keyWaiting without pausing; a real machine
// would reach a timed key's time by spinning, and an empty script would spin for ever.
void ScriptedBackend::answerNo() {
    // The next moment something timed happens: the head key's time, or the window's loss.
    std::optional<uint64_t> nextMs;
    if (!keys_.empty() && keys_.front().condition == KeyCondition::atTime) {
        nextMs = keys_.front().threshold;
    }
    if (windowLoss_ && windowLoss_->condition == KeyCondition::atTime) {
        // With no timed key at the head, UINT64_MAX lets the loss's own time win.
        nextMs = std::min(nextMs.value_or(UINT64_MAX), windowLoss_->threshold);
    }
    // With no key and nothing timed to come, only a limited number of polls is answered; then the
    // exception ends the spinning and shows where the game stood. A loss set by a number of tests
    // does not stop this count.
    if (keys_.empty() && !nextMs) {
        if (++pollsWithEmptyScript_ >= pollsBeforeExhausted) {
            throw ScriptExhausted("the game waits for a key but the script holds none; transcript so far:\n" +
                                  transcriptTail());
        }
        return;
    }
    pollsWithEmptyScript_ = 0;
    // After enough polls without a pause the clock jumps to the next timed moment, and max keeps
    // it from going back. With the clock at 1200 and a key due at 5000 it becomes 5000; this test
    // still says no and the next one finds the key. A head key that waits for a number of tests
    // needs no jump, since the tests themselves bring it nearer.
    if (nextMs && ++pollsSinceClockMoved_ >= pollsBeforeClockJump) {
        nowMs_ = std::max(nowMs_, *nextMs);
        pollsSinceClockMoved_ = 0;
    }
}

void ScriptedBackend::loseWindowIfDue(uint64_t testsBefore) {
    // A loss that falls due while no screen is open is kept until a check made with one open.
    if (!windowLoss_ || !screenOpen_) {
        return;
    }
    const uint64_t threshold = windowLoss_->threshold;
    switch (windowLoss_->condition) {
    case KeyCondition::atOnce:
        if (keysRead_ < threshold) {
            return;
        }
        break;
    case KeyCondition::atTime:
        if (nowMs_ < threshold) {
            return;
        }
        break;
    case KeyCondition::afterTests:
        if (testsBefore < threshold) {
            return;
        }
        break;
    }
    // All state is settled before graphicsLost() is called: the loss is used up and the screen
    // counts as closed, so the same loss cannot come again.
    windowLoss_.reset();
    pollsSinceClockMoved_ = 0;
    pollsWithEmptyScript_ = 0;
    screenOpen_ = false;
    graphicsLost();
}

bool ScriptedBackend::keyWaiting() {
    // The count from before this test is what thresholds are compared with. End requests and the
    // window's loss are looked at before the key, so either comes ahead of a key that is ready.
    const uint64_t testsBefore = keyTests_++;
    endIfRequested();
    loseWindowIfDue(testsBefore);
    if (!keys_.empty() && headAvailable(testsBefore)) {
        pollsSinceClockMoved_ = 0;
        pollsWithEmptyScript_ = 0;
        return true;
    }
    answerNo();
    return false;
}

uint8_t ScriptedBackend::readKey() {
    endIfRequested();
    if (keys_.empty() && windowLoss_) {
        // A blocked read waits for whatever comes, and the window's end comes.
        if (windowLoss_->condition == KeyCondition::atTime) {
            nowMs_ = std::max(nowMs_, windowLoss_->threshold);
        }
        // UINT64_MAX meets any threshold of tests: a blocked read makes no more tests, so the loss
        // could not fall due otherwise.
        loseWindowIfDue(UINT64_MAX);
    }
    if (keys_.empty()) {
        throw ScriptExhausted("the game reads a key but the script holds none; transcript so far:\n" +
                              transcriptTail());
    }
    // A copy, since pop_front destroys the element before its code is returned.
    const ScriptedKey head = keys_.front();
    // Only a time is waited for. A key set for a number of tests is handed to a read at once,
    // whatever its threshold.
    if (head.condition == KeyCondition::atTime && head.threshold > nowMs_) {
        // A blocked read waits for its key; the window may go away before it comes.
        if (windowLoss_ && windowLoss_->condition == KeyCondition::atTime &&
            windowLoss_->threshold < head.threshold) {
            nowMs_ = std::max(nowMs_, windowLoss_->threshold);
        } else {
            nowMs_ = head.threshold;
        }
    }
    // Must come after the clock has moved and before the key is taken. With a key at 3000 and a
    // loss at 2000 the clock stops at 2000 and the loss comes here; if both are at 3000, the loss
    // also comes first.
    loseWindowIfDue(keyTests_);
    // Taking a key and counting it go together: keysRead_ + keys_.size() stays the same, which the
    // thresholds of queueWindowLoss, queueEndRequest and queueInterrupt rest on.
    keys_.pop_front();
    ++keysRead_;
    pollsSinceClockMoved_ = 0;
    pollsWithEmptyScript_ = 0;
    return head.code;
}

// ---- Speaker ----

void ScriptedBackend::closeTone() {
    if (toneSounding_) {
        tones_.back().endMs = nowMs_;
        toneSounding_ = false;
    }
}

void ScriptedBackend::toneOn(uint16_t hz) {
    // Asking for the sounding pitch again goes on with the same entry: 440 at 100 ms, 440 at 150
    // ms and off at 200 ms leave one tone from 100 to 200.
    if (toneSounding_ && tones_.back().hz == hz) {
        return;
    }
    closeTone();
    // The end equals the start until closeTone sets it, so a tone still sounding shows no length.
    tones_.push_back({hz, nowMs_, nowMs_});
    toneSounding_ = true;
}

void ScriptedBackend::toneOff() { closeTone(); }

// ---- Pause and clock ----

void ScriptedBackend::pauseMs(uint16_t ms) {
    endIfRequested();
    // The window can go away at any moment of a pause.
    loseWindowIfDue(keyTests_);
    // Stops the clock at the loss instead of at the pause's end: at 1000, a pause of 1000 with a
    // loss at 1500 loses the window at 1500. A loss exactly at the end is left to the next check.
    if (windowLoss_ && windowLoss_->condition == KeyCondition::atTime &&
        windowLoss_->threshold < nowMs_ + ms) {
        nowMs_ = std::max(nowMs_, windowLoss_->threshold);
        loseWindowIfDue(keyTests_);
    }
    nowMs_ += ms;
    // The clock has moved by itself, so the polls towards a jump are counted afresh.
    pollsSinceClockMoved_ = 0;
}

TimeOfDay ScriptedBackend::timeNow() {
    // Wraps at midnight: a start at 23:59:30 and 45000 ms gone give 86415000, which leaves 15000,
    // or 00:00:15.
    const uint64_t ms = (msOfDay(startTime_) + nowMs_) % msPerDay;
    return {static_cast<uint16_t>(ms / 3600000), static_cast<uint16_t>(ms / 60000 % 60),
            static_cast<uint16_t>(ms / 1000 % 60), static_cast<uint16_t>(ms % 1000 / 10)};
}

CalendarDate ScriptedBackend::dateNow() {
    using namespace std::chrono;
    // Counts the midnights passed since the start date, not full days of running: 23:59:30 plus 45
    // seconds already gives 1.
    const uint64_t daysOn = (msOfDay(startTime_) + nowMs_) / msPerDay;
    const sys_days start{year{startDate_.year} / month{startDate_.month} / day{startDate_.day}};
    // Adding on the day count carries over months, years and leap days: 31 December plus 1 is 1
    // January.
    const year_month_day today{start + days{static_cast<int64_t>(daysOn)}};
    return {static_cast<uint16_t>(static_cast<int>(today.year())),
            static_cast<uint16_t>(static_cast<unsigned>(today.month())),
            static_cast<uint16_t>(static_cast<unsigned>(today.day())),
            static_cast<uint16_t>((startDate_.dayOfWeek + daysOn) % 7)};
}

// ---- Console ----

bool ScriptedBackend::consoleWrite(std::string_view text) {
    transcript_ += text;
    return true;
}

bool ScriptedBackend::consoleClear() {
    // Nothing is erased; the marker shows where the screen was cleared, and the earlier text stays
    // in the transcript.
    transcript_ += clearMarker;
    return true;
}

std::optional<std::string> ScriptedBackend::consoleReadLine() {
    // Queued lines come first, then the end request, the supplier and closed input, in that order;
    // if none applies, the read throws.
    if (lines_.empty() && endAtLine_) {
        const int code = *endAtLine_;
        endAtLine_.reset();
        endRequested(code);
    }
    if (lines_.empty() && lineSupplier_) {
        std::optional<std::string> line = lineSupplier_();
        if (line) {
            transcript_ += *line;
            transcript_ += '\n';
        }
        // An empty answer from the supplier is passed on as the end of input and echoes nothing.
        return line;
    }
    if (lines_.empty()) {
        if (inputClosesAfterLines_) {
            return std::nullopt;
        }
        const std::vector<std::string> lines = transcriptLines();
        // What the game wrote last without a line end is taken as the prompt it waits at.
        const std::string prompt = lines.empty() ? std::string() : lines.back();
        throw ScriptExhausted("the game waits for a console line at \"" + prompt +
                              "\" but the script holds none; transcript so far:\n" + transcriptTail());
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    // The terminal echoes what the player types, Enter included.
    transcript_ += line;
    transcript_ += '\n';
    return line;
}

// The transcript's lines, the last one (a prompt, as a rule) without its line end.
std::vector<std::string> ScriptedBackend::transcriptLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A closing line end adds no empty last line: "a\nb\n" gives a and b, while "a\n> " gives a
    // and "> ".
    while (start < transcript_.size()) {
        const std::size_t end = transcript_.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(transcript_.substr(start));
            break;
        }
        lines.push_back(transcript_.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The last lines of the transcript, the last one being where the game waits.
std::string ScriptedBackend::transcriptTail() const {
    const std::vector<std::string> lines = transcriptLines();
    if (lines.empty()) {
        return "(nothing)";
    }
    std::string tail;
    // The comparison keeps the unsigned subtraction from wrapping: 10 lines start at index 2, 5
    // lines at 0.
    for (std::size_t i = lines.size() > tailLines ? lines.size() - tailLines : 0; i < lines.size(); ++i) {
        tail += "  | " + lines[i] + "\n";
    }
    return tail;
}

// ---- Program end and files ----

void ScriptedBackend::endProgram(int code) { throw ProgramEnded{code}; }

bool ScriptedBackend::savePng(const std::filesystem::path& path) const {
    return savePalettePng(path, screenPicture());
}

// The back end is installed before entry runs, and must outlive the run. Only ProgramEnded is
// caught here; ScriptExhausted and other exceptions go on to the caller.
int runScripted(ScriptedBackend& backend, const std::function<void()>& entry) {
    installBackend(backend);
    try {
        entry();
    } catch (const ProgramEnded& ended) {
        return ended.code;
    }
    // The entry returned by itself, without endProgram having been called.
    return -1;
}
