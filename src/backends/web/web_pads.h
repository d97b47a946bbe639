// The page's gamepads as the Gamepad API shows them: a look at each pad once a frame, its buttons in the
// standard layout's order and its right trigger, turned into the game's keys (host/input/gamepad_keys.h)
// where a button went down or the trigger moved since the pad's last look.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/input/gamepad_keys.h"

// The button a standard-layout index names (the browser's buttons[] of a pad whose mapping is "standard").
PadButton standardPadButton(int index);

class WebPads {
  public:
    // Takes one code into the key queue; true when it went in.
    using QueueKey = std::function<bool(uint8_t code)>;

    // One look at pad number `pad`: bit i of pressedButtons is the standard button i, rightTrigger how far
    // the trigger is pressed, 0 to 1. Gives the keys of what changed since the pad's last look. A pad new
    // to the page counts from all let go: the browser shows a pad only once one of its buttons is pressed,
    // and that press is the player's first.
    void look(int pad, uint32_t pressedButtons, double rightTrigger, const QueueKey& queueKey);
    // The pad is gone: a trigger it held lets go (as a pad pulled out on the desktop does).
    void unplugged(int pad, const QueueKey& queueKey);
    // The canvas has given the keys away or taken them back: the next look at each pad known only learns
    // what it holds, so a button held across is no press, and a pad pulled out meanwhile gives nothing.
    void forgetLooks();
    // Every key that went into the queue, the keyboard's too (see GamepadKeys::keyQueued).
    void keyQueued(uint8_t code) { keys_.keyQueued(code); }

  private:
    struct Seen {
        int pad;
        uint32_t pressedButtons;
        int rightTrigger;
        bool forgotten;
    };

    void queue(PadKeys keys, const QueueKey& queueKey);

    std::vector<Seen> seen_;
    GamepadKeys keys_;
};
