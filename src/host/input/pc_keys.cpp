// The PC keyboard's rules (see pc_keys.h).
#include "host/input/pc_keys.h"

#include <algorithm>

namespace {

constexpr uint8_t enterCode = 13;

struct NamedKey {
    std::string_view name;
    PcKey key;
    uint8_t scanCode;
};

// The keys without a character, by the names both back ends have for them, with the scan code each puts
// into the key buffer after a 0.
constexpr std::array<NamedKey, 22> namedKeys = {{
    {"F1", PcKey::f1, 59},
    {"F2", PcKey::f2, 60},
    {"F3", PcKey::f3, 61},
    {"F4", PcKey::f4, 62},
    {"F5", PcKey::f5, 63},
    {"F6", PcKey::f6, 64},
    {"F7", PcKey::f7, 65},
    {"F8", PcKey::f8, 66},
    {"F9", PcKey::f9, 67},
    {"F10", PcKey::f10, 68},
    // The PC's extended keyboard gave F11 and F12 codes beyond the old keyboard's range.
    {"F11", PcKey::f11, 133},
    {"F12", PcKey::f12, 134},
    {"Home", PcKey::home, 71},
    {"Up", PcKey::up, 72},
    {"PageUp", PcKey::pageUp, 73},
    {"Left", PcKey::left, 75},
    {"Right", PcKey::right, 77},
    {"End", PcKey::end, 79},
    {"Down", PcKey::down, 80},
    {"PageDown", PcKey::pageDown, 81},
    {"Insert", PcKey::insert, 82},
    {"Delete", PcKey::del, 83},
}};

struct KeypadKey {
    PcKey key;
    char label;
    // The key it is with NumLock off, when the cursor keys printed on the keypad name one (the 5 names
    // none).
    PcKey cursorKey;
};

constexpr std::array<KeypadKey, 11> keypadKeys = {{
    {PcKey::keypad0, '0', PcKey::insert},
    {PcKey::keypad1, '1', PcKey::end},
    {PcKey::keypad2, '2', PcKey::down},
    {PcKey::keypad3, '3', PcKey::pageDown},
    {PcKey::keypad4, '4', PcKey::left},
    {PcKey::keypad5, '5', PcKey::other},
    {PcKey::keypad6, '6', PcKey::right},
    {PcKey::keypad7, '7', PcKey::home},
    {PcKey::keypad8, '8', PcKey::up},
    {PcKey::keypad9, '9', PcKey::pageUp},
    {PcKey::keypadPoint, '.', PcKey::del},
}};

// The row whose field holds the value; null when none does. (The page's compiler has no
// std::ranges::find.)
template <typename Row, std::size_t count, typename Field, typename Value>
const Row* rowWith(const std::array<Row, count>& rows, Field Row::*field, const Value& value) {
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row& each) { return each.*field == value; });
    return row == rows.end() ? nullptr : &*row;
}

constexpr int keyNumber(PcKey key) { return static_cast<int>(key); }

static_assert(keyNumber(PcKey::letterZ) - keyNumber(PcKey::letterA) == 'Z' - 'A');

bool isLetter(PcKey key) { return key >= PcKey::letterA && key <= PcKey::letterZ; }

char letterOf(PcKey key) { return static_cast<char>('A' + keyNumber(key) - keyNumber(PcKey::letterA)); }

bool isEnter(PcKey key) { return key == PcKey::enter || key == PcKey::keypadEnter; }

bool isTypedCode(unsigned char code) { return code >= 32 && code <= 126; }

uint8_t controlCode(PcKey key) {
    switch (key) {
    case PcKey::enter:
    case PcKey::keypadEnter:
        return enterCode;
    case PcKey::backspace:
        return 8;
    case PcKey::tab:
        return 9;
    case PcKey::escape:
        return 27;
    default:
        return 0;
    }
}

uint8_t scanCodeOf(PcKey key) {
    const NamedKey* named = rowWith(namedKeys, &NamedKey::key, key);
    return named == nullptr ? 0 : named->scanCode;
}

// With NumLock off the keypad is a second set of cursor keys; with it on, its digits are typed.
PcKey cursorKeyOfKeypad(PcKey key) {
    const KeypadKey* keypad = rowWith(keypadKeys, &KeypadKey::key, key);
    return keypad == nullptr ? PcKey::other : keypad->cursorKey;
}

KeyTranslation only(KeyAction action) { return {action, {}, 0}; }

KeyTranslation queued(uint8_t code) { return {KeyAction::queue, {code, 0}, 1}; }

KeyTranslation extended(uint8_t scanCode) { return {KeyAction::queue, {0, scanCode}, 2}; }

} // namespace

PcKey pcLetterKey(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    if (letter < 'A' || letter > 'Z') {
        return PcKey::other;
    }
    return static_cast<PcKey>(keyNumber(PcKey::letterA) + (letter - 'A'));
}

PcKey pcKeypadKey(char label) {
    const KeypadKey* keypad = rowWith(keypadKeys, &KeypadKey::label, label);
    return keypad == nullptr ? PcKey::other : keypad->key;
}

PcKey pcKeyNamed(std::string_view name) {
    const NamedKey* named = rowWith(namedKeys, &NamedKey::name, name);
    return named == nullptr ? PcKey::other : named->key;
}

KeyTranslation translatePcKey(const PcKeyPress& press) {
    if (press.alt && isEnter(press.key)) {
        // Held down, Alt+Enter must not flip the screen back and forth.
        return only(press.repeat ? KeyAction::none : KeyAction::toggleFullscreen);
    }
    if (press.key == PcKey::printScreen) {
        // One picture a press, whatever the modifiers (Alt+PrintScreen is SysRq on a PC keyboard).
        return only(press.repeat ? KeyAction::none : KeyAction::screenshot);
    }
    if (press.system) {
        return {};
    }
    if (press.ctrl && !press.alt && isLetter(press.key)) {
        const char letter = letterOf(press.key);
        if (letter == 'C') {
            return only(KeyAction::quit);
        }
        return queued(static_cast<uint8_t>(letter - 'A' + 1));
    }
    if (const uint8_t code = controlCode(press.key); code != 0) {
        return queued(code);
    }
    if (const uint8_t scan = scanCodeOf(press.key); scan != 0) {
        return extended(scan);
    }
    if (!press.numLock) {
        if (const uint8_t scan = scanCodeOf(cursorKeyOfKeypad(press.key)); scan != 0) {
            return extended(scan);
        }
    }
    if (press.ctrl && !press.alt) {
        // Ctrl with a key that is no letter types nothing; Ctrl+Alt is AltGr on many keyboards.
        return {};
    }
    if (press.typed.size() == 1 && isTypedCode(static_cast<unsigned char>(press.typed[0]))) {
        return queued(static_cast<uint8_t>(press.typed[0]));
    }
    return {};
}

std::string textCodes(std::string_view utf8) {
    std::string codes;
    for (const char byte : utf8) {
        if (isTypedCode(static_cast<unsigned char>(byte))) {
            codes.push_back(byte);
        }
    }
    return codes;
}
