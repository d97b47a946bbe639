// The test back end's own promises: keys by time and by key tests, the guards against a hanging game,
// the virtual clock and calendar, the tone log, the transcript, the program's end and the PNG snapshot.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "machine/install_backend.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"
#include "support/temp_folder.h"

// Drives the scripted back end directly, without a game: each test builds its own ScriptedBackend,
// queues keys, lines or faults, calls the machine functions and compares the answers, counters and
// logs. Virtual time moves through pauses, through a blocking read of a timed key and through a
// long spin of key tests; the calendar and the tone log follow that same clock. The snapshot tests
// install the back end themselves, while the program-end tests leave that to runScripted. Equality
// and printing for ToneRecord stand outside the unnamed namespace so that lookup from inside the
// standard library and GoogleTest can reach them.
bool operator==(const ToneRecord& a, const ToneRecord& b) {
    return a.hz == b.hz && a.startMs == b.startMs && a.endMs == b.endMs;
}
// GoogleTest calls this when a comparison of tone lists fails; without it the message would show
// raw bytes.
void PrintTo(const ToneRecord& tone, std::ostream* out) {
    *out << "{" << tone.hz << " Hz, " << tone.startMs << " to " << tone.endMs << " ms}";
}

namespace {

// Moves the virtual clock on by any amount, in pauses as the game makes them.
void advance(ScriptedBackend& backend, uint64_t ms) {
    while (ms > 0) {
        // A pause takes 16 bits, so the cap keeps the cast in range: 1234567 ms becomes 20 pauses
        // of 60000 and one of 34567.
        const uint16_t step = ms > 60000 ? 60000 : static_cast<uint16_t>(ms);
        backend.pauseMs(step);
        ms -= step;
    }
}

// Key tests made before the first "yes", up to a limit.
uint64_t testsUntilKey(ScriptedBackend& backend, uint64_t limit) {
    uint64_t noes = 0;
    // The limit is checked first, so a run without a key makes exactly `limit` tests. The final
    // "yes" is not counted here, though the back end's own counter includes it.
    while (noes < limit && !backend.keyWaiting()) {
        ++noes;
    }
    return noes;
}

// ---- Keys -----------------------------------------------------------------------------------

TEST(ScriptedKeys, ImmediateKeysComeInScriptOrderAndAreNotConsumedByTests) {
    ScriptedBackend backend;
    backend.queueKeys("b\r");
    EXPECT_TRUE(backend.keyWaiting());
    EXPECT_TRUE(backend.keyWaiting());
    EXPECT_EQ(backend.readKey(), 'b');
    EXPECT_TRUE(backend.keyWaiting());
    // 13 is the carriage return queued as \r; it arrives unchanged.
    EXPECT_EQ(backend.readKey(), 13);
    EXPECT_FALSE(backend.keyWaiting());
    // The four keyWaiting calls count; the two reads do not.
    EXPECT_EQ(backend.keyTests(), 4u);
    EXPECT_EQ(backend.virtualMs(), 0u);
}

// A key after n tests is available to the test after the n-th: exactly n tests answer no first.
TEST(ScriptedKeys, KeyAfterTestsAppearsOnTheTestAfterTheNth) {
    for (uint64_t tests : {0u, 1u, 2u, 37u}) {
        SCOPED_TRACE("key after " + std::to_string(tests) + " tests");
        ScriptedBackend backend;
        backend.queueKeyAfterTests(tests, 'q');
        EXPECT_EQ(testsUntilKey(backend, 1000), tests);
        // The test that answers yes counts too: for 37 there are 37 noes and 38 tests.
        EXPECT_EQ(backend.keyTests(), tests + 1);
        EXPECT_EQ(backend.readKey(), 'q');
    }
}

// The count is of tests in all, so a second key's count includes the tests made before the first.
TEST(ScriptedKeys, TestCountsAreTotalsAndOnlyTheHeadIsConsidered) {
    ScriptedBackend backend;
    backend.queueKeyAfterTests(3, '1');
    backend.queueKeys("x");
    backend.queueKeyAfterTests(5, '2');
    // Tests 1 to 3 answer no and the 4th yes, so four have been made when the first key is read.
    EXPECT_EQ(testsUntilKey(backend, 100), 3u); // x waits behind the first key
    EXPECT_EQ(backend.readKey(), '1');
    EXPECT_TRUE(backend.keyWaiting()); // the 5th test
    EXPECT_EQ(backend.readKey(), 'x');
    EXPECT_TRUE(backend.keyWaiting()); // the 6th test: 5 made before it
    EXPECT_EQ(backend.readKey(), '2');
}

TEST(ScriptedKeys, TimedKeyIsAvailableFromItsMillisecondOn) {
    ScriptedBackend backend;
    backend.queueKeyAt(100, 'c');
    backend.pauseMs(99);
    // At 99 ms the key is still one millisecond away; the next pause reaches its time exactly.
    EXPECT_FALSE(backend.keyWaiting());
    backend.pauseMs(1);
    EXPECT_TRUE(backend.keyWaiting());
    EXPECT_EQ(backend.readKey(), 'c');
    EXPECT_EQ(backend.virtualMs(), 100u);
}

TEST(ScriptedKeys, TimedHeadHoldsBackTheKeysBehindIt) {
    ScriptedBackend backend;
    backend.queueKeyAt(50, 'a');
    backend.queueKeys("b");
    EXPECT_FALSE(backend.keyWaiting());
    backend.pauseMs(50);
    EXPECT_TRUE(backend.keyWaiting());
    EXPECT_EQ(backend.readKey(), 'a');
    // Read without a key test in between: once the timed head is gone, the immediate key behind it
    // is free.
    EXPECT_EQ(backend.readKey(), 'b');
}

// A blocking read waits: a timed key moves the clock to its time, a key after tests needs no tests.
TEST(ScriptedKeys, ReadKeyWaitsForTheHeadWhateverItsCondition) {
    ScriptedBackend backend;
    backend.pauseMs(10);
    backend.queueKeyAt(5000, 'i');
    backend.queueKeyAt(3000, 'j'); // already due when read
    backend.queueKeyAfterTests(1000, 'k');
    EXPECT_EQ(backend.readKey(), 'i');
    // The read moves the clock from 10 straight to 5000, the time of the head. The next key was
    // due at 3000, so reading it leaves the clock alone; time never runs backwards.
    EXPECT_EQ(backend.virtualMs(), 5000u);
    EXPECT_EQ(backend.readKey(), 'j');
    EXPECT_EQ(backend.virtualMs(), 5000u);
    EXPECT_EQ(backend.readKey(), 'k');
    // The last key asked for 1000 tests and was handed over after none, and blocking reads add
    // nothing to the count.
    EXPECT_EQ(backend.keyTests(), 0u);
}

// ---- Guards against a hanging game -----------------------------------------------------------

// A page that spins on the key test without pausing reaches a timed key as a real machine would.
TEST(ScriptedHangGuard, SpinningWithoutPausesJumpsTheClockToATimedKey) {
    ScriptedBackend backend;
    backend.queueKeyAt(7000, 'q');
    // The limit lies well above the jump point, so a back end that never jumps ends in a failed
    // comparison instead of an endless loop.
    const uint64_t noes = testsUntilKey(backend, 10 * ScriptedBackend::pollsBeforeClockJump);
    EXPECT_EQ(noes, ScriptedBackend::pollsBeforeClockJump);
    // The jump lands on the key's own time, not past it.
    EXPECT_EQ(backend.virtualMs(), 7000u);
    EXPECT_EQ(backend.readKey(), 'q');
}

// A loop that pauses moves the clock itself, so the clock never jumps there.
TEST(ScriptedHangGuard, PausesBetweenTestsKeepTheClockHonest) {
    ScriptedBackend backend;
    backend.queueKeyAt(7000, 'q');
    for (int round = 0; round < 3; ++round) {
        // Each round stops one test short of the jump. The three rounds together pass that number,
        // so this also shows that a pause restarts the count.
        EXPECT_EQ(testsUntilKey(backend, ScriptedBackend::pollsBeforeClockJump - 1),
                  ScriptedBackend::pollsBeforeClockJump - 1);
        backend.pauseMs(1);
    }
    // Three pauses of 1 ms and nothing else: no jump has been added.
    EXPECT_EQ(backend.virtualMs(), 3u);
    EXPECT_FALSE(backend.keyWaiting());
}

TEST(ScriptedHangGuard, SpinningOnAnEmptyScriptFailsNamingWhereTheGameWaits) {
    ScriptedBackend backend;
    // Written first because the failure message has to quote the console text the game was
    // showing.
    backend.consoleWrite(" Press a key to go on\n  MENU: b c i q");
    uint64_t noes = 0;
    try {
        // The second condition ends the loop if the back end never throws, so FAIL below is
        // reached.
        while (!backend.keyWaiting() && noes < 2 * ScriptedBackend::pollsBeforeExhausted) {
            ++noes;
        }
        FAIL() << "no ScriptExhausted after " << noes << " key tests";
    } catch (const ScriptExhausted& exhausted) {
        // The test that throws never reaches the increment, so the count is one below the limit.
        EXPECT_EQ(noes, ScriptedBackend::pollsBeforeExhausted - 1);
        const std::string message = exhausted.what();
        EXPECT_NE(message.find("the game waits for a key but the script holds none"), std::string::npos)
            << message;
        EXPECT_NE(message.find("MENU: b c i q"), std::string::npos) << message;
    }
}

TEST(ScriptedHangGuard, ReadingFromAnEmptyScriptFails) {
    ScriptedBackend backend;
    backend.queueKeys("a");
    EXPECT_EQ(backend.readKey(), 'a');
    // With nothing queued a blocking read could never end, so it throws at once instead of
    // waiting.
    EXPECT_THROW(backend.readKey(), ScriptExhausted);

    backend.consoleWrite(" Your name: ");
    try {
        // The input was not closed with closeInputAfterLines, so a missing line is a script error
        // and not an end of input.
        backend.consoleReadLine();
        FAIL() << "no ScriptExhausted for a console line";
    } catch (const ScriptExhausted& exhausted) {
        const std::string message = exhausted.what();
        EXPECT_NE(message.find("\" Your name: \""), std::string::npos) << message;
    }
}

// ---- Clock and calendar ----------------------------------------------------------------------

struct ClockCase {
    const char* name;
    TimeOfDay start;
    // Year, month, day and day of week, with Sunday as 0: {2022, 3, 7, 1} is a Monday.
    CalendarDate startDate;
    // 64 bits are needed: the 400-day case is 34560000005 ms, beyond the 32-bit range.
    uint64_t elapsedMs;
    TimeOfDay time;
    CalendarDate date;
};

// Each row gives a start, the time passed and the clock expected afterwards. 1234567 ms is 20
// minutes and 34.567 seconds, so noon becomes 12:20:34.56 with the last digit cut. From
// 23:59:59.98, 19 ms reach only 999 ms of that second and the date stays. 400 days after 7 March
// 2022 are one year and 35 days, 11 April 2023; the weekday is (1 + 400) % 7 = 2, and the 5 ms
// left over do not show.
const ClockCase clockCases[] = {
    {"start", {12, 0, 0, 0}, {2022, 3, 7, 1}, 0, {12, 0, 0, 0}, {2022, 3, 7, 1}},
    {"hundredths cut, not rounded",
     {12, 0, 0, 0},
     {2022, 3, 7, 1},
     1234567,
     {12, 20, 34, 56},
     {2022, 3, 7, 1}},
    {"midnight", {23, 59, 59, 99}, {2022, 3, 7, 1}, 10, {0, 0, 0, 0}, {2022, 3, 8, 2}},
    {"just before midnight", {23, 59, 59, 98}, {2022, 3, 7, 1}, 19, {23, 59, 59, 99}, {2022, 3, 7, 1}},
    {"Saturday into Sunday", {23, 0, 0, 0}, {2022, 3, 12, 6}, 3600000, {0, 0, 0, 0}, {2022, 3, 13, 0}},
    {"leap day", {23, 59, 59, 0}, {2024, 2, 28, 3}, 1000, {0, 0, 0, 0}, {2024, 2, 29, 4}},
    {"after a leap day", {6, 30, 0, 0}, {2024, 2, 29, 4}, 86400000, {6, 30, 0, 0}, {2024, 3, 1, 5}},
    {"no leap day", {20, 0, 0, 0}, {2023, 2, 28, 2}, 4 * 3600000, {0, 0, 0, 0}, {2023, 3, 1, 3}},
    {"century leap day", {12, 0, 0, 0}, {2000, 2, 28, 1}, 86400000, {12, 0, 0, 0}, {2000, 2, 29, 2}},
    {"30-day month", {23, 30, 0, 0}, {2022, 4, 30, 6}, 1800000, {0, 0, 0, 0}, {2022, 5, 1, 0}},
    {"new year", {23, 0, 0, 0}, {2021, 12, 31, 5}, 2 * 3600000, {1, 0, 0, 0}, {2022, 1, 1, 6}},
    {"many days", {12, 0, 0, 0}, {2022, 3, 7, 1}, 400ULL * 86400000 + 5, {12, 0, 0, 0}, {2023, 4, 11, 2}},
};

TEST(ScriptedClock, TimeAndDateFollowTheVirtualClock) {
    for (const ClockCase& c : clockCases) {
        SCOPED_TRACE(c.name);
        ScriptedBackend backend;
        backend.setStartClock(c.start, c.startDate);
        advance(backend, c.elapsedMs);
        // Confirms that the split pauses add up before the time is judged; a mismatch ends the
        // whole test, later cases included.
        ASSERT_EQ(backend.virtualMs(), c.elapsedMs);
        const TimeOfDay t = backend.timeNow();
        const CalendarDate d = backend.dateNow();
        // Comparing the fields as one list makes a failure show the full time, not just the part
        // that differs.
        EXPECT_EQ(std::vector<int>({t.hour, t.minute, t.second, t.hundredth}),
                  std::vector<int>({c.time.hour, c.time.minute, c.time.second, c.time.hundredth}))
            << "hour, minute, second, hundredth";
        EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.dayOfWeek}),
                  std::vector<int>({c.date.year, c.date.month, c.date.day, c.date.dayOfWeek}))
            << "year, month, day, day of week";
    }
}

