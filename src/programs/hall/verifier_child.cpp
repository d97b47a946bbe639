// The verifier's child (see verifier_child.h): the replay from standard input, its judgement as one JSON
// line on standard output. Its own small program, so that each check starts quickly.
#include "programs/hall/verifier_child.h"

#include <unistd.h>

#include <cerrno>
#include <new>
#include <nlohmann/json.hpp>

namespace {

// judgementFromLine asks for these same ten keys, so a key renamed or dropped here makes it refuse
// the line. A refusal writes its facts too, at their defaults. The verdict travels by name, not by
// number.
nlohmann::json judgementJson(const Judgement& judgement) {
    return {{"verdict", verdictName(judgement.verdict)},
            {"reason", judgement.reason},
            {"identity", judgement.identity},
            {"played", judgement.played},
            {"name", judgement.facts.name},
            {"level", judgement.facts.level},
            {"speed", judgement.facts.speed},
            {"fuel", judgement.facts.fuel},
            {"flights", judgement.facts.flights},
            {"version", judgement.facts.version}};
}

} // namespace

// Every key is required: at() throws on a missing one and get() on a value of the wrong type, and
// both end as nullopt, as does text that doesn't parse. Extra keys are ignored.
std::optional<Judgement> judgementFromLine(const std::string& text) {
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        Judgement judgement;
        if (!verdictNamed(json.at("verdict").get<std::string>(), judgement.verdict)) {
            return std::nullopt;
        }
        judgement.reason = json.at("reason").get<std::string>();
        judgement.identity = json.at("identity").get<std::string>();
        judgement.played = json.at("played").get<bool>();
        judgement.facts = {json.at("name").get<std::string>(), json.at("level").get<int>(),
                           json.at("speed").get<int>(),        json.at("fuel").get<int>(),
                           json.at("flights").get<int>(),      json.at("version").get<std::string>()};
        return judgement;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// An indent of -1 keeps the JSON on one line, so the only raw newline is the one added at the end.
// With the replace handler, bytes that are not valid UTF-8 become replacement characters instead
// of making dump throw.
std::string judgementLine(const Judgement& judgement) {
    return judgementJson(judgement).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Judgement tooCostly(const char* reason) {
    Judgement judgement;
    judgement.verdict = Verdict::tooCostly;
    judgement.reason = reason;
    judgement.played = true;
    return judgement;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        // Interrupted before any byte went out, so the same bytes are tried again.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop could spin without progress.
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

// Reads until end of file, so nothing is judged before the writer closes its end of the pipe. A
// refused replay still exits with 0, because the verdict is in the line; 74 means that reading or
// writing failed.
int runVerifierChild() {
    std::string replay;
    char buffer[65536];
    for (ssize_t got; (got = ::read(0, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 74;
        }
        replay.append(buffer, static_cast<std::size_t>(got));
    }
    Judgement judgement;
    try {
        judgement = judgeReplay(replay);
    } catch (const std::bad_alloc&) {
        judgement = tooCostly("the check needed more than 512 MiB of memory");
    }
    return writeAll(1, judgementLine(judgement)) ? 0 : 74;
}
