// The lock around SDL's subsystem starts and stops (see sdl_subsystems.h).
#include "backends/sdl/sdl_subsystems.h"

std::mutex& sdlSubsystemLock() {
    static std::mutex lock;
    return lock;
}
