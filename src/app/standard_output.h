// What the program prints on standard output for the player to read or keep (the help, the version,
// --check's report): a write that fails there is an error of its own, never a silent success, for a
// script that reads the report must not take a lost one for a good one.
#pragma once

#include <string_view>

inline constexpr int cannotWriteOutputExitCode = 74; // EX_IOERR: standard output took not all of it

// Writes the text on standard output and flushes it: true when all of it went out.
bool writeOutput(std::string_view text);
// The run's exit code once its output is out: code, or 74 after a line on standard error when any of
// what was written on standard output could not be (a full disk, a closed pipe, a closed stream).
int exitCodeAfterOutput(int code);
