// What a flight costs in the real window: flights at speeds 500, 100, 20 and 10, level 1, sound off, with
// no key, each of which falls for 43 ticks and crashes. Prints how long the flight took from its first
// picture (shown in the first tick pause) to the crash message on the window, the figure the page's
// benchmark prints beside its own; the tick period (from the end of one tick pause to the end of the
// next) against the speed, how much of a tick lies outside its pause and how much of that the key tests
// take, and the processor share of the whole flight; then how long the same flight takes at speed 0. The
// crash screens get their Enter from the bench once their message is shown. GLIMMERQUAKE_PRESENT picks
// the way of presenting. Prints figures; never fails on speed.
#include <cstdio>
#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "bench_support.h"
#include "game/flight/flight_loop.h"
#include "game/flight/flight_model.h"
#include "game/state.h"
#include "machine/install_backend.h"
#include "machine/services.h"

namespace {

// The SDL back end as the game sees it, with a clock on every tick pause and a player who presses Enter
// once the crash screen waits for a key.
class TimedBackend : public Backend {
  public:
    explicit TimedBackend(SdlBackend& machine) : machine_(machine) {}

    int16_t openScreen() override { return machine_.openScreen(); }
    void closeScreen() override { machine_.closeScreen(); }
    bool keyWaiting() override {
        if (crashScreenWaits()) {
            showCrashMessage();
            return true;
        }
        const int64_t start = benchNowNs();
        const bool waiting = machine_.keyWaiting();
        keyTestNs_ += benchNowNs() - start;
        return waiting;
    }
    uint8_t readKey() override {
        if (crashScreenWaits()) {
            enterPressed_ = true;
            return 13;
        }
        return machine_.readKey();
    }
    void toneOn(uint16_t hz) override { machine_.toneOn(hz); }
    void toneOff() override { machine_.toneOff(); }
    void pauseMs(uint16_t ms) override {
        const int64_t start = benchNowNs();
        machine_.pauseMs(ms);
        if (ms == GameSettings.speedSetting) {
            if (ticks_.empty()) {
                firstTickNs_ = start;
            }
            const int64_t end = benchNowNs();
            ticks_.push_back({end, end - start, keyTestNs_});
            keyTestNs_ = 0;
        }
    }
    CalendarDate dateNow() override { return machine_.dateNow(); }
    TimeOfDay timeNow() override { return machine_.timeNow(); }
    bool consoleWrite(std::string_view text) override { return machine_.consoleWrite(text); }
    bool consoleClear() override { return machine_.consoleClear(); }
    std::optional<std::string> consoleReadLine() override { return machine_.consoleReadLine(); }
    bool consoleSpeaksUtf8() override { return machine_.consoleSpeaksUtf8(); }
    RecordStorage& recordStorage() override { return machine_.recordStorage(); }
    [[noreturn]] void endProgram(int code) override { machine_.endProgram(code); }

    // One tick pause: when it ended, how long it took, and the time spent in key tests since the last.
    struct Tick {
        int64_t endNs;
        int64_t pauseNs;
        int64_t keyTestsBeforeNs;
    };
    const std::vector<Tick>& ticks() const { return ticks_; }
    // From the start of the first tick pause to the crash message's present; 0 before it was shown.
    int64_t toCrashMessageNs() const { return crashShownNs_ == 0 ? 0 : crashShownNs_ - firstTickNs_; }
    // The next flight's crash screen gets its Enter too, and its ticks are counted afresh.
    void nextFlight() {
        enterPressed_ = false;
        ticks_.clear();
        keyTestNs_ = 0;
        firstTickNs_ = 0;
        crashShownNs_ = 0;
    }

  private:
    // The crash alone sets the distance to -1; the falling craft passes from 90 to -10.
    bool crashScreenWaits() const { return !enterPressed_ && FlightState.distance == -1; }

    // The crash message is drawn before the crash screen's first key test: the key tests present it, as
    // they would with a player who has not pressed anything yet.
    void showCrashMessage() {
        if (crashShownNs_ != 0) {
            return;
        }
        const uint64_t presents = machine_.presentCount();
        const int64_t giveUpNs = benchNowNs() + 2'000'000'000;
        while (machine_.presentCount() == presents && benchNowNs() < giveUpNs) {
            machine_.keyWaiting();
        }
        crashShownNs_ = benchNowNs();
    }

    SdlBackend& machine_;
    std::vector<Tick> ticks_;
    int64_t keyTestNs_ = 0;
    bool enterPressed_ = false;
    int64_t firstTickNs_ = 0;
    int64_t crashShownNs_ = 0;
};

void printSpread(const char* what, const std::vector<int64_t>& samples) {
    const auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
    std::printf("  %s: median %.3f ms, p99 %.3f ms, min %.3f ms, max %.3f ms\n", what,
                ms(percentile(samples, 0.5)), ms(percentile(samples, 0.99)), ms(percentile(samples, 0.0)),
                ms(percentile(samples, 1.0)));
}

// A tick runs from the end of one tick pause to the end of the next; besides its pause it draws, tests
// for keys and applies the thrust rules.
void printTicks(const std::vector<TimedBackend::Tick>& ticks, int32_t speed) {
    std::vector<int64_t> periods;
    std::vector<int64_t> outsidePause;
    std::vector<int64_t> keyTests;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        periods.push_back(ticks[i].endNs - ticks[i - 1].endNs);
        outsidePause.push_back(periods.back() - ticks[i].pauseNs);
        keyTests.push_back(ticks[i].keyTestsBeforeNs);
    }
    std::printf("  tick pauses: %zu\n", ticks.size());
    const std::string against = "tick period (against " + std::to_string(speed) + " ms)";
    printSpread(against.c_str(), periods);
    printSpread("of it outside the tick pause", outsidePause);
    printSpread("of that in key tests", keyTests);
}

} // namespace

int main() {
    static SdlBackend machine;
    static TimedBackend timed(machine);
    installBackend(timed);
    if (graphicsStart() != 0) {
        std::printf("flight_bench: no display\n");
        endProgram(0);
    }
    std::printf("presenting through the %s\n", machine.paintsSurface() ? "window surface" : "SDL renderer");
    GameSettings.soundOn = 0;
    GameSettings.levelDigit = '1';
    for (const int32_t speed : {500, 100, 20, 10}) {
        timed.nextFlight();
        GameSettings.speedSetting = speed;
        const uint64_t presentsBefore = machine.presentCount();
        const CpuShare cpu;
        const int64_t start = benchNowNs();
        runFlight();
        const double seconds = static_cast<double>(benchNowNs() - start) / 1e9;
        const double share = cpu.percent();
        std::printf("flight at speed %d, level 1, no key: %.3f s, ended at craftY %d\n", speed, seconds,
                    FlightState.craftY);
        std::printf("  first picture to crash message: %.1f ms for %zu tick pauses of %d ms\n",
                    static_cast<double>(timed.toCrashMessageNs()) / 1e6, timed.ticks().size(), speed);
        printTicks(timed.ticks(), speed);
        std::printf("  CPU %.2f %% of a core over the flight, %llu presents\n", share,
                    static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
    }

    // At speed 0 nothing paces the flight but the drawing: the window must not hold it to the display's
    // frames.
    timed.nextFlight();
    GameSettings.speedSetting = 0;
    const int64_t fastStart = benchNowNs();
    runFlight();
    std::printf("flight at speed 0, level 1, no key: %.1f ms for its 43 ticks, ended at craftY %d\n",
                static_cast<double>(benchNowNs() - fastStart) / 1e6, FlightState.craftY);
    graphicsClose();
    endProgram(0);
}
