// The SDL back end with a gamepad, in a real window: an SDL virtual pad is plugged in, its buttons and
// right trigger are pressed, and the keys the game then reads are checked; then it is pulled out. Run
// under Xvfb by gamepad.sh.
#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "machine/install_backend.h"
#include "machine/services.h"

namespace {

SdlBackend* machine = nullptr;

// A key test in a busy loop, which changes the screen each time: an idle page sleeps until an event
// comes, and a virtual pad's buttons wake no wait (a real pad's device file does).
void busyKeyTest() {
    static uint16_t colour = 0;
    colour = static_cast<uint16_t>((colour + 1) % 16);
    putPixel(639, 0, colour);
    keyWaiting();
}

// Key tests until the condition holds or 200 of them have gone by.
template <typename Condition>
bool afterKeyTests(Condition condition) {
    for (int test = 0; test < 200; ++test) {
        if (condition()) {
            return true;
        }
        busyKeyTest();
    }
    return condition();
}

// Every key the game could read now.
std::string keysWaiting() {
    std::string keys;
    for (;;) {
        busyKeyTest();
        if (!keyWaiting()) {
            return keys;
        }
        keys.push_back(static_cast<char>(readKey()));
    }
}

class VirtualPad {
  public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Glimmerquake test pad";
        deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(deviceIndex_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(deviceIndex_);
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { unplug(); }
    void unplug() {
        if (joystick_ != nullptr) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
            SDL_JoystickDetachVirtual(deviceIndex_);
        }
    }
    // A press and a release, each seen by a key test of its own, as a player's would be.
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
        keyWaitingWithoutReading();
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
        keyWaitingWithoutReading();
    }
    void rightTrigger(int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, value);
        keyWaitingWithoutReading();
    }

  private:
    // A key test pumps the events; it reads nothing.
    static void keyWaitingWithoutReading() { busyKeyTest(); }
    int deviceIndex_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class GamepadTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(graphicsStart(), 0) << "no display"; }
    void SetUp() override {
        ASSERT_NE(machine, nullptr);
        keysWaiting();
    }
};

TEST_F(GamepadTest, WithNoPadNothingIsOpenAndNoKeyComes) {
    for (int test = 0; test < 3; ++test) {
        busyKeyTest();
    }
    EXPECT_EQ(machine->gamepadCount(), 0U);
    EXPECT_EQ(keysWaiting(), "");
}

TEST_F(GamepadTest, PluggedInItsButtonsGiveTheGamesKeysAndPulledOutItIsClosed) {
    VirtualPad pad;
    ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 1; })) << "the pad was not opened";
    EXPECT_EQ(keysWaiting(), "") << "plugging a pad in is no key";

    struct Case {
        const char* what;
        std::vector<SDL_GameControllerButton> presses;
        std::string keys;
    };
    const Case cases[] = {
        {"A: b, then Enter", {SDL_CONTROLLER_BUTTON_A}, "b\r"},
        {"Start: Enter", {SDL_CONTROLLER_BUTTON_START}, "\r"},
        {"X, Y, Back: the credits, the instructions, quit",
         {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_BACK},
         "ciq"},
        {"B and the sticks: nothing",
         {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
         ""},
        {"the thrust stepped up by the D-pad and the right shoulder, down by the left one",
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
         "12321"},
    };
    for (const Case& c : cases) {
        for (const SDL_GameControllerButton button : c.presses) {
            pad.press(button);
        }
        EXPECT_EQ(keysWaiting(), c.keys) << c.what;
    }

    pad.unplug();
    ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 0; })) << "the pad was not closed";
    EXPECT_EQ(keysWaiting(), "");
}

TEST_F(GamepadTest, TheRightTriggerIsThrustInProportionAndTheDpadStepsFromTheKeyboardsDigit) {
    VirtualPad pad;
    ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 1; })) << "the pad was not opened";
    // SDL gives a trigger the joystick axis's whole range: its least is let go, its middle half pressed.
    pad.rightTrigger(SDL_JOYSTICK_AXIS_MAX);
    pad.rightTrigger(SDL_JOYSTICK_AXIS_MIN);
    EXPECT_EQ(keysWaiting(), "90");

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, "6", sizeof typed.text.text);
    SDL_PushEvent(&typed);
    pad.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(keysWaiting(), "67");

    // Pulled out with the trigger held, the pad lets go of it.
    pad.rightTrigger(0);
    EXPECT_EQ(keysWaiting(), "4");
    pad.unplug();
    ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 0; })) << "the pad was not closed";
    EXPECT_EQ(keysWaiting(), "0");
}

TEST_F(GamepadTest, APadPluggedInAgainWorksAgain) {
    for (int round = 0; round < 2; ++round) {
        VirtualPad pad;
        ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 1; })) << "round " << round;
        pad.press(SDL_CONTROLLER_BUTTON_X);
        EXPECT_EQ(keysWaiting(), "c") << "round " << round;
        pad.unplug();
        ASSERT_TRUE(afterKeyTests([] { return machine->gamepadCount() == 0; })) << "round " << round;
    }
}

} // namespace

// Ends as the game does, through the back end: the window closed, SDL stopped, and no destructor run.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    static SdlBackend backend;
    machine = &backend;
    installBackend(backend);
    endProgram(RUN_ALL_TESTS());
}
