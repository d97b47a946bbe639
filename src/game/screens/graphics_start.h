// The switch from the text console to the graphics screen, and the unit code it checks.
#pragma once

#include <string>

extern std::string graphicsUnitCode; // stored at every flight's reset, compared by startGraphics

// Stores the code of the graphics unit this game draws on as graphicsUnitCode.
void storeGraphicsUnitCode();
// Starts graphics when the code is this game's unit; a start that fails ends the program with code 1.
void startGraphics(const std::string& code);
