// The program's options (see command_line.h).
#include "app/command_line.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <variant>
#include <vector>

#include "app/hall_client.h"
#include "app/standard_error.h"
#include "replays/program_name.h"
#include "app/standard_output.h"

namespace {

// Each key, pad button and option is described once, here: the help prints these lists, and
// `make command-line-docs` writes them into the manual page's KEYS, GAMEPAD and OPTIONS and the README's
// tables (a test fails when either no longer says what these say). A `text` is wrapped by hand to fit the
// help's 80 columns beside the name; the manual and the README join its lines into one sentence and add
// `more`, which the help has no room for.
constexpr HelpEntry keyEntries[] = {
    {"b", "begin a flight (title menu)"},
    {"c, i", "the credits, the instructions (Enter goes back)"},
    {"q", "quit the title menu; in flight, end the whole run",
     "No flight follows in that run; the play time and the record steps do."},
    {"1 to 9, 0", "thrust power; 0 turns the thrusters off",
     "Each step burns 10 litres of fuel per thrust power."},
    {"Enter", "go on after a landing or a crash"},
    {"Alt+Enter", "fullscreen on and off"},
    {"PrintScreen", "save the screen as glimmerquake-NNN.png (see Files)",
     "The picture is an indexed PNG, palette-exact at 640 × 480, under a new number each time: an "
     "existing file is never replaced. Like a PC, the game never sees the key, so play goes on unchanged."},
    {"Ctrl+C", "end the game at once", "The exit status is 130."},
};

// A line break inside `text` starts a new line in the help's text column, while `more` stays one
// unbroken string because the help does not print it.
constexpr HelpEntry padEntries[] = {
    {"A",
     "b, then Enter: begin a flight; go on from a page, a landing\n"
     "or a crash (the game ignores whichever means nothing there)",
     "After a landing without the fuel to take off, the b also begins the next flight at once."},
    {"Start", "Enter"},
    {"X, Y", "c, i: the credits, the instructions"},
    {"Back", "q"},
    {"Up, RB", "thrust one step up, to 9 (D-pad up or the right shoulder)"},
    {"Down, LB",
     "thrust one step down, to 0 (D-pad down or the left shoulder);\n"
     "the steps count from the last digit played, b starts them at 0",
     "A typed digit counts as played; the b, typed or from A, starts them again because a flight begins "
     "with the thrusters off."},
    {"RT", "the right trigger: thrust 0 to 9 by how far it is pressed",
     "Ten equal bands from let go to pressed all the way give a digit each time the band changes, a "
     "quarter band past its edge, so that a trigger held at an edge does not flicker. A pad pulled out "
     "while its trigger is pressed lets go of it (0)."},
};

// These entries only describe the options; parseCommandLine recognises them by its own
// comparisons. An option added or renamed here has to be changed there too, and in the usage lines
// of helpStart.
constexpr HelpEntry optionEntries[] = {
    {"-C DIR, --directory DIR",
     "play with the record file of DIR instead of the\n"
     "working directory (screenshots go there too)",
     "To share one table, give every player the same folder."},
    {"--user-records",
     "play in the player's own data folder,\n"
     "$XDG_DATA_HOME/glimmerquake (made when missing),\n"
     "and save screenshots in the pictures folder",
     "The desktop entry starts the game this way."},
    {"--record FILE",
     "play as always and write the run's inputs into FILE,\n"
     "a replay: text, one item a line (glimmerquake(6))",
     "The replay is written as FILE.part while the run goes and renamed to FILE at the run's end, also "
     "after Ctrl+C, SIGHUP and SIGTERM, so a run that is killed leaves FILE.part with what was played, "
     "and an old FILE is replaced only by a whole new one."},
    {"--replay FILE",
     "play the run of FILE again in the window, at its\n"
     "recorded pace; only q (stop watching), Alt+Enter\n"
     "and PrintScreen count; nothing is recorded",
     "The terminal shows the same dialogue and reports. A replay makes and writes no record file: its "
     "record steps show the name that was typed and say that a replay records nothing."},
    {"--speed N", "watch the replay as at the speed answer N\n"
                  "(0 as fast as the machine goes)"},
    {"--check",
     "play the replay headless at full speed and print\n"
     "how each flight ended; exit 1 when the run does\n"
     "not end as the replay says",
     "It prints whether each flight landed, crashed or was left in mid-air, the fuel left and whether "
     "the upper stage took off, then whether the mission succeeded. Where the run leaves the replay "
     "(another version, an edited file) is said on standard error."},
    {"--gif OUT.gif", "draw the replay headless into an animated GIF",
     "It is drawn in the game's 16 colours, each picture kept as long as the game showed it, written "
     "beside OUT.gif and renamed onto it when whole."},
    {"--submit FILE",
     "send the win of the replay FILE (made with --record)\n"
     "to the hall of fame of --hall, after checking it\n"
     "here; print its place or the hall's reason",
     "The typed name and the run's date and time go with it. The player's token, which alone may take the "
     "entry back, is made on first use in $XDG_DATA_HOME/glimmerquake/hall-token (mode 0600); the hall "
     "keeps only its hash."},
    {"--delete ID", "remove the entry ID, sent with this player's token,\n"
                    "from the hall of fame of --hall"},
    {"--hall URL",
     "the hall of fame: https://HOST[:PORT][/PATH], or\n"
     "http:// for a hall on this machine only",
     "Plain http to any other host is refused before anything is sent; https checks the hall's "
     "certificate against the system's."},
    {"--help", "show this help and exit"},
    {"--version", "show the version and exit"},
};

// The lists are printed in this order. The number is the column, counted from 0, at which the
// texts start, and it includes the two blanks put before each name. The longest option name shown,
// "-C DIR, --directory DIR", takes 25 characters with them and so fits in 27.
constexpr HelpList helpLists[] = {
    {"Keys in the window:", 15, keyEntries},
    {"Gamepad buttons in the window (a pad may be plugged in and out at any time):", 15, padEntries},
    {"Options:", 27, optionEntries},
};

// The raw string starts right after the parenthesis, so the help begins with "Usage" and no blank
// line. It ends with a line break, and helpText relies on that when it puts a blank line before
// each list title.
constexpr std::string_view helpStart =
    R"(Usage: glimmerquake [-C DIR | --user-records] [--record FILE]
       glimmerquake [-C DIR] --replay FILE [--speed N | --check | --gif OUT]
       glimmerquake --submit FILE --hall URL | --delete ID --hall URL
       glimmerquake --help | --version

Glimmerquake is a moon-lander arcade game. Your craft falls towards the moon;
set its thrust so that it touches down exactly on the ground line with fuel to
spare, and its upper stage takes off again.

A run: answer three questions in the terminal (sound Y/N; the speed, the pause
unit in milliseconds, 500 the original pace and 0 as fast as the machine goes;
the difficulty level 1 to 4, or 0 for a fresh record file), then play in the
window. After you quit, a successful mission earns a place in the record table,
whose name prompt and listing appear in the terminal.
)";

