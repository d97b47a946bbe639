// The recorder: a layer around the back end that plays, writing the run's inputs into a replay file as
// they come (see replay_format.h), so that a run cut off midway still leaves what was played.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>

#include "backends/replay/replay_format.h"
#include "machine/backend/backend.h"

class ReplayRecorder final : public Backend {
  public:
    // Writes into file (which stays the caller's), from the header on. missionSucceeded tells the end
    // line how the run went; msSinceStart is the clock of the keys' times (the monotonic clock when none,
    // a virtual one on the scripted back end).
    ReplayRecorder(Backend& inner, std::FILE* file, std::string_view version,
                   std::function<bool()> missionSucceeded, std::function<uint64_t()> msSinceStart = {});

    // How a flight ended, as the program hears it from the game.
    void noteFlight(const FlightItem& flight) { write(flight); }
    // False once a write into the file failed; nothing more is written then.
    bool writing() const { return !failed_; }

    int16_t openScreen() override;
    void closeScreen() override;
    bool keyWaiting() override;
    uint8_t readKey() override;
    void toneOn(uint16_t hz) override { inner_.toneOn(hz); }
    void toneOff() override;
    void pauseMs(uint16_t ms) override;
    CalendarDate dateNow() override;
    TimeOfDay timeNow() override;
    bool consoleWrite(std::string_view text) override { return inner_.consoleWrite(text); }
    bool consoleClear() override { return inner_.consoleClear(); }
    std::optional<std::string> consoleReadLine() override;
    std::string consoleTypedSoFar() override { return inner_.consoleTypedSoFar(); }
    bool consoleSpeaksUtf8() override { return inner_.consoleSpeaksUtf8(); }
    RecordStorage& recordStorage() override { return inner_.recordStorage(); }
    [[noreturn]] void endProgram(int code) override;

  private:
    void write(const ReplayItem& item);
    uint64_t msSinceStart() const;

    Backend& inner_;
    std::FILE* file_;
    std::function<bool()> missionSucceeded_;
    std::function<uint64_t()> clockMs_;
    int64_t startNs_;
    bool failed_ = false;
    bool screenOpened_ = false;
    uint64_t keyTests_ = 0;
    uint64_t keyReads_ = 0;
    uint64_t pauses_ = 0;
    // The first key test that found the key now waiting, and when: the game took it there, whenever it
    // reads it.
    std::optional<uint64_t> keyFoundAtTest_;
    uint64_t keyFoundAtMs_ = 0;
    // The call that is handed to the inner back end right now: a window lost inside it never returns.
    std::optional<LossItem> inCall_;
};
