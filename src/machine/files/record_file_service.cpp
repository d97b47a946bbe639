// Files of fixed-size records on the back end's storage. Every failure ends the program with its runtime
// error; a record is either written whole and flushed, or not at all, so the file always stays whole.
#include "machine/files/record_file_service.h"

#include "machine/backend/backend.h"
#include "machine/files/record_storage.h"
#include "machine/files/runtime_error.h"

namespace {

// Each code but the last doubles as the fallback handed to errorCodeForErrno; 100 is also raised
// directly when a read comes up short.
constexpr int codeReadError = 100;
constexpr int codeWriteError = 101;
constexpr int codeDeviceFailure = 162;

// A single slot: a later onRecordFileError replaces the earlier note, and null means none is set.
void (*recordFileErrorNote)(int code) = nullptr;

[[noreturn]] void recordFileError(int code, CodeLocation where) {
    runtimeError(code, where, recordFileErrorNote);
}

// Returns only when failure is 0, so the statements after a call to it can rely on the storage
// operation having succeeded.
void failOn(int failure, int fallback, CodeLocation where) {
    if (failure != 0) {
        recordFileError(errorCodeForErrno(failure, fallback), where);
    }
}

// The file keeps its handle from the moment the storage opened it, so a failure after that lets it go.
void holdOpened(RecordFile& file, RecordStorage& storage, int handle, std::size_t recordSize) {
    // Tests the handle rather than the failure: callers start it at -1, so a storage that opened
    // nothing leaves file untouched.
    if (handle >= 0) {
        file.storage = &storage;
        file.handle = handle;
        file.recordSize = recordSize;
    }
}

} // namespace

void onRecordFileError(void (*note)(int code)) { recordFileErrorNote = note; }

RecordFile::~RecordFile() {
    // After fileClose both fields are reset, so this does nothing; it serves a file still open
    // when its owner goes away.
    if (storage != nullptr && handle >= 0) {
        storage->release(handle);
    }
}

void fileCreate(RecordFile& file, std::string_view path, std::size_t recordSize, CodeLocation where) {
    RecordStorage& storage = backend().recordStorage();
    int handle = -1;
    const int failure = storage.create(path, handle);
    // Must come before failOn, which does not return on failure and would leave an opened handle
    // with no owner.
    holdOpened(file, storage, handle, recordSize);
    failOn(failure, codeDeviceFailure, where);
}

bool fileOpen(RecordFile& file, std::string_view path, std::size_t recordSize, bool createMissing,
              CodeLocation where) {
    RecordStorage& storage = backend().recordStorage();
    int handle = -1;
    bool created = false;
    const int failure = storage.open(path, createMissing, handle, created);
    holdOpened(file, storage, handle, recordSize);
    failOn(failure, codeDeviceFailure, where);
    return created;
}

bool fileStillAt(RecordFile& file, std::string_view path, CodeLocation where) {
    bool same = false;
    failOn(file.storage->namesHandle(path, file.handle, same), codeDeviceFailure, where);
    return same;
}

void fileLock(RecordFile& file, FileLock lock, CodeLocation where) {
    failOn(file.storage->lock(file.handle, lock), codeDeviceFailure, where);
}

void fileUnlock(RecordFile& file, CodeLocation where) {
    failOn(file.storage->unlock(file.handle), codeDeviceFailure, where);
}

RecordFileLength fileLength(RecordFile& file, CodeLocation where) {
    uint64_t bytes = 0;
    failOn(file.storage->length(file.handle, bytes), codeDeviceFailure, where);
    // With 30-byte records, a file of 100 bytes gives 3 whole records and 10 bytes left over.
    // recordSize must not be 0.
    return {bytes / file.recordSize, static_cast<std::size_t>(bytes % file.recordSize)};
}

void fileReadRecord(RecordFile& file, uint64_t index, std::span<uint8_t> record, CodeLocation where) {
    std::size_t got = 0;
    // Indexes start at 0: record 3 of 30 bytes begins at offset 90.
    failOn(file.storage->read(file.handle, index * file.recordSize, record, got), codeReadError, where);
    // A read that ends early is no errno failure, so the count is checked separately.
    if (got != record.size()) {
        recordFileError(codeReadError, where);
    }
}

void fileCutToRecords(RecordFile& file, uint64_t records, CodeLocation where) {
    // Takes the number of records to keep: 3 of 30 bytes cuts at byte 90, dropping a partial
    // record behind them.
    failOn(file.storage->cut(file.handle, records * file.recordSize), codeWriteError, where);
}

void fileAppendRecord(RecordFile& file, std::span<const uint8_t> record, CodeLocation where) {
    failOn(file.storage->append(file.handle, record), codeWriteError, where);
}

bool fileAppendRecordAt(RecordFile& file, uint64_t records, std::span<const uint8_t> record,
                        CodeLocation where) {
    bool appended = false;
    // The expected length is passed in bytes. A false appended is not a failure: it goes back to
    // the caller, while a nonzero result ends the program.
    failOn(file.storage->appendIfLength(file.handle, records * file.recordSize, record, appended),
           codeWriteError, where);
    return appended;
}

void fileClose(RecordFile& file, CodeLocation where) {
    // Closing a file that was never opened, or closing it twice, does nothing.
    if (file.storage == nullptr || file.handle < 0) {
        return;
    }
    RecordStorage& storage = *file.storage;
    const int handle = file.handle;
    // Cleared before the close, so that if it fails the destructor does not release a handle
    // already given to close.
    file.handle = -1;
    file.storage = nullptr;
    failOn(storage.close(handle), codeDeviceFailure, where);
}
