// The PC keyboard codes of what the window receives: typed characters from text input, and the
// control keys and the keys without a character (0, then the scan code) from key presses.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// screenshot: the PrintScreen key, which a PC never put into the key buffer.
enum class KeyAction : uint8_t { none, queue, toggleFullscreen, quit, screenshot };

struct KeyTranslation {
    KeyAction action = KeyAction::none;
    std::array<uint8_t, 2> codes{};
    uint8_t count = 0;
};

// What one key press means. Keys that type a character give none here: their code comes from text input.
KeyTranslation translateKeyPress(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers, bool repeat);
// The codes of typed text: printable ASCII 32 to 126 only, every other byte dropped.
std::string textCodes(std::string_view utf8);
