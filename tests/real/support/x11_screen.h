// Reading the X screen as the player sees it, for the real-window checkers: the game's window by its
// title, and the colour of a screen pixel in an image taken of it (see shown_colour.h).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>

#include "support/shown_colour.h"

// The visible top-level window titled "Glimmerquake", or 0.
inline Window findGameWindow(Display* display) {
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (std::strcmp(name, "Glimmerquake") == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// 0xRRGGBB of the image's pixel (x, y).
inline uint32_t imageRgbAt(XImage* image, int x, int y) {
    return shownColour(static_cast<uint32_t>(XGetPixel(image, x, y)), static_cast<uint32_t>(image->red_mask),
                       static_cast<uint32_t>(image->green_mask), static_cast<uint32_t>(image->blue_mask));
}
