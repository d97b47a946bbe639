// Record files as the game uses them: files of fixed-size records. Every operation that fails ends the
// program with its runtime error, naming its caller in `where`. Games that share a folder share the
// file: each change of it is made under an exclusive lock, and a reader that must see whole records takes
// a shared one; no lock is held while a player types. Where the bytes live is the back end's storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/files/code_location.h"

class RecordStorage;

struct RecordFile {
    RecordStorage* storage = nullptr; // where the file was opened; nothing while it is closed
    int handle = -1;
    std::size_t recordSize = 0;

    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    // A run that ends while the file is open (a runtime error) lets it go here, unflushed and unchecked;
    // every ordinary end closes it with fileClose.
    ~RecordFile();
};
// How long a record file is: its whole records, and the bytes of a torn record behind them.
struct RecordFileLength {
    uint64_t records = 0;
    std::size_t tailBytes = 0;
};
enum class FileLock : uint8_t { shared, exclusive };

// The program's own word to the player after the runtime error line of a failed record-file operation
// (nothing unless one is registered); it gets the error code and the program ends after it.
void onRecordFileError(void (*note)(int code));

// Creates the file, or empties it when it exists, open for writing under an exclusive lock that lasts
// until it is closed.
void fileCreate(RecordFile& file, std::string_view path, std::size_t recordSize,
                CodeLocation where = CodeLocation::current());
// Opens an existing file for reading and writing. A missing file is created empty when `createMissing`
// is set (the result is then true), and is otherwise runtime error 2.
bool fileOpen(RecordFile& file, std::string_view path, std::size_t recordSize, bool createMissing,
              CodeLocation where = CodeLocation::current());
// Whether the path still names the open file: false when the file was deleted or replaced (by another
// file, or a link) since it was opened.
bool fileStillAt(RecordFile& file, std::string_view path, CodeLocation where = CodeLocation::current());
// Takes a lock on the whole file, waiting for the game that holds one; fileUnlock lets it go.
void fileLock(RecordFile& file, FileLock lock, CodeLocation where = CodeLocation::current());
void fileUnlock(RecordFile& file, CodeLocation where = CodeLocation::current());
// The file's length in whole records and a torn tail.
RecordFileLength fileLength(RecordFile& file, CodeLocation where = CodeLocation::current());
// Reads record `index` (0 is the first) whole, by its position; a record read short is runtime error 100.
void fileReadRecord(RecordFile& file, uint64_t index, std::span<uint8_t> record,
                    CodeLocation where = CodeLocation::current());
// Cuts the file back to its first `records` records (a torn tail goes away).
void fileCutToRecords(RecordFile& file, uint64_t records, CodeLocation where = CodeLocation::current());
// Appends one record at the end of the file and flushes it to the disk; a record that cannot be written
// whole is cut back and is error 101.
void fileAppendRecord(RecordFile& file, std::span<const uint8_t> record,
                      CodeLocation where = CodeLocation::current());
// Appends the record as fileAppendRecord does while the file still holds exactly `records` records;
// false, with nothing written, when another game changed it since (only a storage without locks lets
// that happen: the caller reads the file again and decides anew).
bool fileAppendRecordAt(RecordFile& file, uint64_t records, std::span<const uint8_t> record,
                        CodeLocation where = CodeLocation::current());
// Flushes the file to the disk and closes it (a lock goes with it). A file not open is left alone.
void fileClose(RecordFile& file, CodeLocation where = CodeLocation::current());
