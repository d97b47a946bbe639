// Record files in the page's IndexedDB store (see web_record_storage.h).
#include "backends/web/web_record_storage.h"

#include <cerrno>

extern "C" {
// The stored file's length, -1 when there is none, -2 when the store cannot be read. With a handle above
// 0 the page remembers what that handle saw, for its next appendIfLength.
double gq_file_length(int handle, const char* path);
// Copies up to `count` bytes from `offset`; answers how many, or -1 when the store cannot be read.
int gq_file_read(const char* path, double offset, uint8_t* bytes, int count);
// Makes an empty file unless there is one: 1 made, 0 one was there, -1 refused.
int gq_file_make(const char* path);
// Empties the file or makes it: 0, or 1 refused.
int gq_file_create(int handle, const char* path);
// Cuts the file back to `length` bytes: 0, or 1 refused.
int gq_file_cut(int handle, const char* path, double length);
// Appends the bytes, at the end whatever the length when `expected` is below 0, else only while the file
// is that long as the handle last saw it: 0 appended, 1 refused (nothing stored), 2 the file changed.
int gq_file_append(int handle, const char* path, const uint8_t* bytes, int count, double expected);
// Waits for the browser's lock on the file (shared or exclusive) for this handle, where there are locks.
int gq_file_lock(int handle, const char* path, int exclusive);
void gq_file_unlock(int handle);
}

namespace {

constexpr double missing = -1;

int storeFailure(int answer) { return answer == 0 ? 0 : ENOSPC; }

} // namespace

const std::string* WebRecordStorage::pathOf(int handle) const {
    const auto found = open_.find(handle);
    return found == open_.end() ? nullptr : &found->second;
}

int WebRecordStorage::create(std::string_view path, int& handle) {
    handle = nextHandle_++;
    const std::string& name = open_[handle] = std::string(path);
    if (gq_file_lock(handle, name.c_str(), 1) != 0) {
        return EIO;
    }
    return storeFailure(gq_file_create(handle, name.c_str()));
}

int WebRecordStorage::open(std::string_view path, bool createMissing, int& handle, bool& created) {
    created = false;
    const std::string name(path);
    const double stored = gq_file_length(0, name.c_str());
    if (stored < missing) {
        return EIO;
    }
    if (stored == missing) {
        if (!createMissing) {
            return ENOENT;
        }
        // Another tab may make it at the same moment: the store lets only one of them make it.
        const int made = gq_file_make(name.c_str());
        if (made < 0) {
            return ENOSPC;
        }
        created = made == 1;
    }
    handle = nextHandle_++;
    open_[handle] = name;
    return 0;
}

// A handle names its path, not a copy of the bytes: it names the file at the path for as long as the
// browser keeps one there (the site's storage cleared meanwhile leaves none).
int WebRecordStorage::namesHandle(std::string_view path, int handle, bool& same) {
    const std::string* name = pathOf(handle);
    if (name == nullptr) {
        return EBADF;
    }
    const double stored = gq_file_length(0, name->c_str());
    if (stored < missing) {
        return EIO;
    }
    same = *name == path && stored > missing;
    return 0;
}

int WebRecordStorage::lock(int handle, FileLock lock) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    return gq_file_lock(handle, path->c_str(), lock == FileLock::exclusive ? 1 : 0) == 0 ? 0 : EIO;
}

int WebRecordStorage::unlock(int handle) {
    if (pathOf(handle) == nullptr) {
        return EBADF;
    }
    gq_file_unlock(handle);
    return 0;
}

int WebRecordStorage::length(int handle, uint64_t& bytes) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    const double stored = gq_file_length(handle, path->c_str());
    if (stored < missing) {
        return EIO;
    }
    bytes = stored > 0 ? static_cast<uint64_t>(stored) : 0;
    return 0;
}

int WebRecordStorage::read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    const int read = gq_file_read(path->c_str(), static_cast<double>(offset), bytes.data(),
                                  static_cast<int>(bytes.size()));
    if (read < 0) {
        return EIO;
    }
    got = static_cast<std::size_t>(read);
    return 0;
}

int WebRecordStorage::cut(int handle, uint64_t bytes) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    return storeFailure(gq_file_cut(handle, path->c_str(), static_cast<double>(bytes)));
}

int WebRecordStorage::append(int handle, std::span<const uint8_t> bytes) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    return storeFailure(
        gq_file_append(handle, path->c_str(), bytes.data(), static_cast<int>(bytes.size()), -1));
}

int WebRecordStorage::appendIfLength(int handle, uint64_t expectedBytes, std::span<const uint8_t> bytes,
                                     bool& appended) {
    appended = false;
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    const int answer = gq_file_append(handle, path->c_str(), bytes.data(), static_cast<int>(bytes.size()),
                                      static_cast<double>(expectedBytes));
    if (answer == 2) {
        return 0;
    }
    appended = answer == 0;
    return storeFailure(answer);
}

int WebRecordStorage::close(int handle) {
    if (pathOf(handle) == nullptr) {
        return EBADF;
    }
    gq_file_unlock(handle);
    open_.erase(handle);
    return 0;
}

void WebRecordStorage::release(int handle) {
    gq_file_unlock(handle);
    open_.erase(handle);
}