// The line break right after the opening parenthesis is part of the text and gives the blank line
// between the options and "Files:". The exit codes below are typed by hand, so a change to
// usageExitCode or noFolderExitCode must be repeated here.
constexpr std::string_view helpEnd =
    R"(
Files:
  quarvel.dat              the record table: in the working directory, in DIR
                           with -C, in the data folder with --user-records
  glimmerquake-NNN.png     screenshots, never replacing a file: beside the
                           record table, or with --user-records in the
                           pictures folder (xdg-user-dir PICTURES, else
                           XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures)
  hall-token               the token of --submit and --delete, in the data
                           folder of --user-records (mode 0600)

Environment:
  TERM                     dumb or unset: no escape sequences in the terminal
  XDG_DATA_HOME, HOME      where --user-records keeps the record table
  XDG_CONFIG_HOME          where --user-records finds user-dirs.dirs
  DISPLAY, WAYLAND_DISPLAY the desktop the window opens on
  SDL_VIDEODRIVER,         SDL's choice of window and sound systems
  SDL_AUDIODRIVER
  GLIMMERQUAKE_PRESENT     surface or renderer: how the window is drawn

Exit status:
  0        a normal run, also when the window was closed or lost; a replay
           that ended as it says
  1        no window can be opened (said before the first question); a
           replay that does not end as it says
  2 to 162 "Runtime error NNN at ..." on a failed file or console operation
  64       an option the game does not know; an output file that is the
           replay being read or the record file
  65       a replay file that breaks its format (its line number is said)
  66       the records' folder cannot be made or entered, or the replay
           file cannot be read
  69       the hall of fame cannot be reached or answers 5xx (--submit,
           --delete)
  73       the replay or GIF file cannot be written, or is no regular file
  74       standard output cannot be written (--check's report, --help)
  77       the hall of fame refused (its reason is said), or the replay to
           send does not end as it says
  130      Ctrl+C pressed
  129, 143 told to end by SIGHUP (terminal closed) or SIGTERM, after recording a win
)";

