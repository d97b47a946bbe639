// The browser's entry: the game on the page's machine (canvas, keys, gamepads, Web Audio, the xterm.js
// terminal, IndexedDB). The page starts a fresh module for each run; a replay handed to the page is played
// at its recorded pace instead of the player's keys and lines.
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>

#include "backends/web/web_backend.h"
#include "game/flow/program.h"
#include "game/state.h"
#include "machine/install_backend.h"
#include "replays/program_name.h"
#include "replays/replay_session.h"
#include "page_recording.h"

extern "C" {
// The replay's text that the page was handed, malloc'ed; null when it was handed none.
char* gq_replay_text();
// Tells the page whether the replay's run went as recorded, and if not, where it first did not.
void gq_replay_ended(int asRecorded, const char* difference);
}

namespace {
WebBackend* machine = nullptr;

// Plays the replay on the page's machine if the page was handed one; returns only when it was not.
void playHandedReplay(WebBackend& backend) {
    char* text = gq_replay_text();
    if (text == nullptr) {
        return;
    }
    std::variant<Replay, ReplayError> read = readReplay(std::string_view(text));
    std::free(text);
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        backend.consoleWrite(
            programLine("the replay's line " + std::to_string(error->line) + ": " + error->message) + "\n");
        backend.endProgram(badReplayExitCode);
    }
    Replay replay = std::get<Replay>(std::move(read));
    // At its recorded pace, on the page's clock.
    ReplayPlayback playback = watchingPlayback(replay, std::nullopt, WebBackend::clockNs);
    playback.ended = [](const ReplayVerdict& verdict) {
        gq_replay_ended(verdict.asRecorded ? 1 : 0, verdict.difference.c_str());
    };
    playReplay(backend, std::move(replay), std::move(playback));
}

} // namespace

// The page's keydown, while the canvas has the keys: the key's names and the modifiers word (see
// PageKeyBits). Answers what the page itself does with the key (see PageKeyAnswer).
extern "C" int gq_key_pressed(const char* code, const char* key, int modifiers) {
    if (machine == nullptr) {
        return static_cast<int>(PageKeyAnswer::nothing);
    }
    return static_cast<int>(pageKeyAnswer(machine->keyPressed(pageKeyPress(code, key, modifiers))));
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
    playHandedReplay(backend);
    runRecorded(backend);
}
