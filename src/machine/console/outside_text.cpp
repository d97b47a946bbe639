// Outside text as the terminal shows it (see outside_text.h).
#include "machine/console/outside_text.h"

#include <cstddef>
#include <cstdint>

#include "machine/console/code_page.h"

std::string outsideTextShown(std::string_view text, bool terminalSpeaksUtf8) {
    // A control in the text was never a glyph anyone typed: it shows as '?', as the echo of a replay's
    // lines always showed it. (No such byte is part of a longer UTF-8 character.) The glyphs of code page
    // 437 typed as themselves, ← or ⌂, stay what they are.
    std::string typed(text);
    for (char& byte : typed) {
        const auto code = static_cast<uint8_t>(byte);
        if (code < 0x20 || code == 0x7F) {
            byte = '?';
        }
    }
    // Every character of the text, however long: the listing's field widths are no concern here.
    return terminalSpeaksUtf8 ? pcTextToUtf8(utf8ToPcText(typed, typed.size()).pcText)
                              : pcTextToAscii(asciiToPcText(typed, typed.size()).pcText);
}
