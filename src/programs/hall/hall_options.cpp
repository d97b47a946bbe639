// glimmerquake-hall's command line (see hall_options.h).
#include "programs/hall/hall_options.h"

#include <charconv>
#include <functional>
#include <map>

// Turns the hall's command line into a HallOptions, or into one sentence naming the first problem
// met. parseHallOptions starts from the defaults and looks each name up in one of two tables:
// flags set a bool, valued options go through a setter that checks or stores the text. The setters
// share parseCount and splitListenAddress, so counts and ports follow the same number rules.
// Checks between options wait until all arguments are read, so their order does not matter. The
// help text repeats the defaults from HallOptions by hand, so a changed default must be changed in
// both places.
std::string hallUsage(const std::string& defaultSite) {
    return
    "Usage: glimmerquake-hall [OPTION]...\n"
    "The Glimmerquake hall of fame: ranks a win only after the game re-played it.\n"
    "\n"
    "  --listen ADDR:PORT          where the table and the API answer (default 127.0.0.1:8016)\n"
    "  --database sqlite:PATH      the entries' database (default sqlite:hall.sqlite)\n"
    "  --database postgresql://... a PostgreSQL database that several halls may share\n"
    "  --read-database URL         a replica to read the table from\n"
    "  --site DIR                  the game's page, served at /play/ (default " + defaultSite + ")\n"
    "  --verifiers N               replays checked at once (default the number of cores)\n"
    "  --rate-per-token N          submissions an hour per token (default 10; 0: no limit)\n"
    "  --rate-per-address N        submissions an hour per address (default 30; 0: no limit)\n"
    "  --trusted-proxy ADDR        the proxy whose X-Forwarded-For names the client\n"
    "  --metrics-listen ADDR:PORT  where /metrics answers (default 127.0.0.1:8017)\n"
    "  --hide ID                   takes an entry off the table (its replay stays), then exits\n"
    "  --ban-token HASH            refuses a token's submissions from now on, then exits\n"
    "  --backup FILE               copies the running SQLite database whole into FILE, then exits\n"
    "  --help                      shows this help, then exits\n"
    "  --version                   shows the version, then exits\n";
}

namespace {

bool parseCount(const std::string& text, int& value) {
    // from_chars takes no leading space or plus sign, and the end test turns down trailing text:
    // "12x" stops at the x and fails. Empty or overflowing text gives an error code. A refused
    // value may already have been written, as with "-5", so callers must not use it after false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

} // namespace

bool splitListenAddress(const std::string& text, std::string& host, int& port) {
    // The last colon separates the port, because an IPv6 address has colons of its own:
    // "[::1]:8016" splits into "[::1]" and "8016", and the host then loses its brackets.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    // Port 0 passes. The host is tested again here because "[]:80" becomes empty once its brackets
    // are gone. The outputs may be changed even when the result is false.
    return parseCount(text.substr(colon + 1), port) && port <= 65535 && !host.empty();
}

std::variant<HallOptions, std::string> parseHallOptions(const std::vector<std::string>& arguments,
                                                        const std::string& defaultSite) {
    HallOptions options;
    options.site = defaultSite;
    using Setter = std::function<std::optional<std::string>(const std::string&)>;
    // Each setter returns nothing on success, or the words for what it wanted, which the loop puts
    // into its sentence. It holds a reference to a field of the local options, so it must not
    // outlive this call.
    const auto count = [](int& field) {
        return Setter([&field](const std::string& value) -> std::optional<std::string> {
            if (!parseCount(value, field)) {
                return "a count of 0 or more";
            }
            return std::nullopt;
        });
    };
    const auto text = [](std::string& field) {
        return Setter([&field](const std::string& value) -> std::optional<std::string> {
            field = value;
            return std::nullopt;
        });
    };
    const auto optionalText = [](std::optional<std::string>& field) {
        return Setter([&field](const std::string& value) -> std::optional<std::string> {
            field = value;
            return std::nullopt;
        });
    };
    // Repeating such an option adds to the list, while a repeated text or count option keeps the
    // last value.
    const auto listText = [](std::vector<std::string>& field) {
        return Setter([&field](const std::string& value) -> std::optional<std::string> {
            field.push_back(value);
            return std::nullopt;
        });
    };
    const auto address = [](std::string& field) {
        return Setter([&field](const std::string& value) -> std::optional<std::string> {
            std::string host;
            int port = 0;
            if (!splitListenAddress(value, host, port)) {
                return "ADDR:PORT";
            }
            // The split serves as a check here; the field keeps the address whole, brackets
            // included.
            field = value;
            return std::nullopt;
        });
    };
    const std::map<std::string, Setter> valued = {
        {"--listen", address(options.listen)},
        {"--database", text(options.database)},
        {"--read-database", optionalText(options.readDatabase)},
        {"--site", text(options.site)},
        {"--verifiers", count(options.verifiers)},
        {"--rate-per-token", count(options.ratePerToken)},
        {"--rate-per-address", count(options.ratePerAddress)},
        {"--trusted-proxy", optionalText(options.trustedProxy)},
        {"--metrics-listen", address(options.metricsListen)},
        {"--hide", listText(options.hide)},
        {"--ban-token", listText(options.banToken)},
        {"--backup", optionalText(options.backup)},
    };
    const std::map<std::string, bool*> flags = {
        {"--help", &options.help}, {"--version", &options.version}, {"--verify-child", &options.verifyChild}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // The first equals sign ends the name, so a value may contain more of them, as a database
        // URL with parameters does.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // A flag given a value, such as "--help=1", misses this branch and ends as an unknown
        // option. A flag does not stop the parse, so a bad argument after --help still returns its
        // error.
        if (const auto flag = flags.find(name); flag != flags.end() && !value) {
            *flag->second = true;
            continue;
        }
        const auto setter = valued.find(name);
        if (setter == valued.end()) {
            return "unknown option '" + name + "'";
        }
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return name + " needs a value";
            }
            // Takes the next argument as it stands, even one starting with "--", and steps past it
            // so that the loop does not read it as an option.
            value = arguments[++i];
        }
        if (const std::optional<std::string> wanted = setter->second(*value)) {
            return name + " takes " + *wanted + ", not '" + *value + "'";
        }
    }
    // "sqlite:" is 7 characters, so a longer text means the path is not empty. openEntryStore
    // hands whatever lacks that prefix to PostgreSQL, so other schemes have to be refused here.
    const bool sqlite = options.database.rfind("sqlite:", 0) == 0 && options.database.size() > 7;
    const bool postgresql = options.database.rfind("postgresql://", 0) == 0;
    if (!sqlite && !postgresql) {
        return "--database takes sqlite:PATH or postgresql://..., not '" + options.database + "'";
    }
    // The default database is SQLite, so --read-database without --database is refused too.
    if (options.readDatabase && !postgresql) {
        return "--read-database needs a PostgreSQL --database";
    }
    if (options.backup && !sqlite) {
        return "--backup copies an SQLite database";
    }
    return options;
}
