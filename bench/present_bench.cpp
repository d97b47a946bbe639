// What showing a picture costs in the real window: a tick's change (a craft-sized block moved by a pixel
// and three panel digits rewritten) and a whole new page, each presented in turn, at window scales 1, 2
// and 3, or (with the argument "fullscreen") in desktop fullscreen. Prints the wall time of a present
// (median and 99th percentile) and the processor time the whole process spent per present, the helper
// threads of a GL driver included. GLIMMERQUAKE_PRESENT picks the way of presenting. Figures only.
//
//   present_bench [windowed|fullscreen]
#include <cstdio>
#include <cstring>
#include <vector>

#include "backends/sdl/sdl_window.h"
#include "bench_support.h"
#include "machine/screen/framebuffer.h"

namespace {

void fill(int x, int y, int width, int height, uint8_t colour) {
    Framebuffer& screen = framebuffer();
    for (int row = y; row < y + height; ++row) {
        std::memset(&screen.pixels[static_cast<std::size_t>(row * screenWidth + x)], colour,
                    static_cast<std::size_t>(width));
    }
    screen.changed = true;
    ++screen.revision;
}

// The window's events for a while, and whatever they spoil shown again.
void settle(SdlWindow& window, int ms) {
    const int64_t end = benchNowNs() + static_cast<int64_t>(ms) * 1'000'000;
    while (benchNowNs() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
                event.type == SDL_RENDER_DEVICE_RESET) {
                window.handleWindowEvent(event);
            }
        }
        if (window.pictureWaiting() || window.frameChanged()) {
            window.present();
        }
        SDL_Delay(10);
    }
}

struct Spread {
    std::vector<int64_t> wall;
    int64_t cpu = 0;
    void print(const char* what) const {
        std::printf("  %-16s median %.3f ms, p99 %.3f ms, CPU %.3f ms a present\n", what,
                    static_cast<double>(percentile(wall, 0.5)) / 1e6,
                    static_cast<double>(percentile(wall, 0.99)) / 1e6,
                    static_cast<double>(cpu) / 1e6 / static_cast<double>(wall.size()));
    }
};

// Presents `rounds` changes made by `change`, with a little rest between them as a flight has.
template <typename Change>
Spread measure(SdlWindow& window, int rounds, Change change) {
    Spread spread;
    const int64_t cpuStart = benchCpuNs();
    for (int round = 0; round < rounds; ++round) {
        change(round);
        const int64_t start = benchNowNs();
        window.present();
        spread.wall.push_back(benchNowNs() - start);
        SDL_Delay(4);
    }
    spread.cpu = benchCpuNs() - cpuStart;
    return spread;
}

void measureHere(SdlWindow& window, const char* state) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window.sdlWindow(), &width, &height);
    std::printf("%s, %d x %d:\n", state, width, height);
    fill(0, 0, screenWidth, screenHeight, 0);
    settle(window, 300);
    const Spread tick = measure(window, 300, [](int round) {
        const int y = 100 + round % 200;
        fill(300, y - 1, 24, 1, 0); // the craft's old top row erased
        fill(300, y, 24, 20, static_cast<uint8_t>(15));
        for (int digit = 0; digit < 3; ++digit) {
            fill(560 + 10 * digit, 40, 8, 8, static_cast<uint8_t>(round % 2 == 0 ? 14 : 0));
        }
    });
    tick.print("a tick's change");
    const Spread page = measure(window, 60, [](int round) {
        fill(0, 0, screenWidth, screenHeight, static_cast<uint8_t>(round % 15 + 1));
    });
    page.print("a whole page");
}

} // namespace

int main(int argc, char** argv) {
    const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
    static SdlWindow window;
    if (window.open() != 0) {
        std::printf("present_bench: no display\n");
        return 0;
    }
    std::printf("presenting through the %s\n", window.paintsSurface() ? "window surface" : "SDL renderer");
    if (fullscreen) {
        window.toggleFullscreen();
        settle(window, 500);
        measureHere(window, "desktop fullscreen");
    } else {
        for (int scale = 1; scale <= 3; ++scale) {
            SDL_SetWindowSize(window.sdlWindow(), screenWidth * scale, screenHeight * scale);
            settle(window, 300);
            char state[32];
            std::snprintf(state, sizeof state, "scale %d", scale);
            measureHere(window, state);
        }
    }
    window.close();
    SDL_Quit();
    return 0;
}
