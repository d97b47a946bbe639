// The runtime error line and the one table that turns system errors into the game's error codes.
#include "machine/files/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "machine/backend/backend.h"

namespace {

// "records/record_file.cpp:42" from the compiler's full path of the failing call: the game's own part of
// the path, as the error line has always named it.
std::string shortLocation(CodeLocation where) {
    std::string_view file = where.file_name();
    if (const std::size_t game = file.rfind("src/game/"); game != std::string_view::npos) {
        file.remove_prefix(game + 9);
    } else if (const std::size_t source = file.rfind("src/"); source != std::string_view::npos) {
        file.remove_prefix(source + 4);
    } else if (const std::size_t slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    return std::string(file) + ":" + std::to_string(where.line());
}

} // namespace

void runtimeError(int code, CodeLocation where) { runtimeError(code, where, nullptr); }

void runtimeError(int code, CodeLocation where, void (*afterLine)(int code)) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", code);
    std::string line = "Runtime error ";
    line += number;
    line += " at ";
    line += shortLocation(where);
    line += ".\n";
    backend().consoleWrite(line);
    if (afterLine != nullptr) {
        afterLine(code);
    }
    backend().endProgram(code);
    std::abort(); // a back end never returns from endProgram
}

// The codes a player can meet, listed in the README:
//   2 file not found, 3 path not found, 4 too many open files, 5 access denied, 6 invalid file handle,
//   100 disk read error (a record read short, end of console input), 101 disk write error (a record
//   written short, a full disk, a file-size limit, a failed console write), 150 disk write-protected,
//   162 device failure (any other system error).
int errorCodeForErrno(int errorNumber, int fallback) {
    switch (errorNumber) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return 5;
    case EBADF:
        return 6;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return 101;
    case EROFS:
        return 150;
    default:
        return fallback;
    }
}
