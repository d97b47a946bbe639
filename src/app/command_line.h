// The program's options: what the command line asks for, read before anything of the game starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Exit codes of a command line that cannot be carried out (as sysexits.h names them).
inline constexpr int usageExitCode = 64;    // an option the game does not know, or one without its folder
inline constexpr int noFolderExitCode = 66; // the records' folder cannot be made or entered

struct CommandLine {
    enum class Action { play, help, version, usageError };
    Action action = Action::play;
    // The folder to play in (-C DIR, --directory DIR): its record file, its screenshots.
    std::optional<std::string> directory;
    // Play in the player's own data folder (the desktop entry's way).
    bool userRecords = false;
    // --record FILE: play as always and write the run's inputs into FILE.
    std::optional<std::string> recordFile;
    // --replay FILE: play the run of FILE again, in the window (at --speed N when given), or headless:
    // --check prints how it went, --gif OUT draws it into an animated GIF.
    std::optional<std::string> replayFile;
    std::optional<int32_t> watchSpeed;
    bool check = false;
    std::optional<std::string> gifFile;
    // --submit FILE or --delete ID, with --hall URL: a recorded win sent to a hall of fame, or the
    // player's own entry taken back; hallUrl is the address as given, read again when the command runs.
    std::optional<std::string> submitFile;
    std::optional<std::string> deleteId;
    std::optional<std::string> hallUrl;
    // For a usage error: the line for standard error, without the program's name.
    std::string error;
};

// One key, pad button or option as the help lists it: its name, and what it does in lines that fit the
// help's column; `more` adds whole sentences for the manual page and the README.
struct HelpEntry {
    std::string_view name;
    std::string_view text;
    std::string_view more = {};
};

// A list of the help, under its title, its texts starting at `column`.
struct HelpList {
    std::string_view title;
    std::size_t column;
    std::span<const HelpEntry> entries;
};

// The keys in the window, the pad's buttons and the options: the one description of each, from which the
// help is printed and the manual page's and the README's lists are written.
std::span<const HelpEntry> keyHelp();
std::span<const HelpEntry> padHelp();
std::span<const HelpEntry> optionHelp();

// What --help prints.
std::string helpText();

// Reads the arguments that follow the program's name. Nothing at all means play, exactly as always.
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// The player's own records folder: $XDG_DATA_HOME/glimmerquake when that is an absolute path, else
// $HOME/.local/share/glimmerquake; nothing when neither is usable.
std::optional<std::string> userRecordsFolder(const char* xdgDataHome, const char* home);

// That folder for this process: from XDG_DATA_HOME and HOME, else from the home the password file gives.
std::optional<std::string> playerDataFolder();

// Carries the command line out: prints the help or the version, or moves into the records' folder
// (made when the player's own is missing). The exit code when the program ends here, nothing when the
// game is to start.
std::optional<int> applyCommandLine(int argc, char** argv, CommandLine& line);

// The line for standard error after a runtime error of the record file in the working directory, when
// the code says the file cannot be written there (5 access denied, 150 write-protected): the two ways
// to play elsewhere. Nothing for any other code.
std::optional<std::string> recordFolderHint(int code);
