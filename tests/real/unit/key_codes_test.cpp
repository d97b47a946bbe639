// The window's keys as PC keyboard codes: characters from text input, control keys and the keys
// without a character (0, then the scan code), Alt+Enter, Ctrl+C and PrintScreen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/key_codes.h"
#include "host/input/key_queue.h"

namespace {

// Checks the path from a key to the game in three stages, each tested by itself. A table of key
// presses goes through translateKeyPress, and short typed strings go through textCodes. KeyQueue
// is then filled, drained and cycled directly, with codes made up in the tests and not taken from
// the translation. The two translation tests overlap on purpose: a press that types a character
// must give no code in the table, because textCodes supplies it.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    // Passed beside the keycode because the two can disagree: the AZERTY row pairs the letter a
    // with the Q position and expects 1, so Ctrl+letter must follow the keycode.
    SDL_Scancode scancode;
    // SDL's KMOD bits, joined with |. Left and right keys have separate bits, so the rows use both
    // sides of Ctrl and of Alt, and KMOD_NUM reports the NumLock state, not a held key.
    uint16_t modifiers;
    // True for the presses a held key goes on sending. Return and Up must queue again and Ctrl+C
    // must still quit, but Alt+Return and PrintScreen must turn into no action, or holding them
    // would act over and over.
    bool repeat;
    KeyAction action;
    // The expected codes in the order the game reads them. Rows whose action is queue have one or
    // two; every other action expects none.
    std::vector<int> codes;
};

// Makes a failed row readable. The action is printed as its enumerator's number, and a translation
// without codes ends at the word "codes".
std::string describe(const KeyTranslation& got) {
    std::string text = "action " + std::to_string(static_cast<int>(got.action)) + ", codes";
    // Only the first count entries belong to the key, so nothing past them is printed.
    for (int i = 0; i < got.count; ++i) {
        text += " " + std::to_string(got.codes[static_cast<std::size_t>(i)]);
    }
    return text;
}

