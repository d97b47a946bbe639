// The page's key presses as PC keyboard codes, the same the desktop window gives for the same keys:
// typed characters, control keys, the keys without a character (0, then the scan code), the keypad
// with NumLock off, Alt+Enter and Ctrl+C.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "backends/web/web_keys.h"

namespace {

// Feeds hand-written key presses to translateWebKey and compares the action and codes that come
// back. The parameterized test copies one table row at a time into a WebKeyPress. The second test
// takes the page script's way in and out: pageKeyPress builds the press from a word of modifier
// bits, and pageKeyAnswer turns the resulting action into a number. The rows share no state, so
// their order does not matter.
struct WebKeyCase {
    // Becomes part of the test's name once its punctuation is replaced, so it must stay unique
    // after that replacement too.
    const char* name;
    const char* code;
    const char* key;
    bool ctrl;
    bool alt;
    // Tells the two meanings of a keypad key apart together with the key text: Numpad8 with "8"
    // and NumLock on expects '8', while Numpad8 with "ArrowUp" and NumLock off expects 0, 72.
    bool numLock;
    bool repeat;
    KeyAction action;
    // Empty in the rows whose action is not queue. A key without a character takes two entries,
    // the 0 first, as in {0, 59} for F1.
    std::vector<int> codes;
};

// The rows are filled by position, and the four flags in the middle are ctrl, alt, numLock,
// repeat. Two swapped flags still compile and silently test another press, so keep that order when
// adding a row.
const WebKeyCase webKeyCases[] = {
    {"letter", "KeyB", "b", false, false, true, false, KeyAction::queue, {'b'}},
    {"capital", "KeyA", "A", false, false, true, false, KeyAction::queue, {'A'}},
    {"digit", "Digit9", "9", false, false, true, false, KeyAction::queue, {'9'}},
    {"space", "Space", " ", false, false, true, false, KeyAction::queue, {' '}},
    {"AltGr character", "KeyQ", "@", true, true, true, false, KeyAction::queue, {'@'}},
    {"non-ASCII character", "Semicolon", "\xC3\xB6", false, false, true, false, KeyAction::none, {}},
    {"Enter", "Enter", "Enter", false, false, true, false, KeyAction::queue, {13}},
    {"keypad Enter", "NumpadEnter", "Enter", false, false, true, false, KeyAction::queue, {13}},
    {"held Enter repeats", "Enter", "Enter", false, false, true, true, KeyAction::queue, {13}},
    {"Backspace", "Backspace", "Backspace", false, false, true, false, KeyAction::queue, {8}},
    {"Tab", "Tab", "Tab", false, false, true, false, KeyAction::queue, {9}},
    {"Escape", "Escape", "Escape", false, false, true, false, KeyAction::queue, {27}},
    {"Ctrl+A", "KeyA", "a", true, false, true, false, KeyAction::queue, {1}},
    {"Ctrl+Z", "KeyZ", "z", true, false, true, false, KeyAction::queue, {26}},
    {"Ctrl+C ends the run", "KeyC", "c", true, false, true, false, KeyAction::quit, {}},
    {"Ctrl with a digit types nothing", "Digit1", "1", true, false, true, false, KeyAction::none, {}},
    {"F1", "F1", "F1", false, false, true, false, KeyAction::queue, {0, 59}},
    {"F10", "F10", "F10", false, false, true, false, KeyAction::queue, {0, 68}},
    {"F11", "F11", "F11", false, false, true, false, KeyAction::queue, {0, 133}},
    {"F12", "F12", "F12", false, false, true, false, KeyAction::queue, {0, 134}},
    {"Up", "ArrowUp", "ArrowUp", false, false, true, false, KeyAction::queue, {0, 72}},
    {"Left", "ArrowLeft", "ArrowLeft", false, false, true, false, KeyAction::queue, {0, 75}},
    {"Right", "ArrowRight", "ArrowRight", false, false, true, false, KeyAction::queue, {0, 77}},
    {"Down", "ArrowDown", "ArrowDown", false, false, true, false, KeyAction::queue, {0, 80}},
    {"Home", "Home", "Home", false, false, true, false, KeyAction::queue, {0, 71}},
    {"End", "End", "End", false, false, true, false, KeyAction::queue, {0, 79}},
    {"PageUp", "PageUp", "PageUp", false, false, true, false, KeyAction::queue, {0, 73}},
    {"PageDown", "PageDown", "PageDown", false, false, true, false, KeyAction::queue, {0, 81}},
    {"Insert", "Insert", "Insert", false, false, true, false, KeyAction::queue, {0, 82}},
    {"Delete", "Delete", "Delete", false, false, true, false, KeyAction::queue, {0, 83}},
    {"keypad 8 without NumLock", "Numpad8", "ArrowUp", false, false, false, false, KeyAction::queue, {0, 72}},
    {"keypad 7 without NumLock", "Numpad7", "Home", false, false, false, false, KeyAction::queue, {0, 71}},
    {"keypad 0 without NumLock", "Numpad0", "Insert", false, false, false, false, KeyAction::queue, {0, 82}},
    {"keypad point without NumLock",
     "NumpadDecimal",
     "Delete",
     false,
     false,
     false,
     false,
     KeyAction::queue,
     {0, 83}},
    {"keypad 5 without NumLock", "Numpad5", "Clear", false, false, false, false, KeyAction::none, {}},
    {"keypad 8 with NumLock types 8", "Numpad8", "8", false, false, true, false, KeyAction::queue, {'8'}},
    {"Alt+Enter toggles fullscreen",
     "Enter",
     "Enter",
     false,
     true,
     true,
     false,
     KeyAction::toggleFullscreen,
     {}},
    {"held Alt+Enter toggles once", "Enter", "Enter", false, true, true, true, KeyAction::none, {}},
    {"Shift alone", "ShiftLeft", "Shift", false, false, true, false, KeyAction::none, {}},
    {"F13 is no PC key", "F13", "F13", false, false, true, false, KeyAction::none, {}},
};

class WebKeysTest : public ::testing::TestWithParam<WebKeyCase> {};

// Runs once per row of the table. The fields are copied one by one, so a field added to WebKeyCase
// has no effect until it is also copied here.
TEST_P(WebKeysTest, GivesThePcCodesOfTheDesktop) {
    const WebKeyCase& c = GetParam();
    WebKeyPress press;
    press.code = c.code;
    press.key = c.key;
    press.ctrl = c.ctrl;
    press.alt = c.alt;
    press.numLock = c.numLock;
    press.repeat = c.repeat;
    const KeyTranslation got = translateWebKey(press);
    EXPECT_EQ(got.action, c.action);
    // Must stop the case on a mismatch: the loop below indexes both lists up to the expected size,
    // and with fewer codes returned it would compare entries beyond the count.
    ASSERT_EQ(got.count, c.codes.size());
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
        EXPECT_EQ(got.codes[i], c.codes[i]) << "code " << i;
    }
}

