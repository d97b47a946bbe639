// The hall's two requests (see hall_client.h), over cpp-httplib: https with the system's certificates for
// any hall but this machine's. Whatever the hall answers is outside text: it reaches the terminal only
// through the game's echo rule.
#include "app/hall_client.h"

#include <httplib.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/standard_error.h"
#include "app/standard_output.h"
#include "host/posix/terminal_console.h"
#include "machine/console/outside_text.h"
#include "replays/headless_replay.h"
#include "replays/program_name.h"
#include "replays/replay_session.h"

namespace {

using nlohmann::json;

// A replay is small and the hall answers once it has played it; a hall that is slower than these is
// taken to be away.
constexpr int connectSeconds = 10;
constexpr int answerSeconds = 60;
// Of an answer's text no more than a line's worth is shown.
constexpr std::size_t longestShown = 400;

bool terminalSpeaksUtf8() {
    static const bool utf8 = TerminalConsole(-1, -1).speaksUtf8();
    return utf8;
}

std::string shown(std::string_view outside) {
    std::string text = outsideTextShown(outside.substr(0, longestShown), terminalSpeaksUtf8());
    return outside.size() > longestShown ? text + "..." : text;
}

void writeError(const std::string& text) { writeErrorLine(programLine(text)); }

std::unique_ptr<httplib::ClientImpl> clientFor(const HallAddress& hall) {
    std::unique_ptr<httplib::ClientImpl> client;
    if (hall.https) {
        auto secure = std::make_unique<httplib::SSLClient>(hall.host, hall.port);
        // The system's certificate store, and the hall's name checked against its certificate.
        secure->enable_server_certificate_verification(true);
        client = std::move(secure);
    } else {
        client = std::make_unique<httplib::ClientImpl>(hall.host, hall.port);
    }
    client->set_connection_timeout(connectSeconds, 0);
    client->set_read_timeout(answerSeconds, 0);
    client->set_write_timeout(answerSeconds, 0);
    client->set_tcp_nodelay(true);
    client->set_follow_location(false);
    return client;
}

// The hall's answer as JSON, or null when it is none (a proxy's page, a cut-off body).
json answerJson(const httplib::Response& answer) { return json::parse(answer.body, nullptr, false); }

std::string answerString(const json& body, const char* field) {
    if (body.is_object() && body.contains(field) && body[field].is_string()) {
        return body[field].get<std::string>();
    }
    return {};
}

// The hall's reason for a refusal: its "error", or the status alone.
std::string reasonOf(const httplib::Response& answer) {
    const std::string error = answerString(answerJson(answer), "error");
    return error.empty() ? "no reason given" : shown(error);
}

int unreachable(const HallAddress& hall, httplib::Error error) {
    std::string why;
    switch (error) {
    case httplib::Error::Connection:
        why = "no connection (nothing listens there, or the network is away)";
        break;
    case httplib::Error::ConnectionTimeout:
        why = "no connection within " + std::to_string(connectSeconds) + " s";
        break;
    case httplib::Error::Read:
        why = "no whole answer within " + std::to_string(answerSeconds) + " s";
        break;
    case httplib::Error::SSLConnection:
        why = "no TLS connection";
        break;
    case httplib::Error::SSLServerVerification:
        why = "its certificate cannot be verified against the system's";
        break;
    default:
        why = httplib::to_string(error);
        break;
    }
    writeError("cannot reach the hall at " + hall.shown + ": " + why);
    return hallUnavailableExitCode;
}

int unavailable(const httplib::Response& answer) {
    writeError("the hall cannot take it now (" + std::to_string(answer.status) + "): " + reasonOf(answer));
    return hallUnavailableExitCode;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? std::nullopt : std::optional(bytes);
}

// The replay's bytes when the game's own reader takes them and its headless play ends as they say; else
// the exit code after a line: nothing that the hall would refuse for these reasons goes over the network.
std::variant<std::string, int> checkedReplay(const std::string& path) {
    const std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        writeError("cannot read the replay '" + path + "'");
        return noReplayExitCode;
    }
    std::FILE* memory = ::fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb");
    if (memory == nullptr) {
        writeError("cannot read the replay '" + path + "'");
        return noReplayExitCode;
    }
    std::variant<Replay, ReplayError> read = readReplay(memory);
    std::fclose(memory);
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        writeError(path + ":" + std::to_string(error->line) + ": " + error->message);
        return badReplayExitCode;
    }
    const Replay& checked = std::get<Replay>(read);
    const HeadlessReplay run = replayHeadless(checked);
    if (!run.asRecorded) {
        const std::string version =
            checked.version == GQ_VERSION ? "" : " (it was recorded by version " + shown(checked.version.substr(0, 40)) + ")";
        writeError("the replay does not end as it says: " + run.difference + version + "; it was not sent");
        return hallRefusedExitCode;
    }
    return *bytes;
}

