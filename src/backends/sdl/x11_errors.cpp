// The X server's news about the game's window (see x11_errors.h).
//
// Waiting for events, SDL wakes itself with a message to the window over a second X connection. When the
// window closes just after such a message, the X server answers that the window is gone (BadWindow), and
// Xlib's default handler would end the game with code 1 at the moment the player quits. Errors about a
// window or drawable that no longer exists are therefore never fatal, and while the game's window is
// watched no error is; before that, every other one goes to the handler that was there before.
#include "backends/sdl/x11_errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace {

XErrorHandler previousHandler = nullptr;
bool installed = false;

Window watchedWindow = 0;
void (*onDisplayLost)() = nullptr;
bool goneReported = false;

int onXError(Display* display, XErrorEvent* error) {
    const bool aboutAGoneWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (watchedWindow != 0) {
        // A window destroyed by another program makes every drawing request fail until the game sees the
        // destruction event; none of those errors may end the run.
        if (aboutAGoneWindow && error->resourceid == watchedWindow) {
            goneReported = true;
        }
        return 0;
    }
    if (aboutAGoneWindow) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

// Xlib calls this when the connection to the X server is broken (the server ended, the game's client was
// killed). It may not return: Xlib would end the program. The back end finishes the run from here.
int onXIOError(Display*) {
    if (onDisplayLost != nullptr) {
        onDisplayLost();
    }
    _exit(1);
}

} // namespace

void ignoreErrorsAboutClosedWindows() {
    if (installed) {
        return;
    }
    installed = true;
    previousHandler = XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
}

void watchForLostWindow(SDL_Window* window, void (*displayLost)()) {
    onDisplayLost = displayLost;
    goneReported = false;
    watchedWindow = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        watchedWindow = info.info.x11.window;
        // The window's destruction reaches the game only as a raw X event.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
}

void stopWatchingWindow() {
    watchedWindow = 0;
    goneReported = false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

bool windowDestroyedFromOutside() {
    const bool gone = goneReported;
    goneReported = false;
    return gone;
}

bool isDestructionOfWatchedWindow(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11 || watchedWindow == 0) {
        return false;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow;
}

void releaseWaitsForDestroyedWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = info.info.x11.display;
    unmapped.xunmap.event = info.info.x11.window;
    unmapped.xunmap.window = info.info.x11.window;
    // Should SDL not wait, the event stays queued about a window SDL no longer knows, and SDL passes it by.
    XPutBackEvent(info.info.x11.display, &unmapped);
}
