// The PC's code page 437 against the terminal's UTF-8 and ASCII: names typed, names listed, bad bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>

#include "machine/console/code_page.h"

namespace {

using namespace std::string_literals;

// Bytes as the failure message shows them: printable ASCII as is, every other byte as \xNN.
std::string shown(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto code = static_cast<uint8_t>(c);
        if (code >= 0x20 && code < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", code);
            out += hex;
        }
    }
    return out;
}

// A code point in UTF-8 written out by hand, without any check, so that tests can build bad forms too.
std::string rawUtf8(char32_t c, int length) {
    static constexpr uint8_t leads[] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    std::string out(static_cast<std::size_t>(length), '\0');
    for (int i = length - 1; i > 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(leads[length] | c);
    return out;
}

int shortestLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// ---- Typed at a UTF-8 terminal -----------------------------------------------------------------

struct TypedCase {
    std::string typed;
    std::size_t maxCharacters;
    std::string pcText;
    std::size_t bytesUsed;
};

std::ostream& operator<<(std::ostream& out, const TypedCase& c) {
    return out << "[" << shown(c.typed) << "] up to " << c.maxCharacters;
}

class TypedUtf8 : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedUtf8, BecomesCodePageBytes) {
    const TypedCase& c = GetParam();
    const PcTextRead read = utf8ToPcText(c.typed, c.maxCharacters);
    EXPECT_EQ(shown(read.pcText), shown(c.pcText));
    EXPECT_EQ(read.bytesUsed, c.bytesUsed);
}

INSTANTIATE_TEST_SUITE_P(Characters, TypedUtf8,
                         ::testing::Values(
                             // Twelve characters in fifteen bytes: the whole name fits the twelve places.
                             TypedCase{"Zoë Ångström", 12, "Zo\x89 \x8Fngstr\x94m", 15},
                             TypedCase{"Zoë Ångström!", 12, "Zo\x89 \x8Fngstr\x94m", 15},
                             TypedCase{"ééé", 2, "\x82\x82", 4}, TypedCase{"abc", 0, "", 0},
                             TypedCase{"", 12, "", 0}, TypedCase{"é", 12, "\x82", 2},
                             TypedCase{"☺", 12, "\x01", 3}, TypedCase{"⌂", 12, "\x7F", 3},
                             TypedCase{"←", 12, "\x1B", 3}, TypedCase{"\u00A0", 12, "\xFF", 2},
                             TypedCase{"ß½░╬■", 12, "\xE1\xAB\xB0\xCE\xFE", 13}, TypedCase{"€", 12, "?", 3},
                             TypedCase{"😀x", 12, "?x", 5}, TypedCase{"ł", 12, "?", 2}));

INSTANTIATE_TEST_SUITE_P(Controls, TypedUtf8,
                         ::testing::Values(TypedCase{"\x1B[2J", 12, "\x1B[2J", 4},
                                           TypedCase{"a\0b"s, 12, "a\0b"s, 3},
                                           TypedCase{"\x7F", 12, "\x7F", 1},
                                           TypedCase{"\a\t", 12, "\a\t", 2}));

INSTANTIATE_TEST_SUITE_P(
    BadBytes, TypedUtf8,
    ::testing::Values(TypedCase{"\xFF", 12, "?", 1}, TypedCase{"\x80", 12, "?", 1},
                      TypedCase{"ab\xE2\x82", 12, "ab??", 4},       // cut off at the end
                      TypedCase{"\xE2\x82x", 12, "??x", 3},         // cut off before a letter
                      TypedCase{"\xC3\xA9\xC3", 12, "\x82?", 3},    // a good character, then a lead
                      TypedCase{"\xC0\x80", 12, "??", 2},           // overlong NUL
                      TypedCase{"\xC1\xBF", 12, "??", 2},           // overlong DEL
                      TypedCase{"\xE0\x80\xAF", 12, "???", 3},      // overlong '/'
                      TypedCase{"\xF0\x8F\xBF\xBF", 12, "????", 4}, // overlong U+FFFF
                      TypedCase{"\xED\xA0\x80", 12, "???", 3},      // a surrogate
                      TypedCase{"\xF4\x90\x80\x80", 12, "????", 4}, // past U+10FFFF
                      TypedCase{"\xF5\x80\x80\x80", 12, "????", 4}, // no such lead
                      TypedCase{"\xFF\xFF\xFF"
                                "abc",
                                4, "???a", 4},                         // a bad byte is one character
                      TypedCase{"\xE2\x82\xAC\xE2\x82", 2, "??", 4})); // '€', then one bad byte

