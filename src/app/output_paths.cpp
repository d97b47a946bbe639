// The command line's outputs looked at before the run (see output_paths.h).
#include "app/output_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/replay_runs.h"
#include "app/standard_error.h"
#include "game/records/record_file.h"
#include "replays/program_name.h"

namespace {

// The path is a reference into the CommandLine, so an Output must not outlive it.
struct Output {
    const char* option;
    const std::optional<std::string>& path;
};

// weakly_canonical resolves the part of the path that exists and tidies the rest, so an output
// that is not there yet can be compared too. If that fails, the path is only tidied as text.
std::filesystem::path canonicalPath(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

// One file by device and inode: a link or another name for it is still it.
bool sameFile(const std::string& a, const std::string& b) {
    // stat follows links, and a name that cannot be looked up counts as a different file.
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// What a name that is no regular file holds, in the player's words; nothing when it is one or is free.
std::optional<std::string> notARegularFile(const std::string& path) {
    struct stat status {};
    // lstat looks at the name itself; stat would show a link's target and the link would pass as a
    // regular file.
    if (::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (S_ISLNK(status.st_mode)) {
        return "a link (the game never writes through one)";
    }
    if (S_ISDIR(status.st_mode)) {
        return "a folder";
    }
    if (S_ISFIFO(status.st_mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return "a device";
    }
    return "not a regular file";
}

// The path must be set, as it is read without a check. The result holds a code each time, so the
// caller can return it directly.
std::optional<int> refuse(const Output& output, const std::string& why, int exitCode) {
    writeErrorLine(programLine(std::string(output.option) + " '" + *output.path + "' is " + why +
                               "; give another file"));
    return exitCode;
}

} // namespace

std::optional<int> refuseUnsafeOutputs(const CommandLine& line) {
    std::error_code error;
    const std::filesystem::path recordFile = std::filesystem::current_path(error) / recordFileName;
    for (const Output output : {Output{"--record", line.recordFile}, Output{"--gif", line.gifFile}}) {
        if (!output.path) {
            continue;
        }
        // The two checks for the same file come before the one for the kind of file, so a link to
        // the replay is a usage error that names the replay, not merely "a link".
        if (line.replayFile && sameFile(*output.path, *line.replayFile)) {
            return refuse(output, "the replay being read", usageExitCode);
        }
        // Both comparisons are needed: the paths match even when no record file exists yet, and
        // the inodes match when a hard link gives the record file another name.
        if (canonicalPath(*output.path) == canonicalPath(recordFile) || sameFile(*output.path, recordFile)) {
            return refuse(output, "the record file", usageExitCode);
        }
        if (const std::optional<std::string> kind = notARegularFile(*output.path)) {
            return refuse(output, *kind, cannotWriteExitCode);
        }
    }
    return std::nullopt;
}
