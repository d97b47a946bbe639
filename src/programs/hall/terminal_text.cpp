// The hall's outside text on its log and its terminal (see terminal_text.h): the game's one echo rule,
// for a UTF-8 journal or terminal, cut to a length a log line can carry.
#include "programs/hall/terminal_text.h"

#include "machine/console/outside_text.h"

std::string terminalText(std::string_view outside) {
    constexpr std::size_t longest = 2048;
    std::string shown = outsideTextShown(outside.substr(0, longest), true);
    if (outside.size() > longest) {
        shown += "...";
    }
    return shown;
}
