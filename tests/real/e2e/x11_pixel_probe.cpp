// Reads the game's pixels off the X screen, at the window's scale, for the scripts that play the real
// binary: one pixel's colour, a text's glyph pixels, and how long the screen takes to show a text.
//
//   x11_pixel_probe scale                           prints "scale left top" of the game's picture
//   x11_pixel_probe pixel X Y                       prints RRGGBB of game pixel (X, Y)
//   x11_pixel_probe text X Y SIZE COLOUR TEXT       exit 0 when the text's glyph pixels show COLOUR
//   x11_pixel_probe wait MS X Y SIZE COLOUR TEXT    the same, polled until it holds or MS pass; prints
//                                                   the ms it took
//   x11_pixel_probe time MS X Y SIZE COLOUR TEXT -- COMMAND...
//                                                   starts COMMAND (e.g. xdotool key c) and prints the
//                                                   ms until the text shows and the ms COMMAND took
//
// X and Y are game pixels (640 x 480), COLOUR a palette number; a game pixel counts only when every one
// of its scale x scale screen pixels has the colour. Exit 1 when the screen does not show it, 2 on errors.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/screen/font.h"
#include "machine/screen/framebuffer.h"
#include "support/x11_screen.h"

extern char** environ;

namespace {

constexpr int glyphSize = 8;

// Where the game's picture lies on the X screen: its top-left corner and its whole-number scale.
struct Picture {
    int left = 0;
    int top = 0;
    int scale = 0;
};

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct GamePixel {
    int x = 0;
    int y = 0;
};

// The renderer keeps the 4:3 picture at a whole scale, centred in the window with black bands around it.
bool findPicture(Display* display, Picture& picture) {
    const Window window = findGameWindow(display);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    picture.scale = std::min(attributes.width / screenWidth, attributes.height / screenHeight);
    picture.left = x + (attributes.width - screenWidth * picture.scale) / 2;
    picture.top = y + (attributes.height - screenHeight * picture.scale) / 2;
    return picture.scale >= 1;
}

// A copy of part of the X screen, read in one request.
class ScreenArea {
  public:
    ScreenArea(Display* display, const Area& area) : area_(area) {
        image_ =
            XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    }
    ~ScreenArea() {
        if (image_ != nullptr) {
            XDestroyImage(image_);
        }
    }
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;

    bool valid() const { return image_ != nullptr; }
    uint32_t rgbAt(int screenX, int screenY) const {
        return imageRgbAt(image_, screenX - area_.x, screenY - area_.y);
    }

  private:
    Area area_;
    XImage* image_ = nullptr;
};

// The screen pixels of a block of game pixels, clipped to the X screen.
bool screenAreaOf(Display* display, const Picture& picture, const Area& game, Area& screen) {
    Screen* xScreen = DefaultScreenOfDisplay(display);
    const int left = std::max(0, picture.left + game.x * picture.scale);
    const int top = std::max(0, picture.top + game.y * picture.scale);
    const int right = std::min(WidthOfScreen(xScreen), picture.left + (game.x + game.width) * picture.scale);
    const int bottom =
        std::min(HeightOfScreen(xScreen), picture.top + (game.y + game.height) * picture.scale);
    screen = Area{left, top, right - left, bottom - top};
    return screen.width > 0 && screen.height > 0;
}

// The colour of a game pixel when all its screen pixels agree; mixed is set when they do not.
uint32_t gamePixelRgb(const ScreenArea& shot, const Picture& picture, GamePixel at, bool& mixed) {
    const int screenX = picture.left + at.x * picture.scale;
    const int screenY = picture.top + at.y * picture.scale;
    const uint32_t first = shot.rgbAt(screenX, screenY);
    mixed = false;
    for (int dy = 0; dy < picture.scale; ++dy) {
        for (int dx = 0; dx < picture.scale; ++dx) {
            mixed = mixed || shot.rgbAt(screenX + dx, screenY + dy) != first;
        }
    }
    return first;
}

// The game pixels that the 8 x 8 font sets for a horizontal text, as the game's text drawing lays it out.
std::vector<GamePixel> glyphPixels(int x, int y, int size, const std::string& text) {
    std::vector<GamePixel> pixels;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const GlyphRows& rows = fontGlyph(static_cast<uint8_t>(text[k]));
        const int cellX = x + static_cast<int>(k) * glyphSize * size;
        for (int row = 0; row < glyphSize; ++row) {
            for (int column = 0; column < glyphSize; ++column) {
                if ((rows[static_cast<std::size_t>(row)] & (0x80 >> column)) == 0) {
                    continue;
                }
                for (int dy = 0; dy < size; ++dy) {
                    for (int dx = 0; dx < size; ++dx) {
                        pixels.push_back({cellX + column * size + dx, y + row * size + dy});
                    }
                }
            }
        }
    }
    return pixels;
}

