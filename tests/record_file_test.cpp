// The record file "quarvel.dat": its byte layout, how it is created, read and appended to, and how
// every failing file operation ends the program while the file stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <sys/resource.h>

#include "record_test_support.h"

namespace recordtest {
namespace {

using RecordFile_ = RecordFolderTest;

const Table older{{"Old1", "Old2", "Old3", "Old4", "Old5", "Old6", "Old7"}, "4433221", {7, 6, 5, 4, 3, 2, 1}};
const Table current{
    {"Vera", "Ivan", "Mo", "N\\A", "N\\A", "N\\A", "N\\A"}, "4320000", {1500, 500, -3, 0, 0, 0, 0}};

// Entries 1 to k fresh, the rest as `rest` holds them.
Table freshUpTo(int k, const Table& rest) {
    Table table = rest;
    const Table fresh = freshTable();
    for (int i = 0; i < k; ++i) {
        table.names[i] = fresh.names[i];
        table.levels[i] = fresh.levels[i];
        table.speeds[i] = fresh.speeds[i];
    }
    return table;
}

bool endsWithRuntimeError(const std::string& transcript, int code) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", code);
    const std::regex line(std::string("(^|\n)Runtime error ") + number +
                          " at (records|flow)/[a-z_]+\\.cpp:[0-9]+\\.\n$");
    return std::regex_search(transcript, line);
}

// ---- Creating -------------------------------------------------------------------------------

// Record k has entries 1 to k fresh and, below them, what the table held before.
TEST_F(RecordFile_, CreateWritesSevenRecordsEachWithOneMoreFreshEntry) {
    RecordTable = toValues(older);
    ScriptedBackend backend;
    EXPECT_EQ(runScripted(backend, [] { createRecordFile(); }), -1);

    Bytes expected;
    for (int k = 1; k <= 7; ++k) {
        expected = concat({expected, handRecord(freshUpTo(k, older))});
    }
    const Bytes written = readRecordFileBytes();
    EXPECT_EQ(written.size(), 12691u);
    EXPECT_TRUE(sameBytes(written, expected));
    EXPECT_EQ(RecordTable, toValues(freshTable()));
    EXPECT_EQ(backend.transcript(), "");
}

// With the table fresh in memory, as at the program's start, all seven records are the fresh table;
// a second creation truncates the file first and gives the same bytes again.
TEST_F(RecordFile_, CreateFromAFreshTableIsSevenFreshRecordsAndTruncates) {
    writeRecordFileBytes(
        concat({handRecord(older), handRecord(older), handRecord(older), handRecord(older), handRecord(older),
                handRecord(older), handRecord(older), handRecord(older), Bytes(5, 0xEE)}));
    ScriptedBackend backend;
    EXPECT_EQ(runScripted(backend, [] { createRecordFile(); }), -1);
    const Bytes fresh = handRecord(freshTable());
    const Bytes sevenFresh = concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh});
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), sevenFresh));
    ScriptedBackend again;
    EXPECT_EQ(runScripted(again, [] { createRecordFile(); }), -1);
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), sevenFresh));
}

// A name of 255 characters fills its slot to the last byte, and reads back whole next to its neighbours.
TEST_F(RecordFile_, LongestNameFillsItsSlotAndRoundTrips) {
    Table table = current;
    table.names[0] = std::string(255, 'L');
    table.names[6] = std::string(255, '\xF3');
    const Bytes hand = handRecord(table);
    const RecordBytes encoded = encodeRecordTable(toValues(table));
    EXPECT_TRUE(std::equal(hand.begin(), hand.end(), encoded.begin()));
    EXPECT_EQ(decodeRecordTable(encoded), toValues(table));
}

// ---- Reading and appending ------------------------------------------------------------------

