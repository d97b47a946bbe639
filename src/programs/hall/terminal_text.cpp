// The hall's one rule for outside text on a terminal (see terminal_text.h): the game's echo of a typed line,
// code page 437 and back, which shows a control byte as its glyph and whatever the code page lacks as '?'.
#include "programs/hall/terminal_text.h"

#include "machine/console/code_page.h"

std::string terminalText(std::string_view outside) {
    constexpr std::size_t longest = 2048;
    const PcTextRead read = utf8ToPcText(outside, longest);
    std::string shown = pcTextToUtf8(read.pcText);
    if (read.bytesUsed < outside.size()) {
        shown += "...";
    }
    return shown;
}