// Ctrl with a letter gives the letter's place in the alphabet: a is 1, b is 2, z is 26. F1 to F10
// run on from 59, so F5 is 59 + 4 = 63 and F10 is 68, but F11 and F12 jump to 133 and 134. Without
// NumLock a keypad key gives the same codes as the key it doubles: keypad 8 and Up are both 0, 72.
const KeyCase keyCases[] = {
    {"Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false, KeyAction::queue, {13}},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, false, KeyAction::queue, {13}},
    {"held Return repeats", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true, KeyAction::queue, {13}},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, false, KeyAction::queue, {8}},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, false, KeyAction::queue, {9}},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, false, KeyAction::queue, {27}},
    {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, false, KeyAction::queue, {1}},
    {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, false, KeyAction::queue, {26}},
    {"Ctrl+Shift+B", SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL | KMOD_LSHIFT, false, KeyAction::queue, {2}},
    // On an AZERTY layout the key in the Q place types 'a': the layout's letter counts.
    {"Ctrl+A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, false, KeyAction::queue, {1}},
    {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, false, KeyAction::quit, {}},
    {"Ctrl+C held", SDLK_c, SDL_SCANCODE_C, KMOD_RCTRL, true, KeyAction::quit, {}},
    {"Alt+Return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, KeyAction::toggleFullscreen, {}},
    {"Alt+keypad Enter",
     SDLK_KP_ENTER,
     SDL_SCANCODE_KP_ENTER,
     KMOD_RALT,
     false,
     KeyAction::toggleFullscreen,
     {}},
    {"Alt+Return held", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, KeyAction::none, {}},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, false, KeyAction::queue, {0, 59}},
    {"F5", SDLK_F5, SDL_SCANCODE_F5, KMOD_NONE, false, KeyAction::queue, {0, 63}},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, false, KeyAction::queue, {0, 68}},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false, KeyAction::queue, {0, 133}},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, false, KeyAction::queue, {0, 134}},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, false, KeyAction::queue, {0, 71}},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, false, KeyAction::queue, {0, 72}},
    {"Up held repeats", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, true, KeyAction::queue, {0, 72}},
    {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, false, KeyAction::queue, {0, 73}},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, false, KeyAction::queue, {0, 75}},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, false, KeyAction::queue, {0, 77}},
    {"End", SDLK_END, SDL_SCANCODE_END, KMOD_NONE, false, KeyAction::queue, {0, 79}},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, false, KeyAction::queue, {0, 80}},
    {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, false, KeyAction::queue, {0, 81}},
    {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, false, KeyAction::queue, {0, 82}},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, false, KeyAction::queue, {0, 83}},
    {"keypad 7 without NumLock", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NONE, false, KeyAction::queue, {0, 71}},
    {"keypad 8 without NumLock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, false, KeyAction::queue, {0, 72}},
    {"keypad 9 without NumLock", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NONE, false, KeyAction::queue, {0, 73}},
    {"keypad 4 without NumLock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, false, KeyAction::queue, {0, 75}},
    {"keypad 6 without NumLock", SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, false, KeyAction::queue, {0, 77}},
    {"keypad 1 without NumLock", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, false, KeyAction::queue, {0, 79}},
    {"keypad 2 without NumLock", SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, false, KeyAction::queue, {0, 80}},
    {"keypad 3 without NumLock", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, false, KeyAction::queue, {0, 81}},
    {"keypad 0 without NumLock", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NONE, false, KeyAction::queue, {0, 82}},
    {"keypad . without NumLock",
     SDLK_KP_PERIOD,
     SDL_SCANCODE_KP_PERIOD,
     KMOD_NONE,
     false,
     KeyAction::queue,
     {0, 83}},
    // With NumLock on, the keypad types digits: they come as text, not from the key press.
    {"keypad 8 with NumLock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, false, KeyAction::none, {}},
    {"keypad 5 without NumLock", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, false, KeyAction::none, {}},
    // Keys that type a character give their code through text input only, so they never come twice.
    {"letter a", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, false, KeyAction::none, {}},
    {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false, KeyAction::none, {}},
    {"digit 9", SDLK_9, SDL_SCANCODE_9, KMOD_NONE, false, KeyAction::none, {}},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, false, KeyAction::none, {}},
    {"Alt+a", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, false, KeyAction::none, {}},
    {"Ctrl+Alt+a (AltGr on some layouts)",
     SDLK_a,
     SDL_SCANCODE_A,
     KMOD_LCTRL | KMOD_LALT,
     false,
     KeyAction::none,
     {}},
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, KeyAction::none, {}},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, false, KeyAction::none, {}},
    // PrintScreen saves a picture and never reaches the game, with any modifier; a held key saves one.
    {"PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, false, KeyAction::screenshot, {}},
    {"Shift+PrintScreen",
     SDLK_PRINTSCREEN,
     SDL_SCANCODE_PRINTSCREEN,
     KMOD_LSHIFT | KMOD_NUM,
     false,
     KeyAction::screenshot,
     {}},
    {"Ctrl+PrintScreen",
     SDLK_PRINTSCREEN,
     SDL_SCANCODE_PRINTSCREEN,
     KMOD_LCTRL,
     false,
     KeyAction::screenshot,
     {}},
    {"Alt+PrintScreen (SysRq)",
     SDLK_SYSREQ,
     SDL_SCANCODE_PRINTSCREEN,
     KMOD_LALT,
     false,
     KeyAction::screenshot,
     {}},
    {"held PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, true, KeyAction::none, {}},
};

TEST(KeyCodesTest, EachKeyPressGivesItsPcCodes) {
    for (const KeyCase& key : keyCases) {
        const KeyTranslation got = translateKeyPress(key.key, key.scancode, key.modifiers, key.repeat);
        // Copied into a vector so that one comparison covers number, order and value: a lone 0
        // does not pass for 0, 72.
        std::vector<int> codes;
        for (int i = 0; i < got.count; ++i) {
            codes.push_back(got.codes[static_cast<std::size_t>(i)]);
        }
        // Action and codes are judged together, so a quit that also carried a code would fail.
        // EXPECT lets the remaining rows run after a failure, and the row's name tells them apart.
        EXPECT_TRUE(got.action == key.action && codes == key.codes) << key.name << ": got " << describe(got);
    }
}

TEST(KeyCodesTest, TypedTextKeepsPrintableAsciiOnly) {
    struct TextCase {
        const char* typed;
        // One char for each expected key code; empty when the whole text must be dropped.
        std::string codes;
    };
    const TextCase cases[] = {
        {"a", "a"},
        {"A", "A"},
        {" ", " "},
        {"~", "~"},
        {"ab", "ab"},
        {"\xc3\xa9", ""},         // e acute: two bytes of UTF-8
        {"x\xe2\x82\xacy", "xy"}, // the euro sign between two letters
        {"\x7f", ""},
        {"\x1f", ""},
    };
    for (const TextCase& text : cases) {
        EXPECT_EQ(textCodes(text.typed), text.codes) << "typed \"" << text.typed << "\"";
    }
}

// The queue takes 16 codes. Fifteen single codes leave one place, which is the only state where a
// two-code key and a one-code key fare differently.
TEST(KeyQueueTest, KeepsOrderAndDropsKeysOnceFull) {
    KeyQueue queue;
    for (uint8_t code = 1; code <= 15; ++code) {
        // The same variable's address is passed each time while its value changes, so the queue
        // has to keep the values for the pops below to give 1 to 15. ASSERT stops here on a
        // failure, since the later steps count on exactly 15.
        ASSERT_TRUE(queue.push({&code, 1}));
    }
    const uint8_t arrow[] = {0, 72};
    EXPECT_FALSE(queue.push(arrow)) << "a two-code key must not be split over the last place";
    // Still 15: the refused arrow must not leave its leading 0 behind, which the game would take
    // for the start of a two-code key.
    EXPECT_EQ(queue.size(), 15u);
    const uint8_t last = 16;
    EXPECT_TRUE(queue.push({&last, 1}));
    const uint8_t extra = 17;
    EXPECT_FALSE(queue.push({&extra, 1}));
    // Reading back exactly 1 to 16 also shows that neither the arrow's codes nor 17 got in.
    for (int expected = 1; expected <= 16; ++expected) {
        // Ends the test before pop is called on an empty queue.
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.pop(), expected);
    }
    EXPECT_TRUE(queue.empty());
}

// Forty rounds of two codes put 80 through a queue that holds 16, so its places must be used again
// several times. At most two codes wait at once, so no push may fail for want of room.
TEST(KeyQueueTest, WrapsAroundWhileKeysComeAndGo) {
    KeyQueue queue;
    const uint8_t arrow[] = {0, 80};
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(queue.push(arrow));
        // Each pop gives one code, so an arrow takes two, and the 0 must come first to announce
        // the scan code.
        EXPECT_EQ(queue.pop(), 0);
        EXPECT_EQ(queue.pop(), 80);
    }
    EXPECT_TRUE(queue.empty());
}

} // namespace
