// The run's file finished at the program's end (see output_at_end.h).
#include "host/posix/output_at_end.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

OutputFile* finishedAtEnd = nullptr;
int exitCodeOnFailure = 0;
void (*reportFailure)(const std::string& path, int error) = nullptr;
// Whoever comes first finishes the file: the program's end or the Ctrl+C handler, on whichever thread.
std::atomic<bool> finishing{false};
std::atomic<bool> writeFailed{false};
// Kept as plain pointers for the handler, which may not touch a std::string that could be changing.
const char* temporaryPath = nullptr;
const char* finalPath = nullptr;
int fileHandle = -1;

// Only async-signal-safe calls: fsync, rename and unlink. The stream above the file is flushed after
// every line, so what the descriptor holds is what was written.
void finishOnInterrupt(int signal) {
    if (!finishing.exchange(true)) {
        if (writeFailed.load()) {
            ::unlink(temporaryPath);
        } else {
            ::fsync(fileHandle);
            ::rename(temporaryPath, finalPath);
        }
    }
    // Then as before: the program dies of Ctrl+C (the signal, blocked in its own handler, comes once
    // the handler returns).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void finishAtProgramEnd(OutputFile& file, int failedExitCode,
                        void (*failed)(const std::string& path, int error)) {
    finishedAtEnd = &file;
    exitCodeOnFailure = failedExitCode;
    reportFailure = failed;
    temporaryPath = file.temporaryPath().c_str();
    finalPath = file.path().c_str();
    fileHandle = file.descriptor();
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
        return; // started in the background with Ctrl+C ignored: it stays ignored
    }
    struct sigaction interrupt {};
    interrupt.sa_handler = finishOnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESTART;
    sigaction(SIGINT, &interrupt, nullptr);
}

void outputAtEndFailed() { writeFailed.store(true); }

int finishOutputAtEnd(int code) {
    if (finishedAtEnd == nullptr || finishing.exchange(true)) {
        return writeFailed.load() && finishedAtEnd != nullptr ? exitCodeOnFailure : code;
    }
    if (writeFailed.load()) {
        finishedAtEnd->discard();
        return exitCodeOnFailure;
    }
    const std::string path = finishedAtEnd->path();
    if (const int error = finishedAtEnd->finish(); error != 0) {
        if (reportFailure != nullptr) {
            reportFailure(path, error);
        }
        return exitCodeOnFailure;
    }
    return code;
}
