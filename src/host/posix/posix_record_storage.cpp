// Record files on the real file system (see posix_record_storage.h). Calls interrupted by a signal are
// made again; partial reads and writes go on until they are whole.
#include "host/posix/posix_record_storage.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/whole_write.h"

namespace {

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

// Opens the record file only when the name is a regular file itself: a symbolic link is never followed
// (a cut or a fresh table would land in whatever it points at, or a file be made outside the folder),
// and a FIFO or a device is no file of records. Either is access denied, and nothing is touched. The
// open does not wait on a FIFO nor take a terminal as the game's own. Sets handle (-1 when refused) and
// answers 0 or the errno.
int openRegularFile(std::string_view path, int flags, int& handle) {
    handle = openHandle(path, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (handle < 0) {
        const int failure = errno;
        struct stat link {};
        if (failure == ELOOP && ::lstat(std::string(path).c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return EACCES;
        }
        return failure;
    }
    struct stat status {};
    int failure = ::fstat(handle, &status) != 0 ? errno : 0;
    if (failure == 0 && !S_ISREG(status.st_mode)) {
        failure = EACCES;
    }
    if (failure == 0) {
        const int statusFlags = ::fcntl(handle, F_GETFL);
        if (statusFlags < 0 || ::fcntl(handle, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
            failure = errno;
        }
    }
    if (failure != 0) {
        ::close(handle);
        handle = -1;
    }
    return failure;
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

// fsync on a file that cannot be flushed (a pipe, a terminal) is no failure.
int flushHandle(int handle) { return ::fsync(handle) != 0 && errno != EINVAL ? errno : 0; }

} // namespace

int PosixRecordStorage::create(std::string_view path, int& handle) {
    // Not truncated at the open: a game that is appending to the file finishes its record first.
    if (const int failure = openRegularFile(path, O_RDWR | O_CREAT, handle); failure != 0) {
        return failure;
    }
    int failure = lockHandle(handle, LOCK_EX);
    if (failure == 0) {
        failure = cutHandle(handle, 0);
    }
    if (failure == 0) {
        flushFolderOf(path);
    }
    return failure;
}

int PosixRecordStorage::open(std::string_view path, bool createMissing, int& handle, bool& created) {
    created = false;
    int failure = openRegularFile(path, O_RDWR, handle);
    if (failure == ENOENT && createMissing) {
        failure = openRegularFile(path, O_RDWR | O_CREAT, handle);
        created = failure == 0;
        if (created) {
            flushFolderOf(path);
        }
    }
    return failure;
}

int PosixRecordStorage::namesHandle(std::string_view path, int handle, bool& same) {
    same = false;
    struct stat held {};
    if (::fstat(handle, &held) != 0) {
        return errno;
    }
    // The name itself, not what a link there points at: a link put in the file's place is no longer it.
    struct stat named {};
    if (::lstat(std::string(path).c_str(), &named) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    same = named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    return 0;
}

int PosixRecordStorage::lock(int handle, FileLock lock) {
    return lockHandle(handle, lock == FileLock::exclusive ? LOCK_EX : LOCK_SH);
}

int PosixRecordStorage::unlock(int handle) { return lockHandle(handle, LOCK_UN); }

int PosixRecordStorage::length(int handle, uint64_t& bytes) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) {
        return errno;
    }
    bytes = static_cast<uint64_t>(status.st_size);
    return 0;
}

int PosixRecordStorage::read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) {
    got = 0;
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return errno;
    }
    const long count = readAll(handle, bytes.data(), bytes.size());
    if (count < 0) {
        return errno;
    }
    got = static_cast<std::size_t>(count);
    return 0;
}

int PosixRecordStorage::cut(int handle, uint64_t bytes) {
    return cutHandle(handle, static_cast<off_t>(bytes));
}

int PosixRecordStorage::append(int handle, std::span<const uint8_t> bytes) {
    const EndingSignalsHeld held;
    const off_t before = ::lseek(handle, 0, SEEK_END);
    if (before < 0) {
        return errno;
    }
    int failure = writeWhole(handle, bytes.data(), bytes.size());
    if (failure == 0) {
        failure = flushHandle(handle);
    }
    if (failure != 0) {
        // Never leave part of a record behind: cut the file back to where the record began.
        cutHandle(handle, before);
        ::fsync(handle);
    }
    return failure;
}

int PosixRecordStorage::close(int handle) {
    // What was written reaches the disk before the file is let go.
    int failure = flushHandle(handle);
    if (::close(handle) != 0 && failure == 0 && errno != EINTR) {
        failure = errno;
    }
    return failure;
}

void PosixRecordStorage::release(int handle) { ::close(handle); }
