// The program's lines on standard error (see standard_error.h).
#include "app/standard_error.h"

#include <cstdint>
#include <cstdio>

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
}

// The length of the well-formed UTF-8 character at the start of the text (no overlong form, no
// surrogate, nothing beyond U+10FFFF) and its code point; 0 when there is none.
std::size_t utf8Character(std::string_view text, uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07u;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = codePoint << 6 | (byte(i) & 0x3Fu);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto first = static_cast<unsigned char>(text[0]);
        if (first < 0x80) {
            if (first < 0x20 || first == 0x7F) {
                appendEscaped(out, first);
            } else {
                out += static_cast<char>(first);
            }
            text.remove_prefix(1);
            continue;
        }
        uint32_t codePoint = 0;
        const std::size_t length = utf8Character(text, codePoint);
        if (length == 0 || codePoint < 0xA0) {
            // A stray byte, or one of the C1 controls (a terminal may take U+009B for CSI): each byte of
            // it as a code.
            const std::size_t shown = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < shown; ++i) {
                appendEscaped(out, static_cast<unsigned char>(text[i]));
            }
            text.remove_prefix(shown);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

void writeErrorLine(std::string_view line) {
    std::string shown = printableText(line);
    shown += '\n';
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}
