// Waiting for events, SDL wakes itself with a message to the window over a second X connection. When the
// window closes just after such a message, the X server answers that the window is gone (BadWindow), and
// Xlib's default handler would end the game with code 1 at the moment the player quits. Only that error
// is ignored; every other one goes to the handler that was there before.
#include "platform/sdl/x11_errors.h"

#include <X11/Xlib.h>

namespace {

XErrorHandler previousHandler = nullptr;
bool installed = false;

int onXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void ignoreErrorsAboutClosedWindows() {
    if (installed) {
        return;
    }
    installed = true;
    previousHandler = XSetErrorHandler(onXError);
}
