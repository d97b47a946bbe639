// The page's key presses as PC keys (see web_keys.h).
#include "backends/web/web_keys.h"

#include <algorithm>
#include <array>

namespace {

struct ControlKey {
    std::string_view code;
    PcKey key;
};

constexpr std::array<ControlKey, 5> controlKeys = {{
    {"Enter", PcKey::enter},
    {"NumpadEnter", PcKey::keypadEnter},
    {"Backspace", PcKey::backspace},
    {"Tab", PcKey::tab},
    {"Escape", PcKey::escape},
}};

// The key by where it sits: the browser's codes are the PC's names of the keys without a character,
// but for the cursor keys' "Arrow" ("ArrowUp"), and "KeyA", "Numpad7", "NumpadDecimal" for the others.
// PrintScreen stays the browser's: the page takes no pictures of itself.
PcKey pcKeyOf(std::string_view code) {
    const auto control = std::find_if(controlKeys.begin(), controlKeys.end(),
                                      [&](const ControlKey& each) { return each.code == code; });
    if (control != controlKeys.end()) {
        return control->key;
    }
    if (code.size() == 4 && code.starts_with("Key")) {
        return pcLetterKey(code[3]);
    }
    if (code == "NumpadDecimal") {
        return PcKey::keypadPoint;
    }
    if (code.size() == 7 && code.starts_with("Numpad")) {
        return pcKeypadKey(code[6]);
    }
    if (code.starts_with("Arrow")) {
        code.remove_prefix(5);
    }
    return pcKeyNamed(code);
}

} // namespace

KeyTranslation translateWebKey(const WebKeyPress& press) {
    // The browser hands over what the key types with the press, and the Command key held.
    return translatePcKey(
        {pcKeyOf(press.code), press.key, press.ctrl, press.alt, press.meta, press.numLock, press.repeat});
}

WebKeyPress pageKeyPress(std::string_view code, std::string_view key, int modifiers) {
    WebKeyPress press;
    press.code = code;
    press.key = key;
    press.ctrl = (modifiers & PageKeyBits::ctrl) != 0;
    press.alt = (modifiers & PageKeyBits::alt) != 0;
    press.meta = (modifiers & PageKeyBits::meta) != 0;
    press.numLock = (modifiers & PageKeyBits::numLock) != 0;
    press.repeat = (modifiers & PageKeyBits::repeat) != 0;
    return press;
}

PageKeyAnswer pageKeyAnswer(KeyAction action) {
    switch (action) {
    case KeyAction::toggleFullscreen:
        return PageKeyAnswer::toggleFullscreen;
    case KeyAction::quit:
        return PageKeyAnswer::endRun;
    case KeyAction::queue:
    case KeyAction::screenshot:
    case KeyAction::none:
        break;
    }
    return PageKeyAnswer::nothing;
}