// Starts from a fresh CommandLine, so whatever was parsed before the error is dropped and a caller
// sees only the action and the message. The program's name is not put in front here because
// applyCommandLine adds it when it prints the line.
CommandLine usageError(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::usageError;
    line.error = std::move(message) + "; try '" + std::string(programName) + " --help'";
    return line;
}

// Takes decimal digits only: a sign, a blank or a `$` gives nothing.
std::optional<int32_t> speedOption(const std::string& text) {
    // The limit of five characters comes before the conversion so that std::stoi cannot throw for
    // a number too large for an int. It counts leading zeros: "00500" is 500, but "000500" is
    // refused.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int32_t value = std::stoi(text);
    // Five digits can still be too many: "65535" passes and "65536" gives nothing.
    return value <= 65535 ? std::optional(value) : std::nullopt;
}

// substr shortens the count to what is there, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The entry belongs to the C library and a later lookup may overwrite it, so the folder is copied
// into a string before returning.
std::optional<std::string> homeFromPasswordFile() {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

// What stands in the way of making the folder, found at the deepest part of its path that exists: a link
// to nothing, or something that is no folder. Nothing when that part is a folder after all.
std::optional<std::string> whatBlocksTheFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    // Goes from the full path up towards its root and decides at the first part that exists. For
    // a/b/c where a is a plain file, neither a/b/c nor a/b can be looked up, and the answer is
    // that 'a' is not a folder. A relative path ends the loop when its parent becomes empty.
    for (fs::path part = folder; !part.empty(); part = part.parent_path()) {
        std::error_code error;
        // symlink_status looks at the link itself. A status that follows links would report a
        // dangling link as missing, and the walk would go past the very thing that is in the way.
        const fs::file_status itself = fs::symlink_status(part, error);
        if (!error && fs::exists(itself)) {
            const std::string quoted = "'" + part.string() + "'";
            if (fs::is_symlink(itself)) {
                // Now the link is followed, to tell a missing target from one that exists but is
                // no folder. A link to a folder passes both tests and blocks nothing.
                const fs::file_status target = fs::status(part, error);
                if (!fs::exists(target)) {
                    return quoted + " is a link to '" + fs::read_symlink(part, error).string() +
                           "', which does not exist";
                }
                if (!fs::is_directory(target)) {
                    return quoted + " is a link to something that is not a folder";
                }
            } else if (!fs::is_directory(itself)) {
                return quoted + " is not a folder";
            }
            // The deepest existing part is a folder, so the cause lies elsewhere, permissions for
            // example. The caller then falls back to the system's own message.
            return std::nullopt;
        }
        // The parent of "/" is "/" again, so without this test an absolute path could keep the
        // loop going for ever at the root.
        if (part == part.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

// Moves into the folder; the exit code and the line on standard error when it cannot.
std::optional<int> enterFolder(const std::string& folder, bool makeIt) {
    // create_directories also makes missing parents, and it reports no error when the folder
    // already exists, so later runs pass through here unchanged.
    if (makeIt) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            // The explanation from whatBlocksTheFolder is preferred because it names the part of
            // the path at fault; the error code's message alone would not say which part that is.
            writeErrorLine(std::string(programName) + ": cannot make the folder '" + folder +
                           "': " + whatBlocksTheFolder(folder).value_or(error.message()));
            return noFolderExitCode;
        }
    }
    // The working directory belongs to the whole process, so every relative file name used after
    // this is looked up in the new folder. This is how the record file comes from there without
    // its path being passed on.
    if (chdir(folder.c_str()) != 0) {
        writeErrorLine(std::string(programName) + ": cannot use the folder '" + folder +
                       "': " + std::strerror(errno));
        return noFolderExitCode;
    }
    return std::nullopt;
}

} // namespace

