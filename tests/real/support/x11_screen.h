// Reading the X screen as the player sees it, for the real-window checkers: the game's window by its
// title, and the colour of a screen pixel in an image taken of it (see shown_colour.h).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>

#include "support/shown_colour.h"

// The viewable window titled "Glimmerquake" at or under `under`, or 0. A window manager puts the game's
// window inside a frame of its own; without one it is a child of the root.
inline Window findWindowUnder(Display* display, Window under, int depth) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr) {
        const bool named = std::strcmp(name, "Glimmerquake") == 0;
        XFree(name);
        XWindowAttributes attributes{};
        if (named && XGetWindowAttributes(display, under, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return under;
        }
    }
    if (depth == 0) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = findWindowUnder(display, children[i], depth - 1);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

inline Window findGameWindow(Display* display) {
    return findWindowUnder(display, DefaultRootWindow(display), 3);
}

// 0xRRGGBB of the image's pixel (x, y).
inline uint32_t imageRgbAt(XImage* image, int x, int y) {
    return shownColour(static_cast<uint32_t>(XGetPixel(image, x, y)), static_cast<uint32_t>(image->red_mask),
                       static_cast<uint32_t>(image->green_mask), static_cast<uint32_t>(image->blue_mask));
}
