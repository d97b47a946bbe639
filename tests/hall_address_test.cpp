// The hall's address as --hall reads it, where plain http may go, and the options that send to it
// (app/hall_client.h, app/command_line.cpp).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/hall_client.h"

namespace {

// One address and what reading it should give. For a refused address only the error counts; the
// other expected values are fillers that the loop never compares.
struct AddressCase {
    std::string_view text;
    bool valid;
    bool https;
    // Without the brackets of an IPv6 address and with its letters as typed: LocalHost stays
    // LocalHost, though it is accepted as this machine.
    std::string host;
    // The port written in the address, or the scheme's default: 443 for https, 80 for http.
    int port;
    // Without a slash at the end: "/glimmer/" gives "/glimmer", and a lone "/" gives an empty
    // path.
    std::string path;
    std::string error; // a part of the refusal
};

TEST(HallAddressTest, ReadsAddressesAndSendsPlainHttpOnlyToThisMachine) {
    const AddressCase cases[] = {
        {"https://hall.example.org", true, true, "hall.example.org", 443, "", ""},
        {"HTTPS://hall.example.org:8443/glimmer/", true, true, "hall.example.org", 8443, "/glimmer", ""},
        {"https://[2001:db8::1]:9/", true, true, "2001:db8::1", 9, "", ""},
        {"http://127.0.0.1:8016/", true, false, "127.0.0.1", 8016, "", ""},
        {"http://127.200.3.4", true, false, "127.200.3.4", 80, "", ""},
        {"http://localhost:1", true, false, "localhost", 1, "", ""},
        {"http://LocalHost:1", true, false, "LocalHost", 1, "", ""},
        {"http://[::1]:8016/a/b", true, false, "::1", 8016, "/a/b", ""},
        {"http://192.0.2.1:8016/", false, false, "", 0, "", "plain http goes only to this machine"},
        {"http://128.0.0.1/", false, false, "", 0, "", "plain http goes only to this machine"},
        {"http://127.0.0.1.example.org/", false, false, "", 0, "", "plain http goes only"},
        {"http://localhost.example.org/", false, false, "", 0, "", "plain http goes only"},
        {"http://[::2]/", false, false, "", 0, "", "plain http goes only"},
        {"http://[::ffff:127.0.0.1]/", false, false, "", 0, "", "plain http goes only"},
        {"http://0.0.0.0:8016/", false, false, "", 0, "", "plain http goes only"},
        {"ftp://127.0.0.1/", false, false, "", 0, "", "starts with https://"},
        {"127.0.0.1:8016", false, false, "", 0, "", "starts with https://"},
        {"https://user@hall.example.org/", false, false, "", 0, "", "without a name"},
        {"http://evil.example.org@127.0.0.1/", false, false, "", 0, "", "without a name"},
        {"https://hall.example.org/?x=1", false, false, "", 0, "", "query"},
        {"https://hall.example.org:0/", false, false, "", 0, "", "1 to 65535"},
        {"https://hall.example.org:65536/", false, false, "", 0, "", "1 to 65535"},
        {"https://hall.example.org:/", false, false, "", 0, "", "without a port"},
        {"https://:443/", false, false, "", 0, "", "names no host"},
        {"https://[::1/", false, false, "", 0, "", "without its ']'"},
        {"https://[hall]/", false, false, "", 0, "", "no IPv6 address"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        // Holds either the address or the text of the refusal, never both.
        const std::variant<HallAddress, std::string> read = parseHallAddress(c.text);
        if (!c.valid) {
            // Checked before std::get, which throws when the variant holds the other type.
            ASSERT_TRUE(std::holds_alternative<std::string>(read));
            EXPECT_NE(std::get<std::string>(read).find(c.error), std::string::npos) << std::get<std::string>(read);
            continue;
        }
        // The text after << is evaluated only when the assertion fails, and then the variant does
        // hold the string.
        ASSERT_TRUE(std::holds_alternative<HallAddress>(read)) << std::get<std::string>(read);
        const HallAddress& address = std::get<HallAddress>(read);
        EXPECT_EQ(address.https, c.https);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.path, c.path);
        // The address is also kept exactly as given, with the scheme's capitals and the last slash
        // that the other fields lose.
        EXPECT_EQ(address.shown, c.text);
    }
}

TEST(HallAddressTest, ReadsTheHallsOptionsAndRefusesWhatDoesNotGoWithThem) {
    struct OptionCase {
        // The arguments in the order typed; the options may come in either order, as the first two
        // cases show.
        std::vector<std::string_view> arguments;
        std::string error; // empty: read
    };
    // The two accepted cases pair --hall with exactly one of --submit and --delete. The refused
    // ones break that pairing, give a bad address, an id with a slash in it, an option that
    // belongs to playing, or a missing or empty value.
    const OptionCase cases[] = {
        {{"--submit", "win.replay", "--hall", "http://127.0.0.1:8016"}, ""},
        {{"--hall", "https://hall.example.org", "--delete", "abc-DEF_123"}, ""},
        {{"--submit", "win.replay"}, "go with --hall URL"},
        {{"--hall", "https://hall.example.org"}, "go with --hall URL"},
        {{"--submit", "a", "--delete", "b", "--hall", "https://h"}, "give one of them"},
        {{"--submit", "a", "--hall", "http://192.0.2.1/"}, "plain http goes only to this machine"},
        {{"--delete", "../../x", "--hall", "https://h"}, "needs an entry's id"},
        {{"--delete", "a/b", "--hall", "https://h"}, "needs an entry's id"},
        {{"--submit", "a", "--hall", "https://h", "--record", "r"}, "play nothing"},
        {{"--submit", "a", "--hall", "https://h", "--user-records"}, "play nothing"},
        {{"--submit", "a", "--hall", "https://h", "-C", "d"}, "play nothing"},
        {{"--submit"}, "needs a value"},
        {{"--hall", ""}, "needs a value"},
    };
    for (const OptionCase& c : cases) {
        std::string joined;
        for (const std::string_view argument : c.arguments) {
            // Brackets keep an empty argument visible in a failure's trace: the last case reads
            // [--hall][].
            joined += "[" + std::string(argument) + "]";
        }
        SCOPED_TRACE(joined);
        const CommandLine line = parseCommandLine(c.arguments);
        if (c.error.empty()) {
            // The hall's options leave the action at play, so a caller has to look at hallUrl,
            // submitFile and deleteId to tell such a command line from an ordinary game.
            EXPECT_EQ(line.action, CommandLine::Action::play) << line.error;
            EXPECT_TRUE(line.hallUrl.has_value());
            // Unequal booleans mean that exactly one of the two is set.
            EXPECT_NE(line.submitFile.has_value(), line.deleteId.has_value());
        } else {
            EXPECT_EQ(line.action, CommandLine::Action::usageError);
            // Only a part of the message is compared, so the wording around it can change without
            // breaking the case.
            EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
        }
    }
}

} // namespace
