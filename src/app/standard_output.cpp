// The program's standard output checked (see standard_output.h).
#include "app/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/standard_error.h"
#include "replays/program_name.h"

namespace {
// Why the first write that failed did: the stream keeps only that one did.
int firstError = 0;
} // namespace

bool writeOutput(std::string_view text) {
    const bool written =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written && firstError == 0) {
        firstError = errno;
    }
    return written;
}

int exitCodeAfterOutput(int code) {
    errno = 0;
    // Whatever stdio still holds goes now; an earlier write that failed left its mark on the stream.
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && std::ferror(stdout) == 0) {
        return code;
    }
    const int error = firstError != 0 ? firstError : errno;
    writeErrorLine(programLine(std::string("cannot write to standard output") +
                               (error != 0 ? std::string(": ") + std::strerror(error) : std::string())));
    return cannotWriteOutputExitCode;
}
