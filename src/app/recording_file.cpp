// --record's file (see recording_file.h).
#include "app/recording_file.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/replay_runs.h"
#include "app/standard_error.h"
#include "host/posix/output_at_end.h"
#include "host/posix/output_file.h"
#include "replays/program_name.h"

namespace {

// Lives until the program ends, which finishes it.
std::optional<OutputFile> recording;
bool failed = false;

void cannotWrite(const std::string& path, int error) {
    writeErrorLine(programLine("cannot write the replay '" + path + "': " + std::strerror(error)));
}

// The recorder's stream ends here. A failure is told once, the moment it happens: the player learns
// that this run will leave no replay while still playing it.
ssize_t writeLine(void*, const char* bytes, std::size_t count) {
    if (failed) {
        errno = EIO;
        return -1;
    }
    if (const int error = recording->write(bytes, count); error != 0) {
        failed = true;
        outputAtEndFailed();
        writeErrorLine(programLine("cannot write the replay '" + recording->path() + "': " +
                                   std::strerror(error) + "; the game goes on, and no replay is kept"));
        errno = error;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

} // namespace

std::variant<std::FILE*, int> openRecordingFile(const std::string& path) {
    int error = 0;
    recording = OutputFile::create(path, error);
    if (!recording) {
        cannotWrite(path, error);
        return cannotWriteExitCode;
    }
    std::FILE* stream =
        ::fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, writeLine, nullptr, nullptr});
    if (stream == nullptr) {
        cannotWrite(path, errno);
        recording.reset();
        return cannotWriteExitCode;
    }
    finishAtProgramEnd(*recording, cannotWriteExitCode, cannotWrite);
    return stream;
}
