// Any bytes as a record's text, as a line typed at the terminal and as outside text echoed. Listed, they
// hold no control byte and type back as the same bytes; typed, they decode as a reference decoder
// written another way says; echoed, they hold no control and, for UTF-8, nothing malformed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "machine/console/code_page.h"
#include "machine/console/outside_text.h"

namespace {

using fuzzcheck::require;

constexpr std::size_t nameLength = 12; // the characters a name keeps

// One character read the long way: the length its lead byte announces, continuation bytes checked one
// by one, the value assembled, then the shortest form, the surrogates and the top of Unicode enforced.
struct ReferenceCharacter {
    bool wellFormed;
    char32_t value;
    std::size_t length;
};

ReferenceCharacter referenceCharacterAt(std::string_view text) {
    const auto lead = static_cast<uint8_t>(text[0]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || text.size() < length) {
        return {false, 0, 1};
    }
    static constexpr std::array<uint8_t, 5> leadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    char32_t value = lead & leadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {false, 0, 1};
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return {false, 0, 1};
    }
    return {true, value, length};
}

// The byte each listed character came from, taken from the listing of every byte; -1 for a character
// that no byte lists as. Every character a byte lists as lies below U+10000.
const std::vector<int>& pcByteOfCharacter() {
    static const std::vector<int> byteOf = [] {
        std::vector<int> table(0x10000, -1);
        for (int byte = 1; byte < 256; ++byte) {
            const std::string listed = pcTextToUtf8(std::string(1, static_cast<char>(byte)));
            const ReferenceCharacter c = referenceCharacterAt(listed);
            require(c.wellFormed && c.length == listed.size() && c.value < table.size(),
                    "a byte lists as no single character", listed);
            require(table[c.value] < 0, "two bytes list alike", listed);
            table[c.value] = byte;
        }
        return table;
    }();
    return byteOf;
}

PcTextRead referenceTyped(std::string_view utf8, std::size_t maxCharacters) {
    PcTextRead read;
    while (read.pcText.size() < maxCharacters && read.bytesUsed < utf8.size()) {
        const ReferenceCharacter c = referenceCharacterAt(utf8.substr(read.bytesUsed));
        read.bytesUsed += c.length;
        if (!c.wellFormed) {
            read.pcText += '?';
        } else if (c.value < 0x80) {
            read.pcText += static_cast<char>(c.value);
        } else {
            const int byte = c.value < pcByteOfCharacter().size() ? pcByteOfCharacter()[c.value] : -1;
            read.pcText += byte < 0 ? '?' : static_cast<char>(byte);
        }
    }
    return read;
}

void checkListed(std::string_view bytes) {
    const std::string listed = pcTextToUtf8(bytes);
    require(fuzzcheck::controlByteAt(listed, false) == std::string_view::npos,
            "a listing holds a control byte", bytes);
    std::string blanked(bytes);
    for (char& c : blanked) {
        c = c == '\0' ? ' ' : c;
    }
    const PcTextRead typedBack = utf8ToPcText(listed, bytes.size());
    require(typedBack.pcText == blanked && typedBack.bytesUsed == listed.size(),
            "a listing does not type back as its bytes", bytes);

    const std::string ascii = pcTextToAscii(bytes);
    require(ascii.size() == bytes.size(), "an ASCII listing has another length", bytes);
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const auto code = static_cast<uint8_t>(ascii[i]);
        require(code >= 0x20 && code < 0x7F, "an ASCII listing holds a byte beyond printable ASCII", bytes);
        require(ascii[i] == bytes[i] || ascii[i] == (bytes[i] == '\0' ? ' ' : '?'),
                "an ASCII listing changed a printable byte", bytes);
    }
}

void checkTyped(std::string_view line) {
    for (const std::size_t most : {nameLength, line.size()}) {
        const PcTextRead typed = utf8ToPcText(line, most);
        const PcTextRead expected = referenceTyped(line, most);
        require(typed.pcText == expected.pcText, "a typed line decodes otherwise than the reference", line);
        require(typed.bytesUsed == expected.bytesUsed, "a typed line takes other bytes than the reference",
                line);
    }
    const PcTextRead ascii = asciiToPcText(line, nameLength);
    require(ascii.bytesUsed == std::min(line.size(), nameLength), "an ASCII line takes other bytes", line);
    for (std::size_t i = 0; i < ascii.pcText.size(); ++i) {
        require(ascii.pcText[i] == (static_cast<uint8_t>(line[i]) < 0x80 ? line[i] : '?'),
                "an ASCII line types otherwise", line);
    }
}

// Outside text on its way to the terminal: whatever the bytes, no control reaches it, and a plain
// terminal gets printable ASCII alone.
void checkOutside(std::string_view text) {
    const std::string shown = outsideTextShown(text, true);
    require(fuzzcheck::controlByteAt(shown, false) == std::string_view::npos,
            "outside text shows a control byte", text);
    for (std::size_t at = 0; at < shown.size();) {
        const ReferenceCharacter c = referenceCharacterAt(std::string_view(shown).substr(at));
        require(c.wellFormed && !(c.value >= 0x80 && c.value <= 0x9F),
                "outside text shows no UTF-8 or a C1 control", text);
        at += c.length;
    }
    for (const char c : outsideTextShown(text, false)) {
        require(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x7F,
                "outside text shows a plain terminal a byte beyond printable ASCII", text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkListed(bytes);
    checkTyped(bytes);
    checkOutside(bytes);
    return 0;
}
