// The page's key presses as PC keyboard codes (see web_keys.h).
#include "backends/web/web_keys.h"

#include "host/input/pc_keys.h"

namespace {

WebKeyTranslation queued(uint8_t code) { return {WebKeyAction::queue, {code, 0}, 1}; }

WebKeyTranslation extended(uint8_t scanCode) { return {WebKeyAction::queue, {0, scanCode}, 2}; }

bool isEnter(std::string_view code) { return code == "Enter" || code == "NumpadEnter"; }

uint8_t controlKeyCode(std::string_view code) {
    if (isEnter(code)) {
        return 13;
    }
    if (code == "Backspace") {
        return 8;
    }
    if (code == "Tab") {
        return 9;
    }
    if (code == "Escape") {
        return 27;
    }
    return 0;
}

// The browser calls the cursor keys "ArrowUp" and so on; the PC's names lack the "Arrow".
uint8_t cursorOrFunctionScanCode(std::string_view code) {
    constexpr std::string_view arrow = "Arrow";
    if (code.starts_with(arrow)) {
        code.remove_prefix(arrow.size());
    }
    return pcScanCodeOfKey(code);
}

uint8_t keypadScanCode(std::string_view code) {
    constexpr std::string_view numpad = "Numpad";
    if (!code.starts_with(numpad)) {
        return 0;
    }
    code.remove_prefix(numpad.size());
    const char key = code == "Decimal" ? '.' : code.size() == 1 ? code[0] : '\0';
    return key == '\0' ? 0 : pcScanCodeOfKey(keypadCursorKey(key));
}

// The character the key types, when it is one printable ASCII character.
uint8_t typedCode(std::string_view key) {
    if (key.size() != 1) {
        return 0;
    }
    const auto code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code <= 126 ? code : 0;
}

} // namespace

WebKeyTranslation translateWebKey(const WebKeyPress& press) {
    if (press.alt && isEnter(press.code)) {
        return {press.repeat ? WebKeyAction::none : WebKeyAction::toggleFullscreen, {}, 0};
    }
    if (press.meta) {
        return {};
    }
    if (press.ctrl && !press.alt && press.code.size() == 4 && press.code.starts_with("Key")) {
        const char letter = press.code[3];
        if (letter == 'C') {
            return {WebKeyAction::quit, {}, 0};
        }
        return queued(static_cast<uint8_t>(letter - 'A' + 1));
    }
    if (const uint8_t code = controlKeyCode(press.code); code != 0) {
        return queued(code);
    }
    if (const uint8_t scan = cursorOrFunctionScanCode(press.code); scan != 0) {
        return extended(scan);
    }
    if (!press.numLock) {
        if (const uint8_t scan = keypadScanCode(press.code); scan != 0) {
            return extended(scan);
        }
    }
    if (press.ctrl && !press.alt) {
        // Ctrl with a key that is no letter types nothing; Ctrl+Alt is AltGr on many keyboards.
        return {};
    }
    if (const uint8_t code = typedCode(press.key); code != 0) {
        return queued(code);
    }
    return {};
}