// The spans point into the constant arrays above, so they stay valid for the whole run and nobody
// has to free or copy them.
std::span<const HelpEntry> keyHelp() { return keyEntries; }
std::span<const HelpEntry> padHelp() { return padEntries; }
std::span<const HelpEntry> optionHelp() { return optionEntries; }

// Joins helpStart, the three lists and helpEnd. Each entry becomes one or more lines, with its
// name on the first line only.
std::string helpText() {
    std::string text(helpStart);
    for (const HelpList& list : helpLists) {
        text += "\n" + std::string(list.title) + "\n";
        for (const HelpEntry& entry : list.entries) {
            std::string_view lines = entry.text;
            std::string name = "  " + std::string(entry.name);
            // Pads the name with blanks up to the text column. A name that reaches past the column
            // still gets one blank, so it never runs into its text, though that line then starts
            // further right.
            name.resize(std::max<std::size_t>(name.size() + 1, list.column), ' ');
            // Each turn writes the part before the next line break and removes it from `lines`.
            // The first turn uses the padded name; after it the name is replaced by blanks as wide
            // as the column, so the following lines stand under the first.
            for (std::size_t lineEnd; (lineEnd = lines.find('\n')) != std::string_view::npos;) {
                text += name + std::string(lines.substr(0, lineEnd)) + "\n";
                lines.remove_prefix(lineEnd + 1);
                name.assign(list.column, ' ');
            }
            // The last line has no line break of its own in `text`, so it is written here. For an
            // entry of a single line the loop above does nothing and this is the only line.
            text += name + std::string(lines) + "\n";
        }
    }
    return text + std::string(helpEnd);
}

