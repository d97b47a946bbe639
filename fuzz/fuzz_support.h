// What the fuzz targets share: a failed check ends the run with a message, and libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

// Bytes as a message shows them: printable ASCII and line ends as they are, every other byte as \xNN.
inline std::string shown(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto code = static_cast<uint8_t>(c);
        if ((code >= 0x20 && code < 0x7F && c != '\\') || c == '\n') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
        }
    }
    return out;
}

// Aborts with what failed and the text that shows it; libFuzzer then saves the input as a crash.
inline void require(bool holds, const char* what, std::string_view detail = {}) {
    if (holds) {
        return;
    }
    std::fprintf(stderr, "check failed: %s\n%s\n", what, shown(detail).c_str());
    std::abort();
}

// The position of the first byte of text that a terminal takes as a control (C0 or DEL), or npos;
// with lineEnds, '\n' is no control.
inline std::size_t controlByteAt(std::string_view text, bool lineEnds) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        if ((code < 0x20 || code == 0x7F) && !(lineEnds && text[i] == '\n')) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace fuzzcheck
