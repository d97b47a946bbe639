// What a test wrote to a temporary file (std::tmpfile), read back whole: a recorder writes its replay to a
// FILE*, and the test wants the bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The file's bytes from its start; the file is closed (a tmpfile is then gone).
inline std::string bytesAndClose(std::FILE* file) {
    std::rewind(file);
    std::string bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return bytes;
}
