// Loaded into the real game by title_menu_bench.sh (LD_PRELOAD), to measure its idle title menu with a
// pad plugged in: an SDL virtual pad is plugged in as soon as the game starts SDL's game controller
// subsystem, and each pad the game opens is noted in the file GQ_VIRTUAL_PAD_LOG names.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    static const auto initSubSystem = real<int (*)(Uint32)>("SDL_InitSubSystem");
    static bool plugged = false;
    const int result = initSubSystem(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0 && !plugged) {
        plugged = true;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Glimmerquake bench pad";
        SDL_JoystickAttachVirtualEx(&desc);
    }
    return result;
}

extern "C" SDL_GameController* SDL_GameControllerOpen(int deviceIndex) {
    static const auto open = real<SDL_GameController* (*)(int)>("SDL_GameControllerOpen");
    SDL_GameController* controller = open(deviceIndex);
    const char* logPath = std::getenv("GQ_VIRTUAL_PAD_LOG");
    if (controller != nullptr && logPath != nullptr) {
        if (std::FILE* log = std::fopen(logPath, "a")) {
            std::fprintf(log, "opened %s\n", SDL_GameControllerName(controller));
            std::fclose(log);
        }
    }
    return controller;
}
