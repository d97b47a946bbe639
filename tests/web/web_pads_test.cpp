// The page's gamepads: runs of the page's looks at its pads (buttons in the standard layout's order and
// the right trigger), pads pulled out, the canvas giving up the keys, and keyboard keys, played as the
// web back end plays them into its key queue, against the keys the queue then holds.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "backends/web/web_pads.h"
#include "host/input/key_queue.h"

namespace {

// Plays short scripts of page events through WebPads and compares the keys that reach a KeyQueue
// with an expected string. A script is a list of PageEvent values, which play hands in order to
// one WebPads object, so what a look gives depends on the looks, unplugs and typed keys before it.
// WebPads hands its keys to a callback that reports whether the queue took them. The last test
// replaces that callback with one that can refuse keys.
struct Look {
    int pad;
    // Bit i stands for button i of the layout, so a look carries the whole state of the pad and
    // not just what changed.
    uint32_t buttons;
    // Defaults to let go, so button-only looks can leave it out. The rt bit alone gives no key; it
    // is this value that does, 0.55 giving '5'.
    double trigger = 0;
};
struct Unplug {
    int pad;
};
// Unlike Unplug, this queues nothing, and a button already down at the pad's next look is not
// taken as a press.
struct Forget {};
struct Keyboard {
    char code;
};
using PageEvent = std::variant<Look, Unplug, Forget, Keyboard>;

// The standard layout's indices.
constexpr uint32_t button(int index) { return 1u << index; }
// One bit each, so that masks combine with |: up | rb | x is 4096 + 32 + 4 = 4132.
constexpr uint32_t a = button(0), b = button(1), x = button(2), y = button(3), lb = button(4), rb = button(5),
                   lt = button(6), rt = button(7), back = button(8), start = button(9),
                   leftStick = button(10), rightStick = button(11), up = button(12), down = button(13),
                   left = button(14), right = button(15), guide = button(16);

// Starts with fresh pads and an empty queue on each call, so no case sees another's state.
std::string play(const std::vector<PageEvent>& events) {
    WebPads pads;
    KeyQueue queue;
    // Passes on whether the queue took the code, which WebPads needs to know to keep its thrust
    // step right.
    const WebPads::QueueKey queueKey = [&](uint8_t code) { return queue.push({&code, 1}); };
    for (const PageEvent& event : events) {
        if (const auto* look = std::get_if<Look>(&event)) {
            pads.look(look->pad, look->buttons, look->trigger, queueKey);
        } else if (const auto* unplug = std::get_if<Unplug>(&event)) {
            // Takes the callback because pulling out a pad can queue a key: a trigger held at 0.55
            // gives '5', then '0' on the unplug.
            pads.unplugged(unplug->pad, queueKey);
        } else if (std::holds_alternative<Forget>(event)) {
            pads.forgetLooks();
        } else {
            const auto code = static_cast<uint8_t>(std::get<Keyboard>(event).code);
            // The pads hear of a typed key only once it is in the queue. After '7' the next step
            // up gives '8'; after 'b' it gives '1' again.
            if (queue.push({&code, 1})) {
                pads.keyQueued(code);
            }
        }
    }
    std::string held;
    // Emptied only after the last event, so the whole run has to fit in the queue at once.
    while (!queue.empty()) {
        held.push_back(static_cast<char>(queue.pop()));
    }
    return held;
}

TEST(WebPadsTest, LooksGiveTheGamesKeys) {
    struct Case {
        const char* what;
        std::vector<PageEvent> events;
        std::string queued;
    };
    // Most rows open with Look{0, 0} so that the pad is known before it presses anything, and put
    // a look with nothing held between two presses of one button. A gives two codes, 'b' and
    // Enter, which is why the first row has six codes for five presses. In "12321", up, up and the
    // right shoulder climb to 3, then down and the left shoulder step back to 1.
    const std::vector<Case> cases = {
        {"A, X, Y, Back, Start each pressed and let go",
         {Look{0, 0}, Look{0, a}, Look{0, 0}, Look{0, x}, Look{0, 0}, Look{0, y}, Look{0, 0}, Look{0, back},
          Look{0, 0}, Look{0, start}},
         "b\rciq\r"},
        {"a button held over many looks is one press", {Look{0, 0}, Look{0, x}, Look{0, x}, Look{0, x}}, "c"},
        {"let go and pressed again, a second press", {Look{0, 0}, Look{0, x}, Look{0, 0}, Look{0, x}}, "cc"},
        {"the D-pad and the shoulders step the thrust",
         {Look{0, 0}, Look{0, up}, Look{0, 0}, Look{0, up}, Look{0, 0}, Look{0, rb}, Look{0, 0},
          Look{0, down}, Look{0, 0}, Look{0, lb}},
         "12321"},
        {"B, the left trigger and the right one as a button, the sticks, left, right and Guide: nothing",
         {Look{0, 0}, Look{0, b | lt | rt | leftStick | rightStick | left | right | guide}},
         ""},
        {"buttons that go down in one look count in the layout's order",
         {Look{0, 0}, Look{0, up | rb | x}},
         "c12"},
        {"a pad new to the page counts from all let go: what it holds at its first look are presses",
         {Look{0, x | up, 0.55}, Look{0, x | up, 0.55}},
         "c15"},
        {"the right trigger by how far it is pressed",
         {Look{0, 0}, Look{0, rt, 0.55}, Look{0, rt, 1.0}, Look{0, 0, 0}},
         "590"},
        {"a trigger held as the canvas takes the keys again moves from there",
         {Look{0, 0}, Forget{}, Look{0, 0, 0.55}, Look{0, 0, 0.65}, Look{0, 0, 0}},
         "60"},
        {"a trigger past the ends, or no number, is taken as the nearest end or let go",
         {Look{0, 0}, Look{0, 0, 7.0}, Look{0, 0, std::numeric_limits<double>::quiet_NaN()}},
         "90"},
        {"each pad has its own buttons",
         {Look{0, 0}, Look{1, 0}, Look{1, x}, Look{0, x}, Look{1, x}, Look{1, 0}, Look{0, x}, Look{1, y}},
         "cci"},
        {"a pad pulled out lets go of its trigger", {Look{0, 0}, Look{0, 0, 0.55}, Unplug{0}}, "50"},
        {"a pad pulled out holding nothing gives nothing", {Look{0, 0}, Look{0, x}, Unplug{0}}, "c"},
        {"a pad never looked at gives nothing when pulled out", {Unplug{3}}, ""},
        {"pulled out and plugged in again, a pad is new again",
         {Look{0, a}, Unplug{0}, Look{0, a}},
         "b\rb\r"},
        {"a pad pulled out while the canvas has given the keys away gives nothing",
         {Look{0, 0}, Look{0, 0, 0.55}, Forget{}, Unplug{0}},
         "5"},
        {"what a pad holds when the canvas takes the keys again is no press",
         {Look{0, 0}, Forget{}, Look{0, a}, Look{0, a}, Look{0, 0}, Look{0, a}},
         "b\r"},
        {"a digit typed on the keyboard is where the D-pad steps from",
         {Look{0, 0}, Keyboard{'7'}, Look{0, up}, Keyboard{'b'}, Look{0, 0}, Look{0, up}},
         "78b1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(play(c.events), c.queued) << c.what;
    }
}

TEST(WebPadsTest, AStepTheFullQueueDroppedIsNotCounted) {
    WebPads pads;
    KeyQueue queue;
    bool full = true;
    // While full is set, the push is skipped and false returned, so the real queue stays empty
    // without having to be filled.
    const WebPads::QueueKey queueKey = [&](uint8_t code) { return !full && queue.push({&code, 1}); };
    pads.look(0, 0, 0, queueKey);
    // The step to '1' is refused here.
    pads.look(0, up, 0, queueKey);
    full = false;
    // Lets the button go, since a button still held would not count as a new press in the next
    // look.
    pads.look(0, 0, 0, queueKey);
    pads.look(0, up, 0, queueKey);
    ASSERT_EQ(queue.size(), 1u);
    // Had the refused step been counted, this press would give '2'.
    EXPECT_EQ(queue.pop(), '1') << "the dropped step is offered again";
}

} // namespace
