// The gamepad's keys: runs of button presses, trigger moves and keyboard keys, played as a back end plays
// them into a key queue, against the keys the queue then holds.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "host/input/gamepad_keys.h"
#include "host/input/key_queue.h"

namespace {

// A run of events goes through GamepadKeys into a KeyQueue, and the characters left in the queue
// are the result. The pad offers keys for a button or a trigger move but does not count them
// itself: it learns the thrust from keyQueued, which is called for each key the queue accepted,
// whether it came from the pad or the keyboard. The trigger's band is remembered apart from that
// thrust.
struct Trigger {
    int pressed;
};
struct Keyboard {
    char code;
};
using PadEvent = std::variant<PadButton, Trigger, Keyboard>;

constexpr int full = GamepadKeys::triggerFullPress;
// Where the trigger's band for a thrust level begins: ten of equal width.
constexpr int edge(int level) { return level * (full + 1) / 10; }
// How far past an edge the trigger has to go before the band changes, so that a finger resting on
// the edge does not send two digits in turn.
constexpr int margin = GamepadKeys::triggerMargin;

// What a back end does: each key of the event into the queue, and each key the queue took told to the pad.
std::string play(const std::vector<PadEvent>& events) {
    GamepadKeys pad;
    KeyQueue queue;
    auto queueKey = [&](uint8_t code) {
        // A key the queue refuses is not reported, or the pad would step from a thrust the game
        // never received.
        if (queue.push({&code, 1})) {
            pad.keyQueued(code);
        }
    };
    for (const PadEvent& event : events) {
        // Stays empty for a keyboard event, so the loop below adds nothing to the key already
        // queued.
        PadKeys keys;
        if (const auto* button = std::get_if<PadButton>(&event)) {
            keys = pad.buttonPressed(*button);
        } else if (const auto* trigger = std::get_if<Trigger>(&event)) {
            keys = pad.rightTriggerMoved(trigger->pressed);
        } else {
            queueKey(static_cast<uint8_t>(std::get<Keyboard>(event).code));
        }
        for (uint8_t i = 0; i < keys.count; ++i) {
            queueKey(keys.codes[i]);
        }
    }
    std::string held;
    while (!queue.empty()) {
        held.push_back(static_cast<char>(queue.pop()));
    }
    return held;
}

using enum PadButton;

TEST(GamepadKeysTest, EventsGiveTheGamesKeys) {
    struct Case {
        const char* what;
        std::vector<PadEvent> events;
        std::string queued;
    };
    // In the last case the trigger's band 4 gives 4 and two steps down give 3 and 2. The move into
    // band 5 then gives 5, because it is compared with the trigger's own band and not with the
    // thrust of 2. In the band 3 case, a position exactly one margin below the edge keeps 3, and
    // one less gives 2.
    const std::vector<Case> cases = {
        {"A: b to begin, then Enter to go on", {a}, "b\r"},
        {"Start: Enter", {start}, "\r"},
        {"X and Y: the credits and the instructions", {x, y}, "ci"},
        {"Back: q", {back}, "q"},
        {"B, Guide, the sticks, left and right on the D-pad: nothing",
         {PadButton::b, guide, leftStick, rightStick, dpadLeft, dpadRight, other},
         ""},
        {"D-pad up steps the thrust up from 0", {dpadUp, dpadUp, dpadUp}, "123"},
        {"the shoulders step as the D-pad does", {rightShoulder, rightShoulder, leftShoulder}, "121"},
        {"down to 0, and no further", {dpadUp, dpadDown, dpadDown, leftShoulder}, "10"},
        {"up to 9, and no further",
         {dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, dpadUp, rightShoulder},
         "123456789"},
        {"a digit typed on the keyboard is where the pad steps from",
         {Keyboard{'7'}, dpadUp, Keyboard{'2'}, dpadDown},
         "7821"},
        {"b begins a flight at thrust 0, so the steps count from 0 again",
         {dpadUp, dpadUp, Keyboard{'b'}, dpadUp},
         "12b1"},
        {"and so does A's b", {dpadUp, dpadUp, a, dpadUp}, "12b\r1"},
        {"the trigger: a digit each time its band changes",
         {Trigger{edge(1) + margin}, Trigger{edge(1) + 2 * margin}, Trigger{edge(5) + margin}, Trigger{full}},
         "159"},
        {"let go, 0", {Trigger{full}, Trigger{0}}, "90"},
        {"a trigger resting a little pressed gives nothing", {Trigger{edge(1) - 1}, Trigger{margin}}, ""},
        {"held at a band's edge it waits for a clear move up",
         {Trigger{edge(1) + margin - 1}, Trigger{edge(1) + margin}},
         "1"},
        {"and for a clear move down",
         {Trigger{edge(3) + margin}, Trigger{edge(3) - margin}, Trigger{edge(3) - margin - 1}},
         "32"},
        {"out of range is taken as the nearest end", {Trigger{full + 1000}, Trigger{-5}}, "90"},
        {"the trigger sets the thrust the D-pad steps from", {Trigger{edge(4) + margin}, dpadUp}, "45"},
        {"the D-pad does not move the trigger's band: it still gives its next digit",
         {Trigger{edge(4) + margin}, dpadDown, dpadDown, Trigger{edge(5) + margin}},
         "4325"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.events), c.queued) << c.what;
    }
}

TEST(GamepadKeysTest, AStepThatTheFullQueueDroppedIsNotCounted) {
    GamepadKeys pad;
    // No queue here: leaving out keyQueued is what a dropped key looks like to the pad. It offers
    // 1 again until that 1 is reported, and then offers 2.
    pad.buttonPressed(dpadUp);
    EXPECT_EQ(pad.thrust(), 0) << "a step counts only once its key is in the queue";
    EXPECT_EQ(pad.buttonPressed(dpadUp).codes[0], '1') << "the dropped step is offered again";
    pad.keyQueued('1');
    EXPECT_EQ(pad.buttonPressed(dpadUp).codes[0], '2');
}

} // namespace
