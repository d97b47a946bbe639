// The hall's address and the player's token (see hall_client.h): no network here, so that a build
// without the hall's client still reads and refuses the same addresses.
#include "app/hall_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/standard_error.h"
#include "host/posix/output_file.h"
#include "replays/program_name.h"
#include "replays/replay_session.h"

namespace {

// The order matters as well as the set: base64url uses a character's place here as its 6-bit
// value, so 0 is 'A', 26 is 'a', 62 is '-' and 63 is '_'. The same string is the list that isToken
// and isEntryId check against.
constexpr std::string_view tokenCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// 24 bytes are 192 bits, exactly 32 groups of 6, so a new token has 32 characters and lies within
// the 22 to 128 that isToken takes.
constexpr std::size_t tokenRandomBytes = 24;
// The hall takes tokens of 22 to 128 of these characters.
constexpr std::size_t shortestToken = 22;
// This also sizes the buffer in readToken, so a longer token accepted here is read whole there
// too.
constexpr std::size_t longestToken = 128;

// Only the ASCII letters change, whatever the locale; other bytes stay as they are.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool isToken(std::string_view text) {
    return text.size() >= shortestToken && text.size() <= longestToken &&
           text.find_first_not_of(tokenCharacters) == std::string_view::npos;
}

// base64url without padding: the hall's token alphabet.
std::string base64url(const unsigned char* bytes, std::size_t count) {
    std::string out;
    // Old bits run off the top of this number harmlessly: at most 5 bits wait when a byte comes
    // in, so no more than the lowest 13 are ever used.
    uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bits = (bits << 8) | bytes[i];
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += tokenCharacters[(bits >> held) & 63];
        }
    }
    // Leftover bits are moved up and filled with zeros to make a last group of 6. The single byte
    // 255 gives 63, '_', with two bits left; 255 << 4 has 48 in its low 6 bits, so the end is 'w'.
    if (held > 0) {
        out += tokenCharacters[(bits << (6 - held)) & 63];
    }
    return out;
}

// getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from what it
// has. On false, errno still tells the reason, and playerToken prints it.
bool randomBytes(unsigned char* bytes, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = ::getrandom(bytes + got, count - got, 0);
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<std::size_t>(read);
    }
    return true;
}

// The token in an existing file: its first line. Nothing with errno ENOENT when there is no file;
// EINVAL when what is there is no token. A link is not followed: the secret is read from the player's
// own file only.
std::optional<std::string> readToken(const std::string& path, int& error) {
    // With O_NOFOLLOW a link at the end of the path makes open fail with an error other than
    // ENOENT, so playerToken reports it and does not make a new token in its place.
    const int handle = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        error = errno;
        return std::nullopt;
    }
    // Two bytes more than the longest token: one for its newline and one to show that the file
    // goes on. A file with 129 token characters thus fails the length check and is not cut to a
    // token that looks right.
    char buffer[longestToken + 2];
    std::size_t length = 0;
    struct stat status {};
    bool ok = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
    while (ok && length < sizeof buffer) {
        const ssize_t got = ::read(handle, buffer + length, sizeof buffer - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Zero is the end of the file and keeps ok; a negative count is a read error and ends
            // as EINVAL below.
            ok = got == 0;
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    ::close(handle);
    std::string_view text(buffer, length);
    // One newline at the end is dropped, as playerToken writes it. Any other newline, space or
    // second line stays in the text and makes isToken refuse it.
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    if (!ok || !isToken(text)) {
        error = EINVAL;
        return std::nullopt;
    }
    error = 0;
    return std::string(text);
}

} // namespace

bool isLoopbackHost(std::string_view host) {
    if (lowered(host) == "localhost") {
        return true;
    }
    // inet_pton needs a string that ends in a zero byte, which a string_view does not promise.
    const std::string text(host);
    in_addr v4{};
    if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    }
    return false;
}

