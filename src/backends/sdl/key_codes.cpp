// The window's key presses as PC keys (see key_codes.h).
#include "backends/sdl/key_codes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct ControlKey {
    SDL_Keycode keyCode;
    PcKey key;
};

constexpr std::array<ControlKey, 5> controlKeys = {{
    {SDLK_RETURN, PcKey::enter},
    {SDLK_KP_ENTER, PcKey::keypadEnter},
    {SDLK_BACKSPACE, PcKey::backspace},
    {SDLK_TAB, PcKey::tab},
    {SDLK_ESCAPE, PcKey::escape},
}};

// The letters and the control keys by the layout's key code, so that Ctrl+A is the key that types a
// (the Q place on AZERTY) and a key the layout makes an Escape is one; the keys without a character by
// where they sit, in SDL's names of them, which are the PC's ("F1", "PageUp", "Keypad 7").
PcKey pcKeyOf(SDL_Keycode key, SDL_Scancode scancode) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return pcLetterKey(static_cast<char>('a' + (key - SDLK_a)));
    }
    const auto control = std::find_if(controlKeys.begin(), controlKeys.end(),
                                      [&](const ControlKey& each) { return each.keyCode == key; });
    if (control != controlKeys.end()) {
        return control->key;
    }
    if (scancode == SDL_SCANCODE_PRINTSCREEN) {
        return PcKey::printScreen;
    }
    constexpr std::string_view keypad = "Keypad ";
    const std::string_view name = SDL_GetScancodeName(scancode);
    if (name.size() == keypad.size() + 1 && name.starts_with(keypad)) {
        return pcKeypadKey(name.back());
    }
    return pcKeyNamed(name);
}

} // namespace

KeyTranslation translateKeyPress(SDL_Keycode key, SDL_Scancode scancode, uint16_t modifiers, bool repeat) {
    PcKeyPress press;
    press.key = pcKeyOf(key, scancode);
    press.ctrl = (modifiers & KMOD_CTRL) != 0;
    press.alt = (modifiers & KMOD_ALT) != 0;
    press.numLock = (modifiers & KMOD_NUM) != 0;
    press.repeat = repeat;
    return translatePcKey(press);
}