// GoogleTest accepts only letters, digits and underscores in the name built here, and no two rows
// may give the same one.
INSTANTIATE_TEST_SUITE_P(Keys, WebKeysTest, ::testing::ValuesIn(webKeyCases),
                         [](const ::testing::TestParamInfo<WebKeyCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 // "Ctrl+A" becomes "Ctrl_A". The cast matters because isalnum is
                                 // undefined for a negative char other than EOF, which a non-ASCII
                                 // byte can be where char is signed.
                                 name += std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_';
                             }
                             return name;
                         });

// The page's script sends the modifiers as a word of bits and does what the number it gets back says:
// the numbers here are the ones its key handler spells.
TEST(PageKeyWordsTest, TheScriptsNumbersMeanTheirKeys) {
    // The key's code and key, the modifiers word; the answer, and the codes queued.
    struct WordCase {
        std::string_view code, key;
        // In the rows below, the modifiers add up from 1 for Ctrl, 2 for Alt, 4 for Command, 8 for
        // NumLock and 16 for a held key. An answer of 0 covers both queued codes and a press that
        // does nothing, so the codes column has to tell these apart.
        int modifiers, answer;
        std::vector<int> codes;
    };
    // Held Alt+Enter is 2 | 16 = 18 and expects answer 0 with no codes, whereas the first
    // Alt+Enter expects 2. Without the 16, the two presses would be the same input.
    const WordCase cases[] = {
        {"KeyC", "c", 1, 3, {}},               // Ctrl+C
        {"KeyA", "a", 1, 0, {1}},              // Ctrl+A
        {"Enter", "Enter", 2, 2, {}},          // Alt+Enter
        {"Enter", "Enter", 2 | 16, 0, {}},     // held Alt+Enter
        {"Enter", "Enter", 16, 0, {13}},       // held Enter
        {"Enter", "Enter", 4, 0, {}},          // Command+Enter
        {"Numpad8", "8", 8, 0, {'8'}},         // keypad 8 with NumLock
        {"Numpad8", "ArrowUp", 0, 0, {0, 72}}, // keypad 8 without NumLock
        {"KeyQ", "@", 1 | 2 | 8, 0, {'@'}},    // Ctrl+Alt (AltGr) character
    };
    for (const WordCase& c : cases) {
        const KeyTranslation got = translateWebKey(pageKeyPress(c.code, c.key, c.modifiers));
        // Names the row in a failure message, with the modifiers in decimal: "Enter with 18" is
        // the held Alt+Enter.
        const std::string which = std::string(c.code) + " with " + std::to_string(c.modifiers);
        EXPECT_EQ(static_cast<int>(pageKeyAnswer(got.action)), c.answer) << which;
        // Copies just the first count codes, widened to int, so one comparison checks both their
        // number and their values.
        EXPECT_EQ(std::vector<int>(got.codes.begin(), got.codes.begin() + got.count), c.codes) << which;
    }
}

} // namespace
