// The gamepads on SDL's game controller API: opened when plugged in and closed when pulled out, their
// buttons and right trigger turned into the game's keys (gamepad_keys.h), and a wait that wakes for them.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/input/gamepad_keys.h"
#include "host/posix/device_folder_watch.h"
#include "host/posix/readable_wait.h"

class SdlGamepads {
  public:
    // How long a wait may sleep while pads are looked after where the wait below cannot be had (not on
    // X11): a pad plugged in is noticed at the next wake-up.
    static constexpr int hotPlugCheckMs = 1000;
    // After a change in /dev/input, SDL is let look at the pads again this long after it: the device
    // manager gives a new pad's files their owner and mode, and tells SDL of the pad, a moment after the
    // kernel made them. Then the wait sleeps until the next change.
    static constexpr int64_t folderFollowUpsMs[] = {100, 500, 2000};

    SdlGamepads() = default;
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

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

    // Sleeps up to timeoutMs (no limit when negative) until the X display or a pad has something new, a
    // pad is plugged in (a device file made in /dev/input, or a pad of SDL's own announced), another
    // thread pushes an event to SDL or alsoWakeFd is readable; with no timer, but for a few looks just after
    // /dev/input changed. False when it cannot (not on X11): the caller then waits as SDL does.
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
    static int SDLCALL notePadNews(void* gamepads, SDL_Event* event);
    // Until the next look after a change in /dev/input, in whole milliseconds; -1 when none is due.
    int followUpMs(int64_t nowNs) const;

    bool started_ = false;
    std::vector<Pad> pads_;
    GamepadKeys keys_;
    std::unique_ptr<DeviceFolderWatch> inputFolder_;
    std::unique_ptr<WakeDescriptor> padNews_;
    int64_t lastFolderChangeNs_ = 0;
    // The game's thread, which waits; what it pushes itself it finds at its next pump.
    SDL_threadID waitingThread_ = 0;
};