// A file of earlier states and the current table, laid out by hand: the steps read on to the last
// record, rank the new entry, list the table and append a record equal to one laid out by hand.
TEST_F(RecordFile_, HandMadeFileIsReadRankedListedAndAppended) {
    const Bytes before = concat({handRecord(freshTable()), handRecord(older), handRecord(current)});
    writeRecordFileBytes(before);

    ScriptedBackend backend;
    backend.queueLine("Ann");
    EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 1234); }), -1) << backend.transcript();

    const Table after{
        {"Vera", "Ivan", "Ann", "Mo", "N\\A", "N\\A", "N\\A"}, "4332000", {1500, 500, 1234, -3, 0, 0, 0}};
    EXPECT_EQ(backend.transcript(), namePrompt("Ann") + listingHead +
                                        " 1         Vera    4    1500\n"
                                        " 2         Ivan    3     500\n"
                                        " 3          Ann    3    1234\n"
                                        " 4           Mo    2      -3\n"
                                        " 5          N\\A    0       0\n"
                                        " 6          N\\A    0       0\n"
                                        " 7          N\\A    0       0\n");
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({before, handRecord(after)})));
}

// A file shorter than one record holds no table: it reads as a fresh one, whatever the table in memory
// held, and the append cuts the torn bytes away first, so the file is whole again.
TEST_F(RecordFile_, FileShorterThanOneRecordReadsAsAFreshTable) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{1812}}) {
        writeRecordFileBytes(Bytes(length, 0x41));
        RecordTable = toValues(current);
        ScriptedBackend backend;
        backend.queueLine("Ann");
        EXPECT_EQ(runScripted(backend, [] { recordSteps('1', 500); }), -1) << backend.transcript();
        const Table after = withNewEntry(freshTable(), 1, "Ann", '1', 500);
        EXPECT_TRUE(sameBytes(readRecordFileBytes(), handRecord(after)))
            << "a file of " << length << " bytes";
    }
}

// A torn last record (a write cut off by a crash, or one stray byte) is not the table: the last whole
// record is, and the append cuts the torn one away before it writes.
TEST_F(RecordFile_, TornTailIsCutAwayAndTheLastWholeRecordIsTheTable) {
    for (const std::size_t torn : {std::size_t{1}, std::size_t{100}, std::size_t{1812}}) {
        const Bytes whole = concat({handRecord(older), handRecord(current)});
        Bytes before = whole;
        const Bytes stray = handRecord(freshTable());
        before.insert(before.end(), stray.begin(), stray.begin() + static_cast<long>(torn));
        writeRecordFileBytes(before);

        ScriptedBackend backend;
        backend.queueLine("Ann");
        EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 1234); }), -1) << backend.transcript();
        const Table after{
            {"Vera", "Ivan", "Ann", "Mo", "N\\A", "N\\A", "N\\A"}, "4332000", {1500, 500, 1234, -3, 0, 0, 0}};
        EXPECT_NE(backend.transcript().find(" 3          Ann    3    1234\n"), std::string::npos)
            << backend.transcript();
        EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({whole, handRecord(after)})))
            << "a torn record of " << torn << " bytes";
    }
}

// A tail that cannot be cut away ends the run with its code after the name prompt; the file is as it was.
TEST_F(RecordFile_, TailThatCannotBeCutIsError101AndTheFileStaysAsItWas) {
    Bytes before = concat({handRecord(freshTable()), handRecord(current)});
    before.push_back(7);
    writeRecordFileBytes(before);
    ScriptedBackend backend;
    backend.queueLine("Ann");
    backend.fileFaults().inject(FileOperation::cut, 1, {EIO, -1});
    EXPECT_EQ(runScripted(backend, [] { recordSteps('2', 500); }), 101);
    EXPECT_TRUE(endsWithRuntimeError(backend.transcript(), 101)) << backend.transcript();
    EXPECT_NE(backend.transcript().find(namePrompt("Ann")), std::string::npos);
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), before));
}

