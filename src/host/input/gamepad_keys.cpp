// The gamepad's keys (see gamepad_keys.h).
#include "host/input/gamepad_keys.h"

#include <algorithm>

namespace {

constexpr uint8_t keyEnter = 13;
constexpr int highestThrust = 9;
constexpr int thrustBands = highestThrust + 1;

PadKeys keys(uint8_t first) { return {{first, 0}, 1}; }

// Where the trigger's band for a thrust level begins: ten bands of equal width, 0 at rest.
int bandStart(int level) { return level * (GamepadKeys::triggerFullPress + 1) / thrustBands; }

int bandOf(int pressed) {
    return std::min(highestThrust, pressed * thrustBands / (GamepadKeys::triggerFullPress + 1));
}

} // namespace

PadKeys GamepadKeys::thrustKey(int level) {
    if (level < 0 || level > highestThrust) {
        return {};
    }
    return keys(static_cast<uint8_t>('0' + level));
}

PadKeys GamepadKeys::buttonPressed(PadButton button) {
    switch (button) {
    case PadButton::a:
        // b begins a flight in the title menu; the Enter goes on from a page or an outcome, which take
        // a line. Where only one of them means something, the game reads the other and ignores it.
        return {{'b', keyEnter}, 2};
    case PadButton::start:
        return keys(keyEnter);
    case PadButton::x:
        return keys('c');
    case PadButton::y:
        return keys('i');
    case PadButton::back:
        return keys('q');
    case PadButton::dpadUp:
    case PadButton::rightShoulder:
        return thrustKey(thrust_ + 1);
    case PadButton::dpadDown:
    case PadButton::leftShoulder:
        return thrustKey(thrust_ - 1);
    default:
        return {};
    }
}

PadKeys GamepadKeys::rightTriggerMoved(int pressed) {
    pressed = std::clamp(pressed, 0, triggerFullPress);
    const int level = bandOf(pressed);
    if (level == triggerLevel_) {
        return {};
    }
    const bool wellInside = level > triggerLevel_ ? pressed >= bandStart(triggerLevel_ + 1) + triggerMargin
                                                  : pressed < bandStart(triggerLevel_) - triggerMargin;
    if (!wellInside) {
        return {};
    }
    triggerLevel_ = level;
    return thrustKey(level);
}

void GamepadKeys::keyQueued(uint8_t code) {
    if (code >= '0' && code <= '9') {
        thrust_ = code - '0';
    } else if (code == 'b') {
        thrust_ = 0;
    }
}
