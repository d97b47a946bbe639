// The program's options read from the command line, and the player's own records folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace {

using Action = CommandLine::Action;

struct LineCase {
    std::vector<std::string_view> arguments;
    Action action;
    std::optional<std::string> directory;
    bool userRecords;
    std::string error; // a part of the error line
};

std::string joined(const std::vector<std::string_view>& arguments) {
    std::string text;
    for (const std::string_view argument : arguments) {
        text += "[" + std::string(argument) + "]";
    }
    return text.empty() ? "(none)" : text;
}

TEST(CommandLineTest, ReadsEachFormOfEachOption) {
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
    struct FolderCase {
        const char* xdgDataHome;
        const char* home;
        std::optional<std::string> folder;
    };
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
        EXPECT_EQ(userRecordsFolder(c.xdgDataHome, c.home), c.folder)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

} // namespace