TEST(ScriptedClock, DefaultStartIsNoonOnMondaySeventhOfMarch2022) {
    ScriptedBackend backend;
    const TimeOfDay t = backend.timeNow();
    const CalendarDate d = backend.dateNow();
    EXPECT_EQ(std::vector<int>({t.hour, t.minute, t.second, t.hundredth}), std::vector<int>({12, 0, 0, 0}));
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.dayOfWeek}), std::vector<int>({2022, 3, 7, 1}));
}

// ---- Speaker ---------------------------------------------------------------------------------

TEST(ScriptedSpeaker, ToneLogKeepsEachToneWithItsLength) {
    ScriptedBackend backend;
    backend.toneOff(); // silence stays silence
    backend.toneOn(440);
    backend.pauseMs(100);
    backend.toneOn(440); // the same tone goes on
    backend.pauseMs(50);
    EXPECT_TRUE(backend.toneSounding());
    backend.toneOn(830); // a new pitch ends the old tone
    backend.pauseMs(30);
    backend.toneOff();
    EXPECT_FALSE(backend.toneSounding());
    backend.pauseMs(5);
    backend.toneOff();
    backend.pauseMs(5);
    backend.toneOn(440);
    backend.pauseMs(20);
    EXPECT_TRUE(backend.toneSounding());
    // The repeated 440 merges into one tone of 100 + 50 ms, and 830 starts at the moment it ends.
    // After the tone stops at 180, two pauses of 5 ms lead to 190. The last tone is still sounding
    // at 210, so its end has not been filled in and equals its start.
    const std::vector<ToneRecord> expected = {{440, 0, 150}, {830, 150, 180}, {440, 190, 190}};
    EXPECT_EQ(backend.tones(), expected);
}

