// The PC keyboard codes of what the window receives (see key_codes.h).
#include "backends/sdl/key_codes.h"

#include "host/input/pc_keys.h"

namespace {

constexpr uint8_t enterCode = 13;

KeyTranslation queued(uint8_t code) { return {KeyAction::queue, {code, 0}, 1}; }

KeyTranslation extended(uint8_t scanCode) { return {KeyAction::queue, {0, scanCode}, 2}; }

// The PC scan codes of the keys that have no character, by SDL's names of them (the PC's names, as the
// browser's page uses too); 0 for any other key.
uint8_t cursorOrFunctionScanCode(SDL_Scancode scancode) {
    return pcScanCodeOfKey(SDL_GetScancodeName(scancode));
}

// With NumLock off the keypad is a second set of cursor keys; with it on, its digits arrive as text.
// SDL names the keypad's keys "Keypad 7", "Keypad .".
uint8_t keypadScanCode(SDL_Scancode scancode) {
    constexpr std::string_view keypad = "Keypad ";
    const std::string_view name = SDL_GetScancodeName(scancode);
    if (name.size() != keypad.size() + 1 || !name.starts_with(keypad)) {
        return 0;
    }
    return pcScanCodeOfKey(keypadCursorKey(name.back()));
}

uint8_t controlKeyCode(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return enterCode;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

bool isEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

} // namespace

KeyTranslation translateKeyPress(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers, bool repeat) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    if (alt && isEnter(key)) {
        // Held down, Alt+Enter must not flip the window back and forth.
        return {repeat ? KeyAction::none : KeyAction::toggleFullscreen, {}, 0};
    }
    if (scancode == SDL_SCANCODE_PRINTSCREEN) {
        // One picture a press, whatever the modifiers (Alt+PrintScreen is SysRq on a PC keyboard).
        return {repeat ? KeyAction::none : KeyAction::screenshot, {}, 0};
    }
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
        if (key == SDLK_c) {
            return {KeyAction::quit, {}, 0};
        }
        return queued(static_cast<uint8_t>(key - SDLK_a + 1));
    }
    if (const uint8_t code = controlKeyCode(key); code != 0) {
        return queued(code);
    }
    if (const uint8_t scan = cursorOrFunctionScanCode(scancode); scan != 0) {
        return extended(scan);
    }
    if ((modifiers & KMOD_NUM) == 0) {
        if (const uint8_t scan = keypadScanCode(scancode); scan != 0) {
            return extended(scan);
        }
    }
    return {};
}

std::string textCodes(std::string_view utf8) {
    std::string codes;
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 32 && code <= 126) {
            codes.push_back(static_cast<char>(code));
        }
    }
    return codes;
}
