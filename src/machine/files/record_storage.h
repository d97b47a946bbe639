// Where record files live: the storage a back end provides for the record-file service (POSIX files and
// flock on the desktop and in tests). Every call answers 0 or the system error number (errno) that stopped
// it; the service turns that into the game's runtime error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/files/record_file_service.h"

class RecordStorage {
  public:
    virtual ~RecordStorage() = default;

    // Creates the file, or empties one that exists, and holds an exclusive lock on it until it is closed.
    // `handle` is set as soon as the file is open, also when the lock or the emptying then fails. Both
    // create and open refuse anything at the path that is not a regular file (a link, a FIFO, a device)
    // as access denied (EACCES), leaving it untouched.
    virtual int create(std::string_view path, int& handle) = 0;
    // Opens an existing file for reading and writing; a missing one is made empty when `createMissing` is
    // set, and `created` says so.
    virtual int open(std::string_view path, bool createMissing, int& handle, bool& created) = 0;
    // Whether `path` still names the file open as `handle` (false when nothing or another file is there:
    // the file was deleted or replaced since it was opened). A link at the path is not followed.
    virtual int namesHandle(std::string_view path, int handle, bool& same) = 0;
    // Waits for a lock on the whole file; unlock lets it go.
    virtual int lock(int handle, FileLock lock) = 0;
    virtual int unlock(int handle) = 0;
    // The file's length in bytes.
    virtual int length(int handle, uint64_t& bytes) = 0;
    // Reads up to bytes.size() bytes from `offset`; `got` says how many came (fewer at the end of the file).
    virtual int read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) = 0;
    // Cuts the file back to `bytes` bytes.
    virtual int cut(int handle, uint64_t bytes) = 0;
    // Appends the bytes at the true end of the file and flushes them to the disk; when that fails, no
    // part of them stays behind.
    virtual int append(int handle, std::span<const uint8_t> bytes) = 0;
    // Appends as append does, but only while the file is still `expectedBytes` long; `appended` says
    // whether it was (false, with 0: another writer changed the file since it was read). A storage whose
    // exclusive lock keeps every other writer out appends at once; one that can hold no lock across the
    // game's steps (a browser without locks) checks the length in the same step as it appends.
    virtual int appendIfLength(int handle, uint64_t expectedBytes, std::span<const uint8_t> bytes,
                               bool& appended) {
        static_cast<void>(expectedBytes);
        const int failure = append(handle, bytes);
        appended = failure == 0;
        return failure;
    }
    // Flushes the file and closes it; the handle is gone whatever the answer.
    virtual int close(int handle) = 0;
    // Lets the handle go unflushed and unchecked: a run that ended while the file was open.
    virtual void release(int handle) = 0;
};
