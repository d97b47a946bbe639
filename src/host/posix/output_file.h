// A file the program writes for the player (a replay, a GIF, a screenshot), made under a temporary name
// beside its place and renamed there only when whole: what the name held before is never cut or half
// replaced, and a file that fails is removed, never left to mislead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

class OutputFile {
  public:
    // Makes the temporary file beside path: path + ".part", or path + ".2.part" and on while that name is
    // taken (another run writing the same file, or the part a killed run left, which stays the
    // player's). Nothing, with the errno, when the folder takes no new file.
    static std::optional<OutputFile> create(const std::string& path, int& error);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file neither finished nor discarded goes: it was never whole.
    ~OutputFile();

    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temporary_; }
    int descriptor() const { return handle_; }

    // Writes all the bytes at the file's end: 0 or the errno that stopped it.
    int write(const void* bytes, std::size_t count);
    // Flushes the file to the disk and renames it onto path, replacing what was there: 0 or the errno
    // (the temporary file is removed then).
    int finish();
    // The same onto name, which must be free: EEXIST when it is not, and the file stays unfinished, to be
    // finished under another name.
    int finishAsNew(const std::string& name);
    // Removes the temporary file.
    void discard();

  private:
    OutputFile(std::string path, std::string temporary, int handle);
    int flushAndClose();

    std::string path_;
    std::string temporary_;
    int handle_ = -1;
    bool flushed_ = false;
};
