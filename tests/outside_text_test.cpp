// Text from a file or from outside shown on the terminal (machine/console/outside_text): every byte and
// every pair of bytes, on a UTF-8 terminal and on a plain one, comes out without a control character and,
// for UTF-8, as well-formed UTF-8; what the record listing shows as a glyph shows as that glyph.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/console/outside_text.h"

namespace {

// The first fault of the text as a terminal would take it: a C0 or C1 control, DEL, or (for UTF-8) a
// byte that is no part of a well-formed character; empty when there is none.
std::string firstFault(const std::string& shown, bool utf8) {
    for (std::size_t at = 0; at < shown.size();) {
        const auto lead = static_cast<uint8_t>(shown[at]);
        if (lead < 0x20 || lead == 0x7F) {
            return "C0 control or DEL at " + std::to_string(at);
        }
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (!utf8) {
            return "a byte beyond ASCII at " + std::to_string(at);
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || at + length > shown.size()) {
            return "no UTF-8 character at " + std::to_string(at);
        }
        uint32_t codePoint = lead & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<uint8_t>(shown[at + i]);
            if ((next & 0xC0) != 0x80) {
                return "a broken UTF-8 character at " + std::to_string(at);
            }
            codePoint = codePoint << 6 | (next & 0x3F);
        }
        static constexpr uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < lowest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return "a malformed UTF-8 character at " + std::to_string(at);
        }
        if (codePoint >= 0x80 && codePoint <= 0x9F) {
            return "a C1 control at " + std::to_string(at);
        }
        at += length;
    }
    return {};
}

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += {'\\', 'x', digits[b >> 4], digits[b & 0x0F]};
    }
    return out;
}

TEST(OutsideTextTest, NoByteNorPairOfBytesReachesTheTerminalAsAControl) {
    for (const bool utf8 : {true, false}) {
        for (int first = 0; first < 256; ++first) {
            const std::string one(1, static_cast<char>(first));
            const std::string fault = firstFault(outsideTextShown(one, utf8), utf8);
            ASSERT_EQ(fault, "") << hex(one) << (utf8 ? " (UTF-8)" : " (plain)");
            for (int second = 0; second < 256; ++second) {
                const std::string two = one + static_cast<char>(second);
                const std::string shown = outsideTextShown(two, utf8);
                ASSERT_EQ(firstFault(shown, utf8), "")
                    << hex(two) << (utf8 ? " (UTF-8) shows as " : " (plain) shows as ") << hex(shown);
            }
        }
    }
}

TEST(OutsideTextTest, ShowsWhatTheRecordListingShows) {
    struct Case {
        std::string text;
        bool utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"Ann", true, "Ann"},
        {"Ann", false, "Ann"},
        {"Zo\xC3\xAB", true, "Zo\xC3\xAB"}, // ë, which code page 437 has
        {"Zo\xC3\xAB", false, "Zo??"},      // a plain terminal gets '?' beyond ASCII
        {"\xE2\x82\xAC", true, "?"},        // €, which it lacks
        {"a\x1B[2Jb", true, "a?[2Jb"},      // a control typed into a line
        {"a\x1B[2Jb", false, "a?[2Jb"},
        // "\x9D" "0;PWNED\x9C\x9B" "2J", written in octal so that no hex escape runs on into a digit.
        {"\2350;PWNED\234\2332J", true, "?0;PWNED??2J"}, // C1 bytes that are no UTF-8
        {"\2350;PWNED\234\2332J", false, "?0;PWNED??2J"},
        {"\302\2332J", true, "?2J"}, // U+009B as UTF-8, the C1 control sequence introducer
        {std::string("a\0b", 3), true, "a?b"},
        {"\x7F", true, "?"},
        {"\xE2\x8C\x82\xE2\x86\x90", true, "\xE2\x8C\x82\xE2\x86\x90"}, // ⌂ and ← typed as themselves
        {"\xED\xA0\x80", true, "???"},                                  // a surrogate is no character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outsideTextShown(c.text, c.utf8), c.shown)
            << hex(c.text) << (c.utf8 ? " (UTF-8)" : " (plain)");
    }
}

} // namespace
