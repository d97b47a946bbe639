// Text from a file or from outside the game on its way to the terminal (a replay's typed lines, a name
// in a report): one rule for all of it, the record listing's own. The text is read as the console reads
// what a player types, then shown as the listing shows a name: code page 437's glyphs on a UTF-8
// terminal, '?' for everything beyond ASCII on any other, and '?' for a control character. Whatever the
// bytes, no control character (C0, DEL, C1) reaches the terminal, and a UTF-8 terminal gets nothing but
// well-formed UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string outsideTextShown(std::string_view text, bool terminalSpeaksUtf8);