struct TextCheck {
    int x = 0;
    int y = 0;
    int size = 1;
    uint32_t rgb = 0;
    std::string text;
};

struct TextSeen {
    bool onScreen = false;
    long total = 0;
    long wrong = 0;
    GamePixel firstWrong;
    uint32_t firstWrongRgb = 0;
    bool firstWrongMixed = false;
};

TextSeen lookForText(Display* display, const Picture& picture, const TextCheck& check) {
    TextSeen seen;
    const int width = static_cast<int>(check.text.size()) * glyphSize * check.size;
    Area screen;
    if (!screenAreaOf(display, picture, Area{check.x, check.y, width, glyphSize * check.size}, screen)) {
        return seen;
    }
    const ScreenArea shot(display, screen);
    if (!shot.valid()) {
        return seen;
    }
    seen.onScreen = true;
    for (const GamePixel& at : glyphPixels(check.x, check.y, check.size, check.text)) {
        bool mixed = false;
        const uint32_t rgb = gamePixelRgb(shot, picture, at, mixed);
        ++seen.total;
        if (mixed || rgb != check.rgb) {
            if (seen.wrong++ == 0) {
                seen.firstWrong = at;
                seen.firstWrongRgb = rgb;
                seen.firstWrongMixed = mixed;
            }
        }
    }
    return seen;
}

TextSeen lookForText(Display* display, const TextCheck& check) {
    Picture picture;
    if (!findPicture(display, picture)) {
        return TextSeen{};
    }
    return lookForText(display, picture, check);
}

bool textShows(const TextSeen& seen) { return seen.onScreen && seen.total > 0 && seen.wrong == 0; }

