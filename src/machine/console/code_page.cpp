// Code page 437 as one table of what each byte shows as, and the UTF-8 that carries those characters.
#include "machine/console/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// The character each byte shows as on the PC's screen. 0x00 shows as a blank; the control bytes
// 0x01-0x1F and 0x7F show as the glyphs the PC's character set draws for them.
// clang-format off
constexpr std::array<char32_t, 256> shownAs = {
    // 0x00
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    // 0x10
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7E: ASCII
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    // 0x80: accented letters and currency
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // 0xA0
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek letters and mathematics; 0xFF is the no-break space
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on
static_assert(std::all_of(shownAs.begin(), shownAs.end(), [](char32_t c) { return c < 0x10000; }),
              "every character of the page takes at most three bytes of UTF-8");

constexpr char unknown = '?';

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The bytes beyond ASCII (the control glyphs, ⌂ and the upper half) ordered by the character each shows
// as, for looking a typed character up.
struct ShownByte {
    char32_t character;
    uint8_t byte;
};
constexpr bool standsForItself(std::size_t byte) { return byte >= 0x20 && byte < 0x7F; }
constexpr std::size_t glyphBytes = 256 - 1 - (0x7F - 0x20); // all but 0x00 and printable ASCII

constexpr std::array<ShownByte, glyphBytes> byCharacter = [] {
    std::array<ShownByte, glyphBytes> entries{};
    std::size_t next = 0;
    for (std::size_t byte = 1; byte < shownAs.size(); ++byte) {
        if (!standsForItself(byte)) {
            entries[next++] = {shownAs[byte], static_cast<uint8_t>(byte)};
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const ShownByte& a, const ShownByte& b) { return a.character < b.character; });
    return entries;
}();
static_assert(std::adjacent_find(byCharacter.begin(), byCharacter.end(),
                                 [](const ShownByte& a, const ShownByte& b) {
                                     return a.character == b.character;
                                 }) == byCharacter.end(),
              "no two bytes show as the same character");

// The byte that shows as c; ASCII, controls included, stands for itself.
char pcByteFor(char32_t c) {
    if (c < 0x80) {
        return static_cast<char>(c);
    }
    const auto found =
        std::lower_bound(byCharacter.begin(), byCharacter.end(), c,
                         [](const ShownByte& entry, char32_t key) { return entry.character < key; });
    return found != byCharacter.end() && found->character == c ? static_cast<char>(found->byte) : unknown;
}

} // namespace

// The well-formed UTF-8 character at the start of text, or nothing when its first byte does not begin
// one. The ranges of the second byte shut out overlong forms, surrogates and code points past U+10FFFF.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto byte = [&text](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        return Utf8Character{lead, 1};
    }
    std::size_t length = 0;
    uint8_t secondLow = 0x80;
    uint8_t secondHigh = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt; // a continuation byte, C0, C1 or F5-FF
    }
    if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) {
        return std::nullopt;
    }
    value = (value << 6) | (byte(1) & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return std::nullopt;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return Utf8Character{value, length};
}

std::string pcTextToUtf8(std::string_view pcBytes) {
    std::string out;
    out.reserve(pcBytes.size());
    for (const char byte : pcBytes) {
        appendUtf8(out, shownAs[static_cast<uint8_t>(byte)]);
    }
    return out;
}

std::string pcTextToAscii(std::string_view pcBytes) {
    std::string out;
    out.reserve(pcBytes.size());
    for (const char byte : pcBytes) {
        const auto code = static_cast<uint8_t>(byte);
        out += code == 0 ? ' ' : code >= 0x20 && code < 0x7F ? byte : unknown;
    }
    return out;
}

PcTextRead utf8ToPcText(std::string_view utf8, std::size_t maxCharacters) {
    PcTextRead read;
    while (read.pcText.size() < maxCharacters && read.bytesUsed < utf8.size()) {
        const std::optional<Utf8Character> next = utf8CharacterAt(utf8.substr(read.bytesUsed));
        // A byte that begins no character is one unknown character of its own.
        read.pcText += next ? pcByteFor(next->character) : unknown;
        read.bytesUsed += next ? next->length : 1;
    }
    return read;
}

PcTextRead asciiToPcText(std::string_view bytes, std::size_t maxCharacters) {
    PcTextRead read;
    while (read.pcText.size() < maxCharacters && read.bytesUsed < bytes.size()) {
        const char byte = bytes[read.bytesUsed++];
        read.pcText += static_cast<uint8_t>(byte) < 0x80 ? byte : unknown;
    }
    return read;
}
