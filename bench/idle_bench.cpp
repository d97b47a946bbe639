// What an idle page costs: the same texts drawn over themselves while keyWaiting is polled, for 10 s in
// the window, with no gamepad and with an SDL virtual pad plugged in; and, for comparison, a flight-like
// loop that moves a craft one pixel every 20 ms pause. Prints the processor share (user+sys of the
// process over wall time), the wake-ups of its threads, loop and present rates; the idle page's loop runs
// only when something wakes it. First, what starting SDL's game controller subsystem costs.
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

// The menu drawn over itself with a key test each time, until an event the loop sends itself wakes it
// after the given time.
long menuLoop(double seconds) {
    const int64_t end = benchNowNs() + static_cast<int64_t>(seconds * nsPerSecond);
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
    return loops;
}

void idlePage(SdlBackend& machine, double seconds, const char* pads) {
    // First a second to settle, so that the window's first shows are not counted.
    menuLoop(1.0);
    const uint64_t presentsBefore = machine.presentCount();
    const int64_t wakeupsBefore = benchWakeups();
    const CpuShare cpu;
    const long loops = menuLoop(seconds);
    const double share = cpu.percent();
    const int64_t wakeups = benchWakeups() - wakeupsBefore;
    std::printf(
        "idle page, %.0f s, %s (%zu open): CPU %.2f %% of a core, %.1f wake-ups/s over %d threads, %.1f "
        "loops/s, %llu presents\n",
        seconds, pads, machine.gamepadCount(), share, static_cast<double>(wakeups) / seconds, benchThreads(),
        static_cast<double>(loops) / seconds,
        static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
}

// SDL's game controller subsystem started and stopped on its own, before the window starts it for good.
void gameControllerStart() {
    const int threadsBefore = benchThreads();
    const int64_t start = benchNowNs();
    const int result = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    const double ms = static_cast<double>(benchNowNs() - start) / 1e6;
    const int threadsAfter = benchThreads();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    std::printf("game controller subsystem start: %.2f ms (%s), threads %d before, %d after\n", ms,
                result == 0 ? "started" : "failed", threadsBefore, threadsAfter);
}

// An SDL virtual pad with a gamepad's buttons and axes, as the gamepad tests plug in.
int plugInVirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Glimmerquake bench pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    // The pad is opened at the back end's next key tests, which a changing corner keeps from idling.
    for (uint16_t test = 1; test <= 3 && device >= 0; ++test) {
        putPixel(639, 479, test);
        keyWaiting();
    }
    putPixel(639, 479, 0);
    return device;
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
    gameControllerStart();
    static SdlBackend machine;
    installBackend(machine);
    if (graphicsStart() != 0) {
        std::printf("idle_bench: no display\n");
        endProgram(0);
    }
    std::printf("presenting through the %s\n", machine.paintsSurface() ? "window surface" : "SDL renderer");
    idlePage(machine, 10.0, "no gamepad");
    if (const int pad = plugInVirtualPad(); pad >= 0) {
        idlePage(machine, 10.0, "a virtual pad plugged in");
        SDL_JoystickDetachVirtual(pad);
    } else {
        std::printf("no virtual pad: %s\n", SDL_GetError());
    }
    flightLike(machine, 5.0);
    graphicsClose();
    endProgram(0);
}