void describe(const TextCheck& check, const TextSeen& seen) {
    if (!seen.onScreen) {
        std::printf("no viewable window named Glimmerquake shows the area of \"%s\"\n", check.text.c_str());
        return;
    }
    std::printf("\"%s\" at (%d, %d) size %d: %ld of %ld glyph pixels are not %06X", check.text.c_str(),
                check.x, check.y, check.size, seen.wrong, seen.total, check.rgb);
    if (seen.wrong > 0) {
        std::printf("; the first, game pixel (%d, %d), shows %06X%s", seen.firstWrong.x, seen.firstWrong.y,
                    seen.firstWrongRgb, seen.firstWrongMixed ? " in some of its screen pixels (mixed)" : "");
    }
    std::printf("\n");
}

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool parseNumber(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool parseTextCheck(char** args, TextCheck& check) {
    int colour = 0;
    if (!parseNumber(args[0], check.x) || !parseNumber(args[1], check.y) ||
        !parseNumber(args[2], check.size) || !parseNumber(args[3], colour) || colour < 0 || colour > 15 ||
        check.size < 1) {
        return false;
    }
    check.rgb = paletteRgb[static_cast<std::size_t>(colour)];
    check.text = args[4];
    return true;
}

int printScale(Display* display) {
    Picture picture;
    if (!findPicture(display, picture)) {
        std::printf("no viewable window named Glimmerquake\n");
        return 2;
    }
    std::printf("%d %d %d\n", picture.scale, picture.left, picture.top);
    return 0;
}

int printPixel(Display* display, GamePixel at) {
    Picture picture;
    Area screen;
    if (!findPicture(display, picture) || !screenAreaOf(display, picture, Area{at.x, at.y, 1, 1}, screen) ||
        screen.width != picture.scale || screen.height != picture.scale) {
        std::printf("game pixel (%d, %d) is not on the screen\n", at.x, at.y);
        return 2;
    }
    const ScreenArea shot(display, screen);
    if (!shot.valid()) {
        return 2;
    }
    bool mixed = false;
    const uint32_t rgb = gamePixelRgb(shot, picture, at, mixed);
    std::printf(mixed ? "mixed %06X\n" : "%06X\n", rgb);
    return mixed ? 1 : 0;
}

int checkText(Display* display, const TextCheck& check) {
    const TextSeen seen = lookForText(display, check);
    describe(check, seen);
    return textShows(seen) ? 0 : 1;
}

// The command that a timing starts, and when it ended, in ms from the start.
struct Sender {
    pid_t pid = 0;
    int status = 0;
    double endedMs = -1;
};

void noteSenderEnd(Sender* sender, double startMs) {
    if (sender != nullptr && sender->endedMs < 0 &&
        waitpid(sender->pid, &sender->status, WNOHANG) == sender->pid) {
        sender->endedMs = monotonicMs() - startMs;
    }
}

// Polls as fast as the X server answers and leaves the elapsed time since the given start in shownMs.
// The window is looked up once it has appeared, so that each round costs one screen read.
int pollText(Display* display, const TextCheck& check, int timeoutMs, double startMs, double& shownMs,
             Sender* sender) {
    Picture picture;
    bool found = false;
    TextSeen seen;
    for (;;) {
        found = found || findPicture(display, picture);
        seen = found ? lookForText(display, picture, check) : TextSeen{};
        shownMs = monotonicMs() - startMs;
        if (textShows(seen)) {
            return 0;
        }
        noteSenderEnd(sender, startMs);
        if (shownMs > timeoutMs) {
            describe(check, seen);
            std::printf("not shown within %d ms\n", timeoutMs);
            return 1;
        }
    }
}

int waitForText(Display* display, const TextCheck& check, int timeoutMs) {
    double shownMs = 0;
    const int result = pollText(display, check, timeoutMs, monotonicMs(), shownMs, nullptr);
    if (result == 0) {
        std::printf("%.1f\n", shownMs);
    }
    return result;
}

// Prints the ms until the text shows and the ms the command itself took (xdotool's own start-up
// counts in the first figure too, as it does for a player's script).
int timeCommand(Display* display, const TextCheck& check, int timeoutMs, char** command) {
    if (textShows(lookForText(display, check))) {
        std::printf("\"%s\" already shows before the command\n", check.text.c_str());
        return 1;
    }
    Sender sender;
    const double start = monotonicMs();
    if (posix_spawnp(&sender.pid, command[0], nullptr, nullptr, command, environ) != 0) {
        std::printf("cannot start %s\n", command[0]);
        return 2;
    }
    double shownMs = 0;
    const int result = pollText(display, check, timeoutMs, start, shownMs, &sender);
    if (sender.endedMs < 0) {
        waitpid(sender.pid, &sender.status, 0);
        sender.endedMs = monotonicMs() - start;
    }
    if (!WIFEXITED(sender.status) || WEXITSTATUS(sender.status) != 0) {
        std::printf("%s failed\n", command[0]);
        return 2;
    }
    if (result == 0) {
        std::printf("%.1f %.1f\n", shownMs, sender.endedMs);
    }
    return result;
}

int usage() {
    std::printf("usage: x11_pixel_probe scale | pixel X Y | text X Y SIZE COLOUR TEXT |\n"
                "       wait MS X Y SIZE COLOUR TEXT | time MS X Y SIZE COLOUR TEXT -- COMMAND...\n");
    return 2;
}

int run(Display* display, int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    TextCheck check;
    GamePixel at;
    int timeoutMs = 0;
    if (mode == "scale" && argc == 2) {
        return printScale(display);
    }
    if (mode == "pixel" && argc == 4 && parseNumber(argv[2], at.x) && parseNumber(argv[3], at.y)) {
        return printPixel(display, at);
    }
    if (mode == "text" && argc == 7 && parseTextCheck(argv + 2, check)) {
        return checkText(display, check);
    }
    if (mode == "wait" && argc == 8 && parseNumber(argv[2], timeoutMs) && parseTextCheck(argv + 3, check)) {
        return waitForText(display, check, timeoutMs);
    }
    if (mode == "time" && argc >= 10 && std::strcmp(argv[8], "--") == 0 && parseNumber(argv[2], timeoutMs) &&
        parseTextCheck(argv + 3, check)) {
        return timeCommand(display, check, timeoutMs, argv + 9);
    }
    return usage();
}

// The game's window may close between two requests (after q); that is an answer, not a reason to stop.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv) {
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("cannot open the display\n");
        return 2;
    }
    const int result = run(display, argc, argv);
    XCloseDisplay(display);
    return result;
}
