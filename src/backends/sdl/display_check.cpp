// The display check at start (see display_check.h).
#include "backends/sdl/display_check.h"

#include <SDL.h>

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

std::optional<std::string> displayProblem() {
    const QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::string(SDL_GetError());
    }
    std::optional<std::string> problem;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!videoDriverShowsOnADisplay(driver)) {
        problem = std::string("the video driver \"") + (driver != nullptr ? driver : "") +
                  "\" shows nothing on a screen";
    } else if (SDL_GetNumVideoDisplays() < 1) {
        problem = std::string(SDL_GetError());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return problem;
}
