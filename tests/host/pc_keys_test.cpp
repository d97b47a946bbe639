// The PC keyboard's rules that both real back ends use (host/input/pc_keys): each key press, with its
// modifiers, against the codes it queues or what else it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/pc_keys.h"

namespace {

// What is held with a key, and whether it is a held key's repeat.
enum Held : unsigned { none = 0, ctrl = 1, alt = 2, command = 4, numLock = 8, repeat = 16 };

// One key press and what it must become. The key and the typed text are separate because a back
// end may report either or both, and the rules choose between them: Ctrl+A goes by the key, while
// AltGr+Q goes by its text.
struct PressCase {
    const char* name;
    PcKey key;
    // Can also be a key's name, such as "Shift" or "ArrowUp", which must not be queued as if its
    // letters had been typed.
    const char* typed;
    unsigned held;
    KeyAction action;
    // One code for a character, 0 and a scan code for a key without one, and none when the action
    // is not to queue.
    std::vector<int> codes;
};

// Spreads the held bits over the press's separate flags; the table's command bit becomes the
// system flag.
PcKeyPress pressOf(const PressCase& c) {
    PcKeyPress press;
    press.key = c.key;
    press.typed = c.typed;
    press.ctrl = (c.held & ctrl) != 0;
    press.alt = (c.held & alt) != 0;
    press.system = (c.held & command) != 0;
    press.numLock = (c.held & numLock) != 0;
    press.repeat = (c.held & repeat) != 0;
    return press;
}

std::vector<int> codesOf(const KeyTranslation& got) {
    // Only the first count codes belong to the result, so what lies after them in the array is
    // left out of the comparison.
    return {got.codes.begin(), got.codes.begin() + got.count};
}

// Ctrl with a letter gives its place in the alphabet, A being 1 and Z 26, except that Ctrl+C
// quits. Ctrl together with Alt is AltGr, so the typed character counts and Q can give @. A held
// key repeats what it queues, and Ctrl+C still quits, but fullscreen and screenshots act on the
// first press only. Command blocks Enter and letters, though not Alt+Enter. Without NumLock a
// keypad key acts by its position, so 8 is Up even when text comes with it; with NumLock only its
// text is queued.
const PressCase pressCases[] = {
    {"Enter", PcKey::enter, "", none, KeyAction::queue, {13}},
    {"keypad Enter", PcKey::keypadEnter, "", numLock, KeyAction::queue, {13}},
    {"held Enter repeats", PcKey::enter, "", repeat, KeyAction::queue, {13}},
    {"Ctrl+Enter is still Enter", PcKey::enter, "", ctrl, KeyAction::queue, {13}},
    {"Backspace", PcKey::backspace, "", none, KeyAction::queue, {8}},
    {"Tab", PcKey::tab, "", none, KeyAction::queue, {9}},
    {"Escape", PcKey::escape, "", none, KeyAction::queue, {27}},
    {"Enter by its name types no E", PcKey::enter, "Enter", none, KeyAction::queue, {13}},

    {"Ctrl+A", PcKey::letterA, "", ctrl, KeyAction::queue, {1}},
    {"Ctrl+B", pcLetterKey('B'), "", ctrl, KeyAction::queue, {2}},
    {"Ctrl+Z", PcKey::letterZ, "", ctrl, KeyAction::queue, {26}},
    {"Ctrl+a typed", PcKey::letterA, "a", ctrl, KeyAction::queue, {1}},
    {"Ctrl+C quits", pcLetterKey('c'), "", ctrl, KeyAction::quit, {}},
    {"held Ctrl+C quits", pcLetterKey('C'), "", ctrl | repeat, KeyAction::quit, {}},
    {"Ctrl with a digit types nothing", PcKey::other, "1", ctrl, KeyAction::none, {}},
    {"Ctrl+Alt (AltGr) types its character", pcLetterKey('Q'), "@", ctrl | alt, KeyAction::queue, {'@'}},
    {"Ctrl+Alt+letter with nothing typed", PcKey::letterA, "", ctrl | alt, KeyAction::none, {}},
    {"Alt+letter types the letter", PcKey::letterA, "a", alt, KeyAction::queue, {'a'}},

    {"Alt+Enter", PcKey::enter, "", alt, KeyAction::toggleFullscreen, {}},
    {"Alt+keypad Enter", PcKey::keypadEnter, "", alt, KeyAction::toggleFullscreen, {}},
    {"Ctrl+Alt+Enter", PcKey::enter, "", ctrl | alt, KeyAction::toggleFullscreen, {}},
    {"held Alt+Enter toggles once", PcKey::enter, "", alt | repeat, KeyAction::none, {}},

    {"PrintScreen", PcKey::printScreen, "", none, KeyAction::screenshot, {}},
    {"Alt+PrintScreen (SysRq)", PcKey::printScreen, "", alt, KeyAction::screenshot, {}},
    {"Ctrl+PrintScreen", PcKey::printScreen, "", ctrl, KeyAction::screenshot, {}},
    {"held PrintScreen", PcKey::printScreen, "", repeat, KeyAction::none, {}},

    {"Command+Enter is the browser's", PcKey::enter, "", command, KeyAction::none, {}},
    {"Command+letter is the browser's", PcKey::letterA, "a", command, KeyAction::none, {}},
    {"Command+Alt+Enter", PcKey::enter, "", alt | command, KeyAction::toggleFullscreen, {}},

    {"Up", PcKey::up, "", none, KeyAction::queue, {0, 72}},
    {"held Up repeats", PcKey::up, "", repeat, KeyAction::queue, {0, 72}},
    {"Ctrl+F1", PcKey::f1, "", ctrl, KeyAction::queue, {0, 59}},
    {"Alt+Delete", PcKey::del, "", alt, KeyAction::queue, {0, 83}},

    {"keypad 0 without NumLock", PcKey::keypad0, "", none, KeyAction::queue, {0, 82}},
    {"keypad 1 without NumLock", PcKey::keypad1, "", none, KeyAction::queue, {0, 79}},
    {"keypad 2 without NumLock", PcKey::keypad2, "", none, KeyAction::queue, {0, 80}},
    {"keypad 3 without NumLock", PcKey::keypad3, "", none, KeyAction::queue, {0, 81}},
    {"keypad 4 without NumLock", PcKey::keypad4, "", none, KeyAction::queue, {0, 75}},
    {"keypad 5 without NumLock", PcKey::keypad5, "", none, KeyAction::none, {}},
    {"keypad 6 without NumLock", PcKey::keypad6, "", none, KeyAction::queue, {0, 77}},
    {"keypad 7 without NumLock", PcKey::keypad7, "", none, KeyAction::queue, {0, 71}},
    {"keypad 8 without NumLock", PcKey::keypad8, "ArrowUp", none, KeyAction::queue, {0, 72}},
    {"keypad 9 without NumLock", PcKey::keypad9, "", none, KeyAction::queue, {0, 73}},
    {"keypad point without NumLock", PcKey::keypadPoint, "", none, KeyAction::queue, {0, 83}},
    {"keypad 8 with NumLock types 8", PcKey::keypad8, "8", numLock, KeyAction::queue, {'8'}},
    {"keypad 8 with NumLock, its text apart", PcKey::keypad8, "", numLock, KeyAction::none, {}},

    {"a typed", PcKey::other, "a", none, KeyAction::queue, {'a'}},
    {"space typed", PcKey::other, " ", none, KeyAction::queue, {' '}},
    {"tilde typed", PcKey::other, "~", none, KeyAction::queue, {'~'}},
    {"a letter with its text apart", PcKey::letterA, "", none, KeyAction::none, {}},
    {"a character beyond ASCII", PcKey::other, "\xC3\xB6", none, KeyAction::none, {}},
    {"DEL is no typed character", PcKey::other, "\x7f", none, KeyAction::none, {}},
    {"Shift alone", PcKey::other, "Shift", none, KeyAction::none, {}},
};

TEST(PcKeysTest, EachPressGivesItsPcCodesOrAction) {
    for (const PressCase& c : pressCases) {
        const KeyTranslation got = translatePcKey(pressOf(c));
        EXPECT_EQ(got.action, c.action) << c.name;
        // Checked as well as the action, so a press that quits or takes a screenshot must not
        // leave codes behind.
        EXPECT_EQ(codesOf(got), c.codes) << c.name;
    }
}

// The names both back ends have for the keys without a character, with the scan code each then queues.
TEST(PcKeysTest, EachNamedKeyQueuesZeroAndItsScanCode) {
    struct NameCase {
        const char* name;
        int scanCode;
    };
    // The codes do not all follow from one another: F1 to F10 run from 59 to 68, but F11 and F12
    // jump to 133 and 134.
    const NameCase cases[] = {
        {"F1", 59},   {"F2", 60},     {"F3", 61},     {"F4", 62},       {"F5", 63},    {"F6", 64},
        {"F7", 65},   {"F8", 66},     {"F9", 67},     {"F10", 68},      {"F11", 133},  {"F12", 134},
        {"Home", 71}, {"Up", 72},     {"PageUp", 73}, {"Left", 75},     {"Right", 77}, {"End", 79},
        {"Down", 80}, {"Insert", 82}, {"Delete", 83}, {"PageDown", 81},
    };
    for (const NameCase& c : cases) {
        PcKeyPress press;
        // Only the key is set, so the codes have to come from it and not from typed text or a
        // modifier.
        press.key = pcKeyNamed(c.name);
        const KeyTranslation got = translatePcKey(press);
        EXPECT_EQ(got.action, KeyAction::queue) << c.name;
        EXPECT_EQ(codesOf(got), (std::vector<int>{0, c.scanCode})) << c.name;
    }
    // Names have to match exactly, so "up" is not "Up". Enter and PrintScreen have keys of their
    // own but are not found by name here, because this lookup serves the keys that queue 0 and a
    // scan code.
    for (const char* other : {"F13", "F0", "ArrowUp", "Enter", "PrintScreen", "up", ""}) {
        EXPECT_EQ(pcKeyNamed(other), PcKey::other) << '"' << other << '"';
    }
}

TEST(PcKeysTest, LettersAndKeypadKeysByTheirCharacters) {
    EXPECT_EQ(pcLetterKey('A'), PcKey::letterA);
    EXPECT_EQ(pcLetterKey('a'), PcKey::letterA);
    EXPECT_EQ(pcLetterKey('z'), PcKey::letterZ);
    // The first four stand directly before and after the capital and small letters in ASCII, so a
    // range that is one too wide at either end would be caught.
    for (const char other : {'@', '[', '`', '{', '0'}) {
        EXPECT_EQ(pcLetterKey(other), PcKey::other) << other;
    }
    EXPECT_EQ(pcKeypadKey('0'), PcKey::keypad0);
    EXPECT_EQ(pcKeypadKey('5'), PcKey::keypad5);
    EXPECT_EQ(pcKeypadKey('9'), PcKey::keypad9);
    EXPECT_EQ(pcKeypadKey('.'), PcKey::keypadPoint);
    // Other characters found on a keypad; only the digits and the point have keys of their own
    // here.
    for (const char other : {'+', '/', 'E', ','}) {
        EXPECT_EQ(pcKeypadKey(other), PcKey::other) << other;
    }
}

TEST(PcKeysTest, TypedTextKeepsPrintableAsciiOnly) {
    // Space and tilde are the first and last printable ASCII characters, so both ends of the range
    // are kept.
    EXPECT_EQ(textCodes("Ab ~"), "Ab ~");
    // The sign is three bytes in UTF-8, each above 0x7f, so all three are dropped and the letters
    // around it close up.
    EXPECT_EQ(textCodes("x\xe2\x82\xacy"), "xy"); // the euro sign between two letters
    // One below space and one above tilde, the nearest codes that have to be left out.
    EXPECT_EQ(textCodes("\x1f\x7f"), "");
}

} // namespace
