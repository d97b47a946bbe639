// The browser's entry: the game on the page's machine (canvas, keys, Web Audio, the xterm.js terminal,
// IndexedDB). The page starts a fresh module for each run.
#include "backends/web/web_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/install_backend.h"

namespace {
WebBackend* machine = nullptr;
} // namespace

// The page's keydown, while the canvas has the keys.
// Answers what the page itself does with the key: 2 for a full-screen toggle.
extern "C" int gq_key_pressed(const char* code, const char* key, int modifiers) {
    if (machine == nullptr) {
        return 0;
    }
    WebKeyPress press;
    press.code = code;
    press.key = key;
    press.ctrl = (modifiers & 1) != 0;
    press.alt = (modifiers & 2) != 0;
    press.meta = (modifiers & 4) != 0;
    press.numLock = (modifiers & 8) != 0;
    press.repeat = (modifiers & 16) != 0;
    switch (machine->keyPressed(press)) {
    case WebKeyAction::toggleFullscreen:
        return 2;
    case WebKeyAction::quit:
        // The page cuts a pause short so that the run ends at once.
        return 3;
    case WebKeyAction::queue:
    case WebKeyAction::none:
        break;
    }
    return 0;
}

// Whether the player asked for sound: the page starts its audio at the first key after that answer (the
// browser lets a page start it only at a key or a click), and never without it.
extern "C" int gq_sound_wanted() { return GameSettings.soundOn ? 1 : 0; }

// Whether a flight of this run has won a place that the record table does not hold yet: leaving the
// page asks first. The record is written at the end of the run, before the closing message.
extern "C" int gq_win_unrecorded() { return missionSucceeded ? 1 : 0; }

int main() {
    static WebBackend backend;
    machine = &backend;
    installBackend(backend);
    runProgram();
    backend.endProgram(0);
}
