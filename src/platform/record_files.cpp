// Files of fixed-size records on the real file system. Every failure ends the program with its runtime
// error; a record is either written whole and flushed, or not at all, so the file always stays whole.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/core_internal.h"

namespace {

constexpr int codeReadError = 100;
constexpr int codeWriteError = 101;
constexpr int codeDeviceFailure = 162;

[[noreturn]] void failWith(int errorNumber, int fallback, CodeLocation where) {
    runtimeError(errorCodeForErrno(errorNumber, fallback), where);
}

// Runs the back end's fault check for an operation; an injected error fails it at once.
FileFault checkFault(FileOperation operation, int fallback, CodeLocation where) {
    const FileFault fault = backend().fileFault(operation);
    if (fault.errorNumber != 0) {
        failWith(fault.errorNumber, fallback, where);
    }
    return fault;
}

// Holds off Ctrl+C and the other ending signals while a record goes to the disk, so the game can
// never be stopped halfway through one.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        sigaddset(&ending, SIGHUP);
        sigaddset(&ending, SIGQUIT);
        sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

// Writes all of the bytes, going on after partial writes and interrupted calls. Returns 0, or the errno
// that stopped it (ENOSPC when the system accepted nothing more without saying why).
int writeAll(int handle, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(handle, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Reads up to count bytes, going on after partial reads and interrupted calls; -1 on an error.
long readAll(int handle, uint8_t* bytes, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(handle, bytes + total, count - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
}

// Makes a newly created directory entry durable: the folder that holds the file is flushed too.
void flushFolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string_view::npos ? "." : std::string(path.substr(0, slash + 1));
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

int openHandle(std::string_view path, int flags) {
    const std::string name(path);
    int handle;
    do {
        handle = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

int lockHandle(int handle, int operation) {
    while (::flock(handle, operation) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Cuts the file back to `length` bytes; 0 or the errno that stopped it.
int cutHandle(int handle, off_t length) {
    while (::ftruncate(handle, length) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

RecordFile::~RecordFile() {
    if (handle >= 0) {
        ::close(handle);
    }
}

void fileCreate(RecordFile& file, std::string_view path, std::size_t recordSize, CodeLocation where) {
    checkFault(FileOperation::create, codeDeviceFailure, where);
    // Not truncated at the open: a game that is appending to the file finishes its record first.
    const int handle = openHandle(path, O_RDWR | O_CREAT);
    if (handle < 0) {
        failWith(errno, codeDeviceFailure, where);
    }
    file.handle = handle;
    file.recordSize = recordSize;
    int failure = lockHandle(handle, LOCK_EX);
    if (failure == 0) {
        failure = cutHandle(handle, 0);
    }
    if (failure != 0) {
        failWith(failure, codeDeviceFailure, where);
    }
    flushFolderOf(path);
}

bool fileOpen(RecordFile& file, std::string_view path, std::size_t recordSize, bool createMissing,
              CodeLocation where) {
    checkFault(FileOperation::open, codeDeviceFailure, where);
    int handle = openHandle(path, O_RDWR);
    bool created = false;
    if (handle < 0 && errno == ENOENT && createMissing) {
        handle = openHandle(path, O_RDWR | O_CREAT);
        created = handle >= 0;
        if (created) {
            flushFolderOf(path);
        }
    }
    if (handle < 0) {
        failWith(errno, codeDeviceFailure, where);
    }
    file.handle = handle;
    file.recordSize = recordSize;
    return created;
}

void fileLock(RecordFile& file, FileLock lock, CodeLocation where) {
    checkFault(FileOperation::lock, codeDeviceFailure, where);
    const int failure = lockHandle(file.handle, lock == FileLock::exclusive ? LOCK_EX : LOCK_SH);
    if (failure != 0) {
        failWith(failure, codeDeviceFailure, where);
    }
}

void fileUnlock(RecordFile& file, CodeLocation where) {
    const int failure = lockHandle(file.handle, LOCK_UN);
    if (failure != 0) {
        failWith(failure, codeDeviceFailure, where);
    }
}

RecordFileLength fileLength(RecordFile& file, CodeLocation where) {
    checkFault(FileOperation::length, codeDeviceFailure, where);
    struct stat status {};
    if (::fstat(file.handle, &status) != 0) {
        failWith(errno, codeDeviceFailure, where);
    }
    const auto bytes = static_cast<uint64_t>(status.st_size);
    return {bytes / file.recordSize, static_cast<std::size_t>(bytes % file.recordSize)};
}

void fileReadRecord(RecordFile& file, uint64_t index, std::span<uint8_t> record, CodeLocation where) {
    const FileFault fault = checkFault(FileOperation::read, codeReadError, where);
    std::size_t wanted = record.size();
    if (fault.shortBytes >= 0 && static_cast<std::size_t>(fault.shortBytes) < wanted) {
        wanted = static_cast<std::size_t>(fault.shortBytes);
    }
    if (::lseek(file.handle, static_cast<off_t>(index * file.recordSize), SEEK_SET) < 0) {
        failWith(errno, codeReadError, where);
    }
    const long got = readAll(file.handle, record.data(), wanted);
    if (got < 0) {
        failWith(errno, codeReadError, where);
    }
    if (static_cast<std::size_t>(got) != record.size()) {
        runtimeError(codeReadError, where);
    }
}

void fileCutToRecords(RecordFile& file, uint64_t records, CodeLocation where) {
    checkFault(FileOperation::cut, codeWriteError, where);
    const int failure = cutHandle(file.handle, static_cast<off_t>(records * file.recordSize));
    if (failure != 0) {
        failWith(failure, codeWriteError, where);
    }
}

void fileAppendRecord(RecordFile& file, std::span<const uint8_t> record, CodeLocation where) {
    const FileFault fault = checkFault(FileOperation::write, codeWriteError, where);
    int failure = 0;
    {
        const EndingSignalsHeld held;
        const off_t before = ::lseek(file.handle, 0, SEEK_END);
        if (before < 0) {
            failWith(errno, codeWriteError, where);
        }
        if (fault.shortBytes >= 0 && static_cast<std::size_t>(fault.shortBytes) < record.size()) {
            // A disk that fills up part-way through the record.
            failure = writeAll(file.handle, record.data(), static_cast<std::size_t>(fault.shortBytes));
            if (failure == 0) {
                failure = ENOSPC;
            }
        } else {
            failure = writeAll(file.handle, record.data(), record.size());
        }
        if (failure == 0 && ::fsync(file.handle) != 0 && errno != EINVAL) {
            failure = errno;
        }
        if (failure != 0) {
            // Never leave part of a record behind: cut the file back to where the record began.
            cutHandle(file.handle, before);
            ::fsync(file.handle);
        }
    }
    if (failure != 0) {
        failWith(failure, codeWriteError, where);
    }
}

void fileClose(RecordFile& file, CodeLocation where) {
    if (file.handle < 0) {
        return;
    }
    const FileFault fault = backend().fileFault(FileOperation::close);
    const int handle = file.handle;
    file.handle = -1;
    int failure = fault.errorNumber;
    // What was written reaches the disk before the file is let go.
    if (failure == 0 && ::fsync(handle) != 0 && errno != EINVAL) {
        failure = errno;
    }
    if (::close(handle) != 0 && failure == 0 && errno != EINTR) {
        failure = errno;
    }
    if (failure != 0) {
        failWith(failure, codeDeviceFailure, where);
    }
}
