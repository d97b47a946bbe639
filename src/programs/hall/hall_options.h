// glimmerquake-hall's command line: where it listens, which database it keeps, and its limits.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct HallOptions {
    std::string listen = "127.0.0.1:8016";
    std::string database = "sqlite:hall.sqlite";
    std::optional<std::string> readDatabase;
    std::string site;
    int verifiers = 0; // 0: the number of cores
    int ratePerToken = 10;
    int ratePerAddress = 30;
    std::optional<std::string> trustedProxy;
    std::string metricsListen = "127.0.0.1:8017";
    // The operator's commands on the database, each instead of serving.
    std::vector<std::string> hide;
    std::vector<std::string> banToken;
    std::optional<std::string> backup;
    bool help = false;
    bool version = false;
    // The hall runs itself as its own verifier: a replay on standard input, its judgement on standard output.
    bool verifyChild = false;
};

// The options, or the sentence that says what is wrong with them.
std::variant<HallOptions, std::string> parseHallOptions(const std::vector<std::string>& arguments,
                                                        const std::string& defaultSite);

// --help's text, which names the page served when --site is not given.
std::string hallUsage(const std::string& defaultSite);

// "ADDR:PORT" (an IPv6 address in brackets) into its parts; false when it is none.
bool splitListenAddress(const std::string& text, std::string& host, int& port);
