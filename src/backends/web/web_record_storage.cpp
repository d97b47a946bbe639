// Record files in IndexedDB under the browser's locks (see web_record_storage.h); the page's side is in
// web_library.js.
#include "backends/web/web_record_storage.h"

#include <cerrno>
#include <vector>

extern "C" {
// The stored copy's length, or -1 when the file does not exist.
double gq_file_length(const char* path);
// Copies up to `count` bytes from `offset`; answers how many.
int gq_file_read(const char* path, double offset, uint8_t* bytes, int count);
// Waits for the browser's lock on the file (shared or exclusive) for this handle, then reads the stored
// file again. 0, or 1 when the stored file cannot be read.
int gq_file_lock(int handle, const char* path, int exclusive);
void gq_file_unlock(int handle);
// Stores the file's whole new bytes; 0, or 1 when the store refused them (its copy is then as it was).
int gq_file_store(const char* path, const uint8_t* bytes, int count);
}

namespace {

std::vector<uint8_t> storedBytes(const std::string& path) {
    const double length = gq_file_length(path.c_str());
    std::vector<uint8_t> bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (!bytes.empty()) {
        gq_file_read(path.c_str(), 0, bytes.data(), static_cast<int>(bytes.size()));
    }
    return bytes;
}

int store(const std::string& path, const std::vector<uint8_t>& bytes) {
    return gq_file_store(path.c_str(), bytes.data(), static_cast<int>(bytes.size())) == 0 ? 0 : ENOSPC;
}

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
    return store(name, {});
}

int WebRecordStorage::open(std::string_view path, bool createMissing, int& handle, bool& created) {
    created = false;
    const std::string name(path);
    if (gq_file_length(name.c_str()) < 0) {
        if (!createMissing) {
            return ENOENT;
        }
        // Another tab may make it at the same moment: only one of them finds it missing.
        const int probe = nextHandle_++;
        if (gq_file_lock(probe, name.c_str(), 1) != 0) {
            gq_file_unlock(probe);
            return EIO;
        }
        int failure = 0;
        if (gq_file_length(name.c_str()) < 0) {
            failure = store(name, {});
            created = failure == 0;
        }
        gq_file_unlock(probe);
        if (failure != 0) {
            return failure;
        }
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
    same = *name == path && gq_file_length(name->c_str()) >= 0;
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
    const double stored = gq_file_length(path->c_str());
    bytes = stored > 0 ? static_cast<uint64_t>(stored) : 0;
    return 0;
}

int WebRecordStorage::read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    got = static_cast<std::size_t>(gq_file_read(path->c_str(), static_cast<double>(offset), bytes.data(),
                                                static_cast<int>(bytes.size())));
    return 0;
}

int WebRecordStorage::cut(int handle, uint64_t bytes) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    std::vector<uint8_t> kept = storedBytes(*path);
    if (kept.size() > bytes) {
        kept.resize(static_cast<std::size_t>(bytes));
    }
    return store(*path, kept);
}

int WebRecordStorage::append(int handle, std::span<const uint8_t> bytes) {
    const std::string* path = pathOf(handle);
    if (path == nullptr) {
        return EBADF;
    }
    std::vector<uint8_t> whole = storedBytes(*path);
    whole.insert(whole.end(), bytes.begin(), bytes.end());
    return store(*path, whole);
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
