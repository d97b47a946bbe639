// What the program's lines on standard error show of the text they quote: nothing that a terminal would
// take for a command, and every character a player can read as it was.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/standard_error.h"

namespace {

struct Shown {
    std::string_view text;
    std::string_view shown;
};

class PrintableTextTest : public testing::TestWithParam<Shown> {};

TEST_P(PrintableTextTest, ShowsControlsAndStrayBytesAsCodes) {
    EXPECT_EQ(printableText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTextTest,
    testing::Values(
        // Printable ASCII and whole UTF-8 characters stay as they are.
        Shown{"/home/ann/.local/share", "/home/ann/.local/share"},
        Shown{"Zoë's «folder» 月", "Zoë's «folder» 月"},
        Shown{"\xF0\x9F\x9A\x80 U+10FFFF \xF4\x8F\xBF\xBF", "\xF0\x9F\x9A\x80 U+10FFFF \xF4\x8F\xBF\xBF"},
        Shown{"\xC2\xA0 no-break space", "\xC2\xA0 no-break space"},
        // A title set, the clipboard written, a bell, a line end and a tab, DEL.
        Shown{"\x1B]0;PWNED\x07", "\\x1B]0;PWNED\\x07"},
        Shown{"\x1B]52;c;aGk=\x1B\\", "\\x1B]52;c;aGk=\\x1B\\"},
        Shown{"two\nlines\r\tand\x7F", "two\\x0Alines\\x0D\\x09and\\x7F"},
        Shown{std::string_view("\0", 1), "\\x00"},
        // C1 controls, as UTF-8 and as single bytes: a terminal may take either for CSI.
        Shown{"\xC2\x9B"
              "31m",
              "\\xC2\\x9B31m"},
        Shown{"\x9B"
              "31m",
              "\\x9B31m"},
        Shown{"\xC2\x85", "\\xC2\\x85"},
        // Bytes that are no UTF-8 character: stray continuations, a cut-off character, overlong forms,
        // surrogates, beyond U+10FFFF, bytes never used.
        Shown{"\x80\xBF", "\\x80\\xBF"}, Shown{"cut \xE6\x9C", "cut \\xE6\\x9C"},
        Shown{"\xC0\x9B\xC1\xBF", "\\xC0\\x9B\\xC1\\xBF"}, Shown{"\xE0\x80\x9B", "\\xE0\\x80\\x9B"},
        Shown{"\xED\xA0\x80", "\\xED\\xA0\\x80"}, Shown{"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        Shown{"\xFE\xFF", "\\xFE\\xFF"},
        // A character broken by a control keeps nothing of either unshown.
        Shown{"\xE6\x1B[2J", "\\xE6\\x1B[2J"}));

TEST(PrintableTextTest, NoByteOfAnyTextReachesTheTerminalAsAControl) {
    // Every pair of bytes, with a character either side, as a line would quote it.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char pair[] = {'a', static_cast<char>(first), static_cast<char>(second), 'z'};
            const std::string shown = printableText(std::string_view(pair, sizeof pair));
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto byte = static_cast<unsigned char>(shown[i]);
                ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "bytes " << first << " " << second;
                const bool c1 = byte == 0xC2 && i + 1 < shown.size() &&
                                static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                                static_cast<unsigned char>(shown[i + 1]) <= 0x9F;
                ASSERT_FALSE(c1) << "bytes " << first << " " << second;
            }
        }
    }
}

} // namespace
