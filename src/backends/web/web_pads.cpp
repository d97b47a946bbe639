// The page's gamepads (see web_pads.h).
#include "backends/web/web_pads.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The standard layout's buttons in their order; 6 and 7 are the triggers, whose right one counts by how
// far it is pressed and never as a button.
constexpr std::array<PadButton, 17> standardButtons = {
    PadButton::a,
    PadButton::b,
    PadButton::x,
    PadButton::y,
    PadButton::leftShoulder,
    PadButton::rightShoulder,
    PadButton::other,
    PadButton::other,
    PadButton::back,
    PadButton::start,
    PadButton::leftStick,
    PadButton::rightStick,
    PadButton::dpadUp,
    PadButton::dpadDown,
    PadButton::dpadLeft,
    PadButton::dpadRight,
    PadButton::guide,
};

// Rounds the trigger's travel to a whole step from 0 to triggerFullPress, so that look can compare
// two looks exactly.
int triggerPressed(double value) {
    // Written as a negation so that NaN, which fails every ordered comparison, also counts as let
    // go and never reaches lround.
    if (!(value > 0)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::min(value, 1.0) * GamepadKeys::triggerFullPress));
}

} // namespace

PadButton standardPadButton(int index) {
    if (index < 0 || index >= static_cast<int>(standardButtons.size())) {
        return PadButton::other;
    }
    return standardButtons[static_cast<std::size_t>(index)];
}

void WebPads::queue(PadKeys keys, const QueueKey& queueKey) {
    // Each code a key of its own, as if typed one after the other.
    for (uint8_t i = 0; i < keys.count; ++i) {
        // Only a code the queue took is reported to keys_; a refused one is dropped and the next
        // is still tried.
        if (queueKey(keys.codes[i])) {
            keyQueued(keys.codes[i]);
        }
    }
}

void WebPads::look(int pad, uint32_t pressedButtons, double rightTrigger, const QueueKey& queueKey) {
    const int trigger = triggerPressed(rightTrigger);
    auto known = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& seen) { return seen.pad == pad; });
    if (known == seen_.end()) {
        // A new pad starts from zeros and goes on to the comparisons below, so what it already
        // holds counts as pressed now.
        known = seen_.insert(seen_.end(), {pad, 0, 0, false});
    } else if (known->forgotten) {
        *known = {pad, pressedButtons, trigger, false};
        return;
    }
    // Bits set now and clear at the last look: 0b0011 followed by 0b0110 leaves 0b0100, so button
    // 2 alone gives keys and a release gives none.
    const uint32_t wentDown = pressedButtons & ~known->pressedButtons;
    known->pressedButtons = pressedButtons;
    for (int index = 0; index < static_cast<int>(standardButtons.size()); ++index) {
        if ((wentDown & (1u << index)) != 0) {
            queue(keys_.buttonPressed(standardPadButton(index)), queueKey);
        }
    }
    if (trigger != known->rightTrigger) {
        known->rightTrigger = trigger;
        queue(keys_.rightTriggerMoved(trigger), queueKey);
    }
}

void WebPads::forgetLooks() {
    for (Seen& seen : seen_) {
        seen.forgotten = true;
    }
}

void WebPads::unplugged(int pad, const QueueKey& queueKey) {
    const auto known =
        std::find_if(seen_.begin(), seen_.end(), [&](const Seen& seen) { return seen.pad == pad; });
    if (known == seen_.end()) {
        return;
    }
    // Read before the erase, which makes known invalid. After forgetLooks the stored trigger is
    // out of date, so it gives no release.
    const bool triggerHeld = !known->forgotten && known->rightTrigger != 0;
    seen_.erase(known);
    if (triggerHeld) {
        queue(keys_.rightTriggerMoved(0), queueKey);
    }
}