// ---- Console ---------------------------------------------------------------------------------

TEST(ScriptedConsole, TranscriptShowsClearsOutputAndEchoedLines) {
    ScriptedBackend backend;
    backend.queueLine("y");
    backend.queueLine("");
    backend.consoleWrite(" Sound (Y/N)? ");
    EXPECT_EQ(backend.consoleReadLine(), std::optional<std::string>("y"));
    EXPECT_TRUE(backend.consoleClear());
    EXPECT_TRUE(backend.consoleWrite(" Press Enter\n"));
    // An empty line is an optional holding "", which differs from the nullopt given at end of
    // input.
    EXPECT_EQ(backend.consoleReadLine(), std::optional<std::string>(""));
    // Each line read is echoed with a newline: "y" completes the prompt's row and the empty line
    // leaves a bare newline. A clear appears as a marker on its own row.
    EXPECT_EQ(backend.transcript(), " Sound (Y/N)? y\n<clear>\n Press Enter\n\n");
}

TEST(ScriptedConsole, ClosedInputReadsAsEndOfInputOnceTheLinesAreUsed) {
    ScriptedBackend backend;
    backend.queueLine("500");
    backend.closeInputAfterLines();
    EXPECT_EQ(backend.consoleReadLine(), std::optional<std::string>("500"));
    EXPECT_EQ(backend.consoleReadLine(), std::nullopt);
    // End of input repeats on later reads and does not turn into ScriptExhausted; it leaves no
    // trace in the transcript either.
    EXPECT_EQ(backend.consoleReadLine(), std::nullopt);
    EXPECT_EQ(backend.transcript(), "500\n");
}

