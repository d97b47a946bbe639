// The display check at start (see display_check.h).
#include "backends/sdl/display_check.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "backends/sdl/quiet_errors.h"

bool videoDriverShowsOnADisplay(const char* driver) {
    if (driver == nullptr) {
        return false;
    }
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (SDL_strcasecmp(driver, invisible) == 0) {
            return false;
        }
    }
    return true;
}

namespace {

// SDL looked for an X display when it was left to choose its video driver or was told to use X11's.
bool sdlLookedForX11() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked == nullptr || asked[0] == '\0' || SDL_strcasecmp(asked, "x11") == 0;
}

// Too few file descriptors left for an X connection: its socket and, while it connects, the X authority
// file.
bool outOfFileDescriptors(int error) {
    if (error == EMFILE || error == ENFILE) {
        return true;
    }
    int probes[2] = {-1, -1};
    bool out = false;
    for (int& probe : probes) {
        probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (probe < 0) {
            out = errno == EMFILE || errno == ENFILE;
            break;
        }
    }
    for (const int probe : probes) {
        if (probe >= 0) {
            close(probe);
        }
    }
    return out;
}

// Why no X display could be opened, in the player's terms; nothing when it opens after all. SDL talks to
// the X server over two connections, so two are tried. Called while SDL's video is still up and errors
// are quiet, so that the display is tried with the same files open as at SDL's own try.
std::optional<std::string> whyNoXDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        return std::string("no DISPLAY set, so there is no X display to open it on");
    }
    Display* connections[2] = {nullptr, nullptr};
    int error = 0;
    bool opened = true;
    for (Display*& connection : connections) {
        errno = 0;
        connection = XOpenDisplay(name);
        error = errno;
        if (connection == nullptr) {
            opened = false;
            break;
        }
    }
    const bool outOfFiles = !opened && outOfFileDescriptors(error);
    for (Display* connection : connections) {
        if (connection != nullptr) {
            XCloseDisplay(connection);
        }
    }
    if (opened) {
        return std::nullopt;
    }
    if (outOfFiles) {
        return std::string("too many open files to open the X display \"") + name + "\"";
    }
    return std::string("the X display \"") + name + "\" cannot be opened";
}

} // namespace

std::optional<std::string> displayProblem() {
    const QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::string problem = SDL_GetError();
        if (sdlLookedForX11()) {
            problem = whyNoXDisplay().value_or(problem);
        }
        return problem;
    }
    std::optional<std::string> problem;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!videoDriverShowsOnADisplay(driver)) {
        if (sdlLookedForX11()) {
            problem = whyNoXDisplay();
        }
        if (!problem) {
            problem = std::string("the video driver \"") + (driver != nullptr ? driver : "") +
                      "\" shows nothing on a screen";
        }
    } else if (SDL_GetNumVideoDisplays() < 1) {
        problem = std::string(SDL_GetError());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return problem;
}
