// Reading the X screen as the player sees it, for the real-window checkers: the game's window by its
// title, and the colour of a screen pixel in an image taken of it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>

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

// One colour channel of an image pixel, scaled to 0..255.
inline uint32_t colourChannel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<uint32_t>(value * 255 / maximum);
}

// 0xRRGGBB of the image's pixel (x, y).
inline uint32_t imageRgbAt(XImage* image, int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    return colourChannel(pixel, image->red_mask) << 16 | colourChannel(pixel, image->green_mask) << 8 |
           colourChannel(pixel, image->blue_mask);
}
