// The headless back end: the real game runs on scripted keys and console lines, a virtual clock that
// pauses move instantly, and records what it did (console transcript, tones, framebuffer, exit code).
// The tests play the game on it, and the game draws its own icons and screenshots on it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/posix/posix_record_storage.h"
#include "machine/backend/backend.h"
#include "machine/files/record_file_faults.h"

// Thrown when the game waits for input that the script no longer holds: a clear test failure, not a hang.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One tone the speaker sounded, in virtual milliseconds.
struct ToneRecord {
    uint16_t hz;
    uint64_t startMs;
    uint64_t endMs; // equal to startMs until the tone ends
};

// The marker the transcript holds where the game cleared the text screen.
inline constexpr std::string_view clearMarker = "<clear>\n";

class ScriptedBackend : public Backend {
  public:
    ScriptedBackend();

    // ---- The script ----
    // Keys form one queue in script order and only its head can be waiting. A key queued after `tests`
    // tests is available to the test after the tests-th: keyWaiting answers yes once keyTests() was at
    // least `tests` before that call (after 0 tests: at once). readKey takes the head whatever its
    // condition, as a blocking read would, moving the clock on to a timed key's time.
    // A game that polls without pausing is not left to hang: after 10000 answers "no" in a row without a
    // pause while the head waits for a time, the clock jumps to that time (so the next test sees it);
    // the 1,000,000th test in a row made with no key left in the script throws ScriptExhausted.
    // Keys available at once, in order (each character one key code).
    void queueKeys(std::string_view codes);
    // One key that becomes available when the virtual clock reaches atMs.
    void queueKeyAt(uint64_t atMs, uint8_t code);
    // One key that becomes available once the game has tested for a key `tests` times in all.
    void queueKeyAfterTests(uint64_t tests, uint8_t code);
    // The window going away (closed, destroyed, its display lost): once every key queued before it has been
    // read, at a virtual time (also in the middle of a pause, whatever keys wait), or after `tests` key
    // tests. The game finds out at its next key test, key read or pause, as it would from the window.
    void queueWindowLoss();
    void queueWindowLossAt(uint64_t atMs);
    void queueWindowLossAfterTests(uint64_t tests);
    // The program told to end from outside (as SIGHUP or SIGTERM tell it) with the exit code: when the
    // game asks for a console line once the scripted ones are used up, the player having typed
    // `typedSoFar` of it; or once every key queued before it has been read, at the next key test, key
    // read or pause (in the middle of a flight).
    void queueEndRequestAtLine(int code, std::string typedSoFar);
    void queueEndRequest(int code);
    // The player's Ctrl+C in the window, once every key queued before it has been read: the run ends at once
    // with 130 at the next key test, key read or pause.
    void queueInterrupt();
    // A console line as the player types it (without the Enter).
    void queueLine(std::string_view line);
    // Asked for a console line once the scripted ones are used up (a test that types from elsewhere);
    // nothing means the end of input.
    void supplyLinesFrom(std::function<std::optional<std::string>()> supplier);
    // The terminal's locale: UTF-8 (the default) or one that only ASCII is safe in.
    void setConsoleUtf8(bool utf8);
    // After the last scripted line, standard input reads as closed instead of failing the test.
    void closeInputAfterLines();
    // The time of day and date at virtual time 0 (the defaults are 12:00:00.00 on Monday 07/03/2022).
    // Later dates follow the calendar; the day of the week counts on from the one given here.
    void setStartClock(TimeOfDay time, CalendarDate date);
    // Makes the graphics start fail with this code.
    void failGraphicsStart(int16_t code);
    // The record files' fault seam: tests make the n-th call of a file operation fail through it.
    RecordFileFaults& fileFaults() { return faults_; }

    // ---- What happened ----
    const std::string& transcript() const { return transcript_; }
    const std::vector<ToneRecord>& tones() const { return tones_; }
    uint64_t virtualMs() const { return nowMs_; }
    uint64_t keyTests() const { return keyTests_; }
    bool screenOpen() const { return screenOpen_; }
    // True while the last tone of tones() is still sounding.
    bool toneSounding() const { return toneSounding_; }
    // Writes the framebuffer as an indexed PNG in the palette's colours; false when it cannot.
    bool savePng(const std::filesystem::path& path) const;

    // ---- Backend ----
    int16_t openScreen() override;
    void closeScreen() override;
    bool keyWaiting() override;
    uint8_t readKey() override;
    void toneOn(uint16_t hz) override;
    void toneOff() override;
    void pauseMs(uint16_t ms) override;
    CalendarDate dateNow() override;
    TimeOfDay timeNow() override;
    bool consoleWrite(std::string_view text) override;
    bool consoleClear() override;
    std::optional<std::string> consoleReadLine() override;
    std::string consoleTypedSoFar() override { return std::exchange(typedSoFar_, {}); }
    bool consoleSpeaksUtf8() override { return consoleUtf8_; }
    RecordStorage& recordStorage() override { return faults_; }
    [[noreturn]] void endProgram(int code) override;

    // Polls in a row without a key before the clock jumps to a timed key, and before an empty script fails.
    static constexpr uint64_t pollsBeforeClockJump = 10000;
    static constexpr uint64_t pollsBeforeExhausted = 1000000;

  private:
    enum class KeyCondition : uint8_t { atOnce, atTime, afterTests };
    struct ScriptedKey {
        KeyCondition condition;
        uint64_t threshold; // virtual ms or key tests, by condition
        uint8_t code;
    };

    bool headAvailable(uint64_t testsBefore) const;
    // A window loss that is due is acted on; it never returns.
    void loseWindowIfDue(uint64_t testsBefore);
    void answerNo();
    void closeTone();
    std::vector<std::string> transcriptLines() const;
    std::string transcriptTail() const;

    std::deque<ScriptedKey> keys_;
    std::optional<ScriptedKey> windowLoss_; // code unused; atOnce counts keys read
    uint64_t keysRead_ = 0;
    std::deque<std::string> lines_;
    std::optional<int> endAtLine_;
    std::optional<std::pair<uint64_t, int>> endAfterKeys_; // keys read before it, and the code
    std::optional<uint64_t> interruptAfterKeys_;           // keys read before it
    void endIfRequested();
    std::string typedSoFar_;
    bool inputClosesAfterLines_ = false;
    std::function<std::optional<std::string>()> lineSupplier_;
    bool consoleUtf8_ = true;
    TimeOfDay startTime_{12, 0, 0, 0};
    CalendarDate startDate_{2022, 3, 7, 1};
    int16_t graphicsFailure_ = 0;
    PosixRecordStorage files_;
    RecordFileFaults faults_{files_};
    bool toneSounding_ = false;
    uint64_t pollsSinceClockMoved_ = 0;
    uint64_t pollsWithEmptyScript_ = 0;

    std::string transcript_;
    std::vector<ToneRecord> tones_;
    uint64_t nowMs_ = 0;
    uint64_t keyTests_ = 0;
    bool screenOpen_ = false;
};

// Installs the back end, runs the entry (normally runProgram) and returns the exit code the game ended
// with. A ScriptExhausted failure propagates to the test.
int runScripted(ScriptedBackend& backend, const std::function<void()>& entry);
