// The recorder: a layer around the back end that plays, writing the run's inputs into a replay file as
// they come (see replay_format.h), so that a run cut off midway still leaves what was played.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "backends/replay/replay_format.h"
#include "machine/backend/backend.h"

class ReplayRecorder final : public Backend {
  public:
    // Writes into file (which stays the caller's), from the header on. missionSucceeded tells the end
    // line how the run went; msSinceStart is the clock of the keys' times, counted from the recorder's
    // making (the machine's monotonic clock, or a virtual one on the scripted back end).
    ReplayRecorder(Backend& inner, std::FILE* file, std::string_view version,
                   std::function<bool()> missionSucceeded, std::function<uint64_t()> msSinceStart);

    // How a flight ended, as the program hears it from the game.
    void noteFlight(const FlightItem& flight) { write(flight); }
    // False once a write into the file failed; nothing more is written then.
    bool writing() const { return !failed_; }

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
    // Counts the call as the game makes it, and holds it while the inner back end answers.
    struct InCall {
        ReplayRecorder& recorder;
        InCall(ReplayRecorder& recorder, GameCall call);
        ~InCall() { recorder.inCall_.reset(); }
        InCall(const InCall&) = delete;
        InCall& operator=(const InCall&) = delete;
    };
    void write(const ReplayItem& item);
    uint64_t msSinceStart() const;

    Backend& inner_;
    std::FILE* file_;
    std::function<bool()> missionSucceeded_;
    std::function<uint64_t()> clockMs_;
    bool failed_ = false;
    bool screenOpened_ = false;
    std::array<uint64_t, 6> calls_{}; // made so far, by GameCall
    // What the player had typed of the line when the run was ended, handed to the game once.
    std::optional<std::string> typedAtEnd_;
    // The first key test that found the key now waiting, and when: the game took it there, whenever it
    // reads it.
    std::optional<uint64_t> keyFoundAtTest_;
    uint64_t keyFoundAtMs_ = 0;
    // The call that is handed to the inner back end right now, and its count: a run ended inside it never
    // returns there.
    std::optional<std::pair<GameCall, uint64_t>> inCall_;
};
