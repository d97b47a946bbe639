// Record files in the browser: IndexedDB keeps each file's bytes, the page holds a copy loaded before the
// game starts, and every lock is the browser's own (navigator.locks), taken for the file's name by every
// tab of the page alike. Taking a lock reads the stored file again, so what another tab wrote under its
// lock is what this one places its win into; each change is written back whole before the call returns.
#pragma once

#include <map>
#include <string>

#include "machine/files/record_storage.h"

class WebRecordStorage : public RecordStorage {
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

  private:
    const std::string* pathOf(int handle) const;

    std::map<int, std::string> open_;
    int nextHandle_ = 1;
};
