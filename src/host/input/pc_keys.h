// The PC keyboard's rules, once for every back end: what a key press means to the game, from the PC key
// it is and the modifiers held. A back end only says which PC key its event is (the SDL window by its key
// codes and scan codes, the page by the browser's names of the key); the codes the game reads, the
// full-screen toggle, Ctrl+C and PrintScreen are decided here, so the same key gives the same codes
// wherever the game runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The keys that mean something beyond the character they type. The letters are one run from letterA to
// letterZ, in the alphabet's order (see pcLetterKey).
enum class PcKey : uint8_t {
    other, // any other key: Shift, a digit, the space bar... (what it types comes as typed text)
    letterA,
    letterZ = letterA + 25,
    enter,
    keypadEnter,
    backspace,
    tab,
    escape,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    pageUp,
    left,
    right,
    end,
    down,
    pageDown,
    insert,
    del, // Delete (C++ keeps the word for itself)
    keypad0,
    keypad1,
    keypad2,
    keypad3,
    keypad4,
    keypad5,
    keypad6,
    keypad7,
    keypad8,
    keypad9,
    keypadPoint,
    printScreen,
};

// The letter key of 'A' to 'Z' (or 'a' to 'z'); other for any other character.
PcKey pcLetterKey(char letter);
// The keypad's key of '0' to '9' or '.'; other for any other character.
PcKey pcKeypadKey(char label);
// The keys that type no character by the names SDL and the browser share for them: "F1" to "F12",
// "Home", "Up", "PageUp", "Left", "Right", "End", "Down", "PageDown", "Insert", "Delete"; other for any
// other name.
PcKey pcKeyNamed(std::string_view name);

// One key press as the back end saw it.
struct PcKeyPress {
    PcKey key = PcKey::other;
    // What the press types, where the back end has it with the press (the browser's `key`: "a", "@",
    // or the key's name, "Enter", "Shift", which is never one character). Empty where the typed
    // characters come apart from the presses, as the SDL window's text input does.
    std::string_view typed;
    bool ctrl = false;
    bool alt = false;
    // The Command or Windows key held: such a press is the browser's shortcut, never the game's key, so
    // the page passes it on. The window does not: the desktop's window manager takes its shortcuts
    // before the window sees them, and what reaches the window is the game's.
    bool system = false;
    bool numLock = false;
    bool repeat = false;
};

// screenshot: the PrintScreen key, which a PC never put into the key buffer.
enum class KeyAction : uint8_t { none, queue, toggleFullscreen, quit, screenshot };

struct KeyTranslation {
    KeyAction action = KeyAction::none;
    // With queue: one key of one code, or of two (0, then the scan code of a key without a character).
    std::array<uint8_t, 2> codes{};
    uint8_t count = 0;
};

// What one key press means: Enter 13, Backspace 8, Tab 9, Escape 27 and Ctrl+letter 1 to 26 queued;
// a key without a character queued as 0 and its scan code (the keypad's keys too, with NumLock off);
// Alt+Enter toggles full screen, on the press only; Ctrl+C quits; PrintScreen takes a picture, one a
// press; a printable ASCII character typed with the press is queued as itself. With the system key held,
// only Alt+Enter and PrintScreen count.
KeyTranslation translatePcKey(const PcKeyPress& press);
// The codes of typed text: printable ASCII 32 to 126 only, every other byte dropped.
std::string textCodes(std::string_view utf8);
