// The gamepads on SDL's game controller API: opened when plugged in and closed when pulled out, their
// buttons and right trigger turned into the game's keys (gamepad_keys.h), and a wait that wakes for them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/input/gamepad_keys.h"

class SdlGamepads {
  public:
    // How long a wait may sleep while pads are looked after: a pad plugged in is noticed at the next
    // wake-up.
    static constexpr int hotPlugCheckMs = 1000;

    // Starts SDL's game controller subsystem, once; the pads already plugged in arrive as events. SDL
    // is told not to look at the pads at every event pump, which would make its waits wake every
    // millisecond while one is plugged in: update() does it instead.
    void start();
    bool started() const { return started_; }
    // Lets SDL read the pads and notice pads plugged in or pulled out; their events then wait in SDL's
    // queue.
    void update();
    // A pad's event: opens or closes the pad, or gives the keys of a press. False for any other event.
    bool handleEvent(const SDL_Event& event, PadKeys& keys);
    // Every key that went into the key queue (see GamepadKeys::keyQueued).
    void keyQueued(uint8_t code) { keys_.keyQueued(code); }
    std::size_t openCount() const { return pads_.size(); }

    // Sleeps up to timeoutMs until the X display or a pad has something new. False when it cannot
    // (not on X11, or no pad has a device file to watch): the caller then waits as SDL does.
    bool waitForDisplayOrPads(SDL_Window* window, int timeoutMs, int alsoWakeFd = -1);

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        // Our own descriptor on the pad's device file, only to be woken by it; SDL reads its own.
        int wakeFd = -1;
    };
    void open(int deviceIndex);
    void close(SDL_JoystickID id);

    bool started_ = false;
    std::vector<Pad> pads_;
    GamepadKeys keys_;
};
