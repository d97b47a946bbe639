// The player: a layer around a back end that plays a replay again. The game runs as always; its key
// tests, key reads, console lines and clock readings are answered from the replay at the counts the
// recorded run had, so the same game unfolds. Whatever the game does otherwise (drawing, tones, text)
// goes to the inner back end: a window to watch, or the headless one to check and to draw pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/replay/replay_format.h"
#include "machine/backend/backend.h"

// How the run went against what the replay says of it.
struct ReplayVerdict {
    bool asRecorded = false;
    bool stoppedByViewer = false;
    // The first difference, in a sentence; empty when the run went as recorded.
    std::string difference;
    std::vector<FlightItem> flights;
    std::optional<EndItem> end;
};

struct ReplayPlayback {
    // Every pause and every wait for a recorded key lasts this many times as long (0: none at all).
    double pace = 1.0;
    // Asked whenever time passes while watching: true when the viewer asked to stop.
    std::function<bool()> stopRequested;
    // Called before every pause and wait, with the framebuffer as it is shown meanwhile, and as the window
    // closes.
    std::function<void()> timePasses;
    // Called once at the end, before the program ends.
    std::function<void(const ReplayVerdict&)> ended;
    // Whether the mission succeeded, asked at the end to compare with the replay.
    std::function<bool()> missionSucceeded;
    // The longest single pause handed on while waiting for a recorded key: short while a viewer's q must be
    // heard soon, long when nobody watches.
    double waitStepMs = 50;
    // While watching at full speed the window is still looked after this often (0: never).
    int64_t serviceEveryNs = 0;
    // The clock time passes by, in nanoseconds: the machine's monotonic clock in a window or a page, the
    // virtual one headless. A recorded pause or wait ends at its deadline on it, however its steps went.
    std::function<int64_t()> clockNs;
};

class ReplayPlayer final : public Backend {
  public:
    // playback.clockNs must be given.
    ReplayPlayer(Backend& inner, Replay replay, ReplayPlayback playback);

    // How a flight ended, as the program hears it from the game: compared with the replay's.
    void flightEnded(const FlightItem& flight);

    int16_t openScreen() override;
    void closeScreen() override;
    bool keyWaiting() override;
    uint8_t readKey() override;
    void toneOn(uint16_t hz) override { inner_.toneOn(hz); }
    void toneOff() override { inner_.toneOff(); }
    void pauseMs(uint16_t ms) override;
    CalendarDate dateNow() override;
    TimeOfDay timeNow() override;
    bool consoleWrite(std::string_view text) override;
    bool consoleClear() override;
    std::optional<std::string> consoleReadLine() override;
    std::string consoleTypedSoFar() override;
    bool consoleSpeaksUtf8() override { return inner_.consoleSpeaksUtf8(); }
    RecordStorage& recordStorage() override { return inner_.recordStorage(); }
    void runEnds(const RunEnding& ending) override;
    [[noreturn]] void endProgram(int code) override;

  private:
    // The run has left the replay: it says so and ends with 1.
    [[noreturn]] void differs(const std::string& difference);
    [[noreturn]] void finish(int code);
    // Lets ms pass on the inner back end, in steps that keep the viewer's q heard.
    void letTimePass(double ms);
    void serviceWindow();
    // Counts the game's call and ends the run there when the recorded run ended there.
    uint64_t call(GameCall call);
    // What the replay claims and the run has not done by its end, in a sentence; empty when nothing.
    std::string claimLeftOver() const;
    const KeyItem* nextKey() const {
        return nextKey_ < replay_.keys.size() ? &replay_.keys[nextKey_] : nullptr;
    }

    Backend& inner_;
    Replay replay_;
    ReplayPlayback playback_;
    ReplayVerdict verdict_;
    std::size_t nextKey_ = 0;
    std::size_t nextLine_ = 0;
    std::size_t nextDate_ = 0;
    std::size_t nextTime_ = 0;
    std::array<uint64_t, 6> calls_{}; // made so far, by GameCall
    // The key tests made when the game last took an input of the replay (a key, a line): a replay cut off
    // ends when the game goes on testing this long past it and its next key's test.
    uint64_t testsAtLastInput_ = 0;
    // Milliseconds of the recorded run played so far, and the leftover fraction of one not yet let pass.
    double playedMs_ = 0;
    double owedMs_ = 0;
    int64_t lastServiceNs_ = 0;
    bool ending_ = false;
    // The player itself ends the run as the recorded one ended: the machine's word of it is no viewer's.
    bool endingAsRecorded_ = false;
    std::optional<std::string> typedAtEnd_;
};
