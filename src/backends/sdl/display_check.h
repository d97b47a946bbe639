// Whether the game's window can be shown at all, found out before the game asks its first question.
#pragma once

#include <optional>
#include <string>

// Nothing when a display is there to show the window on; otherwise SDL's reason why not.
std::optional<std::string> displayProblem();
// False for SDL's video drivers that draw into memory, where nobody would see the game.
bool videoDriverShowsOnADisplay(const char* driver);
