// The replay file's lines and the reader's rules: each item written and read back, each malformed line
// refused with its reason, and absurd files refused at their first bad line.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "backends/replay/replay_format.h"

namespace {

// The round trip is judged by text: an item is written, read back and written again, and the two
// lines must match. That alone would pass for any wording the writer and reader share, so the
// literal lines after the loop pin the wording itself.
TEST(ReplayFormatTest, ReadsBackEveryItemItWrites) {
    // The values sit at the edges of the format: counts and times of zero and at their limits,
    // code 255, a year of two digits, bytes that are not valid UTF-8, and an empty line beside
    // std::nullopt, which is the end of the input and must not turn into an empty text.
    const ReplayItem items[] = {
        VersionItem{"1.1"},
        DateItem{{2022, 3, 7, 1}},
        DateItem{{22, 12, 31, 0}},
        TimeItem{{9, 5, 0, 7}},
        LineItem{true, "Y"},
        LineItem{true, ""},
        LineItem{false, std::nullopt},
        LineItem{false, "Zoë \"the\" \\ace\x1b[2J\x01"},
        LineItem{false, std::string("\xff\xc3", 2)},
        KeyItem{KeyTaken::atTest, 1834, 'b', 12480},
        KeyItem{KeyTaken::atRead, 0, 0, 0},
        KeyItem{KeyTaken::atTest, mostKeyCalls, 255, longestRunMs},
        LossItem{LossMoment::pause, 77},
        LossItem{GameCall::consoleWrite, 3},
        EndingItem{RunEndCause::endRequested, GameCall::keyTest, 11, 143, 5230, ""},
        EndingItem{RunEndCause::endRequested, GameCall::consoleLine, 6, 129, 0, "Zoë \"Q\" \x1b"},
        EndingItem{RunEndCause::interrupted, GameCall::openScreen, 0, 130, longestRunMs, " two  spaces "},
        FlightItem{FlightEnd::landed, 312, true},
        FlightItem{FlightEnd::landed, 100, false},
        FlightItem{FlightEnd::crashed, -5, false},
        FlightItem{FlightEnd::midAir, 540, false},
        EndItem{0, true, 5123, 12},
    };
    for (const ReplayItem& item : items) {
        const std::string line = formatReplayItem(item);
        SCOPED_TRACE(line);
        // A text may hold escapes and other control bytes, but its line must not. The cast matters
        // for texts like "Zoë": where char is signed, bytes from 0x80 up are negative and would
        // fail the comparison.
        for (const char c : line) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << "a control byte in the line";
        }
        const std::variant<ReplayItem, std::string> parsed = parseReplayLine(line);
        // Index 0 is the item and index 1 the reason for a refusal. The assertion has to come
        // before std::get<0>, which throws if the line was refused; the reason in the message is
        // fetched only when the check fails.
        ASSERT_EQ(parsed.index(), 0u) << std::get<1>(parsed);
        EXPECT_EQ(formatReplayItem(std::get<0>(parsed)), line);
    }
    // Only the quote, the backslash and the control byte become \xHH, while ë stays as it is. With
    // inner quotes written as \x22, a bare quote can only open or close the text.
    EXPECT_EQ(formatReplayItem(LineItem{false, "Zoë \"x\\\x01"}), "line \"Zoë \\x22x\\x5c\\x01\"");
    EXPECT_EQ(formatReplayItem(KeyItem{KeyTaken::atTest, 1834, 'b', 12480}),
              "key test 1834 code 98 ms 12480");
    EXPECT_EQ(
        formatReplayItem(EndingItem{RunEndCause::endRequested, GameCall::consoleLine, 6, 129, 61200, "Ann"}),
        "ending request line 6 code 129 ms 61200 typed \"Ann\"");
    // With nothing typed, the "typed" part is left out altogether, unlike the ending above, which
    // carries "Ann".
    EXPECT_EQ(formatReplayItem(EndingItem{RunEndCause::interrupted, GameCall::pause, 40, 130, 9, ""}),
              "ending interrupt pause 40 code 130 ms 9");
    EXPECT_EQ(formatReplayItem(EndItem{0, true, 5123, 12}),
              "end code 0 mission succeeded tests 5123 reads 12");
}

