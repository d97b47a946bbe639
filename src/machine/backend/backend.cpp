// The back end in use, and the screenshot key it reports (see backend.h).
#include "machine/backend/backend.h"

#include <cstdlib>

namespace {
Backend* installed = nullptr;
void (*screenshotHandler)() = nullptr;
} // namespace

void useBackend(Backend& chosen) {
    installed = &chosen;
    screenshotHandler = nullptr;
}

Backend& backend() {
    if (installed == nullptr) {
        std::abort();
    }
    return *installed;
}

void onScreenshotKey(void (*takeScreenshot)()) { screenshotHandler = takeScreenshot; }

void screenshotKeyPressed() {
    if (screenshotHandler != nullptr) {
        screenshotHandler();
    }
}
