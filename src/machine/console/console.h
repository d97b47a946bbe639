// The text console as the game uses it, the same on every back end: writes that fail end the program
// with the runtime error line, and input is read line by line (a string up to a limit, one character,
// or the rest of the line). Every operation names its caller in `where`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/files/code_location.h"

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
// Up to maxCharacters characters, as consoleReadPcText reads them, of the line the player had typed so far
// and not finished when the run must end without waiting for it.
std::string consolePcTextTypedSoFar(std::size_t maxCharacters);
// Reads up to maxLength characters of the console line, stopping at its end; the rest stays for the next
// read.
std::string consoleReadString(std::size_t maxLength, CodeLocation where = CodeLocation::current());
// Reads one character of the console line; at the line end it reads 13 and stays there.
uint8_t consoleReadChar(CodeLocation where = CodeLocation::current());
// Discards the rest of the console line, waiting for a whole line if none has been started.
void consoleSkipLine(CodeLocation where = CodeLocation::current());
// The same wait for the end of a line where the end of input is no failure: false when input has ended.
bool consoleAwaitLine(CodeLocation where = CodeLocation::current());

// No console line started (installBackend).
void resetConsoleState();
