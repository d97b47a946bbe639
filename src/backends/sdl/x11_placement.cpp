// The window's place without a window manager (see x11_placement.h).
#include "backends/sdl/x11_placement.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool x11Handles(SDL_Window* window, Display*& display, Window& xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return display != nullptr;
}

// The window that a window manager names in _NET_SUPPORTING_WM_CHECK, or 0.
Window supportingWindow(Display* display, Window of) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        found = *reinterpret_cast<Window*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

} // namespace

bool windowManagerRuns(SDL_Window* window) {
    Display* display = nullptr;
    Window xWindow = 0;
    if (!x11Handles(window, display, xWindow)) {
        return true;
    }
    // A running manager names a window of its own on the root, and that window names itself; one that
    // has died leaves the root's property naming a window that no longer answers.
    const Window named = supportingWindow(display, DefaultRootWindow(display));
    return named != 0 && supportingWindow(display, named) == named;
}

void placeWindowOnX11(SDL_Window* window, const SDL_Rect& place) {
    Display* display = nullptr;
    Window xWindow = 0;
    if (!x11Handles(window, display, xWindow) || place.w <= 0 || place.h <= 0) {
        return;
    }
    XMoveResizeWindow(display, xWindow, place.x, place.y, static_cast<unsigned>(place.w),
                      static_cast<unsigned>(place.h));
    XFlush(display);
}
