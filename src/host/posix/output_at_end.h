// The one file a run writes as it goes (the replay of --record), put in its place when the program ends,
// however it ends: the game's own end, SIGHUP or SIGTERM (through the back end's end), or Ctrl+C in the
// terminal, which is caught for it. A run killed outright leaves the temporary file, whole up to the cut.
#pragma once

#include <string>

#include "host/posix/output_file.h"

// Takes the file over (it must live until the program ends). From now on Ctrl+C in the terminal finishes
// it before the program dies of the signal, unless the program was started with Ctrl+C ignored. When the
// file cannot be made whole at the end, `failed` hears why (the errno) and the end's exit code becomes
// failedExitCode.
void finishAtProgramEnd(OutputFile& file, int failedExitCode,
                        void (*failed)(const std::string& path, int error));
// A write into the file failed: at the end it is removed, never put in place.
void outputAtEndFailed();
// For a back end's end, first thing: puts the file in place, or removes it after a failed write. The exit
// code to end with: code, or failedExitCode when the file could not be made whole.
int finishOutputAtEnd(int code);
