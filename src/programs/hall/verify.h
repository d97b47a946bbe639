// The hall's judgement of one replay sent to it: read by the game's reader, held to the hall's cap, and
// re-played headless by the game's core. A win is believed only when its re-play ends as it says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "backends/replay/replay_format.h"

// The most key tests a replay may claim, by its end line or by any key's test number. An ordinary win
// has some 20,000 (the menus test for keys without a pause); at the cap a check still takes seconds.
inline constexpr uint64_t mostKeyTestsJudged = 200'000;

enum class Verdict : uint8_t {
    accepted,
    malformed,     // the reader refused it: the reason is its "line N: why"
    overCap,       // more key tests claimed than mostKeyTestsJudged; nothing was played
    cutOff,        // no end line: the run's end is not known; nothing was played
    otherVersion,  // recorded by another version of the game, whose rules may differ; nothing was played
    notAsRecorded, // the re-play left the replay somewhere
    hiddenKey,     // the flight loop acted on the instant-landing or instant-crash key
    notSuccessful, // the run is no successful mission
    tooCostly,     // the check ran out of its time or memory (said by the process that ran it)
};

// What a table entry shows of an accepted run.
struct EntryFacts {
    std::string name; // the typed name as the game keeps it (code page 437), as UTF-8
    int level = 0;    // 1 to 4
    int speed = 0;    // the speed answer as the record table keeps it (16 bits, signed)
    int fuel = 0;     // litres left at the last landing
    int flights = 0;
    std::string version;
};

struct Judgement {
    Verdict verdict = Verdict::malformed;
    std::string reason; // empty when accepted
    EntryFacts facts;   // when accepted
    // The run's identity (hex SHA-256 of its inputs), whenever the replay could be read.
    std::string identity;
    bool played = false; // the game's core re-played it
};

// The identity of a run: the same for the same set-up answers, keys with their key-test and key-read
// numbers, and window losses, whatever the typed name, the clock lines or the keys' times.
std::string runIdentity(const Replay& replay);

// The judgement's first half, which plays nothing: the replay read and held to the cap, its end line and
// the game's version; the refusal, or the replay to play.
std::variant<Replay, Judgement> readForJudgement(std::string_view bytes);
// The second half: the replay re-played by the game's core, from the state of a fresh program.
Judgement playForJudgement(const Replay& replay);

// Judges the bytes in this process. Every run starts from the game's state at the program's start, so
// any number of judgements may follow one another.
Judgement judgeReplay(std::string_view bytes);

// The hex SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// The verdict's name in the hall's metrics and its child's answers ("accepted", "over_cap", ...), and back.
std::string_view verdictName(Verdict verdict);
bool verdictNamed(std::string_view name, Verdict& verdict);
