// Writes the replays the hall's server tests send, all recorded on the scripted back end:
//   hall_replays DIR   DIR/win.replay (level 1, flown), DIR/win-level2.replay, DIR/hostile.replay (a name
//                      of HTML, quotes and control bytes) and DIR/crash.replay (no landing)
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hall/recorded_wins.h"

namespace {

bool write(const std::filesystem::path& path, const std::optional<std::string>& bytes) {
    if (!bytes) {
        std::fprintf(stderr, "no run of %s landed to take off\n", path.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out << *bytes;
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 64;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    const bool written = write(folder / "win.replay", recordWin({})) &&
                         write(folder / "win-level2.replay", recordWin({'2', "Bob", 500, 42})) &&
                         write(folder / "hostile.replay", recordWin({'1', "<i>\"'&\x01\x1b[2J", 499, 42})) &&
                         write(folder / "crash.replay", recordRun({}, std::nullopt).first);
    return written ? 0 : 1;
}
