// The text console's rules, the same on every back end: writes that fail end the program, and input
// read line by line (a string up to a limit, one character, or the rest of the line).
#include "machine/console/console.h"

#include <optional>
#include <string>

#include "machine/backend/backend.h"
#include "machine/backend/devices.h"
#include "machine/console/code_page.h"
#include "machine/files/runtime_error.h"
#include "machine/screen/drawing.h"

namespace {

// Codes of the keyboard that shape a console line typed into the graphics window.
constexpr uint8_t keyEnter = 13;
constexpr uint8_t keyBackspace = 8;
constexpr uint8_t keyExtended = 0;

// The line being read and how far the game has read it; empty until a read needs a line.
std::optional<std::string> currentLine;
std::size_t linePosition = 0;

// While the graphics screen is shown the player types into the window: the line is gathered from the
// key queue up to Enter, without echo. Keys without a character (0 and a scan code) add nothing.
std::string lineFromKeys() {
    std::string line;
    while (true) {
        const uint8_t code = readKey();
        if (code == keyEnter) {
            return line;
        }
        if (code == keyExtended) {
            readKey();
        } else if (code == keyBackspace) {
            if (!line.empty()) {
                line.pop_back();
            }
        } else if (code >= 32) {
            line.push_back(static_cast<char>(code));
        }
    }
}

// The line being read, reading one when none is; nothing at the end of input.
const std::optional<std::string>& lineOrEnd() {
    if (!currentLine) {
        currentLine = graphicsIsOpen() ? std::optional(lineFromKeys()) : backend().consoleReadLine();
        linePosition = 0;
    }
    return currentLine;
}

const std::string& lineInReading(CodeLocation where) {
    if (!lineOrEnd()) {
        // End of input (or a failed read) is a failed console operation: never loop on it.
        runtimeError(100, where);
    }
    return *currentLine;
}

void writeOrFail(std::string_view text, CodeLocation where) {
    if (!backend().consoleWrite(text)) {
        runtimeError(101, where);
    }
}

} // namespace

void resetConsoleState() {
    currentLine.reset();
    linePosition = 0;
}

void consoleClear(CodeLocation where) {
    if (!backend().consoleClear()) {
        runtimeError(101, where);
    }
}

void consoleWrite(std::string_view text, CodeLocation where) { writeOrFail(text, where); }

void consoleWriteField(std::string_view text, int width, CodeLocation where) {
    std::string field;
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        field.assign(static_cast<std::size_t>(width) - text.size(), ' ');
    }
    field.append(text);
    writeOrFail(field, where);
}

void consoleWriteNumber(int32_t value, int width, CodeLocation where) {
    consoleWriteField(std::to_string(value), width, where);
}

void consoleWriteLine(std::string_view text, CodeLocation where) {
    std::string line(text);
    line.push_back('\n');
    writeOrFail(line, where);
}

void consoleWritePcText(std::string_view pcText, int width, CodeLocation where) {
    std::string field;
    if (width > 0 && pcText.size() < static_cast<std::size_t>(width)) {
        field.assign(static_cast<std::size_t>(width) - pcText.size(), ' ');
    }
    field += backend().consoleSpeaksUtf8() ? pcTextToUtf8(pcText) : pcTextToAscii(pcText);
    writeOrFail(field, where);
}

std::string consoleReadPcText(std::size_t maxCharacters, CodeLocation where) {
    const std::string& line = lineInReading(where);
    const std::string_view rest = std::string_view(line).substr(linePosition);
    PcTextRead read = backend().consoleSpeaksUtf8() ? utf8ToPcText(rest, maxCharacters)
                                                    : asciiToPcText(rest, maxCharacters);
    linePosition += read.bytesUsed;
    return std::move(read.pcText);
}

std::string consolePcTextTypedSoFar(std::size_t maxCharacters) {
    const std::string typed = backend().consoleTypedSoFar();
    PcTextRead read = backend().consoleSpeaksUtf8() ? utf8ToPcText(typed, maxCharacters)
                                                    : asciiToPcText(typed, maxCharacters);
    return std::move(read.pcText);
}

std::string consoleReadString(std::size_t maxLength, CodeLocation where) {
    const std::string& line = lineInReading(where);
    const std::size_t count = std::min(maxLength, line.size() - linePosition);
    std::string text = line.substr(linePosition, count);
    linePosition += count;
    return text;
}

uint8_t consoleReadChar(CodeLocation where) {
    const std::string& line = lineInReading(where);
    if (linePosition < line.size()) {
        return static_cast<uint8_t>(line[linePosition++]);
    }
    return keyEnter;
}

bool consoleAwaitLine(CodeLocation) {
    const bool lineCame = lineOrEnd().has_value();
    currentLine.reset();
    linePosition = 0;
    return lineCame;
}

void consoleSkipLine(CodeLocation where) {
    lineInReading(where);
    currentLine.reset();
    linePosition = 0;
}
