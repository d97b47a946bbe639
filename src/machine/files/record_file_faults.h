// The record-file service's seam for tests: a storage layer that makes chosen calls fail as if the system
// had reported an error, or move fewer bytes than asked (a full disk, a truncated file), in the style of
// SQLite's I/O-error tests. Everything else goes to the storage beneath unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/files/record_storage.h"

enum class FileOperation : uint8_t { create, open, lock, length, read, cut, write, close };
inline constexpr std::size_t fileOperationCount = 8;

// errorNumber 0 lets the real call run; otherwise the operation fails as if the system had reported that
// errno. shortBytes >= 0 turns a write or a read into one that moves only that many bytes.
struct FileFault {
    int errorNumber = 0;
    long shortBytes = -1;
};

class RecordFileFaults final : public RecordStorage {
  public:
    explicit RecordFileFaults(RecordStorage& beneath) : beneath_(beneath) {}

    // Makes the n-th (1-based) call of an operation fail with errno, or move only shortBytes bytes.
    void inject(FileOperation op, int occurrence, FileFault fault);
    // The fault for the next call of an operation, counting that call; {} when none was injected for it.
    FileFault next(FileOperation op);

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

  private:
    struct InjectedFault {
        FileOperation op;
        int occurrence;
        FileFault fault;
    };
    RecordStorage& beneath_;
    std::vector<InjectedFault> faults_;
    std::array<int, fileOperationCount> calls_{};
};
