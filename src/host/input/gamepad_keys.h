// What a gamepad's buttons and right trigger mean to the game: the PC keys they put into the key queue,
// and the thrust the pad steps from. No SDL here, so any back end with pads can use it.
#pragma once

#include <array>
#include <cstdint>

// A pad's buttons in the names of the common layout (A at the bottom of the four face buttons).
enum class PadButton : uint8_t {
    a,
    b,
    x,
    y,
    back,
    guide,
    start,
    leftStick,
    rightStick,
    leftShoulder,
    rightShoulder,
    dpadUp,
    dpadDown,
    dpadLeft,
    dpadRight,
    other,
};

// The keys one pad event queues: each code is a key of its own, in this order.
struct PadKeys {
    std::array<uint8_t, 2> codes{};
    uint8_t count = 0;
};

class GamepadKeys {
  public:
    // How far a trigger reports when pressed all the way (0 when let go).
    static constexpr int triggerFullPress = 32767;
    // How far past the edge of a thrust band the trigger must go before the thrust changes, so that a
    // trigger held at an edge does not flood the queue with two digits in turn.
    static constexpr int triggerMargin = (triggerFullPress + 1) / 40;

    PadKeys buttonPressed(PadButton button);
    // pressed: 0 to triggerFullPress; values outside are taken as the nearest end.
    PadKeys rightTriggerMoved(int pressed);
    // Every key that went into the queue, the keyboard's and the pad's own: a digit is the thrust the pad
    // steps from next, and b (which begins a flight, at thrust 0, in the title menu) starts it again at 0.
    // A key the full queue dropped changes nothing.
    void keyQueued(uint8_t code);

    int thrust() const { return thrust_; }

  private:
    PadKeys thrustKey(int level);

    int thrust_ = 0;
    int triggerLevel_ = 0;
};
