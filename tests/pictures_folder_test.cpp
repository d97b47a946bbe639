// Where --user-records puts screenshots: xdg-user-dir's answer, the user-dirs.dirs file, ~/Pictures.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/pictures_folder.h"

namespace {

// One set of inputs and the folder they must lead to. An empty optional stands for a missing
// program or file, which differs from an empty string: that is a program that answered nothing or
// a file without content.
struct FolderCase {
    const char* what;
    std::optional<std::string> xdgUserDirAnswer;
    std::optional<std::string> userDirsText;
    std::string chosen;
};

TEST(PicturesFolderTest, ChoosesTheDesktopsFolderAndFallsBackToPictures) {
    const std::string home = "/home/ann";
    // The first case gives both sources different folders, and the program's answer wins; an empty
    // answer lets the file's folder through. A value from the file counts only when it is wholly
    // in double quotes and is absolute or starts with $HOME. Whatever else it holds, such as a
    // command or another variable, is not expanded but leads to the Pictures folder under home.
    const FolderCase cases[] = {
        {"xdg-user-dir answers", "/home/ann/Bilder", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n",
         "/home/ann/Bilder"},
        {"xdg-user-dir answers the home folder: no pictures folder set", "/home/ann/", std::nullopt,
         "/home/ann/Pictures"},
        {"xdg-user-dir answers nothing", "", "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/ann/Fotos"},
        {"xdg-user-dir answers a relative path", "Bilder", std::nullopt, "/home/ann/Pictures"},
        {"no xdg-user-dir, the file's $HOME form", std::nullopt,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/My "
         "Pictures\"\n",
         "/home/ann/My Pictures"},
        {"the file's absolute form", std::nullopt, "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
        {"backslash escapes undone", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n",
         "/home/ann/a \"b\" $c"},
        {"the last assignment counts", std::nullopt,
         "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "/home/ann/New"},
        {"the home folder itself", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann/Pictures"},
        {"$HOME alone", std::nullopt, "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann/Pictures"},
        {"a command substitution is never run", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/$(touch x)\"\n",
         "/home/ann/Pictures"},
        {"a backquote", std::nullopt, "XDG_PICTURES_DIR=\"/tmp/`id`\"\n", "/home/ann/Pictures"},
        {"another variable", std::nullopt, "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/p\"\n", "/home/ann/Pictures"},
        {"unquoted", std::nullopt, "XDG_PICTURES_DIR=$HOME/Pics\n", "/home/ann/Pictures"},
        {"text after the quote", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Pics\"; rm -rf x\n",
         "/home/ann/Pictures"},
        {"a relative path", std::nullopt, "XDG_PICTURES_DIR=\"Pics\"\n", "/home/ann/Pictures"},
        {"only other folders", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ann/Pictures"},
        {"a commented-out line", std::nullopt, "#XDG_PICTURES_DIR=\"$HOME/Pics\"\n", "/home/ann/Pictures"},
        {"an empty file", std::nullopt, "", "/home/ann/Pictures"},
        {"no file", std::nullopt, std::nullopt, "/home/ann/Pictures"},
    };
    for (const FolderCase& c : cases) {
        // The case's description is added to the message, since many cases expect the same folder
        // and the paths alone would not tell which one failed.
        EXPECT_EQ(choosePicturesFolder(c.xdgUserDirAnswer, c.userDirsText, home), c.chosen) << c.what;
    }
}

// The slash must neither double in the joined path nor hide that an answer is the home folder:
// "/home/ann" equals "/home/ann/" here, so the second call falls back to Pictures too.
TEST(PicturesFolderTest, AHomeWithATrailingSlashGivesOneSlash) {
    EXPECT_EQ(choosePicturesFolder(std::nullopt, std::nullopt, "/home/ann/"), "/home/ann/Pictures");
    EXPECT_EQ(choosePicturesFolder("/home/ann", std::nullopt, "/home/ann/"), "/home/ann/Pictures");
}

} // namespace
