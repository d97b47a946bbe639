// A replay file: the inputs of one run as text, one item a line, so that it can be read, mailed and diffed.
// This is the one place that writes and reads its lines; the recorder and the player use nothing else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "machine/backend/backend.h"
#include "machine/backend/devices.h"

// The first line of every replay; the number is the format's, not the game's.
inline constexpr std::string_view replayHeader = "glimmerquake replay 1";

// Limits that keep an absurd file from hanging or exhausting the player: a real run is far inside them.
inline constexpr uint64_t mostReplayLines = 1'000'000;
inline constexpr std::size_t longestReplayLine = 4096;
// A console line is kept to this many bytes: the game reads at most 255 characters of one.
inline constexpr std::size_t longestRecordedText = 1000;
// Key tests and key reads of one run, and its milliseconds (about 11.5 days). A headless check plays an
// idle title menu at some 30,000 key tests a second, so the most tests a replay may hold is checked in
// about half a minute; a player's window answers a key test about once an event or a frame, which makes
// a million tests hours of play.
inline constexpr uint64_t mostKeyCalls = 1'000'000;
inline constexpr uint64_t longestRunMs = 1'000'000'000;

// How the game took a key: its key test found it waiting (the count of that test, from 0), or a key read
// waited for it (the count of that read, from 0).
enum class KeyTaken : uint8_t { atTest, atRead };
// A call of the game's to the machine, counted from 0 for each kind: a key test, a key read, a pause, a
// console line read, a console write (or clear), the screen's opening. A run ends from outside inside one.
enum class GameCall : uint8_t { keyTest, keyRead, pause, consoleLine, consoleWrite, openScreen };
// Where the window went away: in a key test, a key read or a pause, as a rule.
using LossMoment = GameCall;
enum class FlightEnd : uint8_t { landed, crashed, midAir };

struct VersionItem {
    std::string version;
};
struct DateItem {
    CalendarDate date;
};
struct TimeItem {
    TimeOfDay time;
};
// A console line as typed, before the window opened (a set-up answer) or after (the name); nothing when
// the input ended there.
struct LineItem {
    bool setupAnswer;
    std::optional<std::string> text;
};
struct KeyItem {
    KeyTaken taken;
    uint64_t count;
    uint8_t code;
    uint64_t atMs; // since the run started: the pace to watch it at
};
struct LossItem {
    LossMoment moment;
    uint64_t count;
};
// The run told to end (a signal's code) or interrupted (Ctrl+C) inside a call, when, and the console line
// the player had typed so far and not finished then (a name at its prompt; empty when none).
struct EndingItem {
    RunEndCause cause; // endRequested or interrupted
    GameCall call;
    uint64_t count;
    int code;
    uint64_t atMs; // since the run started, as a key's
    std::string typed;
    bool operator==(const EndingItem&) const = default;
};
// How a flight ended, as the run says: checked against the replay, never fed to the game.
struct FlightItem {
    FlightEnd end;
    int32_t fuelLeft;
    bool tookOff;
    bool operator==(const FlightItem&) const = default;
};
// The run's end: its exit code, whether the mission succeeded, and how many key tests and key reads the
// game made in all.
struct EndItem {
    int code;
    bool missionSucceeded;
    uint64_t keyTests;
    uint64_t keyReads;
    bool operator==(const EndItem&) const = default;
};

using ReplayItem = std::variant<VersionItem, DateItem, TimeItem, LineItem, KeyItem, LossItem, EndingItem,
                                FlightItem, EndItem>;

// One item's line, without its line end. Control bytes, backslashes and bytes that are no UTF-8 of a text
// are written as \\ and \xHH, so the file is always printable text.
std::string formatReplayItem(const ReplayItem& item);
// One line (without its line end) into an item, or the reason it is none.
std::variant<ReplayItem, std::string> parseReplayLine(std::string_view line);

// At most `most` bytes of a replay's text (its lines are UTF-8) for a reason that quotes it, cut before a
// character rather than inside one, so that the reason is UTF-8 too.
std::string_view replayTextPrefix(std::string_view text, std::size_t most);

// A whole replay, each kind of input in the order the game asks for it.
struct Replay {
    std::string version;
    std::vector<DateItem> dates;
    std::vector<TimeItem> times;
    std::vector<LineItem> lines;
    std::vector<KeyItem> keys;
    std::vector<LossItem> losses;
    std::optional<EndingItem> ending; // nothing: the run was not ended from outside
    std::vector<FlightItem> flights;
    std::optional<EndItem> end; // nothing: the run was cut off
};

struct ReplayError {
    uint64_t line;
    std::string message;
};

// Reads a replay from its bytes so far; a file that breaks a rule is refused at its first bad line.
// Besides the items, a replay holds blank lines and comments (#) anywhere after its first line.
class ReplayReader {
  public:
    // Feeds the next bytes; false once an error was found (error() says which).
    bool feed(std::string_view bytes);
    // The end of the file: the replay, or the error.
    std::variant<Replay, ReplayError> finish();
    const std::optional<ReplayError>& error() const { return error_; }

  private:
    void takeLine();
    void fail(std::string message);
    void take(const ReplayItem& item);

    std::string line_;
    uint64_t lineNumber_ = 0;
    bool headerSeen_ = false;
    bool versionSeen_ = false;
    Replay replay_;
    std::optional<uint64_t> lastTest_;
    std::optional<uint64_t> lastRead_;
    uint64_t lastMs_ = 0;
    std::optional<ReplayError> error_;
};

std::variant<Replay, ReplayError> readReplay(std::string_view bytes);
// Reads an open file to its end, refusing it as soon as it breaks a rule (a huge file is not read whole).
std::variant<Replay, ReplayError> readReplay(std::FILE* file);
