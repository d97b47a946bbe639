// Files made whole beside their place and renamed there (see output_file.h). Calls interrupted by a signal
// are made again; partial writes go on until they are whole.
#include "host/posix/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/posix/whole_write.h"

namespace {

// Enough names for every run that could write one file at once; past them the folder is taken to be
// full of something else.
constexpr int mostTemporaryNames = 100;

std::string temporaryName(const std::string& path, int number) {
    return number == 1 ? path + ".part" : path + "." + std::to_string(number) + ".part";
}

// A new file of that name, never an existing one: O_EXCL makes two runs never share it, and O_NOFOLLOW
// with it never writes through a link someone put there.
int createNew(const std::string& name) {
    int handle;
    do {
        handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// The folder's entries reach the disk too, or a crash could lose the rename after the data.
void flushFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// Renames only onto a free name. renameat2 does it in one step; a file system without it (EINVAL) gets
// a hard link, which fails just as surely on a taken name, and the temporary name removed after.
int renameOntoFreeName(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

} // namespace

std::optional<OutputFile> OutputFile::create(const std::string& path, int& error) {
    error = 0;
    for (int number = 1; number <= mostTemporaryNames; ++number) {
        const std::string name = temporaryName(path, number);
        const int handle = createNew(name);
        if (handle >= 0) {
            return OutputFile(path, name, handle);
        }
        // A name taken is another run writing the same file, or what a killed one left: neither is
        // touched, and the next name is tried.
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

OutputFile::OutputFile(std::string path, std::string temporary, int handle)
    : path_(std::move(path)), temporary_(std::move(temporary)), handle_(handle) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, {})),
      handle_(std::exchange(other.handle_, -1)), flushed_(other.flushed_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        temporary_ = std::exchange(other.temporary_, {});
        handle_ = std::exchange(other.handle_, -1);
        flushed_ = other.flushed_;
    }
    return *this;
}

OutputFile::~OutputFile() { discard(); }

int OutputFile::write(const void* bytes, std::size_t count) {
    if (handle_ < 0) {
        return EBADF;
    }
    return writeWhole(handle_, bytes, count);
}

// The data on the disk before any name points at it: a crash then leaves the old file or the new one.
int OutputFile::flushAndClose() {
    if (flushed_) {
        return 0;
    }
    if (handle_ < 0) {
        return EBADF;
    }
    int failure = ::fsync(handle_) != 0 && errno != EINVAL ? errno : 0;
    if (::close(handle_) != 0 && failure == 0 && errno != EINTR) {
        failure = errno;
    }
    handle_ = -1;
    flushed_ = failure == 0;
    return failure;
}

int OutputFile::finish() {
    if (temporary_.empty()) {
        return EBADF;
    }
    int failure = flushAndClose();
    if (failure == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        discard();
        return failure;
    }
    temporary_.clear();
    flushFolderOf(path_);
    return 0;
}

int OutputFile::finishAsNew(const std::string& name) {
    if (temporary_.empty()) {
        return EBADF;
    }
    int failure = flushAndClose();
    if (failure == 0) {
        failure = renameOntoFreeName(temporary_, name);
    }
    if (failure == EEXIST) {
        return failure;
    }
    if (failure != 0) {
        discard();
        return failure;
    }
    temporary_.clear();
    path_ = name;
    flushFolderOf(path_);
    return 0;
}

void OutputFile::discard() {
    if (handle_ >= 0) {
        ::close(handle_);
        handle_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}