TEST(TypedUtf8, EscapeTypedIsListedAsItsArrow) {
    const PcTextRead read = utf8ToPcText("\x1B]52;c;eA==\a", 12);
    EXPECT_EQ(read.pcText, "\x1B]52;c;eA==\a");
    EXPECT_EQ(pcTextToUtf8(read.pcText), "←]52;c;eA==•");
}

// Every Unicode scalar value is one character: its code-page byte where the page has it, '?' otherwise.
TEST(TypedUtf8, EveryCharacterIsOneCharacter) {
    std::map<char32_t, char> pcByteOf;
    for (int byte = 1; byte < 256; ++byte) {
        const std::string listed = pcTextToUtf8(std::string(1, static_cast<char>(byte)));
        // The listed form decoded by hand: a table character is below U+10000.
        char32_t c = 0;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const auto b = static_cast<uint8_t>(listed[i]);
            c = i == 0 ? (listed.size() == 1 ? b : b & (0xFF >> (listed.size() + 1))) : (c << 6) | (b & 0x3F);
        }
        pcByteOf[c] = static_cast<char>(byte);
    }
    int found = 0;
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string typed = rawUtf8(c, shortestLength(c));
        const PcTextRead read = utf8ToPcText(typed + "z", 1);
        const char expected = c < 0x80 ? static_cast<char>(c) : pcByteOf.count(c) ? pcByteOf[c] : '?';
        ASSERT_EQ(shown(read.pcText), shown(std::string(1, expected))) << "U+" << std::hex << uint32_t(c);
        ASSERT_EQ(read.bytesUsed, typed.size()) << "U+" << std::hex << uint32_t(c);
        found += c >= 0x80 && expected != '?' ? 1 : 0;
    }
    EXPECT_EQ(found, 128 + 32) << "the upper half, the glyphs of 0x01-0x1F and the one of 0x7F";
}

// The forms UTF-8 forbids are a '?' for each of their bytes: surrogates, code points past U+10FFFF and
// every longer form of a character than its shortest.
TEST(TypedUtf8, ForbiddenFormsAreOneUnknownPerByte) {
    const auto expectAllUnknown = [](const std::string& typed) {
        const PcTextRead read = utf8ToPcText(typed, 12);
        ASSERT_EQ(read.pcText, std::string(typed.size(), '?')) << shown(typed);
        ASSERT_EQ(read.bytesUsed, typed.size()) << shown(typed);
    };
    for (char32_t c = 0xD800; c <= 0xDFFF; c += 0x3F) {
        expectAllUnknown(rawUtf8(c, 3));
    }
    for (char32_t c = 0x110000; c < 0x200000; c += 0x1001) {
        expectAllUnknown(rawUtf8(c, 4));
    }
    for (char32_t c = 0; c < 0x10000; c += 0x7F) {
        for (int length = shortestLength(c) + 1; length <= 4; ++length) {
            expectAllUnknown(rawUtf8(c, length));
        }
    }
}

// ---- Listed on a UTF-8 terminal ----------------------------------------------------------------

struct ListedCase {
    std::string pcText;
    std::string utf8;
};

std::ostream& operator<<(std::ostream& out, const ListedCase& c) {
    return out << "[" << shown(c.pcText) << "]";
}

class ListedUtf8 : public ::testing::TestWithParam<ListedCase> {};

