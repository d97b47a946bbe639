// A stand-in for the game in a real window: opens the graphics screen through the services, draws a
// known picture, writes the framebuffer to a file for the screenshot check, tells how SIGINT is handled
// and how the window presents, then prints each key code it reads, one a line. Without a display it
// prints the graphics start's code and nothing else.
//
//   window_probe <framebuffer file> menu|pausing
//   menu: tests for keys the way an idle page does; pausing: reads keys between 250 ms pauses.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>

#include "backends/sdl/sdl_backend.h"
#include "machine/install_backend.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"

namespace {

void drawColourBars() {
    for (uint16_t colour = 0; colour < 16; ++colour) {
        setColor(colour);
        const int16_t left = static_cast<int16_t>(12 + 38 * colour);
        for (int16_t row = 0; row < 40; ++row) {
            drawLine(left, static_cast<int16_t>(12 + row), static_cast<int16_t>(left + 29),
                     static_cast<int16_t>(12 + row));
        }
    }
}

void drawPicture() {
    drawColourBars();
    putPixel(0, 0, 15);
    putPixel(639, 479, 12);
    putPixel(600, 300, 14);
    putPixel(601, 301, 9);
    setColor(10);
    drawLine(100, 200, 400, 470);
    setTextStyle(TextDirection::horizontal, 1);
    setColor(15);
    drawText(20, 100, "Glimmerquake 0123 !?");
    setTextStyle(TextDirection::horizontal, 2);
    setColor(12);
    drawText(20, 120, "LANDED");
    setTextStyle(TextDirection::vertical, 2);
    setColor(14);
    drawText(620, 200, "FUEL");
}

bool saveFramebuffer(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const auto& pixels = framebuffer().pixels;
    const bool whole = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && whole;
}

void printKey(uint8_t code) {
    std::printf("%d\n", code);
    std::fflush(stdout);
}

// Alt+Enter is the back end's own business and reaches no service; the window's state tells of it.
void printFullscreenChange() {
    static bool wasFullscreen = false;
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (window == nullptr) {
        return;
    }
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen != wasFullscreen) {
        wasFullscreen = fullscreen;
        std::printf("fullscreen %d\n", fullscreen ? 1 : 0);
        std::fflush(stdout);
    }
}

// Like a title menu: the same text drawn over itself while no key is waiting.
[[noreturn]] void readKeysLikeAMenu() {
    for (;;) {
        setTextStyle(TextDirection::horizontal, 1);
        setColor(15);
        drawText(20, 100, "Glimmerquake 0123 !?");
        printFullscreenChange();
        if (keyWaiting()) {
            printKey(readKey());
        }
    }
}

// Like a flight: keys pile up in the queue while the game pauses.
[[noreturn]] void readKeysBetweenPauses() {
    for (;;) {
        pauseMs(250);
        printFullscreenChange();
        while (keyWaiting()) {
            printKey(readKey());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_probe <framebuffer file> menu|pausing\n");
        return 2;
    }
    // As started from a terminal, whatever the script's shell passed on to a program in its background.
    std::signal(SIGINT, SIG_DFL);
    static SdlBackend machine;
    installBackend(machine);
    if (const int16_t code = graphicsStart(); code != 0) {
        std::printf("graphicsStart %d\n", code);
        endProgram(0);
    }
    drawPicture();
    pauseMs(20);
    if (!saveFramebuffer(argv[1])) {
        std::printf("cannot write %s\n", argv[1]);
        return 2;
    }
    // Ctrl+C in the terminal must keep its ordinary meaning while the window is open.
    struct sigaction interrupt {};
    sigaction(SIGINT, nullptr, &interrupt);
    std::printf("SIGINT %s\n", interrupt.sa_handler == SIG_DFL ? "default" : "caught");
    std::printf("present %s\n", machine.paintsSurface() ? "surface" : "renderer");
    std::printf("ready\n");
    std::fflush(stdout);
    if (std::strcmp(argv[2], "pausing") == 0) {
        readKeysBetweenPauses();
    }
    readKeysLikeAMenu();
}
