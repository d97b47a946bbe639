// The machine as the game sees it through services.h, on the scripted back end: text,
// lines and clipping against pixels worked out from the font, the random sequence, pauses, tones,
// console reads at their limits and the runtime error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backends/scripted/scripted_backend.h"
#include "machine/install_backend.h"
#include "machine/screen/font.h"
#include "machine/screen/framebuffer.h"
#include "machine/services.h"
#include "support/glyph_pixels.h"

namespace {

using Pixels = std::array<uint8_t, screenWidth * screenHeight>;
using Point = std::pair<int, int>;

// Drives the machine's services on a scripted back end and compares the outcome with results
// worked out separately here. The drawing tests copy a patterned screen, put the expected pixels
// into the copy, make the real call and compare all pixels. The other tests queue lines or keys,
// or let virtual time pass, and then read the back end's records. Each test starts from a newly
// installed back end, but the framebuffer and the variables of the runtime error tests are shared,
// so a test sets what it depends on before the call it checks.
bool onScreen(int x, int y) { return x >= 0 && y >= 0 && x < screenWidth && y < screenHeight; }

// Points off the screen must be dropped before the index is formed: (-1, 5) would otherwise give 5
// * 640 - 1 = 3199, the last pixel of row 4.
void setExpected(Pixels& pixels, int x, int y, uint8_t color) {
    if (onScreen(x, y)) {
        pixels[static_cast<std::size_t>(y * screenWidth + x)] = color;
    }
}

// Compares the whole screen and names the first pixels that differ.
::testing::AssertionResult screenIs(const Pixels& expected) {
    const Pixels& actual = framebuffer().pixels;
    std::ostringstream differences;
    int count = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * screenWidth + x);
            if (actual[at] != expected[at]) {
                // Every difference is counted but only twelve are listed, so a wholly wrong screen
                // still gives a readable message.
                if (count < 12) {
                    // The cast to int makes the stream print the colour as a number; a uint8_t
                    // would come out as a character.
                    differences << "\n  (" << x << ", " << y << "): want " << int(expected[at]) << ", got "
                                << int(actual[at]);
                }
                ++count;
            }
        }
    }
    if (count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << count << " pixels differ:" << differences.str();
}

// A picture of the text as written across the page: 8s·n wide, 8s high, each font pixel an s × s block.
struct Picture {
    int width;
    int height;
    // Row by row, so pixel (x, y) is at y * width + x; at does not check its range.
    std::vector<bool> set;
    bool at(int x, int y) const { return set[static_cast<std::size_t>(y * width + x)]; }
};

Picture writtenAcross(std::string_view text, int size) {
    Picture picture{8 * size * static_cast<int>(text.size()), 8 * size, {}};
    picture.set.assign(static_cast<std::size_t>(picture.width * picture.height), false);
    for (int x = 0; x < picture.width; ++x) {
        for (int y = 0; y < picture.height; ++y) {
            // At size 2 a cell is 16 pixels wide: x = 21 is in cell 1, column 21 % 16 / 2 = 2, and
            // y = 9 is in row 4. An empty text gives width 0, and the loops never get here.
            const int cell = x / (8 * size);
            const int column = x % (8 * size) / size;
            const int row = y / size;
            picture.set[static_cast<std::size_t>(y * picture.width + x)] =
                glyphPixel(static_cast<uint8_t>(text[static_cast<std::size_t>(cell)]), row, column);
        }
    }
    return picture;
}

// The same picture turned a quarter anticlockwise: its top edge now faces left, its first character is
// at the bottom. The turned picture's column x is the old row x; its row y is the old column width-1-y.
Picture turnedAnticlockwise(const Picture& old) {
    Picture turned{old.height, old.width, {}};
    turned.set.assign(old.set.size(), false);
    for (int x = 0; x < turned.width; ++x) {
        for (int y = 0; y < turned.height; ++y) {
            // For two characters at size 1 the old picture is 16 x 8 and the turned one 8 x 16.
            // Its bottom left pixel (0, 15) comes from old (0, 0), where reading starts, and its
            // top left (0, 0) from old (15, 0), the end of the text.
            turned.set[static_cast<std::size_t>(y * turned.width + x)] = old.at(old.width - 1 - y, x);
        }
    }
    return turned;
}

