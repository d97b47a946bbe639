// Silences SDL and its libraries while devices open (see quiet_errors.h).
#include "backends/sdl/quiet_errors.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietErrors::QuietErrors() {
    // Text buffered earlier must still reach the real standard error, so it goes out before the
    // redirection.
    std::fflush(stderr);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) {
        return;
    }
    savedStderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // Without a saved copy nothing could be restored, so standard error then stays as it is.
    if (savedStderr_ >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    close(nowhere);
}

QuietErrors::~QuietErrors() {
    if (savedStderr_ < 0) {
        return;
    }
    // Drains what was buffered meanwhile into /dev/null; otherwise it would appear after the
    // restore.
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
}

namespace {

void discardLogMessage(void*, int, SDL_LogPriority, const char*) {}

} // namespace

void silenceSdlLog() { SDL_LogSetOutputFunction(discardLogMessage, nullptr); }
