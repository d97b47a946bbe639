// A replay's bytes read back for a test: a replay that does not read is the test's failure, said with the
// line the reader stopped at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "backends/replay/replay_format.h"

// The replay, or an empty one after a failure added to the test.
inline Replay parsedReplay(const std::string& bytes) {
    std::variant<Replay, ReplayError> read = readReplay(bytes);
    if (const auto* error = std::get_if<ReplayError>(&read)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<Replay>(read);
}
