// Sending a recorded win to a hall of fame (glimmerquake-hall, docs/hall.md) and taking one's own entry
// back: the hall's address and the rule of where plain http may go, the player's token, and the two
// requests with what each answer means for the exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Exit codes of the hall's commands (as sysexits.h names them); a malformed replay is the replays' 65.
inline constexpr int hallUnavailableExitCode = 69; // the hall cannot be reached, or answers 5xx
inline constexpr int hallRefusedExitCode = 77;     // the hall (or the local check) refused: its reason said

// A hall's address as --hall gives it: scheme://host[:port][/path].
struct HallAddress {
    bool https = true;
    std::string host; // without the brackets of an IPv6 address
    int port = 443;
    std::string path; // the path before /api/v1/, without its last slash ("" at the root)
    std::string shown; // the address as the player wrote it, for the lines that name it
};

// The address, or why it is none. Plain http goes only to this machine (localhost, 127.0.0.0/8, ::1):
// anywhere else a token and a name would cross the network in the clear.
std::variant<HallAddress, std::string> parseHallAddress(std::string_view text);

// Whether host names this machine's loopback: localhost, an IPv4 address in 127.0.0.0/8, or ::1.
bool isLoopbackHost(std::string_view host);

// Whether text is an entry's id as the hall writes them, safe to put into a request's path.
bool isEntryId(std::string_view text);

// The token file in a data folder: FOLDER/hall-token, beside the records of --user-records.
std::string hallTokenPath(const std::string& dataFolder);

// The player's token from path, made there on first use: 192 random bits in base64url, mode 0600,
// written beside it and renamed into place, so a crash or a second program at once never leaves half
// a token. The token, or the exit code after a line on standard error.
std::variant<std::string, int> playerToken(const std::string& path);

// --submit FILE --hall URL: checks the replay here (its format, then a headless play), sends it, and
// says the place or the hall's reason. The exit code.
int submitToHall(const std::string& replayPath, const HallAddress& hall);

// --delete ID --hall URL: removes the player's own entry. The exit code.
int deleteFromHall(const std::string& id, const HallAddress& hall);
