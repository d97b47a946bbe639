// The page's key presses as PC keys: the browser's names of a key (its `code`, where it sits, and its
// `key`, what it types) say which key of the PC keyboard it is, and the PC keyboard's rules (pc_keys.h)
// say what it means, so the page gives the codes the desktop window gives for the same keys. Also the
// words the page's script and the program pass for each key.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/input/pc_keys.h"

struct WebKeyPress {
    std::string_view code; // "KeyA", "ArrowUp", "Numpad8", "F1", ...
    std::string_view key;  // "a", "A", "ArrowUp", "Enter", ...
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool numLock = false;
    bool repeat = false;
};

KeyTranslation translateWebKey(const WebKeyPress& press);

// The bits of the modifiers word that the page's script sends with each key press (its key handler
// builds the word from the KeyboardEvent and names the same bits in JavaScript; the two change
// together).
namespace PageKeyBits {
inline constexpr int ctrl = 1;
inline constexpr int alt = 2;
inline constexpr int meta = 4;
inline constexpr int numLock = 8;
inline constexpr int repeat = 16;
} // namespace PageKeyBits

// What the program answers the page's script for a key press: what the page itself must do (the same
// values are named in its key handler).
enum class PageKeyAnswer : int {
    nothing = 0,
    toggleFullscreen = 2,
    // The run ends (Ctrl+C): the page cuts a pause short so that it ends at once.
    endRun = 3,
};

// The press the page's script describes by the key's names and the modifiers word.
WebKeyPress pageKeyPress(std::string_view code, std::string_view key, int modifiers);
PageKeyAnswer pageKeyAnswer(KeyAction action);
