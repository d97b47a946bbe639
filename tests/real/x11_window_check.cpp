// What the player would see: finds the game's window on the X display and checks its pixels against
// a framebuffer file, or closes it the way a window manager does. Used by the real-window scripts.
//
//   x11_window_check compare <framebuffer file> <expected scale>   exit 0 when every pixel matches
//   x11_window_check geometry                                      prints "x y width height"
//   x11_window_check close                                         asks the window to close
//   x11_window_check cover <ms>                                    lays a white window over it for a while
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/screen/framebuffer.h"
#include "support/x11_screen.h"

namespace {

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window's place and size, in screen pixels.
Geometry geometryOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Geometry geometry{0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &geometry.x, &geometry.y,
                          &child);
    return geometry;
}

bool readFramebuffer(const char* path, std::vector<uint8_t>& pixels) {
    pixels.assign(static_cast<std::size_t>(screenWidth * screenHeight), 0);
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    const bool whole = std::fread(pixels.data(), 1, pixels.size(), file) == pixels.size();
    std::fclose(file);
    return whole;
}

struct Mismatches {
    long count = 0;
    void note(const char* what, int x, int y, uint32_t expected, uint32_t seen) {
        if (++count <= 12) {
            std::printf("  %s at window pixel (%d, %d): expected %06X, seen %06X\n", what, x, y, expected,
                        seen);
        }
    }
};

// Every framebuffer pixel must show as a scale x scale block of its palette colour, centred in the
// window; the bands around it are black.
int compareWindow(Display* display, const char* framebufferPath, int expectedScale) {
    std::vector<uint8_t> pixels;
    if (!readFramebuffer(framebufferPath, pixels)) {
        std::printf("cannot read the framebuffer file %s\n", framebufferPath);
        return 2;
    }
    const Window window = findGameWindow(display);
    if (window == 0) {
        std::printf("no viewable window named Glimmerquake\n");
        return 2;
    }
    const Geometry at = geometryOf(display, window);
    const int scale = std::min(at.width / screenWidth, at.height / screenHeight);
    if (scale != expectedScale) {
        std::printf("window %dx%d shows the screen at scale %d, expected %d\n", at.width, at.height, scale,
                    expectedScale);
        return 1;
    }
    const int left = (at.width - screenWidth * scale) / 2;
    const int top = (at.height - screenHeight * scale) / 2;
    // Only what lies on the screen can be seen; the window may reach past its edge.
    Screen* screen = DefaultScreenOfDisplay(display);
    const int seenLeft = std::max(0, -at.x);
    const int seenTop = std::max(0, -at.y);
    const int seenRight = std::min(at.width, WidthOfScreen(screen) - at.x);
    const int seenBottom = std::min(at.height, HeightOfScreen(screen) - at.y);
    if (seenRight <= seenLeft || seenBottom <= seenTop) {
        std::printf("the window is off the screen\n");
        return 2;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), at.x + seenLeft, at.y + seenTop,
                              static_cast<unsigned>(seenRight - seenLeft),
                              static_cast<unsigned>(seenBottom - seenTop), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::printf("cannot read the screen\n");
        return 2;
    }
    Mismatches wrong;
    for (int y = seenTop; y < seenBottom; ++y) {
        for (int x = seenLeft; x < seenRight; ++x) {
            const int screenX = (x - left) / scale;
            const int screenY = (y - top) / scale;
            const bool inside = x >= left && y >= top && screenX < screenWidth && screenY < screenHeight;
            const uint32_t expected =
                inside ? paletteRgb[pixels[static_cast<std::size_t>(screenY * screenWidth + screenX)] & 0x0F]
                       : 0;
            const uint32_t seen = imageRgbAt(image, x - seenLeft, y - seenTop);
            if (seen != expected) {
                wrong.note(inside ? "screen" : "border", x, y, expected, seen);
            }
        }
    }
    XDestroyImage(image);
    std::printf("window %dx%d at (%d, %d), scale %d: %ld pixels differ\n", at.width, at.height, at.x, at.y,
                scale, wrong.count);
    return wrong.count == 0 ? 0 : 1;
}

int printGeometry(Display* display) {
    const Window window = findGameWindow(display);
    if (window == 0) {
        return 2;
    }
    const Geometry at = geometryOf(display, window);
    std::printf("%d %d %d %d\n", at.x, at.y, at.width, at.height);
    return 0;
}

// The message a window manager sends when the player clicks the window's close button.
int closeWindow(Display* display) {
    const Window window = findGameWindow(display);
    if (window == 0) {
        return 2;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    return 0;
}

// Another program's window over the game's, then gone: what the game showed there is lost, and the X
// server asks the game to draw it again.
int coverWindow(Display* display, int milliseconds) {
    const Window window = findGameWindow(display);
    if (window == 0) {
        return 2;
    }
    const Geometry at = geometryOf(display, window);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // no window manager moves or frames it
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), at.x, at.y, static_cast<unsigned>(at.width),
                      static_cast<unsigned>(at.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    XDestroyWindow(display, cover);
    XSync(display, False);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("cannot open the display\n");
        return 2;
    }
    int result = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "compare" && argc == 4) {
        result = compareWindow(display, argv[2], std::atoi(argv[3]));
    } else if (command == "geometry") {
        result = printGeometry(display);
    } else if (command == "close") {
        result = closeWindow(display);
    } else if (command == "cover" && argc == 3) {
        result = coverWindow(display, std::atoi(argv[2]));
    } else {
        std::printf(
            "usage: x11_window_check compare <framebuffer file> <scale> | geometry | close | cover <ms>\n");
    }
    XCloseDisplay(display);
    return result;
}
