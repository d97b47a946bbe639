// The player's pictures folder (see pictures_folder.h).
#include "app/pictures_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

// posix_spawnp is given the environment explicitly; this passes the game's own on to the helper.
extern char** environ;

namespace {

constexpr std::string_view picturesKey = "XDG_PICTURES_DIR=";
// Checked before a read is added, so the answer can pass it by part of one 512-byte read.
constexpr std::size_t longestAnswer = 4096;

std::string withoutTrailingSlashes(std::string path) {
    // The size check keeps "/" itself from becoming empty.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The home folder itself is refused because the user-dirs convention uses it for "no such folder".
// Slashes at the end do not count, so "/home/x/" is the same as "/home/x".
bool usableFolder(const std::string& folder, std::string_view home) {
    return !folder.empty() && folder[0] == '/' &&
           withoutTrailingSlashes(folder) != withoutTrailingSlashes(std::string(home));
}

// The inside of "..." with its backslash escapes undone; nothing for any other shell form (an unquoted
// value, a second $ or a backquote, text after the closing quote).
std::optional<std::string> quotedValue(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            // The closing quote has to be the last character; even a space or comment after it
            // makes the value unreadable here.
            return i + 1 == value.size() ? std::optional<std::string>(text) : std::nullopt;
        }
        if (c == '\\') {
            // A backslash takes the next character as it stands; one at the very end has nothing
            // to take.
            if (++i == value.size()) {
                return std::nullopt;
            }
            text += value[i];
        } else if (c == '`' || (c == '$' && !(i == 1 && value.substr(1, 5) == "$HOME"))) {
            return std::nullopt;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

// HOME counts only as an absolute path; otherwise the user database is asked, under the same
// condition.
std::optional<std::string> homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home);
    }
    if (const passwd* entry = getpwuid(getuid());
        entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return std::string(entry->pw_dir);
    }
    return std::nullopt;
}

// The first line `xdg-user-dir PICTURES` prints, when the program is there and ends well.
std::optional<std::string> askXdgUserDir() {
    int pipeEnds[2];
    // Close-on-exec keeps the helper from inheriting the pipe's own descriptors; the copy made as
    // its standard output below does not carry that flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper gets no input from the game's terminal, and its error text, sent to /dev/null
    // below, does not land on the screen.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The game holds its ending signals back for its own watcher; the helper gets them as usual.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char program[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* arguments[] = {program, which, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, program, &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string answer;
    if (spawned == 0) {
        char buffer[512];
        // The read ends only when no write end is open, which is why the game's own was closed
        // above. Once the answer is long enough, further bytes are read and dropped, so that a
        // helper with much to say does not block on a full pipe and never exit.
        for (;;) {
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got > 0 && answer.size() < longestAnswer) {
                answer.append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || (got < 0 && errno != EINTR)) {
                break;
            }
        }
    }
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    // The helper is waited for after its output is read to the end; waiting first could hang both,
    // it on a full pipe and the game on its exit.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    // Without a newline the whole answer stays. It may be empty, which usableFolder refuses later.
    answer = answer.substr(0, answer.find('\n'));
    return answer;
}

std::optional<std::string> userDirsFileText(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as an unset one is, and ~/.config is used.
    const std::string folder =
        configHome != nullptr && configHome[0] == '/' ? std::string(configHome) : home + "/.config";
    std::ifstream file(folder + "/user-dirs.dirs");
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::optional<std::string> picturesFolderInUserDirs(std::string_view userDirsText, std::string_view home) {
    std::optional<std::string> found;
    std::istringstream lines{std::string(userDirsText)};
    for (std::string line; std::getline(lines, line);) {
        // The key must begin the line, so comment lines and indented ones are passed over.
        if (line.compare(0, picturesKey.size(), picturesKey) != 0) {
            continue;
        }
        // As a shell reads the file, the last assignment counts.
        found.reset();
        const std::optional<std::string> value =
            quotedValue(std::string_view(line).substr(picturesKey.size()));
        // The earlier find is already cleared, so a last assignment that cannot be read leaves
        // nothing rather than an outdated folder.
        if (!value) {
            continue;
        }
        if (value->compare(0, 6, "$HOME/") == 0) {
            // With home "/home/x" the value "$HOME/Bilder" loses its first 5 characters and
            // becomes "/home/x/Bilder".
            found = std::string(home) + value->substr(5);
        } else if (!value->empty() && (*value)[0] == '/') {
            found = *value;
        }
    }
    // Checked once the last assignment is known: if that one names the home folder, the answer is
    // nothing, even when an earlier line named a usable one.
    if (found && !usableFolder(*found, home)) {
        return std::nullopt;
    }
    return found;
}

// The helper's answer goes first, then the file's, then Pictures in the home folder. Everything
// comes in as arguments, so the choice itself reads no file and starts no program.
std::string choosePicturesFolder(const std::optional<std::string>& xdgUserDirAnswer,
                                 const std::optional<std::string>& userDirsText, const std::string& home) {
    if (xdgUserDirAnswer && usableFolder(*xdgUserDirAnswer, home)) {
        return *xdgUserDirAnswer;
    }
    if (userDirsText) {
        if (std::optional<std::string> folder = picturesFolderInUserDirs(*userDirsText, home)) {
            return *folder;
        }
    }
    return withoutTrailingSlashes(home) + "/Pictures";
}

// Without a home folder neither source is asked, since both answers are judged against it.
std::optional<std::string> playerPicturesFolder() {
    const std::optional<std::string> home = homeFolder();
    if (!home) {
        return std::nullopt;
    }
    return choosePicturesFolder(askXdgUserDir(), userDirsFileText(*home), *home);
}
