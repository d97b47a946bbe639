// The test seam of the record-file service (see record_file_faults.h).
#include "machine/files/record_file_faults.h"

#include <cerrno>

// Only stores the fault; the counters are left alone. An occurrence therefore counts from the
// construction of this object, not from this call: after two reads, a fault for read 2 can no
// longer fire.
void RecordFileFaults::inject(FileOperation op, int occurrence, FileFault fault) {
    faults_.push_back({op, occurrence, fault});
}

FileFault RecordFileFaults::next(FileOperation op) {
    // Incrementing before use makes the first call number 1. The enumerator is the index, so
    // fileOperationCount must grow with FileOperation.
    const int occurrence = ++calls_[static_cast<std::size_t>(op)];
    // When two faults name the same operation and occurrence, the one injected first wins.
    for (const InjectedFault& injected : faults_) {
        if (injected.op == op && injected.occurrence == occurrence) {
            return injected.fault;
        }
    }
    return {};
}

int RecordFileFaults::create(std::string_view path, int& handle) {
    // An injected error returns before the storage beneath is called, so handle keeps the caller's
    // value and there is nothing to release.
    if (const FileFault fault = next(FileOperation::create); fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    return beneath_.create(path, handle);
}

int RecordFileFaults::open(std::string_view path, bool createMissing, int& handle, bool& created) {
    if (const FileFault fault = next(FileOperation::open); fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    return beneath_.open(path, createMissing, handle, created);
}

int RecordFileFaults::namesHandle(std::string_view path, int handle, bool& same) {
    return beneath_.namesHandle(path, handle, same);
}

int RecordFileFaults::lock(int handle, FileLock lock) {
    if (const FileFault fault = next(FileOperation::lock); fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    return beneath_.lock(handle, lock);
}

int RecordFileFaults::unlock(int handle) { return beneath_.unlock(handle); }

int RecordFileFaults::length(int handle, uint64_t& bytes) {
    if (const FileFault fault = next(FileOperation::length); fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    return beneath_.length(handle, bytes);
}

int RecordFileFaults::read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) {
    const FileFault fault = next(FileOperation::read);
    if (fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    // The span is a copy, so the caller's own size stays the same. With shortBytes 8, a 20-byte
    // read asks for 8 bytes, and fileReadRecord, still expecting 20, raises error 100.
    if (fault.shortBytes >= 0 && static_cast<std::size_t>(fault.shortBytes) < bytes.size()) {
        // A file that ends part-way through the record.
        bytes = bytes.first(static_cast<std::size_t>(fault.shortBytes));
    }
    return beneath_.read(handle, offset, bytes, got);
}

int RecordFileFaults::cut(int handle, uint64_t bytes) {
    if (const FileFault fault = next(FileOperation::cut); fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    return beneath_.cut(handle, bytes);
}

// Counted as FileOperation::write, as there is no enumerator called append.
int RecordFileFaults::append(int handle, std::span<const uint8_t> bytes) {
    const FileFault fault = next(FileOperation::write);
    if (fault.errorNumber != 0) {
        return fault.errorNumber;
    }
    if (fault.shortBytes < 0 || static_cast<std::size_t>(fault.shortBytes) >= bytes.size()) {
        return beneath_.append(handle, bytes);
    }
    // A disk that fills up part-way through the record: the part that fitted reaches the file, then the
    // write fails and, as a real short write would be, is cut back to where it began.
    uint64_t before = 0;
    // Asked of the storage beneath directly, so this extra length call does not advance the count
    // that injected length faults are matched against.
    if (const int failure = beneath_.length(handle, before); failure != 0) {
        return failure;
    }
    if (const int failure = beneath_.append(handle, bytes.first(static_cast<std::size_t>(fault.shortBytes)));
        failure != 0) {
        return failure;
    }
    beneath_.cut(handle, before);
    return ENOSPC;
}

int RecordFileFaults::close(int handle) {
    const FileFault fault = next(FileOperation::close);
    // The real close runs even when a fault is injected, so the handle beneath is not left open;
    // the injected error then takes precedence over the real result.
    const int failure = beneath_.close(handle);
    return fault.errorNumber != 0 ? fault.errorNumber : failure;
}

void RecordFileFaults::release(int handle) { beneath_.release(handle); }