TEST_P(ListedUtf8, ShowsTheCodePageCharacters) {
    EXPECT_EQ(pcTextToUtf8(GetParam().pcText), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ListedUtf8,
    ::testing::Values(ListedCase{"N\\A", "N\\A"}, ListedCase{"Zo\x89 \x8Fngstr\x94m", "Zoë Ångström"},
                      ListedCase{"\x82", "é"}, ListedCase{"\x01", "☺"}, ListedCase{"\x7F", "⌂"},
                      ListedCase{"\x1B[2J", "←[2J"}, ListedCase{"\x07\x08\x09\x0A\x0D", "•◘○◙♪"},
                      ListedCase{"a\0b"s, "a b"}, ListedCase{"\x9B\x9E\x9F", "¢₧ƒ"},
                      ListedCase{"\xE0\xE1\xE6\xFC\xFE\xFF", "αßµⁿ■\u00A0"}, ListedCase{"", ""}));

TEST(ListedUtf8, GlyphsOfTheControlBytes) {
    std::string controls;
    for (int byte = 1; byte < 0x20; ++byte) {
        controls += static_cast<char>(byte);
    }
    EXPECT_EQ(pcTextToUtf8(controls + "\x7F"), "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
}

TEST(ListedUtf8, UpperHalf) {
    std::string upper;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        upper += static_cast<char>(byte);
    }
    EXPECT_EQ(pcTextToUtf8(upper), "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                   "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                   "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                   "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

// Bytes 0x01-0xFF listed and typed back are the same bytes; 0x00 comes back as the blank it shows as.
TEST(ListedUtf8, EveryByteComesBackFromItsListing) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string listed = pcTextToUtf8(all);
    const PcTextRead read = utf8ToPcText(listed, all.size());
    EXPECT_EQ(shown(read.pcText), shown(all));
    EXPECT_EQ(read.bytesUsed, listed.size());
    EXPECT_EQ(utf8ToPcText(pcTextToUtf8("\0"s), 1).pcText, " ");
}

// Whatever bytes a file holds, the listing holds no control byte, and it is the same characters again.
TEST(ListedUtf8, NoControlByteFromAnyBytes) {
    std::mt19937 random(437);
    std::uniform_int_distribution<int> length(0, 300);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int run = 0; run < 2000; ++run) {
        std::string bytes(static_cast<std::size_t>(length(random)), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(byte(random));
        }
        const std::string listed = pcTextToUtf8(bytes);
        for (const char c : listed) {
            ASSERT_TRUE(static_cast<uint8_t>(c) >= 0x20 && c != 0x7F)
                << shown(bytes) << " -> " << shown(listed);
        }
        std::string blanked = bytes;
        for (char& c : blanked) {
            c = c == '\0' ? ' ' : c;
        }
        ASSERT_EQ(shown(utf8ToPcText(listed, bytes.size()).pcText), shown(blanked));
    }
}

// ---- A terminal that is not UTF-8 --------------------------------------------------------------

TEST(AsciiTerminal, ListsPrintableAsciiAndQuestionMarks) {
    EXPECT_EQ(pcTextToAscii("N\\A"), "N\\A");
    EXPECT_EQ(pcTextToAscii("Zo\x89 \x8Fngstr\x94m"), "Zo? ?ngstr?m");
    EXPECT_EQ(pcTextToAscii("\x1B[2J\a"), "?[2J?");
    EXPECT_EQ(pcTextToAscii("a\0b\x7F~ "s), "a b?~ ");
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string listed = pcTextToAscii(all);
    ASSERT_EQ(listed.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
        const char expected = byte == 0 ? ' ' : byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
        EXPECT_EQ(listed[static_cast<std::size_t>(byte)], expected) << "byte " << byte;
    }
}

TEST(AsciiTerminal, TypesAsciiAndQuestionMarks) {
    const PcTextRead accented = asciiToPcText("Zo\xC3\xAB", 12);
    EXPECT_EQ(accented.pcText, "Zo??");
    EXPECT_EQ(accented.bytesUsed, 4u);
    const PcTextRead cut = asciiToPcText("abcdef\xFF", 3);
    EXPECT_EQ(cut.pcText, "abc");
    EXPECT_EQ(cut.bytesUsed, 3u);
    const PcTextRead controls = asciiToPcText("\x1B\0\x7F\x80"s, 12);
    EXPECT_EQ(shown(controls.pcText), shown("\x1B\0\x7F?"s));
    EXPECT_EQ(controls.bytesUsed, 4u);
    EXPECT_EQ(asciiToPcText("", 12).bytesUsed, 0u);
}

} // namespace