// What drawText must leave: the picture's set pixels in the colour, all others as they were.
void expectText(Pixels& pixels, TextDirection direction, int size, int x, int y, std::string_view text,
                uint8_t color) {
    const Picture across = writtenAcross(text, size);
    const Picture picture = direction == TextDirection::horizontal ? across : turnedAnticlockwise(across);
    // Vertical text lies to the left of its x: at x = 517 and size 2 it fills columns 501 to 516.
    // The y is the top edge in both directions.
    const int left = direction == TextDirection::horizontal ? x : x - 8 * size;
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            // Unset pixels are skipped rather than written in black, so the comparison also fails
            // if drawText paints a background.
            if (picture.at(px, py)) {
                setExpected(pixels, left + px, y + py, color);
            }
        }
    }
}

// A patterned screen, so that "keeps its colour" means something for every pixel.
void fillPattern() {
    Framebuffer& frame = framebuffer();
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            // The colours run from 1 to 5. The drawing tests use 14 and 12, which are not among
            // them, so a pixel drawn or left out by mistake always shows.
            frame.pixels[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<uint8_t>(1 + (x + 2 * y) % 5);
        }
    }
    frame.changed = false;
}

class MachineServices : public ::testing::Test {
  protected:
    // The tests count on a black screen and a random seed of zero after this call, whatever the
    // test before them left behind.
    void SetUp() override { installBackend(scripted); }
    ScriptedBackend scripted;
};

// ---- Text ------------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    TextDirection direction;
    int size;
    // The same 16-bit type that the far cases below take to its limits, -32768 and 32767.
    int16_t x;
    int16_t y;
    const char* text;
};

// The edge cases cut through a glyph instead of between two: at x = -21 and size 2 the first cell
// is gone and the second covers -5 to 10, so only part of it shows. The far cases start at the
// limits of 16 bits, where a sum kept in 16 bits would wrap and could bring the text back onto the
// screen.
const TextCase textCases[] = {
    {"horizontal size 1", TextDirection::horizontal, 1, 100, 50, "LF7q"},
    {"horizontal size 2", TextDirection::horizontal, 2, 33, 201, "Fg,"},
    {"vertical size 1", TextDirection::vertical, 1, 300, 40, "LF7q"},
    {"vertical size 2", TextDirection::vertical, 2, 517, 99, "FLy"},
    {"off the left edge", TextDirection::horizontal, 2, -21, 10, "LFLF"},
    {"off the right edge", TextDirection::horizontal, 1, 627, 300, "FLFL"},
    {"off the top edge", TextDirection::horizontal, 2, 200, -9, "LF"},
    {"off the bottom edge", TextDirection::horizontal, 1, 400, 475, "LF"},
    {"vertical off the left edge", TextDirection::vertical, 2, 5, 300, "LF"},
    {"vertical off the right edge", TextDirection::vertical, 1, 643, 20, "LF"},
    {"vertical off the top edge", TextDirection::vertical, 1, 50, -13, "LFL"},
    {"vertical off the bottom edge", TextDirection::vertical, 2, 80, 450, "LFL"},
    {"far left", TextDirection::horizontal, 2, -32768, 100, "LFLF"},
    {"far up", TextDirection::vertical, 2, 100, -32768, "LFLF"},
    {"far right", TextDirection::vertical, 1, 32767, 100, "LFLF"},
    {"far down", TextDirection::horizontal, 1, 100, 32767, "LFLF"},
    {"no text", TextDirection::horizontal, 1, 10, 10, ""},
    {"control codes draw nothing", TextDirection::horizontal, 1, 10, 10, "\r\x01\x7f"},
};

