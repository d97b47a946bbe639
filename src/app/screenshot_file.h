// The screenshot key's file: the screen as it is, saved in the working directory under a name no
// file has yet.
#pragma once

#include <optional>
#include <string>

// Saves the screen as glimmerquake-NNN.png (the lowest free number from 001) in the working directory,
// never replacing a file; the name, or nothing when no file could be made. Prints nothing.
std::optional<std::string> saveScreenshot();