// Reads the arguments from left to right and stops at the first one that is wrong. Which options
// may go together is checked only after the loop, so their order does not matter. An option given
// twice keeps its last value.
CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The game takes no arguments besides its options, so "--" is accepted only as the last
        // one and anything after it is an error, even a known option.
        if (optionsEnded) {
            return usageError("unexpected argument '" + std::string(argument) + "'");
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            // Only noted here, not acted on at once: a mistake elsewhere on the line still gives a
            // usage error instead of the help.
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--user-records") {
            line.userRecords = true;
        } else if (argument == "--record" || argument == "--replay" || argument == "--speed" ||
                   argument == "--gif" || argument == "--submit" || argument == "--delete" ||
                   argument == "--hall") {
            // A value is taken as it stands, even when it begins with a dash: "--record --check"
            // records into a file named --check. Only a missing or an empty value is refused.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return usageError("option '" + std::string(argument) + "' needs a value");
            }
            // Moving `i` forward uses up the value, so the loop does not read it again as an
            // option. `argument` still holds the option's name for the comparisons and messages
            // below.
            const std::string value(arguments[++i]);
            if (argument == "--record") {
                line.recordFile = value;
            } else if (argument == "--replay") {
                line.replayFile = value;
            } else if (argument == "--gif") {
                line.gifFile = value;
            } else if (argument == "--submit") {
                line.submitFile = value;
            } else if (argument == "--delete") {
                if (!isEntryId(value)) {
                    return usageError("option '--delete' needs an entry's id (up to 64 of A-Z a-z 0-9 _ -)");
                }
                line.deleteId = value;
            } else if (argument == "--hall") {
                // The address is parsed here only to find a mistake early, and the parsed form is
                // dropped.
                const std::variant<HallAddress, std::string> hall = parseHallAddress(value);
                if (const auto* error = std::get_if<std::string>(&hall)) {
                    return usageError(*error);
                }
                line.hallUrl = value;
            } else {
                // What is left here is --speed. An option added to the list of those with values
                // needs a branch of its own above, or its value would be read as a speed.
                const std::optional<int32_t> speed = speedOption(value);
                if (!speed) {
                    return usageError("option '--speed' needs a whole number from 0 to 65535");
                }
                // Stored as an optional so that --speed 0 differs from no --speed at all; the
                // checks below ask whether it is set, not whether it is nonzero.
                line.watchSpeed = speed;
            }
        } else if (argument == "--check") {
            line.check = true;
        } else if (argument == "-C" || argument == "--directory") {
            // Only a missing folder is caught here. An empty one is left to the check at the end
            // of the loop body, which covers all the spellings.
            if (i + 1 == arguments.size()) {
                return usageError("option '" + std::string(argument) + "' needs a folder");
            }
            line.directory = std::string(arguments[++i]);
        } else if (startsWith(argument, "--directory=")) {
            // This test must come before the one for a lone leading dash, which would call the
            // whole argument an unknown option.
            line.directory = std::string(argument.substr(std::string_view("--directory=").size()));
        } else if (startsWith(argument, "-C")) {
            // The folder may be joined to the letter: "-C/srv/moon" gives "/srv/moon". The bare
            // "-C" was handled above, so at least one character follows here.
            line.directory = std::string(argument.substr(2));
        } else if (startsWith(argument, "-")) {
            return usageError("unknown option '" + std::string(argument) + "'");
        } else {
            return usageError("unexpected argument '" + std::string(argument) + "'");
        }
        // One check for "-C" with an empty argument and for "--directory=" with nothing behind it.
        // Without it an empty name would reach chdir and fail there with a less helpful message.
        if (line.directory && line.directory->empty()) {
            return usageError("option '" + std::string(argument) + "' needs a folder");
        }
    }
    if (line.directory && line.userRecords) {
        return usageError("-C and --user-records both name the records' folder; give one");
    }
    if (line.recordFile && line.replayFile) {
        return usageError("a replay records nothing: give --record or --replay");
    }
    // These three only change how a replay is shown, so each of them needs one. The next check may
    // then assume that a replay is present.
    if (!line.replayFile && (line.watchSpeed || line.check || line.gifFile)) {
        return usageError("--speed, --check and --gif go with --replay FILE");
    }
    // --check and --gif may be given together; only --speed excludes both.
    if (line.watchSpeed && (line.check || line.gifFile)) {
        return usageError("--speed is for watching; --check and --gif play at full speed");
    }
    // -C is not refused here, in line with the usage text, which allows it beside --replay.
    if (line.replayFile && line.userRecords) {
        return usageError("a replay uses no record file: --user-records does not go with --replay");
    }
    if (line.submitFile && line.deleteId) {
        return usageError("--submit sends an entry and --delete removes one: give one of them");
    }
    // The two sides must agree: a hall without anything to send or delete is refused just like
    // --submit or --delete without a hall. After this, hallUrl alone tells whether the hall is
    // meant.
    if ((line.submitFile || line.deleteId) != line.hallUrl.has_value()) {
        return usageError("--submit FILE and --delete ID go with --hall URL");
    }
    // --speed, --check and --gif need no mention because they require --replay, as checked above,
    // and --replay is refused here.
    if (line.hallUrl && (line.recordFile || line.replayFile || line.directory || line.userRecords)) {
        return usageError("--submit and --delete play nothing: they go with --hall URL alone");
    }
    // With both given, the help wins over the version. With neither, the action stays play, also
    // for --submit and --delete, so a caller has to look at submitFile and deleteId to tell those
    // from a game.
    if (help) {
        line.action = CommandLine::Action::help;
    } else if (version) {
        line.action = CommandLine::Action::version;
    }
    return line;
}

