// Record files in the browser: the page's IndexedDB store keeps each file as a list of chunks, and every
// call here waits for it (web_record_storage.cpp; the page's side is page/records.js and
// web/record_store.js). Nothing of a file is held in the page's memory: a read fetches the bytes asked,
// an append stores only its own. Where the browser has locks (navigator.locks, a secure context) they are
// taken for the file's name by every tab of the page alike; where it has none, a win is stored by an
// append that holds only while the file is as long as the game read it (appendIfLength), and the game
// reads the table again and places its entry anew when another tab wrote first.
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
    int appendIfLength(int handle, uint64_t expectedBytes, std::span<const uint8_t> bytes,
                       bool& appended) override;
    int close(int handle) override;
    void release(int handle) override;

  private:
    const std::string* pathOf(int handle) const;

    std::map<int, std::string> open_;
    int nextHandle_ = 1;
};
