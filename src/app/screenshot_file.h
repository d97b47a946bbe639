// The screenshot key's file: the screen as it is, saved in the working directory (or the player's
// pictures folder) under a name no file has yet.
#pragma once

#include <optional>
#include <string>

// Saves the screen as glimmerquake-NNN.png (the lowest free number from 001) in the working directory,
// or in `folder` when one is given (made when missing), never replacing a file; the file's name (with
// the folder), or nothing when no file could be made. Prints nothing.
std::optional<std::string> saveScreenshot(const std::string& folder = {});