TEST_F(MachineServices, TextSetsExactlyItsGlyphPixelsAndClipsAtEveryEdge) {
    for (const TextCase& c : textCases) {
        SCOPED_TRACE(c.name);
        fillPattern();
        // Copied after the pattern is laid and before the call, so it holds what every untouched
        // pixel must still be.
        Pixels expected = framebuffer().pixels;
        expectText(expected, c.direction, c.size, c.x, c.y, c.text, 14);
        setColor(14);
        setTextStyle(c.direction, static_cast<uint16_t>(c.size));
        drawText(c.x, c.y, c.text);
        EXPECT_TRUE(screenIs(expected));
    }
}

// The orientation spelled out on 'L': the glyph's top row runs up the cell's left column and its left
// column, where reading starts, runs along the cell's bottom row; the first character is the lowest.
TEST_F(MachineServices, VerticalTextIsTurnedAnticlockwiseAndReadsUpwards) {
    setColor(15);
    setTextStyle(TextDirection::vertical, 1);
    drawText(200, 100, "L.");
    // "L." covers columns 192 to 199 and rows 100 to 115; 'L' is the lower cell, rows 108 to 115.
    for (int k = 0; k < 8; ++k) {
        // glyphPixel takes the row before the column. Row 0 of the glyph is read from its left
        // end, which after the turn is at the bottom, hence 115 - k.
        EXPECT_EQ(pixelAt(192, 115 - k) == 15, glyphPixel('L', 0, k)) << "top row of L, pixel " << k;
        EXPECT_EQ(pixelAt(192 + k, 115) == 15, glyphPixel('L', k, 0)) << "left column of L, pixel " << k;
        // The second character's cell covers rows 100 to 107, so its left column lies along row
        // 107, directly above the 'L'.
        EXPECT_EQ(pixelAt(192 + k, 107) == 15, glyphPixel('.', k, 0)) << "left column of '.', pixel " << k;
    }
    // The loop above looks at three edges only; this one makes sure that nothing is lit outside
    // the two cells and that something is lit at all.
    int lit = 0;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (pixelAt(x, y) != 0) {
                ++lit;
                EXPECT_TRUE(x >= 192 && x <= 199 && y >= 100 && y <= 115)
                    << "pixel outside the cells at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(lit, 0);
}

// ---- Lines -----------------------------------------------------------------------------------

// The pixels of a line: one per step along its longer axis, each the nearest to the true line (the
// cases avoid lines that pass exactly between two pixels).
std::set<Point> linePixels(int x1, int y1, int x2, int y2) {
    std::set<Point> points;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    for (int k = 0; k <= steps; ++k) {
        // A single point has no steps, and 0 / 0 must not reach the rounding. For the shallow
        // case, 17 steps from (100, 100) to (117, 104), k = 3 gives x = 103 and y = 100.71, so the
        // pixel is (103, 101).
        const double t = steps == 0 ? 0.0 : static_cast<double>(k) / steps;
        points.insert(
            {static_cast<int>(std::lround(x1 + t * dx)), static_cast<int>(std::lround(y1 + t * dy))});
    }
    return points;
}

struct LineCase {
    const char* name;
    int16_t x1, y1, x2, y2;
};

// The sloping cases that reach the screen are either exact diagonals or take an odd number of
// steps (17, 9, 101, 51), so no point falls halfway between two pixels and one set of pixels
// serves both directions. A new case has to keep to this. The far corners are 65535 apart, more
// than a signed 16-bit difference can hold.
const LineCase lineCases[] = {
    {"horizontal", 10, 20, 15, 20},
    {"vertical", 30, 5, 30, 9},
    {"diagonal", 40, 40, 44, 44},
    {"anti-diagonal", 60, 44, 64, 40},
    {"shallow", 100, 100, 117, 104},
    {"steep", 200, 100, 203, 109},
    {"single point", 7, 7, 7, 7},
    {"corner pixels", 0, 0, 0, 0},
    {"last pixel", 639, 479, 639, 479},
    {"off the left edge", -10, 5, 10, 5},
    {"off the right and bottom", 630, 470, 650, 490},
    {"steep through the top", 100, -50, 110, 51},
    {"shallow through the left", -31, 300, 20, 310},
    {"wholly off the screen", -5, -5, 5, -1},
    {"far corners", -32768, -32768, 32767, 32767},
    {"far row", -32768, 240, 32767, 240},
    {"far column", 320, 32767, 320, -32768},
};

TEST_F(MachineServices, LinesIncludeBothEndsInEitherDirectionAndClip) {
    for (const LineCase& c : lineCases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", drawn backwards" : ""));
            // Laid afresh for each direction, otherwise the pixels of the forward line would hide
            // gaps in the backward one.
            fillPattern();
            Pixels expected = framebuffer().pixels;
            for (const Point& p : linePixels(c.x1, c.y1, c.x2, c.y2)) {
                setExpected(expected, p.first, p.second, 12);
            }
            setColor(12);
            if (reversed) {
                drawLine(c.x2, c.y2, c.x1, c.y1);
            } else {
                drawLine(c.x1, c.y1, c.x2, c.y2);
            }
            EXPECT_TRUE(screenIs(expected));
        }
    }
}

