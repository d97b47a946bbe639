// The PC keyboard codes of the page's key presses: the same codes the desktop window gives for the same
// keys, from the browser's names of the key (its `code`, where it sits, and its `key`, what it types).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class WebKeyAction : uint8_t { none, queue, toggleFullscreen, quit };

struct WebKeyPress {
    std::string_view code; // "KeyA", "ArrowUp", "Numpad8", "F1", ...
    std::string_view key;  // "a", "A", "ArrowUp", "Enter", ...
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool numLock = false;
    bool repeat = false;
};

struct WebKeyTranslation {
    WebKeyAction action = WebKeyAction::none;
    std::array<uint8_t, 2> codes{};
    uint8_t count = 0;
};

WebKeyTranslation translateWebKey(const WebKeyPress& press);
