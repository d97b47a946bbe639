// The PC's code page 437, the one byte per character that record files keep, and the text the terminal
// speaks: UTF-8, or plain ASCII where the locale is not UTF-8. Pure conversions, no I/O.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a line typed at the terminal became: the code-page-437 bytes and how much of the line they took.
struct PcTextRead {
    std::string pcText;
    std::size_t bytesUsed = 0; // the rest of the line, from here on, was left unread
};

// Each byte as its code-page-437 character in UTF-8: 0x01-0x1F and 0x7F as their glyphs, 0x00 a blank;
// the result never holds a byte below 0x20 or 0x7F.
std::string pcTextToUtf8(std::string_view pcBytes);
// For a terminal that is not UTF-8: bytes 0x20-0x7E as they are, 0x00 a blank, every other byte '?'.
std::string pcTextToAscii(std::string_view pcBytes);
// Up to maxCharacters characters of UTF-8 text, each as its code-page-437 byte: ASCII (controls too) as
// itself, the glyphs back to 0x01-0x1F and 0x7F, '?' for a character the code page lacks and for each byte
// that is not part of a well-formed character (overlong forms, surrogates and code points past U+10FFFF).
PcTextRead utf8ToPcText(std::string_view utf8, std::size_t maxCharacters);
// Up to maxCharacters bytes of text from a terminal that is not UTF-8: 0x00-0x7F as they are, others '?'.
PcTextRead asciiToPcText(std::string_view bytes, std::size_t maxCharacters);