// ---- The changed mark ------------------------------------------------------------------------

TEST_F(MachineServices, OnlyWritesThatChangeAPixelMarkTheFrameChanged) {
    Framebuffer& frame = framebuffer();
    putPixel(5, 5, 4);
    EXPECT_TRUE(frame.changed) << "a new colour";
    // Drawing only ever sets the mark here, so the test clears it itself before each group of
    // writes that must leave it alone.
    frame.changed = false;
    putPixel(5, 5, 4);
    EXPECT_FALSE(frame.changed) << "the same colour again";
    setColor(4);
    drawLine(5, 5, 5, 5);
    EXPECT_FALSE(frame.changed) << "a line over the same colour";
    // Colour 0 stays selected to the end of the test; the last line below relies on it.
    setColor(0);
    drawText(300, 300, "LF");
    EXPECT_FALSE(frame.changed) << "black text on black";
    putPixel(-1, 5, 9);
    putPixel(640, 5, 9);
    drawLine(-20, -20, -1, -1);
    EXPECT_FALSE(frame.changed) << "writes off the screen";
    // Of its three pixels (4, 5) and (6, 5) are black already, so the single change at (5, 5) has
    // to be enough to set the mark.
    drawLine(4, 5, 6, 5);
    EXPECT_TRUE(frame.changed) << "a line that blackens (5, 5)";
    EXPECT_EQ(pixelAt(5, 5), 0);
}

// ---- Random numbers --------------------------------------------------------------------------

TEST_F(MachineServices, RandomSequenceFromSeedZero) {
    // Each call sets seed = seed * 134775813 + 1 and returns the upper 16 bits modulo n. The first
    // call makes the seed 1, whose upper half is 0. The second makes it 134775814, whose upper
    // half is 2056, and 2056 % 479 = 140.
    const std::vector<int> expected = {0, 140, 197, 343, 633, 428};
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) {
        got.push_back(randomBelow(i % 2 == 0 ? 639 : 479));
    }
    EXPECT_EQ(got, expected);

    // The whole sequence, with n = 0 still moving the seed on.
    installBackend(scripted);
    // Installing the back end again has put the generator back to seed zero, so this copy starts
    // level with it.
    uint32_t seed = 0;
    for (int i = 0; i < 2000; ++i) {
        // Every seventh call passes 0; the others pass values from 1 up to nearly 65535, so n is
        // also tried where a signed 16-bit number would be negative.
        const uint16_t n = static_cast<uint16_t>(i % 7 == 3 ? 0 : 1 + i * 37 % 65535);
        // The unsigned product wraps modulo 2^32, which is part of the sequence. The step comes
        // before the test for n = 0, so such a call returns 0 but still uses up one step.
        seed = seed * 134775813u + 1u;
        const uint16_t want = n == 0 ? 0 : static_cast<uint16_t>((seed >> 16) % n);
        ASSERT_EQ(randomBelow(n), want) << "call " << i << " with n = " << n;
    }
}

