// The PC's keys without a character (see pc_keys.h).
#include "host/input/pc_keys.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, uint8_t>, 22> scanCodes = {{
    {"F1", 59},   {"F2", 60},       {"F3", 61},     {"F4", 62},     {"F5", 63},    {"F6", 64},
    {"F7", 65},   {"F8", 66},       {"F9", 67},     {"F10", 68},    {"F11", 133},  {"F12", 134},
    {"Home", 71}, {"Up", 72},       {"PageUp", 73}, {"Left", 75},   {"Right", 77}, {"End", 79},
    {"Down", 80}, {"PageDown", 81}, {"Insert", 82}, {"Delete", 83},
}};

// The keypad's digits and point, laid out as the cursor keys printed on them.
constexpr std::array<std::pair<char, std::string_view>, 10> keypadKeys = {{
    {'7', "Home"},
    {'8', "Up"},
    {'9', "PageUp"},
    {'4', "Left"},
    {'6', "Right"},
    {'1', "End"},
    {'2', "Down"},
    {'3', "PageDown"},
    {'0', "Insert"},
    {'.', "Delete"},
}};

} // namespace

uint8_t pcScanCodeOfKey(std::string_view name) {
    for (const auto& [keyName, code] : scanCodes) {
        if (keyName == name) {
            return code;
        }
    }
    return 0;
}

std::string_view keypadCursorKey(char keypadKey) {
    for (const auto& [key, name] : keypadKeys) {
        if (key == keypadKey) {
            return name;
        }
    }
    return {};
}
