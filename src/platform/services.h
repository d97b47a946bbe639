// The machine as the game sees it: screen, keyboard, speaker, pause, clock, random numbers,
// console, record files and the program's end. The game folders reach the machine only through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <version>

// ---- Widths ---------------------------------------------------------------------------------
// The game works in 32 bits and hands the services 16-bit values; every such cut goes through these.
constexpr uint16_t lowWord(int32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr int16_t lowWordSigned(int32_t value) { return static_cast<int16_t>(lowWord(value)); }

// ---- Screen ---------------------------------------------------------------------------------
enum class TextDirection : uint8_t { horizontal, vertical };

// The standard 16-colour PC palette numbers that the game draws with.
namespace palette {
constexpr uint16_t black = 0;
constexpr uint16_t green = 2;
constexpr uint16_t red = 4;
constexpr uint16_t brown = 6;
constexpr uint16_t lightRed = 12;
constexpr uint16_t yellow = 14;
constexpr uint16_t white = 15;
} // namespace palette

// Opens the 640 x 480, 16-colour graphics screen; 0 on success, another code when it cannot. Prints nothing.
int16_t graphicsStart();
// Closes the graphics screen and returns to the text console.
void graphicsClose();
// Largest x (639), largest y (479) and largest colour number (15) of the graphics screen.
int16_t maxX();
int16_t maxY();
uint16_t maxColor();
// Sets the colour of text and lines, 0 to 15.
void setColor(uint16_t color);
// Sets the background colour (the game only ever asks for 0, black).
void setBackgroundColor(uint16_t color);
// Sets the text direction and the size (each font pixel becomes a size x size block).
void setTextStyle(TextDirection direction, uint16_t size);
// Draws text in the current colour and style, setting glyph pixels only. Horizontal: (x, y) is the
// top-left of the first cell. Vertical: a quarter turn anticlockwise, read bottom to top; n characters at
// size s cover columns x - 8s to x - 1 and rows y to y + 8sn - 1, the first character lowest.
void drawText(int16_t x, int16_t y, std::string_view text);
// Draws a line in the current colour, both end points included; what falls off the screen is not drawn.
void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Sets one pixel to a colour; off the screen nothing happens.
void putPixel(int16_t x, int16_t y, uint16_t color);

// ---- Keyboard -------------------------------------------------------------------------------
// True when a key is waiting; consumes nothing. An idle screen may rest here for up to a frame.
bool keyWaiting();
// Reads one key code, waiting for it, without echo. A key without a character reads as 0, then its scan code.
uint8_t readKey();

// ---- Speaker --------------------------------------------------------------------------------
// Sounds a square wave of hz; 18 Hz or less changes nothing (a sounding tone goes on).
void toneOn(uint16_t hz);
// Silences the speaker.
void toneOff();

// ---- Pause ----------------------------------------------------------------------------------
// Waits ms milliseconds (0 returns at once), accurate to a millisecond; the screen and keys stay live.
void pauseMs(uint16_t ms);

// ---- Clock ----------------------------------------------------------------------------------
struct TimeOfDay {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t hundredth;
};
struct CalendarDate {
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t dayOfWeek; // 0 = Sunday
};
// Local time of day.
TimeOfDay clockTime();
// Local date.
CalendarDate clockDate();

// ---- Random ---------------------------------------------------------------------------------
// A random integer in [0, n) from the game's one generator (seed 0 at start, never reseeded); n = 0 gives 0.
uint16_t randomBelow(uint16_t n);

// ---- Console --------------------------------------------------------------------------------
// Every console operation that fails ends the program with the runtime error line; `where` names the caller.
#ifdef __cpp_lib_source_location
using CodeLocation = std::source_location;
#else
// Compilers whose library lacks std::source_location (clang 14 with libstdc++) get the same two answers
// from the builtins that std::source_location is made of.
class CodeLocation {
  public:
    constexpr CodeLocation() = default;
    static constexpr CodeLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) {
        return CodeLocation(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr CodeLocation(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_ = "";
    unsigned line_ = 0;
};
#endif

// Clears the text screen, cursor to the top-left.
void consoleClear(CodeLocation where = CodeLocation::current());
// Writes text without a line end (a prompt, or part of a line).
void consoleWrite(std::string_view text, CodeLocation where = CodeLocation::current());
// Writes text right-aligned in a field of `width` characters (longer text is written whole).
void consoleWriteField(std::string_view text, int width, CodeLocation where = CodeLocation::current());
// Writes a signed decimal number, right-aligned in a field of `width` characters when width > 0.
void consoleWriteNumber(int32_t value, int width = 0, CodeLocation where = CodeLocation::current());
// Writes text and then a line end.
void consoleWriteLine(std::string_view text = {}, CodeLocation where = CodeLocation::current());
// Writes text kept in the PC's code page 437, one byte a character (the record file's names and levels), as
// the terminal's characters, right-aligned by characters in a field of `width` when width > 0. Every byte
// shows as its code-page glyph (0 as a blank), so none reaches the terminal as a control; a terminal
// whose locale is not UTF-8 gets '?' for everything beyond ASCII.
void consoleWritePcText(std::string_view pcText, int width = 0, CodeLocation where = CodeLocation::current());
// Reads up to maxCharacters characters of the console line as code-page-437 bytes: '?' for a character
// the code page lacks and for a byte that is no UTF-8; the rest stays for the next read.
std::string consoleReadPcText(std::size_t maxCharacters, CodeLocation where = CodeLocation::current());
// Reads up to maxLength characters of the console line, stopping at its end; the rest stays for the next
// read.
std::string consoleReadString(std::size_t maxLength, CodeLocation where = CodeLocation::current());
// Reads one character of the console line; at the line end it reads 13 and stays there.
uint8_t consoleReadChar(CodeLocation where = CodeLocation::current());
// Discards the rest of the console line, waiting for a whole line if none has been started.
void consoleSkipLine(CodeLocation where = CodeLocation::current());
// The same wait for the end of a line where the end of input is no failure: false when input has ended.
bool consoleAwaitLine(CodeLocation where = CodeLocation::current());

// ---- Record files ---------------------------------------------------------------------------
// A file of fixed-size records. Every operation that fails ends the program with its runtime error.
// Games that share a folder share the file: each change of it is made under an exclusive lock, and a
// reader that must see whole records takes a shared one; no lock is held while a player types.
struct RecordFile {
    int handle = -1;
    std::size_t recordSize = 0;

    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    // A run that ends while the file is open (a runtime error) lets it go here, unflushed and unchecked;
    // every ordinary end closes it with fileClose.
    ~RecordFile();
};
// How long a record file is: its whole records, and the bytes of a torn record behind them.
struct RecordFileLength {
    uint64_t records = 0;
    std::size_t tailBytes = 0;
};
enum class FileLock : uint8_t { shared, exclusive };

// Creates the file, or empties it when it exists, open for writing under an exclusive lock that lasts
// until it is closed.
void fileCreate(RecordFile& file, std::string_view path, std::size_t recordSize,
                CodeLocation where = CodeLocation::current());
// Opens an existing file for reading and writing. A missing file is created empty when `createMissing`
// is set (the result is then true), and is otherwise runtime error 2.
bool fileOpen(RecordFile& file, std::string_view path, std::size_t recordSize, bool createMissing,
              CodeLocation where = CodeLocation::current());
// Takes a lock on the whole file, waiting for the game that holds one; fileUnlock lets it go.
void fileLock(RecordFile& file, FileLock lock, CodeLocation where = CodeLocation::current());
void fileUnlock(RecordFile& file, CodeLocation where = CodeLocation::current());
// The file's length in whole records and a torn tail.
RecordFileLength fileLength(RecordFile& file, CodeLocation where = CodeLocation::current());
// Reads record `index` (0 is the first) whole, by its position; a record read short is runtime error 100.
void fileReadRecord(RecordFile& file, uint64_t index, std::span<uint8_t> record,
                    CodeLocation where = CodeLocation::current());
// Cuts the file back to its first `records` records (a torn tail goes away).
void fileCutToRecords(RecordFile& file, uint64_t records, CodeLocation where = CodeLocation::current());
// Appends one record at the end of the file and flushes it to the disk; a record that cannot be written
// whole is cut back and is error 101.
void fileAppendRecord(RecordFile& file, std::span<const uint8_t> record,
                      CodeLocation where = CodeLocation::current());
// Flushes the file to the disk and closes it (a lock goes with it). A file not open is left alone.
void fileClose(RecordFile& file, CodeLocation where = CodeLocation::current());

// ---- Program end ----------------------------------------------------------------------------
// Ends the program with an exit code, printing nothing.
[[noreturn]] void endProgram(int code);
// When the window goes away while graphics is on (closed by the player, destroyed from outside, or its
// display lost), the graphics part of the run ends wherever it was: the speaker falls silent and
// `finishRun` is called from inside the key test, key read or pause the game was in. It must finish the
// run without graphics and end the program; it never returns. Without one, the program ends with 0.
void onGraphicsLost(void (*finishRun)());