// ---- Screen, program end, files --------------------------------------------------------------

TEST(ScriptedScreen, GraphicsStartFailsWithTheScriptedCode) {
    ScriptedBackend failing;
    failing.failGraphicsStart(-3);
    EXPECT_EQ(failing.openScreen(), -3);
    EXPECT_FALSE(failing.screenOpen());

    ScriptedBackend working;
    EXPECT_EQ(working.openScreen(), 0);
    EXPECT_TRUE(working.screenOpen());
    working.closeScreen();
    EXPECT_FALSE(working.screenOpen());
}

// The entry function takes no arguments, so it shares these variables with the test, which sets
// them before the run.
ScriptedBackend* entryBackend = nullptr;
bool entrySawItsBackend = false;
bool entrySwallowedTheEnd = false;

void entryEndingWith42() {
    // Comparing addresses shows that the entry works with the test's own back end and not a copy.
    entrySawItsBackend = &backend() == entryBackend;
    try {
        endProgram(42);
    } catch (const std::exception&) {
        entrySwallowedTheEnd = true;
    }
    // Reached if endProgram returns, or after the handler above; either way the program would have
    // carried on past its end.
    entrySwallowedTheEnd = true;
}

void entryReturning() {}

TEST(ScriptedProgramEnd, RunScriptedReturnsTheCodeTheProgramEndedWith) {
    ScriptedBackend backend;
    entryBackend = &backend;
    entrySawItsBackend = false;
    entrySwallowedTheEnd = false;
    EXPECT_EQ(runScripted(backend, entryEndingWith42), 42);
    EXPECT_TRUE(entrySawItsBackend);
    EXPECT_FALSE(entrySwallowedTheEnd) << "the program's end was caught as a std::exception or ignored";
}