std::variant<HallAddress, std::string> parseHallAddress(std::string_view text) {
    HallAddress address;
    address.shown = std::string(text);
    std::string_view rest = text;
    const std::string scheme = lowered(text.substr(0, text.find("://")));
    if (scheme == "https") {
        address.https = true;
        address.port = 443;
    } else if (scheme == "http") {
        address.https = false;
        address.port = 80;
    } else {
        return std::string("the hall's address starts with https:// (or http:// on this machine)");
    }
    rest.remove_prefix(scheme.size() + 3);
    const std::size_t pathStart = rest.find('/');
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    // An '@' is refused only before the path, where it would set off a user name; the other
    // characters are refused anywhere in the text.
    if (authority.find('@') != std::string_view::npos ||
        text.find_first_of("?# \t\r\n") != std::string_view::npos) {
        return std::string("the hall's address is scheme://host[:port][/path], without a name, query or fragment");
    }
    std::string_view portText;
    // Brackets are looked for first, because the colons inside an IPv6 address would otherwise be
    // taken for the one before the port.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::string("the hall's address has an IPv6 host without its ']'");
        }
        address.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return std::string("the hall's address has something after its IPv6 host");
        }
        portText = after.empty() ? after : after.substr(1);
        in6_addr v6{};
        if (::inet_pton(AF_INET6, address.host.c_str(), &v6) != 1) {
            return std::string("the hall's address has no IPv6 address between its brackets");
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets such as "::1" leaves
        // an empty host and is refused below.
        const std::size_t colon = authority.find(':');
        address.host = std::string(authority.substr(0, colon));
        portText = colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
        if (colon != std::string_view::npos && portText.empty()) {
            return std::string("the hall's address has a ':' without a port");
        }
    }
    if (address.host.empty()) {
        return std::string("the hall's address names no host");
    }
    if (!portText.empty()) {
        // The length and digit checks must stay ahead of std::stoi: they hold the number to 99999
        // at most, so it cannot throw for a bad or too large text.
        if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoi(std::string(portText)) < 1 || std::stoi(std::string(portText)) > 65535) {
            return std::string("the hall's port is a number from 1 to 65535");
        }
        address.port = std::stoi(std::string(portText));
    }
    // The requests append "/api/v1/entries" to this path, so a slash left at its end would be
    // doubled. "/" alone becomes empty.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    address.path = std::string(path);
    // This waits until the host is known without its brackets, the form isLoopbackHost can read.
    if (!address.https && !isLoopbackHost(address.host)) {
        return std::string("plain http goes only to this machine (localhost, 127.0.0.0/8, ::1); use https:// for '") +
               address.host + "'";
    }
    return address;
}

// None of these characters is '/', '.', '%' or '?', so an id put at the end of a request's path
// stays a single segment of it.
bool isEntryId(std::string_view text) {
    return !text.empty() && text.size() <= 64 &&
           text.find_first_not_of(tokenCharacters) == std::string_view::npos;
}

std::string hallTokenPath(const std::string& dataFolder) { return dataFolder + "/hall-token"; }

// An existing token is returned as it is. Only a missing file leads to a new one; a file that
// cannot be read or holds something else is reported and left alone, since replacing it would cost
// the player the token their entries were sent with.
std::variant<std::string, int> playerToken(const std::string& path) {
    int error = 0;
    if (std::optional<std::string> token = readToken(path, error)) {
        return *token;
    }
    if (error != ENOENT) {
        writeErrorLine(programLine("cannot use the hall token '" + path + "': " +
                                   (error == EINVAL ? std::string("it holds no token") : std::strerror(error))));
        return noFolderExitCode;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    // The result in made is not looked at: if the folder is still missing, creating the file in it
    // fails and that error is reported.
    std::filesystem::create_directories(folder, made);
    unsigned char bytes[tokenRandomBytes];
    if (!randomBytes(bytes, sizeof bytes)) {
        writeErrorLine(programLine(std::string("cannot make a hall token: ") + std::strerror(errno)));
        return cannotWriteExitCode;
    }
    const std::string token = base64url(bytes, sizeof bytes);
    std::optional<OutputFile> file = OutputFile::create(path, error);
    // Only the player may read the secret, whatever the umask lets a new file be.
    if (file && ::fchmod(file->descriptor(), S_IRUSR | S_IWUSR) != 0) {
        error = errno;
        file.reset();
    }
    const std::string line = token + "\n";
    // The write is skipped when the file was not created or its mode not set; error then still
    // holds that reason for the message below. The mode is set before this line so that the secret
    // is never in a file with wider rights.
    if (file && (error = file->write(line.data(), line.size())) == 0) {
        error = file->finishAsNew(path);
        if (error == EEXIST) {
            // Another program made the token first: that one is the player's.
            file->discard();
            // If the other token cannot be read, readToken has put its own reason into error, and
            // the check below reports that one.
            if (std::optional<std::string> theirs = readToken(path, error)) {
                return *theirs;
            }
        }
    }
    if (error != 0) {
        writeErrorLine(programLine("cannot write the hall token '" + path + "': " + std::strerror(error)));
        return cannotWriteExitCode;
    }
    return token;
}