// The table is read by its position: the history before the last record is never read, however long.
TEST_F(RecordFile_, OnlyTheLastWholeRecordIsRead) {
    Bytes before = concat({handRecord(older), handRecord(older), handRecord(older), handRecord(current)});
    before.resize(before.size() + 900, 0xEE);
    writeRecordFileBytes(before);
    ScriptedBackend backend;
    backend.queueLine("Ann");
    // A fault on the second read hits the read of the appending step: the opening step read once.
    backend.fileFaults().inject(FileOperation::read, 2, {EIO, -1});
    EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 1234); }), 100);
    EXPECT_NE(backend.transcript().find(namePrompt("Ann")), std::string::npos) << backend.transcript();
}

// ---- The guard ------------------------------------------------------------------------------

struct GuardCase {
    int16_t lastY;
    int16_t lastFuel;
};
void PrintTo(const GuardCase& c, std::ostream* out) {
    *out << "lastY " << c.lastY << ", lastFuel " << c.lastFuel;
}

class OpenGuard : public RecordFolderTest, public ::testing::WithParamInterface<GuardCase> {};

// Anything but the ground line with 149 litres or more opens nothing: even a missing file is no error.
TEST_P(OpenGuard, OffTheGroundLineOrShortOfFuelOpensNothing) {
    RecordTable = toValues(current);
    ScriptedBackend backend;
    const GuardCase c = GetParam();
    int handle = 0;
    EXPECT_EQ(runScripted(backend,
                          [c, &handle] {
                              RecordStepState steps;
                              openRecordFile(steps, c.lastY, c.lastFuel);
                              handle = steps.recordFile.handle;
                          }),
              -1)
        << backend.transcript();
    EXPECT_EQ(backend.transcript(), "");
    EXPECT_EQ(handle, -1);
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(RecordTable, toValues(current));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, OpenGuard,
                         ::testing::Values(GuardCase{431, 148}, GuardCase{430, 149}, GuardCase{432, 149},
                                           GuardCase{431, -1}, GuardCase{431, -32768},
                                           GuardCase{-32768, 3000}, GuardCase{431, 0}));

// Deliberate change: a first win in a folder without a record file makes the file as the level answer
// 0 does, then records the win: 8 records.
TEST_F(RecordFile_, MissingFileIsMadeFreshAndTheWinRecordedIntoIt) {
    ScriptedBackend backend;
    backend.queueLine("Ann");
    EXPECT_EQ(runScripted(backend, [] { recordSteps('2', 500); }), -1) << backend.transcript();
    const Table after = withNewEntry(freshTable(), 1, "Ann", '2', 500);
    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh, handRecord(after)})));
    EXPECT_NE(backend.transcript().find(" 1          Ann    2     500\n"), std::string::npos);
}

// ---- Faults, one operation at a time --------------------------------------------------------

enum class Steps : uint8_t { create, rankAndAppend, noPlace };

struct FaultCase {
    const char* label;
    Steps steps;
    FileOperation op;
    int occurrence;
    FileFault fault;
    int code;
    bool namePromptShown;
};

