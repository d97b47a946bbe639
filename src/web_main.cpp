// The browser's entry: the game on the page's machine (canvas, keys, gamepads, Web Audio, the xterm.js
// terminal, IndexedDB). The page starts a fresh module for each run.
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
    return machine->keyPressed(press) == WebKeyAction::toggleFullscreen ? 2 : 0;
}

// The page's look at a standard-layout pad, once a frame while one is plugged in and the canvas has the
// keys: bit i of buttons is button i. Answers 1 when it put a key into the queue, so the game's wait wakes.
extern "C" int gq_pad_looked(int pad, int buttons, double rightTrigger) {
    return machine != nullptr && machine->padLooked(pad, static_cast<uint32_t>(buttons), rightTrigger) ? 1
                                                                                                       : 0;
}

// A pad the page showed is gone. Answers as gq_pad_looked does.
extern "C" int gq_pad_unplugged(int pad) { return machine != nullptr && machine->padUnplugged(pad) ? 1 : 0; }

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
