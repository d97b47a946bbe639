// The program's lines on standard error (see standard_error.h).
#include "app/standard_error.h"

#include <cstdio>
#include <optional>

#include "machine/console/code_page.h"

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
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
        const std::optional<Utf8Character> character = utf8CharacterAt(text);
        const std::size_t length = character ? character->length : 0;
        if (length == 0 || character->character < 0xA0) {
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
