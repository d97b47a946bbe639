// --record's file: written line by line under FILE.part as the run goes, so a run cut off leaves what was
// played, and renamed to FILE when the program ends, however it ends (host/posix/output_at_end.h).
#pragma once

#include <cstdio>
#include <string>
#include <variant>

// The stream the recorder writes into, or the exit code after a line on standard error when the file
// cannot be made. The first write that fails says so at once on standard error; the run goes on to its
// end (a win still goes into the record file), FILE stays as it was, and the program ends with 73.
std::variant<std::FILE*, int> openRecordingFile(const std::string& path);