TEST(ScriptedProgramEnd, AnEntryThatReturnsGivesMinusOne) {
    ScriptedBackend backend;
    // -1 sets an entry that simply returned apart from one that ended with a code such as 0.
    EXPECT_EQ(runScripted(backend, entryReturning), -1);
}

TEST(ScriptedFiles, FaultsHitTheirOccurrenceOfTheirOperationOnly) {
    ScriptedBackend backend;
    // The number is the occurrence, counted from 1 for each operation; the braces hold errorNumber
    // and shortBytes.
    backend.fileFaults().inject(FileOperation::write, 2, {28, -1});
    backend.fileFaults().inject(FileOperation::read, 1, {0, 100});
    const FileFault first = backend.fileFaults().next(FileOperation::write);
    // An open between the writes must not advance the write count, so the next write is still the
    // second.
    const FileFault open = backend.fileFaults().next(FileOperation::open);
    const FileFault second = backend.fileFaults().next(FileOperation::write);
    const FileFault third = backend.fileFaults().next(FileOperation::write);
    const FileFault read = backend.fileFaults().next(FileOperation::read);
    EXPECT_EQ(first.errorNumber, 0);
    // Without a fault the answer is errorNumber 0 and shortBytes -1.
    EXPECT_EQ(first.shortBytes, -1);
    EXPECT_EQ(open.errorNumber, 0);
    EXPECT_EQ(second.errorNumber, 28);
    EXPECT_EQ(second.shortBytes, -1);
    // A fault strikes once: the write after it gets no error.
    EXPECT_EQ(third.errorNumber, 0);
    EXPECT_EQ(read.errorNumber, 0);
    EXPECT_EQ(read.shortBytes, 100);
}

