// Where PrintScreen's files go when the game plays in the player's own data folder (--user-records):
// the player's pictures folder, as the desktop names it, not a hidden folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The pictures folder named in the text of a user-dirs.dirs file: its XDG_PICTURES_DIR line, in either of
// the two forms the file allows ("$HOME/path" or "/path", with backslash escapes). Nothing when the file
// names none, names the home folder itself (the desktop's way of saying there is none) or uses any
// other shell form: the file is read, never run.
std::optional<std::string> picturesFolderInUserDirs(std::string_view userDirsText, std::string_view home);

// The choice, in order: what `xdg-user-dir PICTURES` answered, when it is an absolute path other than
// the home folder; else the user-dirs.dirs file's folder; else home/Pictures.
std::string choosePicturesFolder(const std::optional<std::string>& xdgUserDirAnswer,
                                 const std::optional<std::string>& userDirsText, const std::string& home);

// The player's pictures folder on this machine: asks xdg-user-dir when it is installed, reads
// ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs, and falls back to ~/Pictures. Nothing without a home.
std::optional<std::string> playerPicturesFolder();