// The file holds two records of older states and the current table of seven 4s or a ranked table.
const FaultCase faultCases[] = {
    {"CreateNotADirectory", Steps::create, FileOperation::create, 1, {ENOTDIR, -1}, 3, false},
    {"CreateAccessDenied", Steps::create, FileOperation::create, 1, {EACCES, -1}, 5, false},
    {"OpenTooManyFiles", Steps::rankAndAppend, FileOperation::open, 1, {EMFILE, -1}, 4, false},
    {"OpenFolderGone", Steps::rankAndAppend, FileOperation::open, 1, {ENOENT, -1}, 2, false},
    {"ReadingLockFails", Steps::rankAndAppend, FileOperation::lock, 1, {ENOLCK, -1}, 162, false},
    {"LengthAccessDenied", Steps::rankAndAppend, FileOperation::length, 1, {EACCES, -1}, 5, false},
    {"ReadNotPermitted", Steps::rankAndAppend, FileOperation::read, 1, {EPERM, -1}, 5, false},
    {"ReadShort", Steps::rankAndAppend, FileOperation::read, 1, {0, 1812}, 100, false},
    {"AppendingLockFails", Steps::rankAndAppend, FileOperation::lock, 2, {ENOLCK, -1}, 162, true},
    {"LengthAgainFails", Steps::rankAndAppend, FileOperation::length, 2, {EIO, -1}, 162, true},
    {"ReadAgainFails", Steps::rankAndAppend, FileOperation::read, 2, {EIO, -1}, 100, true},
    {"WriteDiskFull", Steps::rankAndAppend, FileOperation::write, 1, {ENOSPC, -1}, 101, true},
    {"WriteTooBig", Steps::rankAndAppend, FileOperation::write, 1, {EFBIG, -1}, 101, true},
    {"WriteCutShort", Steps::rankAndAppend, FileOperation::write, 1, {0, 700}, 101, true},
    {"WriteNothing", Steps::rankAndAppend, FileOperation::write, 1, {0, 0}, 101, true},
    {"CloseQuotaAfterNoPlace", Steps::noPlace, FileOperation::close, 1, {EDQUOT, -1}, 101, false},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.label; }

class FileFaults : public RecordFolderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileFaults, EndWithTheirCodeAndLeaveTheFileAsItWas) {
    const FaultCase& c = GetParam();
    const Table fours{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4444444", {1, 2, 3, 4, 5, 6, 7}};
    const Bytes before = concat({handRecord(freshTable()), handRecord(older),
                                 handRecord(c.steps == Steps::noPlace ? fours : current)});
    writeRecordFileBytes(before);

    ScriptedBackend backend;
    backend.queueLine("Ann");
    backend.fileFaults().inject(c.op, c.occurrence, c.fault);
    const Steps steps = c.steps;
    const int code = runScripted(backend, [steps] {
        if (steps == Steps::create) {
            createRecordFile();
        } else {
            recordSteps('4', 500);
        }
    });

    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(endsWithRuntimeError(backend.transcript(), c.code)) << backend.transcript();
    const bool prompted = backend.transcript().find(" Please type in your name: Ann\n") != std::string::npos;
    EXPECT_EQ(prompted, c.namePromptShown) << backend.transcript();
    EXPECT_EQ(backend.transcript().find("NAME"), std::string::npos) << "no listing after a failure";
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), before));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, FileFaults, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A write that fails while a fresh file is written: the records written so far stay whole, the
// broken one is cut away.
TEST_F(RecordFile_, CreateCutShortKeepsOnlyWholeRecords) {
    ScriptedBackend backend;
    backend.fileFaults().inject(FileOperation::write, 4, FileFault{0, 1000});
    EXPECT_EQ(runScripted(backend, [] { createRecordFile(); }), 101);
    EXPECT_TRUE(endsWithRuntimeError(backend.transcript(), 101)) << backend.transcript();
    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), concat({fresh, fresh, fresh})));
}

// A real file-size limit, no injection: the limit lies inside the record to be appended, so the
// system takes part of it; the game reports 101 and the file is cut back to its earlier length.
TEST_F(RecordFile_, RealFileSizeLimitIsError101AndTheFileIsCutBack) {
    const Bytes before = concat({handRecord(freshTable()), handRecord(current)});
    writeRecordFileBytes(before);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const rlim_t limit = before.size() + 1000;
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) {
        GTEST_SKIP() << "the hard file-size limit is already below the test's";
    }
    rlimit tight = saved;
    tight.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);

    ScriptedBackend backend;
    backend.queueLine("Ann");
    const int code = runScripted(backend, [] { recordSteps('4', 500); });
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    EXPECT_EQ(code, 101);
    EXPECT_TRUE(endsWithRuntimeError(backend.transcript(), 101)) << backend.transcript();
    EXPECT_NE(backend.transcript().find(namePrompt("Ann")), std::string::npos);
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), before));
}

} // namespace
} // namespace recordtest
