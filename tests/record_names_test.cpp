// Names are characters: the record file keeps one code-page-437 byte each, the terminal speaks UTF-8.
// Typed names are stored as the PC's characters and cut at 12 characters, never inside one; listed, every
// byte of the file shows as its character, so the columns line up and no control reaches the terminal.
#include <gtest/gtest.h>

#include <string>

#include "record_test_support.h"

namespace recordtest {
namespace {

using RecordNames = RecordFolderTest;

// Entry 1 of the table that the steps appended last.
std::string storedFirstName() {
    const Bytes file = readRecordFileBytes();
    const std::size_t last = file.size() - 1813;
    return std::string(file.begin() + static_cast<long>(last) + 1,
                       file.begin() + static_cast<long>(last + 1 + file[last]));
}

// The row of entry 1 in the listing.
std::string firstRow(const std::string& transcript) {
    const std::size_t at = transcript.find("\n 1 ");
    return transcript.substr(at + 1, transcript.find('\n', at + 1) - at - 1);
}

struct TypedCase {
    const char* label;
    std::string typed;  // UTF-8 as the terminal hands it over
    std::string stored; // code-page-437 bytes in the file
    std::string listed; // the row of entry 1
    bool utf8Locale = true;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.label; }

const TypedCase typedCases[] = {
    {"Ascii", "Ann", "Ann", " 1          Ann    3     500"},
    // Exactly 12 characters, 15 bytes of UTF-8: nothing is cut, and the row is as wide as any.
    {"AccentsFillTheField", "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", "Zo\x89 \x8Fngstr\x94m",
     " 1 Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m    3     500"},
    // The cut counts characters: the 13th, an accented one, goes whole.
    {"CutAtTwelveCharacters",
     "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3"
     "\xA9",
     std::string(12, '\x82'),
     " 1 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9    "
     "3     500"},
    {"OutsideTheCodePage",
     "\xE2\x82\xAC"
     "5",
     "?5", " 1           ?5    3     500"},
    {"BadUtf8",
     "A\xFF\x80"
     "B",
     "A??B", " 1         A??B    3     500"},
    // ESC typed at the prompt is stored as the PC's byte 27 and listed as its glyph, an arrow.
    {"EscapeTyped", "\x1B[2J", std::string("\x1B[2J"), " 1         \xE2\x86\x90[2J    3     500"},
    {"NotAUtf8Locale", "Zo\xC3\xAB", "Zo??", " 1         Zo??    3     500", false},
};

class TypedName : public RecordFolderTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedName, IsStoredAsThePcCharactersAndListedAsTheTerminals) {
    const TypedCase& c = GetParam();
    ScriptedBackend backend;
    backend.setConsoleUtf8(c.utf8Locale);
    backend.queueLine(c.typed);
    ASSERT_EQ(runScripted(backend, [] { recordSteps('3', 500); }), -1) << backend.transcript();
    EXPECT_EQ(storedFirstName(), c.stored);
    EXPECT_EQ(firstRow(backend.transcript()), c.listed);
}

INSTANTIATE_TEST_SUITE_P(RecordNames, TypedName, ::testing::ValuesIn(typedCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Names and levels in a file made to drive a terminal (title, clipboard, clear, bell, NUL and 0xFF):
// listed, they are the PC's glyphs, and the listing holds no control byte but its line ends.
TEST_F(RecordNames, ControlBytesFromTheFileNeverReachTheTerminal) {
    Table hostile = freshTable();
    hostile.names[0] = "\x1B]0;owned\x07";
    hostile.names[1] = "\x1B]52;c;cHduZWQ=\x07";
    hostile.names[2] = "\x1B[2J\x1B[H";
    hostile.names[3] = std::string("a\0b", 3);
    hostile.names[4] = "\xFF\x9B"
                       "31m";
    hostile.levels = std::string("4444\x1B\x07\x7F", 7);
    writeRecordFileBytes(handRecord(hostile));

    ScriptedBackend backend;
    backend.queueLine("Zed"); // level 1 goes above the first level below it: byte 27, place 5
    ASSERT_EQ(runScripted(backend, [] { recordSteps('1', 500); }), -1) << backend.transcript();
    const std::string& listing = backend.transcript();
    for (const char c : listing) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << "byte " << int(byte) << " in\n"
                                                                    << listing;
    }
    EXPECT_NE(listing.find(" 3 " + std::string(5, ' ') + "\xE2\x86\x90[2J\xE2\x86\x90[H    4       0\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" 4          a b    4       0\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 5          Zed    1     500\n"), std::string::npos) << listing;
    // CP437 0xFF is a no-break space, 0x9B the cent sign; the level byte 27 an arrow, 7 a bullet.
    EXPECT_NE(listing.find(" 6        \xC2\xA0\xC2\xA2"
                           "31m    \xE2\x86\x90       0\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find(" 7          N\\A    \xE2\x80\xA2       0\n"), std::string::npos) << listing;
}

} // namespace
} // namespace recordtest
