// The PC's code page 437, the one byte per character that record files keep, and the text the terminal
// speaks: UTF-8, or plain ASCII where the locale is not UTF-8. Pure conversions, no I/O. Typed ASCII,
// controls included, stays itself; a bad UTF-8 byte (overlong forms, surrogates and code points past
// U+10FFFF are bad) is one '?' of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a line typed at the terminal became: the code-page-437 bytes and how much of the line they took.
struct PcTextRead {
    std::string pcText;
    std::size_t bytesUsed = 0; // the rest of the line, from here on, was left unread
};

// Each byte as its code-page-437 character in UTF-8, 0x00 a blank: never a byte below 0x20, nor 0x7F.
std::string pcTextToUtf8(std::string_view pcBytes);
// For a terminal that is not UTF-8: bytes 0x20-0x7E as they are, 0x00 a blank, every other byte '?'.
std::string pcTextToAscii(std::string_view pcBytes);
// Up to maxCharacters UTF-8 characters as their code-page-437 bytes (the glyphs back to 0x01-0x1F, 0x7F).
PcTextRead utf8ToPcText(std::string_view utf8, std::size_t maxCharacters);
// Up to maxCharacters bytes from a terminal that is not UTF-8: 0x00-0x7F as they are, the others '?'.
PcTextRead asciiToPcText(std::string_view bytes, std::size_t maxCharacters);

// The well-formed UTF-8 character at the start of text and its length in bytes: no overlong form, no
// surrogate, nothing past U+10FFFF. Nothing when the first byte begins no such character (the one rule
// every text shown on the terminal or on standard error decodes by).
struct Utf8Character {
    char32_t character;
    std::size_t length;
};
std::optional<Utf8Character> utf8CharacterAt(std::string_view text);