// ---- Pause and speaker -----------------------------------------------------------------------

TEST_F(MachineServices, PauseCountIsSixteenBitsUnsigned) {
    // Read as a signed 16-bit number this count would be -1. The virtual clock itself is wider: it
    // ends at 65535 + 20 = 65555.
    pauseMs(65535);
    EXPECT_EQ(scripted.virtualMs(), 65535u);
    pauseMs(0);
    EXPECT_EQ(scripted.virtualMs(), 65535u);
    pauseMs(lowWord(65536 + 20)); // a 32-bit count of 65556 arrives as 20
    EXPECT_EQ(scripted.virtualMs(), 65555u);
}

TEST_F(MachineServices, TonesOfEighteenHertzOrLessChangeNothing) {
    toneOn(18);
    EXPECT_TRUE(scripted.tones().empty()) << "18 Hz must not start a tone";
    // 19 Hz is the lowest tone that sounds. The low calls after it neither end it nor start
    // another, not even 0, so one record must span both pauses, from 0 to 20 ms.
    toneOn(19);
    pauseMs(10);
    toneOn(18);
    toneOn(1);
    toneOn(0);
    pauseMs(10);
    EXPECT_TRUE(scripted.toneSounding()) << "a sounding tone goes on";
    toneOff();
    ASSERT_EQ(scripted.tones().size(), 1u);
    EXPECT_EQ(scripted.tones()[0].hz, 19);
    EXPECT_EQ(scripted.tones()[0].startMs, 0u);
    EXPECT_EQ(scripted.tones()[0].endMs, 20u);
}

// ---- Console reads ---------------------------------------------------------------------------

TEST_F(MachineServices, ConsoleReadsStopAtTheirLimitsAndKeepTheRest) {
    // Only the first line is read piecemeal: 5 characters, none, then the last 3. Reading never
    // moves past a line's end, which comes back as 13 each time, so consoleSkipLine is needed to
    // get to the next line.
    scripted.queueLine("abcdefgh");
    scripted.queueLine("xyz");
    scripted.queueLine("rest");
    scripted.queueLine("");
    EXPECT_EQ(consoleReadString(5), "abcde");
    EXPECT_EQ(consoleReadString(0), "");
    EXPECT_EQ(consoleReadString(3), "fgh") << "exactly the rest of the line";
    EXPECT_EQ(consoleReadChar(), 13) << "the line end";
    EXPECT_EQ(consoleReadChar(), 13) << "the line end stays";
    EXPECT_EQ(consoleReadString(10), "") << "nothing after the line end";
    consoleSkipLine();
    EXPECT_EQ(consoleReadChar(), 'x') << "the next line after skipping";
    consoleSkipLine();
    EXPECT_EQ(consoleReadString(80), "rest");
    consoleSkipLine();
    consoleSkipLine(); // waits for a whole new line, the empty one
    // Each line shows up once and whole, however few of its characters were read: of "xyz" only
    // the x was taken.
    EXPECT_EQ(scripted.transcript(), "abcdefgh\nxyz\nrest\n\n");
    // The script has run out but the input was not closed, which raises an exception in the test;
    // closed input gives runtime error 100 instead, as tested below.
    EXPECT_THROW(consoleReadChar(), ScriptExhausted);
}