// The player's token, from the data folder that --user-records plays in.
std::variant<std::string, int> theToken() {
    const std::optional<std::string> folder = playerDataFolder();
    if (!folder) {
        writeError("no home folder for the hall token");
        return noFolderExitCode;
    }
    return playerToken(hallTokenPath(*folder));
}

std::string entriesPath(const HallAddress& hall) { return hall.path + "/api/v1/entries"; }

} // namespace

int submitToHall(const std::string& replayPath, const HallAddress& hall) {
    std::variant<std::string, int> replay = checkedReplay(replayPath);
    if (const int* exitCode = std::get_if<int>(&replay)) {
        return *exitCode;
    }
    std::variant<std::string, int> token = theToken();
    if (const int* exitCode = std::get_if<int>(&token)) {
        return *exitCode;
    }
    const httplib::Headers headers = {{"Authorization", "Bearer " + std::get<std::string>(token)}};
    const httplib::Result result =
        clientFor(hall)->Post(entriesPath(hall), headers, std::get<std::string>(replay), "text/plain");
    if (!result) {
        return unreachable(hall, result.error());
    }
    const httplib::Response& answer = *result;
    if (answer.status == 201 || answer.status == 409) {
        const json body = answerJson(answer);
        const std::string id = shown(answerString(body, "id"));
        std::string line;
        if (answer.status == 409) {
            line = "already in the hall: entry " + id + "\n";
        } else {
            const std::string place = body.is_object() && body.contains("place") && body["place"].is_number_integer()
                                          ? std::to_string(body["place"].get<int64_t>())
                                          : std::string("?");
            line = "place " + place + " in the hall: entry " + id + "\n";
        }
        writeOutput(line);
        return exitCodeAfterOutput(0);
    }
    if (answer.status >= 500) {
        return unavailable(answer);
    }
    if (answer.status >= 400 && answer.status != 404 && answer.status != 405) {
        writeError("the hall refused the replay (" + std::to_string(answer.status) + "): " + reasonOf(answer));
        return hallRefusedExitCode;
    }
    // A redirection, a 404: whatever answers there is no hall taking entries.
    writeError("no hall takes entries at " + hall.shown + " (it answers " + std::to_string(answer.status) + ")");
    return hallUnavailableExitCode;
}

int deleteFromHall(const std::string& id, const HallAddress& hall) {
    // Without a token of the player's, no entry of the hall is theirs; one made now says so too.
    std::variant<std::string, int> token = theToken();
    if (const int* exitCode = std::get_if<int>(&token)) {
        return *exitCode;
    }
    const httplib::Headers headers = {{"Authorization", "Bearer " + std::get<std::string>(token)}};
    const httplib::Result result = clientFor(hall)->Delete(entriesPath(hall) + "/" + id, headers);
    if (!result) {
        return unreachable(hall, result.error());
    }
    const httplib::Response& answer = *result;
    if (answer.status == 204 || answer.status == 200) {
        writeOutput("entry " + id + " removed from the hall\n");
        return exitCodeAfterOutput(0);
    }
    if (answer.status >= 500) {
        return unavailable(answer);
    }
    if (answer.status >= 400) {
        writeError("the hall refused to remove entry " + id + " (" + std::to_string(answer.status) +
                   "): " + reasonOf(answer));
        return hallRefusedExitCode;
    }
    writeError("no hall removes entries at " + hall.shown + " (it answers " + std::to_string(answer.status) + ")");
    return hallUnavailableExitCode;
}