// Here a single line goes to the parser, with no file around it, so rules that depend on earlier
// lines are left to the next test.
TEST(ReplayFormatTest, RefusesMalformedLinesWithTheirReason) {
    struct BadLine {
        std::string_view line;
        std::string_view reason; // a part of it
    };
    // Several numbers are one past a limit: count 1000001, code 256, 1000000001 ms. Others break
    // the form: a doubled space, hexadecimal digits, a keyword in capitals, a missing field. In
    // the line with \xC4\x8F, the quoted item keeps the 19 letters and drops both bytes of the
    // character.
    const BadLine cases[] = {
        {"", "unknown item"},
        {"jump 3", "unknown item 'jump'"},
        // An item quoted in the reason is cut before a character, never inside one: the reason stays UTF-8.
        {"aaaaaaaaaaaaaaaaaaa\xC4\x8F 1", "unknown item 'aaaaaaaaaaaaaaaaaaa'"},
        {"KEY test 1 code 2 ms 3", "unknown item"},
        {"key test 1 code 2", "key reads"},
        {"key hold 1 code 2 ms 3", "key reads"},
        {"key test -1 code 2 ms 3", "whole number up to"},
        {"key test 1000001 code 2 ms 3", "whole number up to"},
        {"key test 99999999999999999999999 code 2 ms 3", "whole number up to"},
        {"key test 1 code 256 ms 3", "0 to 255"},
        {"key test 1 code 2 ms 1000000001", "milliseconds"},
        {"key test 1 code 0x10 ms 3", "0 to 255"},
        {"key test  1 code 2 ms 3", "key reads"},
        {"answer Y", "double quotes"},
        {"answer \"Y", "double quotes"},
        {"answer \"a\"b\"", "\\x22"},
        {"line \"\\n\"", "\\xHH"},
        {"line \"\\x4\"", "\\xHH"},
        {"line \"\\xg0\"", "\\xHH"},
        {"date 2022-13-07 1", "YYYY-MM-DD"},
        {"date 2022-03-07", "YYYY-MM-DD"},
        {"date 2022-03-07 7", "YYYY-MM-DD"},
        {"time 24:00:00.00", "HH:MM:SS.hh"},
        {"time 12:00:00", "HH:MM:SS.hh"},
        {"lost window 3", "lost test|read|pause"},
        {"lost test", "lost test|read|pause"},
        {"ending request test 11", "an ending reads"},
        {"ending request test 11 code 143", "an ending reads"},
        {"ending signal test 11 code 143 ms 0", "an ending reads"},
        {"ending request key 11 code 143 ms 0", "an ending reads"},
        {"ending request test 11 code 143 ms 0 name \"Ann\"", "an ending reads"},
        {"ending request line 1 code 129 ms 0 typed", "an ending reads"},
        {"ending request line 1 code 129 ms 0 typed Ann", "double quotes"},
        {"ending request line 1 code 129 ms 0 typed \"a\"b\"", "\\x22"},
        {"ending request test 1000001 code 143 ms 0", "whole number up to"},
        {"ending request test 11 code 256 ms 0", "0 to 255"},
        {"ending request test 11 code 143 ms 1000000001", "milliseconds"},
        {"flight landed fuel 3", "flight reads"},
        {"flight crashed fuel 3 take-off", "flight reads"},
        {"flight hovered fuel 3", "flight reads"},
        {"flight landed fuel many take-off", "litres"},
        {"end code 0 mission succeeded", "end reads"},
        {"end code 300 mission failed tests 1 reads 1", "0 to 255"},
        {"version 1.1", "double quotes"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const std::variant<ReplayItem, std::string> parsed = parseReplayLine(c.line);
        // A line that is wrongly accepted ends the whole test here, because std::get<1> below
        // would throw on an item.
        ASSERT_EQ(parsed.index(), 1u);
        EXPECT_NE(std::get<1>(parsed).find(c.reason), std::string::npos) << std::get<1>(parsed);
    }
}

const std::string head = "glimmerquake replay 1\nversion \"1.1\"\n";

TEST(ReplayFormatTest, RefusesABadFileAtItsFirstBadLine) {
    struct BadFile {
        std::string bytes;
        // Counted from 1. A line that is missing is reported at the place where it should have
        // stood: an empty file fails at 1, and a file with only the first line at 2.
        uint64_t line;
        std::string_view reason;
    };
    const BadFile cases[] = {
        {"", 1, "empty file"},
        {"glimmerquake replay 2\n", 1, "starts with the line"},
        {"\x89PNG\r\n\x1a\n", 1, "no text"},
        {"glimmerquake replay 1\n", 2, "names no version"},
        {"glimmerquake replay 1\nanswer \"Y\"\n", 2, "version comes first"},
        {head + "version \"1.2\"\n", 3, "named twice"},
        {head + "# a comment\n\nanswer \"Y\nN\"\n", 5, "double quotes"},
        {head + "answer \"Y\x01\"\n", 3, "no text (0x01)"},
        {head + "answer \"\xc3\x28\"\n", 3, "no text (0xc3)"},
        {head + "answer \"Y\"\r\nanswer \"\x7f\"\n", 4, "no text (0x7f)"},
        {head + "key test 5 code 98 ms 0\nkey test 5 code 98 ms 0\n", 4, "must rise"},
        {head + "key read 5 code 98 ms 0\nkey read 4 code 98 ms 0\n", 4, "must rise"},
        {head + "key test 5 code 98 ms 10\nkey read 0 code 98 ms 9\n", 4, "not be earlier"},
        {head + "lost test 1\nlost pause 2\n", 4, "only once"},
        {head + "ending request test 1 code 143 ms 0\nending interrupt pause 2 code 130 ms 0\n", 4,
         "only once"},
        {head + "ending request test 1 code 143 ms 0\nlost pause 2\n", 4, "after the run was ended"},
        {head + "end code 0 mission failed tests 0 reads 0\nanswer \"Y\"\n", 4, "nothing may follow"},
        {head + std::string(5000, 'x') + "\n", 3, "at most 4096 bytes"},
    };
    for (const BadFile& c : cases) {
        // Cut to 80 bytes so that the case with 5000 letters does not flood the failure message.
        SCOPED_TRACE(c.bytes.substr(0, 80));
        const std::variant<Replay, ReplayError> read = readReplay(c.bytes);
        ASSERT_EQ(read.index(), 1u);
        const ReplayError& error = std::get<ReplayError>(read);
        EXPECT_EQ(error.line, c.line) << error.message;
        EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
        // The message must stay on one line, even when the fault lies in bytes taken from the
        // file.
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
    }
}

TEST(ReplayFormatTest, StopsReadingAFileOfTooManyLinesAtTheLimit) {
    ReplayReader reader;
    ASSERT_TRUE(reader.feed(head));
    // One piece holds 4096 empty lines, which reaches the limit quickly and shows that blank lines
    // count towards it.
    const std::string blankLines(4096, '\n');
    // Starts at 2 for the lines of the head, then grows only by pieces the reader accepted: 2,
    // 4098, 8194 and so on.
    uint64_t fed = 2;
    while (reader.feed(blankLines)) {
        fed += blankLines.size();
        // Without this bound, a reader that never refused would keep the loop running forever.
        ASSERT_LE(fed, mostReplayLines) << "the reader went on past its limit";
    }
    const std::variant<Replay, ReplayError> read = reader.finish();
    ASSERT_EQ(read.index(), 1u);
    // The limit is passed somewhere inside a piece, yet the error names the exact first line too
    // many, not the start or end of the piece.
    EXPECT_EQ(std::get<ReplayError>(read).line, mostReplayLines + 1);
}

TEST(ReplayFormatTest, SortsAWholeReplayIntoWhatEachCallOfTheGameTakes) {
    // The last line has no newline and must still be read. Keys, flights and lines are mixed on
    // purpose, since each kind goes to a list of its own in file order.
    const std::variant<Replay, ReplayError> read =
        readReplay(head + "date 2022-03-07 1\ntime 12:00:00.00\nanswer \"Y\"\nkey test 3 code 98 ms 40\n"
                          "flight crashed fuel 0\nkey read 1 code 13 ms 90\nline \"Ann\"\nline end-of-input\n"
                          "end code 100 mission failed tests 9 reads 2");
    ASSERT_EQ(read.index(), 0u) << std::get<ReplayError>(read).message;
    const Replay& replay = std::get<Replay>(read);
    EXPECT_EQ(replay.version, "1.1");
    ASSERT_EQ(replay.keys.size(), 2u);
    EXPECT_EQ(replay.keys[1].taken, KeyTaken::atRead);
    EXPECT_EQ(replay.keys[1].code, 13);
    // Setup answers and console lines share one list: "Y", "Ann" and the end of the input. The
    // setupAnswer flag tells the first kind from the second.
    ASSERT_EQ(replay.lines.size(), 3u);
    EXPECT_TRUE(replay.lines[0].setupAnswer);
    EXPECT_FALSE(replay.lines[2].text.has_value());
    ASSERT_EQ(replay.flights.size(), 1u);
    ASSERT_TRUE(replay.end.has_value());
    EXPECT_EQ(*replay.end, (EndItem{100, false, 9, 2}));
}

} // namespace
