// The program's options read from the command line, and the player's own records folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

// One command line and what must come of it. In a usageError row just the error part is compared,
// so the directory and userRecords written there count for nothing.
struct LineCase {
    std::vector<std::string_view> arguments;
    Action action;
    // nullopt stands for no folder option at all, which the comparison keeps apart from an empty
    // folder name.
    std::optional<std::string> directory;
    bool userRecords;
    std::string error; // a part of the error line
};

// The brackets keep an empty argument visible in a failure: -C followed by "" reads "[-C][]",
// while no arguments at all read "(none)".
std::string joined(const std::vector<std::string_view>& arguments) {
    std::string text;
    for (const std::string_view argument : arguments) {
        text += "[" + std::string(argument) + "]";
    }
    return text.empty() ? "(none)" : text;
}

TEST(CommandLineTest, ReadsEachFormOfEachOption) {
    // The rows pin what wins when arguments meet: help over version in either case of need, the
    // last of two folders, and an unknown option over --help. The argument after -C is taken as
    // the folder even when it looks like an option, and after -- a word such as --help is a plain
    // argument.
    const LineCase cases[] = {
        {{}, Action::play, std::nullopt, false, ""},
        {{"--help"}, Action::help, std::nullopt, false, ""},
        {{"--version"}, Action::version, std::nullopt, false, ""},
        {{"--version", "--help"}, Action::help, std::nullopt, false, ""},
        {{"-C", "/tmp/x"}, Action::play, "/tmp/x", false, ""},
        {{"-C/tmp/x"}, Action::play, "/tmp/x", false, ""},
        {{"--directory", "games"}, Action::play, "games", false, ""},
        {{"--directory=games"}, Action::play, "games", false, ""},
        {{"-C", "a", "-C", "b"}, Action::play, "b", false, ""},
        {{"-C", "--help"}, Action::play, "--help", false, ""},
        {{"--user-records"}, Action::play, std::nullopt, true, ""},
        {{"--"}, Action::play, std::nullopt, false, ""},
        {{"--bogus"}, Action::usageError, std::nullopt, false, "unknown option '--bogus'"},
        {{"-h"}, Action::usageError, std::nullopt, false, "unknown option '-h'"},
        {{"-"}, Action::usageError, std::nullopt, false, "unknown option '-'"},
        {{"play"}, Action::usageError, std::nullopt, false, "unexpected argument 'play'"},
        {{"--", "--help"}, Action::usageError, std::nullopt, false, "unexpected argument '--help'"},
        {{"--help", "--frob"}, Action::usageError, std::nullopt, false, "'--frob'"},
        {{"--help=yes"}, Action::usageError, std::nullopt, false, "'--help=yes'"},
        {{"-C"}, Action::usageError, std::nullopt, false, "option '-C' needs a folder"},
        {{"--directory"}, Action::usageError, std::nullopt, false, "option '--directory' needs a folder"},
        {{"--directory="}, Action::usageError, std::nullopt, false, "needs a folder"},
        {{"-C", ""}, Action::usageError, std::nullopt, false, "needs a folder"},
        {{"-C", "x", "--user-records"}, Action::usageError, std::nullopt, false, "give one"},
    };
    for (const LineCase& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        SCOPED_TRACE(joined(c.arguments));
        EXPECT_EQ(line.action, c.action);
        // The message is checked in parts, so its wording around them may change, but it must name
        // the culprit, point to --help and stay on one line.
        if (c.action == Action::usageError) {
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
            EXPECT_NE(line.error.find("try 'glimmerquake --help'"), std::string::npos) << line.error;
            EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
        } else {
            EXPECT_EQ(line.directory, c.directory);
            EXPECT_EQ(line.userRecords, c.userRecords);
            EXPECT_EQ(line.error, "");
        }
    }
}

TEST(CommandLineTest, FindsThePlayersOwnRecordsFolder) {
    // The two environment values as a caller would pass them: nullptr for a variable that is not
    // set, "" for one set to nothing. Both must lead to the same fallback.
    struct FolderCase {
        const char* xdgDataHome;
        const char* home;
        std::optional<std::string> folder;
    };
    // An absolute first value wins and gets just the program's folder appended; otherwise the home
    // folder is used with .local/share between. The home folder must be absolute too: "ann" gives
    // no folder.
    const FolderCase cases[] = {
        {"/data", "/home/ann", "/data/glimmerquake"},
        {nullptr, "/home/ann", "/home/ann/.local/share/glimmerquake"},
        {"", "/home/ann", "/home/ann/.local/share/glimmerquake"},
        // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
        {"data", "/home/ann", "/home/ann/.local/share/glimmerquake"},
        {nullptr, nullptr, std::nullopt},
        {nullptr, "", std::nullopt},
        {nullptr, "ann", std::nullopt},
    };
    for (const FolderCase& c : cases) {
        // The replacements for nullptr are needed because streaming a null character pointer is
        // undefined behaviour.
        EXPECT_EQ(userRecordsFolder(c.xdgDataHome, c.home), c.folder)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

} // namespace

// The help's lists are the one description of each key, button and option: each line of a text fits the
// help's 80 columns beside its name, and each option they name is one the command line reads.
TEST(CommandLineTest, DescribesEachOptionItReadsWithinTheHelpsColumns) {
    const std::string help = helpText();
    // The number beside each list is the column at which its texts begin, so it sets both the room
    // for the name and the width left for the text.
    for (const auto& [list, column] :
         {std::pair(keyHelp(), 15), std::pair(padHelp(), 15), std::pair(optionHelp(), 27)}) {
        for (const HelpEntry& entry : list) {
            SCOPED_TRACE(std::string(entry.name));
            // At column 15 a name may have at most 12 characters, at column 27 at most 24.
            EXPECT_LT(entry.name.size() + 2, static_cast<std::size_t>(column));
            std::size_t lineStart = 0;
            // With <= an empty text still gets one pass, and so does the empty line after a final
            // newline. Past the last line lineStart becomes size + 1, which ends the loop.
            while (lineStart <= entry.text.size()) {
                const std::size_t lineEnd = std::min(entry.text.find('\n', lineStart), entry.text.size());
                // A line starting at column 15 may hold 65 characters, one at column 27 may hold
                // 53.
                EXPECT_LE(column + lineEnd - lineStart, 80u)
                    << entry.text.substr(lineStart, lineEnd - lineStart);
                EXPECT_NE(help.find(entry.text.substr(lineStart, lineEnd - lineStart)), std::string::npos);
                lineStart = lineEnd + 1;
            }
            EXPECT_TRUE(entry.more.empty() || entry.more.back() == '.') << entry.more;
        }
    }
    for (const HelpEntry& option : optionHelp()) {
        std::vector<std::string_view> arguments;
        std::string_view name = option.name;
        while (!name.empty()) {
            const std::size_t wordEnd = std::min(name.find_first_of(" ,"), name.size());
            const std::string_view word = name.substr(0, wordEnd);
            if (word.starts_with("-")) {
                // The extra word serves an option that needs an argument. One that takes none may
                // complain of it, which is why only the "unknown option" error fails the test
                // below.
                arguments = {word, "value"};
                const CommandLine line = parseCommandLine(arguments);
                EXPECT_EQ(line.error.find("unknown option"), std::string::npos) << word << ": " << line.error;
            }
            // Skips the separators up to the next word: in "-C, --x" the word ends at 2 and the
            // next begins at 4. At the end of the name the search gives npos, cut to the size, so
            // that name becomes empty and the loop stops.
            name.remove_prefix(std::min(name.find_first_not_of(" ,", wordEnd), name.size()));
        }
    }
}