// While the graphics screen is shown the line is typed into the window, through the key queue.
TEST_F(MachineServices, ConsoleLineOnTheGraphicsScreenComesFromTheKeys) {
    ASSERT_EQ(graphicsStart(), 0);
    // The zero is added as a char because inside a literal it would end the string. The ';' after
    // it is code 59, the second half of the F1 key; if only the zero were dropped, the result
    // would be "ac;d".
    scripted.queueKeys(std::string("ab\bc") + '\0' + ";d\r" + "next\r");
    EXPECT_EQ(consoleReadString(80), "acd") << "Backspace taken back, the F1 key (0, 59) ignored";
    consoleSkipLine();
    EXPECT_EQ(consoleReadString(2), "ne");
    EXPECT_EQ(scripted.transcript(), "") << "no console output while graphics is on";
    graphicsClose();
    EXPECT_FALSE(scripted.screenOpen());
}

// ---- The runtime error line ------------------------------------------------------------------

CodeLocation readAt;
// Set only by code after a call that must not return. The tests that use it clear it first, as it
// is shared.
bool wentOnAfterError = false;

void readPastTheEnd() {
    consoleReadString(80);
    consoleSkipLine();
    // Taken on its own line and then passed in, so the test knows exactly which line the error
    // message has to name.
    readAt = CodeLocation::current();
    consoleReadString(80, readAt);
    wentOnAfterError = true;
}

CodeLocation openAt;

void openMissingFile() {
    RecordFile file;
    // The folder is missing as well as the file, so there is nothing at this path to open.
    const std::filesystem::path missing =
        std::filesystem::temp_directory_path() / "gq-no-such-folder" / "quarvel.dat";
    openAt = CodeLocation::current();
    fileOpen(file, missing.string(), 16, true, openAt);
    wentOnAfterError = true;
}

// The last line of the transcript must be "Runtime error NNN at <location>." naming the call.
void expectErrorLine(const std::string& transcript, const char* code, const CodeLocation& where) {
    // Group 1 lets the error line be the first of the transcript or follow a newline; group 2 is
    // the location. The location may contain dots, as a file name does, since only the dot before
    // the final newline ends it.
    const std::regex errorLine(std::string("(^|\\n)Runtime error ") + code + " at ([^\\n]+)\\.\\n$");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(transcript, match, errorLine)) << "transcript:\n" << transcript;
    const std::string location = match[2];
    EXPECT_NE(location.find("machine_services_test.cpp"), std::string::npos) << location;
    EXPECT_NE(location.find(std::to_string(where.line())), std::string::npos) << location;
}

TEST_F(MachineServices, EndOfInputIsRuntimeError100) {
    scripted.queueLine("only line");
    // Makes the read after the last line meet a real end of input instead of an exhausted script.
    scripted.closeInputAfterLines();
    wentOnAfterError = false;
    EXPECT_EQ(runScripted(scripted, readPastTheEnd), 100);
    EXPECT_FALSE(wentOnAfterError);
    expectErrorLine(scripted.transcript(), "100", readAt);
    // rfind from position 0 tests for a prefix: the line that was read comes first and the error
    // line after it.
    EXPECT_EQ(scripted.transcript().rfind("only line\n", 0), 0u) << scripted.transcript();
}

TEST_F(MachineServices, MissingFileIsRuntimeError002) {
    wentOnAfterError = false;
    // The program's result is the plain number 2, while the message pads it to three digits, 002.
    EXPECT_EQ(runScripted(scripted, openMissingFile), 2);
    EXPECT_FALSE(wentOnAfterError);
    expectErrorLine(scripted.transcript(), "002", openAt);
}

void endWithSeven() { endProgram(7); }

// An ordinary end hands its code back through runScripted just as an error does; the empty
// transcript is what tells the two apart.
TEST_F(MachineServices, ProgramEndGivesItsCodeAndPrintsNothing) {
    EXPECT_EQ(runScripted(scripted, endWithSeven), 7);
    EXPECT_EQ(scripted.transcript(), "");
}

} // namespace
