// Record files on the real file system: POSIX files, flock for the locks, every write flushed with fsync.
// Only a regular file is a record file: a symbolic link, a FIFO or a device under its name is access denied.
// The desktop game and the tests keep their record files here.
#pragma once

#include "machine/files/record_storage.h"

class PosixRecordStorage final : public RecordStorage {
  public:
    int create(std::string_view path, int& handle) override;
    int open(std::string_view path, bool createMissing, int& handle, bool& created) override;
    int namesHandle(std::string_view path, int handle, bool& same) override;
    int lock(int handle, FileLock lock) override;
    int unlock(int handle) override;
    int length(int handle, uint64_t& bytes) override;
    int read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) override;
    int cut(int handle, uint64_t bytes) override;
    int append(int handle, std::span<const uint8_t> bytes) override;
    int close(int handle) override;
    void release(int handle) override;
};