// ---- PNG snapshot ----------------------------------------------------------------------------

struct DecodedPng {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    // The format stored in the file, taken before the pixels are converted to RGB.
    png_uint_32 format = 0;
    std::vector<png_byte> rgb;
};

DecodedPng decodePng(const std::filesystem::path& path) {
    png_image image{};
    // libpng's simplified interface requires a zeroed structure with its version set before
    // reading begins.
    image.version = PNG_IMAGE_VERSION;
    DecodedPng decoded;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        // ADD_FAILURE rather than FAIL, because FAIL returns without a value and cannot be used in
        // this function. The caller then gets a size of 0 by 0 and stops at its own checks.
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return decoded;
    }
    decoded.width = image.width;
    decoded.height = image.height;
    // Must be copied before the next line replaces it with the wanted output format.
    decoded.format = image.format;
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE depends on the format just set, so the buffer is sized for three bytes a
    // pixel.
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without gaps, which the caller's index calculation relies on.
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
    }
    return decoded;
}

TEST(ScriptedSnapshot, SavedPngDecodesToThePaletteColours) {
    ScriptedBackend backend;
    installBackend(backend);
    Framebuffer& frame = framebuffer();
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            // Colours come in runs of three pixels and shift by 7 from row to row, so a displaced
            // row or column shows up. Pixel (10, 2) gets (3 + 14) % 16 = 1.
            frame.pixels[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<uint8_t>((x / 3 + y * 7) % 16);
        }
    }
    const TempFolder folder("snapshot");
    const std::filesystem::path path = folder.path() / "snapshot.png";
    ASSERT_TRUE(backend.savePng(path));
    const DecodedPng decoded = decodePng(path);
    ASSERT_EQ(decoded.width, static_cast<png_uint_32>(screenWidth));
    ASSERT_EQ(decoded.height, static_cast<png_uint_32>(screenHeight));
    EXPECT_NE(decoded.format & PNG_FORMAT_FLAG_COLORMAP, 0u) << "not an indexed picture";
    // Together with the size checks above, this keeps the indexes in the loops below inside the
    // decoded data.
    ASSERT_EQ(decoded.rgb.size(), static_cast<std::size_t>(screenWidth * screenHeight * 3));
    int wrong = 0;
    // Both loops stop after five wrong pixels, so a broken picture does not flood the output with
    // a message for each pixel.
    for (int y = 0; y < screenHeight && wrong < 5; ++y) {
        for (int x = 0; x < screenWidth && wrong < 5; ++x) {
            const uint32_t want = paletteRgb[pixelAt(x, y)];
            const std::size_t at = static_cast<std::size_t>(y * screenWidth + x) * 3;
            // Packs red, green and blue into one number with red highest, the layout compared with
            // paletteRgb: bytes 170, 85, 0 become aa5500.
            const uint32_t got = static_cast<uint32_t>(decoded.rgb[at]) << 16 |
                                 static_cast<uint32_t>(decoded.rgb[at + 1]) << 8 | decoded.rgb[at + 2];
            if (got != want) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") colour " << int(pixelAt(x, y)) << ": want "
                              << std::hex << want << ", got " << got;
            }
        }
    }
}

TEST(ScriptedSnapshot, UnwritablePathGivesFalse) {
    ScriptedBackend backend;
    installBackend(backend);
    // The directory does not exist, so the file cannot be created; the failure comes back as a
    // result and not as an exception.
    EXPECT_FALSE(backend.savePng("/nonexistent-directory/gq/snapshot.png"));
}

} // namespace