// Takes the two values as parameters instead of reading the environment, so it can be called with
// any pair. A value that is null, empty or relative is passed over: XDG_DATA_HOME=data with
// HOME=/home/p leads to the folder below /home/p/.local/share.
std::optional<std::string> userRecordsFolder(const char* xdgDataHome, const char* home) {
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        return std::string(xdgDataHome) + "/" + std::string(programName);
    }
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/" + std::string(programName);
    }
    return std::nullopt;
}

std::optional<std::string> playerDataFolder() {
    if (std::optional<std::string> folder = userRecordsFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
        return folder;
    }
    // Reached when neither variable gives an absolute path. Passing null for the first parameter
    // puts the account's home through the same test and the same .local/share rule as HOME.
    if (const std::optional<std::string> home = homeFromPasswordFile()) {
        return userRecordsFolder(nullptr, home->c_str());
    }
    return std::nullopt;
}

std::optional<std::string> recordFolderHint(int code) {
    constexpr int accessDenied = 5;
    constexpr int writeProtected = 150;
    if (code != accessDenied && code != writeProtected) {
        return std::nullopt;
    }
    // This line already begins with the program's name, unlike CommandLine::error, so it must not
    // be given a second one.
    return std::string(programName) +
           ": the record file quarvel.dat cannot be written in this folder; play with --user-records "
           "(your own records folder) or -C DIR (a folder you can write)";
}

// The order is fixed: parse, answer the cases that end here, make the file names absolute, and
// only then change the folder. On return `line` holds the parsed options, with no views into argv.
std::optional<int> applyCommandLine(int argc, char** argv, CommandLine& line) {
    // argc may be 0. Skipping a program name that is not there would put the start of the range
    // behind its end.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::usageError:
        writeErrorLine(std::string(programName) + ": " + line.error);
        return usageExitCode;
    case CommandLine::Action::help:
        writeOutput(helpText());
        // The text is written first and the 0 then goes through exitCodeAfterOutput, because the
        // help promises a code of its own when standard output cannot be written.
        return exitCodeAfterOutput(0);
    case CommandLine::Action::version:
        // GQ_VERSION has to be a string literal, since it is joined with its neighbours at compile
        // time.
        writeOutput(std::string(programName) + " " GQ_VERSION "\n");
        return exitCodeAfterOutput(0);
    case CommandLine::Action::play:
        break;
    }
    // The files named on the command line are where the player stands, not in the records' folder.
    for (std::optional<std::string>* file : {&line.recordFile, &line.replayFile, &line.gifFile, &line.submitFile}) {
        // This must happen before enterFolder changes the working directory. Started in /home/p
        // with "--record run.txt -C /srv", the run is written to /home/p/run.txt and not to
        // /srv/run.txt.
        if (*file) {
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(**file, error);
            // When the current folder cannot be determined, the name stays as it was given.
            if (!error) {
                *file = absolute.string();
            }
        }
    }
    // A folder named by the player is never made, so a mistyped name is reported instead of
    // starting an empty record table somewhere new. A relative name still counts from where the
    // program was started.
    if (line.directory) {
        return enterFolder(*line.directory, false);
    }
    if (line.userRecords) {
        const std::optional<std::string> folder = playerDataFolder();
        if (!folder) {
            writeErrorLine(std::string(programName) + ": no home folder for the records");
            return noFolderExitCode;
        }
        // The player's own folder is made when it is missing, because on a first run it need not
        // exist yet.
        return enterFolder(*folder, true);
    }
    // Without -C or --user-records the working directory stays as it is and the records are looked
    // for there.
    return std::nullopt;
}
