// The PC's keys that type no character, by name: the scan code each puts into the key buffer after a 0.
// Both real back ends name their keys this way (SDL's key names, the browser's key codes).
#pragma once

#include <cstdint>
#include <string_view>

// The scan code of "F1" to "F12", "Home", "Up", "PageUp", "Left", "Right", "End", "Down", "PageDown",
// "Insert" or "Delete"; 0 for any other name.
uint8_t pcScanCodeOfKey(std::string_view name);
// The cursor key a keypad key ('0' to '9' or '.') is with NumLock off; empty for the keys that are none.
std::string_view keypadCursorKey(char keypadKey);
