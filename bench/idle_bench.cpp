// What an idle page costs: the same texts drawn over themselves while keyWaiting is polled, for 10 s in
// the window; and, for comparison, a flight-like loop that moves a craft one pixel every 20 ms pause.
// Prints the processor share (user+sys of the process over wall time), loop and present rates; the idle
// page's loop runs only when an event wakes it.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "backends/sdl/sdl_backend.h"
#include "bench_support.h"
#include "machine/install_backend.h"
#include "machine/services.h"

namespace {

constexpr int64_t nsPerSecond = 1'000'000'000;

void drawMenu() {
    setTextStyle(TextDirection::horizontal, 2);
    setColor(14);
    drawText(200, 150, "GLIMMERQUAKE");
    setTextStyle(TextDirection::horizontal, 1);
    setColor(15);
    drawText(220, 250, "b  begin a flight");
    drawText(220, 270, "c  credits");
    drawText(220, 290, "i  instructions");
    drawText(220, 310, "q  quit");
    setColor(2);
    drawLine(0, 431, 639, 431);
}

void idlePage(SdlBackend& machine, double seconds) {
    const uint64_t presentsBefore = machine.presentCount();
    const CpuShare cpu;
    const int64_t end = benchNowNs() + static_cast<int64_t>(seconds * nsPerSecond);
    // An idle page sleeps until an event comes: one, at the end, lets the loop see that its time is up.
    std::thread waker([seconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    });
    long loops = 0;
    while (benchNowNs() < end) {
        drawMenu();
        if (keyWaiting()) {
            readKey();
        }
        ++loops;
    }
    waker.join();
    std::printf("idle page, %.0f s: CPU %.2f %% of a core, %.1f loops/s, %llu presents\n", seconds,
                cpu.percent(), static_cast<double>(loops) / seconds,
                static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
}

void flightLike(SdlBackend& machine, double seconds) {
    const uint64_t presentsBefore = machine.presentCount();
    const CpuShare cpu;
    const int64_t end = benchNowNs() + static_cast<int64_t>(seconds * nsPerSecond);
    long ticks = 0;
    int16_t y = 0;
    setTextStyle(TextDirection::horizontal, 2);
    while (benchNowNs() < end) {
        setColor(15);
        drawText(300, y, "A");
        pauseMs(20);
        setColor(0);
        drawText(300, y, "A");
        y = static_cast<int16_t>((y + 1) % 420);
        if (keyWaiting()) {
            readKey();
        }
        ++ticks;
    }
    std::printf(
        "flight-like loop (20 ms pause a tick), %.0f s: CPU %.2f %% of a core, %.1f ticks/s, %llu presents\n",
        seconds, cpu.percent(), static_cast<double>(ticks) / seconds,
        static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
}

} // namespace

int main() {
    static SdlBackend machine;
    installBackend(machine);
    if (graphicsStart() != 0) {
        std::printf("idle_bench: no display\n");
        endProgram(0);
    }
    std::printf("presenting through the %s\n", machine.paintsSurface() ? "window surface" : "SDL renderer");
    idlePage(machine, 10.0);
    flightLike(machine, 5.0);
    graphicsClose();
    endProgram(0);
}
