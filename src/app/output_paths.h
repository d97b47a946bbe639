// The files the command line asks the program to write (--record FILE, --gif OUT), looked at before
// anything is played: one that would overwrite what the run reads or keeps (the replay being read, the
// record file) is a usage error, and one that is no regular file (a FIFO, a device, a folder, a link)
// is none the program writes into.
#pragma once

#include <optional>

#include "app/command_line.h"

// In the records' folder, after applyCommandLine: the exit code after a line on standard error (64 for
// the replay or the record file, 73 for no regular file), or nothing when every output may be written.
std::optional<int> refuseUnsafeOutputs(const CommandLine& line);
