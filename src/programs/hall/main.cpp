// glimmerquake-hall's entry: its options, then serving, an operator's command, or a verifier's check.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/hall/entry_store.h"
#include "programs/hall/hall_options.h"
#include "programs/hall/hall_server.h"
#include "programs/hall/sqlite_store.h"
#include "programs/hall/terminal_text.h"
#include "programs/hall/verifier_child.h"

namespace {

// Reads the options and runs one of the program's modes. A verifier child comes first, then help
// and version, then the operator's commands, and serving when none of these was asked for. Errors
// go to standard error through one helper, and the return value becomes the exit code. The hall
// passes on the path of its own executable, so that the pool can start it again.
void sayError(const std::string& text) {
    std::fprintf(stderr, "glimmerquake-hall: %s\n", terminalText(text).c_str());
}

// The hall's executable, which the verifiers run again.
std::string ownProgram(const char* argv0) {
    char path[PATH_MAX];
    // readlink writes no ending zero, so the length is passed on. It gives -1 on failure, and
    // argv0 has to do.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string(argv0);
}

int runOperatorCommands(const HallOptions& options) {
    if (options.backup) {
        // Taken before the hides and bans of the same command, so the copy shows the table without
        // them; if it fails, they are not carried out. The database option must have at least
        // seven characters, or substr throws.
        const std::string error = backupSqlite(options.database.substr(7), *options.backup);
        if (!error.empty()) {
            sayError(error);
            return 74;
        }
    }
    if (options.hide.empty() && options.banToken.empty()) {
        return 0;
    }
    try {
        const std::unique_ptr<EntryStore> store = openEntryStore(options.database);
        int code = 0;
        // A wrong id or hash does not stop the rest: the good ones are carried out, and the code
        // of the last failure is returned.
        for (const std::string& id : options.hide) {
            if (!store->hide(id)) {
                sayError("there is no entry '" + id + "'");
                code = 65;
            }
        }
        for (const std::string& hash : options.banToken) {
            if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos) {
                sayError("--ban-token takes a token's SHA-256 in 64 lower-case hex digits");
                code = 64;
                continue;
            }
            store->banToken(hash);
        }
        return code;
    } catch (const StoreUnavailable& error) {
        sayError(error.what());
        return 69;
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::variant<HallOptions, std::string> parsed = parseHallOptions(arguments, GQ_HALL_SITE);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        sayError(*error + " (--help shows the options)");
        return 64;
    }
    const HallOptions& options = std::get<HallOptions>(parsed);
    // Tested before the other modes, so a child does its check whatever else was given.
    if (options.verifyChild) {
        return runVerifierChild();
    }
    if (options.help) {
        std::fputs(hallUsage(terminalText(GQ_HALL_SITE)).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("glimmerquake-hall " GQ_VERSION);
        return 0;
    }
    if (options.backup || !options.hide.empty() || !options.banToken.empty()) {
        return runOperatorCommands(options);
    }
    return serveHall(options, ownProgram(argv[0]));
}
