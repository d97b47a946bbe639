// The replay file's lines (see replay_format.h): writing each item, reading it back, and the rules that
// keep a hostile file harmless.
#include "backends/replay/replay_format.h"

#include <array>
#include <charconv>

namespace {

// Replay items become lines of text here, and lines become items again. Formatter writes an item
// as one line; parseReplayLine picks a parser by the line's first word and gives an item or the
// reason it is refused. ReplayReader gathers bytes into lines, checks their bytes and the header,
// parses them, and lets take() check each item against those before it and store it in the Replay.
// The first error is kept with its line number and ends the reading. Formatter and the parsers
// must agree word for word.
constexpr std::string_view endOfInput = "end-of-input";

// ---- Texts ----

// The length of the UTF-8 sequence that starts at text[at], or 0 when none does.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    // The caller makes sure that at lies inside the text.
    const uint8_t lead = byte(at);
    std::size_t length = 0;
    uint32_t value = 0;
    // C0 and C1 could only start overlong forms of ASCII, and F5 and above only values past
    // U+10FFFF, so neither counts as a lead byte. ASCII gives 0 as well.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is none, and the loop below may then read its
    // bytes without a check.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(at + i) & 0x3Fu);
    }
    // Two-byte forms need no test here, as the lead byte's range already rules out their overlong
    // ones. E0 80 80 is caught with value 0.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // U+0080 to U+009F are the C1 controls, which some terminals obey.
    const bool control = value < 0xA0;
    if (overlong || surrogate || control || value > 0x10FFFF) {
        return 0;
    }
    return length;
}

} // namespace

// Cuts by bytes but never inside a well-formed character, so the result may be shorter than most.
// With most 3, "a€b" (61 E2 82 AC 62) steps back from AC over 82 to E2 and leaves "a".
std::string_view replayTextPrefix(std::string_view text, std::size_t most) {
    if (text.size() <= most) {
        return text;
    }
    std::size_t cut = most;
    // Back from a continuation byte (10xxxxxx) to the start of its character.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    return text.substr(0, cut);
}

namespace {

// The inverse of unquoted: what it writes stays on one line and passes the reader's byte check,
// whatever bytes the text holds. A line feed becomes \x0a and a double quote \x22.
std::string quoted(std::string_view text) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const uint8_t byte = static_cast<uint8_t>(text[at]);
        if (byte >= 0x80) {
            // A byte that starts no valid sequence falls through to the escape below, one byte at
            // a time, so a lone E2 82 is written \xe2\x82.
            if (const std::size_t length = utf8SequenceAt(text, at)) {
                out.append(text.substr(at, length));
                at += length;
                continue;
            }
        }
        if (byte < 0x20 || byte >= 0x7F || byte == '\\' || byte == '"') {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += static_cast<char>(byte);
        }
        ++at;
    }
    out += '"';
    return out;
}

// Takes both cases, though quoted writes only small letters; -1 means no hex digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The text of a quoted field that makes up the whole rest of the line.
std::variant<std::string, std::string> unquoted(std::string_view field) {
    using Result = std::variant<std::string, std::string>;
    // The length is tested first, or a single quote mark would pass as both the opening and the
    // closing one.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') {
        // Both alternatives are strings, so only the index tells them apart: 0 is the text, 1 the
        // reason it was refused.
        return Result(std::in_place_index<1>, "a text must stand in double quotes");
    }
    const std::string_view inside = field.substr(1, field.size() - 2);
    std::string text;
    for (std::size_t at = 0; at < inside.size(); ++at) {
        const char c = inside[at];
        if (c == '"') {
            return Result(std::in_place_index<1>, "a double quote inside a text must be written \\x22");
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // The escape needs three more characters: in a\x41 the backslash is at 1 and 1 + 3 is
        // still below 5, while \x4 alone has 3 characters and is refused.
        if (at + 3 >= inside.size()) {
            return Result(std::in_place_index<1>, "a backslash must start \\xHH");
        }
        const int high = inside[at + 1] == 'x' ? hexDigit(inside[at + 2]) : -1;
        const int low = inside[at + 1] == 'x' ? hexDigit(inside[at + 3]) : -1;
        if (high < 0 || low < 0) {
            return Result(std::in_place_index<1>, "a backslash must start \\xHH");
        }
        text += static_cast<char>(high * 16 + low);
        // Skips x and the two digits; the loop's own step passes the backslash.
        at += 3;
    }
    return Result(std::in_place_index<0>, std::move(text));
}

// ---- Fields ----

std::vector<std::string_view> words(std::string_view line) {
    // The words are views into line, which must outlive them; parseEnding also counts on this to
    // find its place in the line.
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        // Splits at each single space, so "a  b" gives an empty word in the middle, which the
        // parsers' word counts or field checks then refuse. One space at the very end adds no
        // word.
        found.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return found;
}

// A whole number of plain digits, no larger than most.
std::optional<uint64_t> number(std::string_view field, uint64_t most) {
    // Nineteen digits always fit in 64 bits, so the value cannot overflow before it is compared
    // with most.
    if (field.empty() || field.size() > 19) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character that is no digit, so the end must be the field's
    // end: "12x" is refused. It takes no sign for an unsigned value either.
    if (error != std::errc() || end != field.data() + field.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

// A number of exactly `digits` digits between low and high.
std::optional<uint16_t> fixedNumber(std::string_view field, std::size_t digits, uint64_t low, uint64_t high) {
    // The width is exact, so "7" is no two-digit field but "07" is. The callers' upper limits,
    // 9999 at most, keep the cast to 16 bits lossless.
    const std::optional<uint64_t> value = field.size() == digits ? number(field, high) : std::nullopt;
    if (!value || *value < low) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(*value);
}

// Pads with a zero and drops the hundreds: 7 gives "07" and 123 gives "23".
std::string twoDigits(unsigned value) {
    return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// The words parseFlight looks for. A value outside the enumeration gives "?", which parseFlight
// refuses.
std::string_view flightEndName(FlightEnd end) {
    switch (end) {
    case FlightEnd::landed:
        return "landed";
    case FlightEnd::crashed:
        return "crashed";
    case FlightEnd::midAir:
        return "mid-air";
    }
    return "?";
}

// The order must follow GameCall's values, because callName and callNamed convert between the
// index and the value. A changed word here would make replays written before unreadable.
constexpr std::array<std::string_view, 6> callNames = {"test", "read", "pause", "line", "write", "screen"};

std::string_view callName(GameCall call) { return callNames.at(static_cast<std::size_t>(call)); }

std::optional<GameCall> callNamed(std::string_view name) {
    for (std::size_t i = 0; i < callNames.size(); ++i) {
        if (callNames[i] == name) {
            return static_cast<GameCall>(i);
        }
    }
    return std::nullopt;
}

// The visitor behind formatReplayItem, with one overload for each kind of item. The lines come
// without a line end.
struct Formatter {
    std::string operator()(const VersionItem& item) const { return "version " + quoted(item.version); }
    std::string operator()(const DateItem& item) const {
        const CalendarDate& d = item.date;
        // The year goes out in two halves, 1987 as "19" and "87", which keeps it four digits wide
        // as parseDate demands.
        return "date " + twoDigits(d.year / 100) + twoDigits(d.year % 100) + "-" + twoDigits(d.month) + "-" +
               twoDigits(d.day) + " " + std::to_string(d.dayOfWeek);
    }
    std::string operator()(const TimeItem& item) const {
        const TimeOfDay& t = item.time;
        return "time " + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + "." +
               twoDigits(t.hundredth);
    }
    std::string operator()(const LineItem& item) const {
        const std::string kind = item.setupAnswer ? "answer " : "line ";
        // Written without quotes, so the end of input differs from a player who typed those very
        // words.
        if (!item.text) {
            return kind + std::string(endOfInput);
        }
        // The limit counts the text's own bytes before escaping, as parseLine counts them after
        // unescaping, so what is written can be read back. A character split by the cut goes out
        // as \xHH.
        return kind + quoted(std::string_view(*item.text).substr(0, longestRecordedText));
    }
    std::string operator()(const KeyItem& item) const {
        return std::string("key ") + (item.taken == KeyTaken::atTest ? "test " : "read ") +
               std::to_string(item.count) + " code " + std::to_string(item.code) + " ms " +
               std::to_string(item.atMs);
    }
    std::string operator()(const LossItem& item) const {
        return "lost " + std::string(callName(item.moment)) + " " + std::to_string(item.count);
    }
    std::string operator()(const EndingItem& item) const {
        std::string line = std::string("ending ") +
                           (item.cause == RunEndCause::interrupted ? "interrupt " : "request ") +
                           std::string(callName(item.call)) + " " + std::to_string(item.count) + " code " +
                           std::to_string(item.code) + " ms " + std::to_string(item.atMs);
        // An empty typed text is left out, and parseEnding leaves the field empty when the word is
        // missing.
        if (!item.typed.empty()) {
            line += " typed " + quoted(std::string_view(item.typed).substr(0, longestRecordedText));
        }
        return line;
    }
    std::string operator()(const FlightItem& item) const {
        std::string line =
            "flight " + std::string(flightEndName(item.end)) + " fuel " + std::to_string(item.fuelLeft);
        // Only a landing carries the fifth word; parseFlight refuses it after any other end and
        // misses it after a landing.
        if (item.end == FlightEnd::landed) {
            line += item.tookOff ? " take-off" : " no-take-off";
        }
        return line;
    }
    std::string operator()(const EndItem& item) const {
        return "end code " + std::to_string(item.code) + " mission " +
               (item.missionSucceeded ? "succeeded" : "failed") + " tests " + std::to_string(item.keyTests) +
               " reads " + std::to_string(item.keyReads);
    }
};

using Parsed = std::variant<ReplayItem, std::string>;

// Names the alternative by index, so that the string becomes the reason and is never tried as an
// item.
Parsed bad(std::string reason) { return Parsed(std::in_place_index<1>, std::move(reason)); }

Parsed parseDate(const std::vector<std::string_view>& w) {
    // The sizes are tested before the characters at 4 and 7 are read. The parts are then checked
    // for range one by one, not against each other.
    if (w.size() != 3 || w[1].size() != 10 || w[1][4] != '-' || w[1][7] != '-') {
        return bad("a date reads 'date YYYY-MM-DD W' (W the day of the week, 0 for Sunday)");
    }
    const auto year = fixedNumber(w[1].substr(0, 4), 4, 1, 9999);
    const auto month = fixedNumber(w[1].substr(5, 2), 2, 1, 12);
    const auto day = fixedNumber(w[1].substr(8, 2), 2, 1, 31);
    const auto weekDay = fixedNumber(w[2], 1, 0, 6);
    if (!year || !month || !day || !weekDay) {
        return bad("a date reads 'date YYYY-MM-DD W' (W the day of the week, 0 for Sunday)");
    }
    return DateItem{{*year, *month, *day, *weekDay}};
}

Parsed parseTime(const std::vector<std::string_view>& w) {
    // A wrong number of words leaves t empty, and the length test below refuses it before any
    // character is read.
    const std::string_view t = w.size() == 2 ? w[1] : std::string_view();
    if (t.size() != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') {
        return bad("a time reads 'time HH:MM:SS.hh'");
    }
    const auto hour = fixedNumber(t.substr(0, 2), 2, 0, 23);
    const auto minute = fixedNumber(t.substr(3, 2), 2, 0, 59);
    const auto second = fixedNumber(t.substr(6, 2), 2, 0, 59);
    const auto hundredth = fixedNumber(t.substr(9, 2), 2, 0, 99);
    if (!hour || !minute || !second || !hundredth) {
        return bad("a time reads 'time HH:MM:SS.hh'");
    }
    return TimeItem{{*hour, *minute, *second, *hundredth}};
}

Parsed parseLine(std::string_view kind, std::string_view rest) {
    const bool setupAnswer = kind == "answer";
    // Compared before unquoting, since the bare word has no quotes and would be refused there.
    if (rest == endOfInput) {
        return LineItem{setupAnswer, std::nullopt};
    }
    auto text = unquoted(rest);
    if (text.index() == 1) {
        return bad(std::get<1>(text));
    }
    // Counted after unescaping, so \x41 takes one byte of the limit and not four.
    if (std::get<0>(text).size() > longestRecordedText) {
        return bad("a text holds at most " + std::to_string(longestRecordedText) + " bytes");
    }
    return LineItem{setupAnswer, std::move(std::get<0>(text))};
}

Parsed parseKey(const std::vector<std::string_view>& w) {
    // The count of words comes first and guards the indexing after it. A full line reads "key read
    // 3 code 27 ms 1500".
    if (w.size() != 7 || (w[1] != "test" && w[1] != "read") || w[3] != "code" || w[5] != "ms") {
        return bad("a key reads 'key test|read N code C ms T'");
    }
    const auto count = number(w[2], mostKeyCalls);
    if (!count) {
        return bad("a key's test or read number is a whole number up to " + std::to_string(mostKeyCalls));
    }
    // The limit makes the cast to uint8_t below lossless.
    const auto code = number(w[4], 255);
    if (!code) {
        return bad("a key code is a whole number from 0 to 255");
    }
    const auto atMs = number(w[6], longestRunMs);
    if (!atMs) {
        return bad("a key's time is a whole number of milliseconds up to " + std::to_string(longestRunMs));
    }
    return KeyItem{w[1] == "test" ? KeyTaken::atTest : KeyTaken::atRead, *count, static_cast<uint8_t>(*code),
                   *atMs};
}

Parsed parseLoss(const std::vector<std::string_view>& w) {
    const std::optional<GameCall> call = w.size() == 3 ? callNamed(w[1]) : std::nullopt;
    if (!call) {
        return bad("a lost window reads 'lost test|read|pause|line|write|screen N'");
    }
    const auto count = number(w[2], mostKeyCalls);
    if (!count) {
        return bad("a lost window's number is a whole number up to " + std::to_string(mostKeyCalls));
    }
    return LossItem{*call, *count};
}

// The typed text, when there is one, is the rest of the line after the words before it.
Parsed parseEnding(std::string_view line, const std::vector<std::string_view>& w) {
    constexpr std::string_view usage = "an ending reads 'ending request|interrupt "
                                       "test|read|pause|line|write|screen N code C ms T [typed \"TEXT\"]'";
    // Eight words make an ending without typed text. Exactly nine would be "typed" with nothing
    // after it, which the test below refuses, so w[9] exists whenever there are more than eight.
    const std::optional<GameCall> call = w.size() >= 8 ? callNamed(w[2]) : std::nullopt;
    if (!call || (w[1] != "request" && w[1] != "interrupt") || w[4] != "code" || w[6] != "ms" ||
        (w.size() > 8 && w[8] != "typed") || w.size() == 9) {
        return bad(std::string(usage));
    }
    const auto count = number(w[3], mostKeyCalls);
    if (!count) {
        return bad("an ending's number is a whole number up to " + std::to_string(mostKeyCalls));
    }
    const auto code = number(w[5], 255);
    if (!code) {
        return bad("an exit code is a whole number from 0 to 255");
    }
    const auto atMs = number(w[7], longestRunMs);
    if (!atMs) {
        return bad("an ending's time is a whole number of milliseconds up to " +
                   std::to_string(longestRunMs));
    }
    EndingItem item{w[1] == "interrupt" ? RunEndCause::interrupted : RunEndCause::endRequested,
                    *call,
                    *count,
                    static_cast<int>(*code),
                    *atMs,
                    {}};
    if (w.size() > 8) {
        // The text may hold spaces and so be spread over several words: typed "a b" has "a as
        // w[9]. The distance between the two views gives the place in line from which the whole
        // text is unquoted.
        const std::size_t textAt = static_cast<std::size_t>(w[9].data() - line.data());
        auto text = unquoted(line.substr(textAt));
        if (text.index() == 1) {
            return bad(std::get<1>(text));
        }
        if (std::get<0>(text).size() > longestRecordedText) {
            return bad("a text holds at most " + std::to_string(longestRecordedText) + " bytes");
        }
        item.typed = std::move(std::get<0>(text));
    }
    return item;
}

Parsed parseFlight(const std::vector<std::string_view>& w) {
    constexpr std::string_view usage =
        "a flight reads 'flight landed|crashed|mid-air fuel N [take-off|no-take-off]'";
    if (w.size() < 4 || w[2] != "fuel") {
        return bad(std::string(usage));
    }
    FlightItem item{FlightEnd::landed, 0, false};
    if (w[1] == "crashed") {
        item.end = FlightEnd::crashed;
    } else if (w[1] == "mid-air") {
        item.end = FlightEnd::midAir;
    } else if (w[1] != "landed") {
        return bad(std::string(usage));
    }
    // number takes no sign, so the minus is cut off first and put back below. The limit of
    // 1,000,000,000 keeps either sign within int32_t.
    const bool negative = !w[3].empty() && w[3][0] == '-';
    const auto fuel = number(negative ? w[3].substr(1) : w[3], 1'000'000'000);
    if (!fuel) {
        return bad("a flight's fuel is a whole number of litres");
    }
    item.fuelLeft =
        static_cast<int32_t>(negative ? -static_cast<int64_t>(*fuel) : static_cast<int64_t>(*fuel));
    const bool landed = item.end == FlightEnd::landed;
    // A landing has exactly five words and any other end exactly four: "flight landed fuel 120
    // take-off", but "flight crashed fuel 0".
    if (landed != (w.size() == 5) || w.size() > 5 ||
        (landed && w[4] != "take-off" && w[4] != "no-take-off")) {
        return bad(std::string(usage));
    }
    item.tookOff = landed && w[4] == "take-off";
    return item;
}

Parsed parseEnd(const std::vector<std::string_view>& w) {
    constexpr std::string_view usage = "the end reads 'end code N mission succeeded|failed tests N reads N'";
    // Nine words in Formatter's order, as in "end code 0 mission succeeded tests 120 reads 8".
    if (w.size() != 9 || w[1] != "code" || w[3] != "mission" || (w[4] != "succeeded" && w[4] != "failed") ||
        w[5] != "tests" || w[7] != "reads") {
        return bad(std::string(usage));
    }
    const auto code = number(w[2], 255);
    if (!code) {
        return bad("an exit code is a whole number from 0 to 255");
    }
    const auto tests = number(w[6], mostKeyCalls);
    const auto reads = number(w[8], mostKeyCalls);
    if (!tests || !reads) {
        return bad("the end's counts are whole numbers up to " + std::to_string(mostKeyCalls));
    }
    return EndItem{static_cast<int>(*code), w[4] == "succeeded", *tests, *reads};
}

} // namespace

std::string formatReplayItem(const ReplayItem& item) { return std::visit(Formatter{}, item); }

// Takes one line without its line end and judges it by itself; the rules between lines are
// ReplayReader::take's.
std::variant<ReplayItem, std::string> parseReplayLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    const std::string_view kind = line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // Items whose rest is one text are handled before the line is split, because their spaces
    // belong to the text.
    if (kind == "version") {
        auto text = unquoted(rest);
        if (text.index() == 1) {
            return bad(std::get<1>(text));
        }
        return VersionItem{std::move(std::get<0>(text))};
    }
    if (kind == "answer" || kind == "line") {
        return parseLine(kind, rest);
    }
    const std::vector<std::string_view> w = words(line);
    if (kind == "date") {
        return parseDate(w);
    }
    if (kind == "time") {
        return parseTime(w);
    }
    if (kind == "key") {
        return parseKey(w);
    }
    if (kind == "lost") {
        return parseLoss(w);
    }
    if (kind == "ending") {
        return parseEnding(line, w);
    }
    if (kind == "flight") {
        return parseFlight(w);
    }
    if (kind == "end") {
        return parseEnd(w);
    }
    // The word comes from the file and may be as long as a line, so only its first 20 bytes at
    // most are quoted.
    return bad("unknown item '" + std::string(replayTextPrefix(kind, 20)) + "'");
}

// ---- The reader ----

bool ReplayReader::feed(std::string_view bytes) {
    // The unfinished line stays in line_ between calls, so the pieces may be cut anywhere, even
    // inside a character.
    for (const char c : bytes) {
        if (error_) {
            return false;
        }
        if (c == '\n') {
            takeLine();
            // Tested before the byte is added, so line_ never grows past the limit however long
            // the file's line is.
            line_.clear();
        } else if (line_.size() >= longestReplayLine) {
            // takeLine has not counted this line yet, so it is counted here for the error to name
            // the right one.
            ++lineNumber_;
            fail("a line holds at most " + std::to_string(longestReplayLine) + " bytes");
        } else {
            line_ += c;
        }
    }
    return !error_;
}

std::variant<Replay, ReplayError> ReplayReader::finish() {
    // A last line without a line feed still counts as a line.
    if (!error_ && !line_.empty()) {
        takeLine();
        line_.clear();
    }
    if (!error_ && !headerSeen_) {
        // No line was taken, so the count is still 0, and the error must name a line.
        lineNumber_ = 1;
        fail("an empty file is no replay");
    }
    if (!error_ && !versionSeen_) {
        ++lineNumber_;
        fail("the replay names no version");
    }
    if (error_) {
        return *error_;
    }
    // A replay without an end item is accepted, so a recording that was cut off can still be read.
    // Whoever uses replay_.end must test it first.
    return replay_;
}

// Later failures are dropped: the first one names the line where the trouble began.
void ReplayReader::fail(std::string message) {
    if (!error_) {
        error_ = ReplayError{lineNumber_, std::move(message)};
    }
}

// Handles the line in line_, which the callers clear afterwards. The order matters: the bytes are
// checked before anything is parsed or quoted in a message, and the header before comments are
// skipped.
void ReplayReader::takeLine() {
    ++lineNumber_;
    if (lineNumber_ > mostReplayLines) {
        fail("a replay holds at most " + std::to_string(mostReplayLines) + " lines");
        return;
    }
    std::string_view line = line_;
    // One carriage return is taken off for files with CR LF line ends; the byte check below would
    // refuse it as a control.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    for (std::size_t at = 0; at < line.size(); ++at) {
        const uint8_t byte = static_cast<uint8_t>(line[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = utf8SequenceAt(line, at)) {
                // One less than the length, because the loop adds the last step itself.
                at += length - 1;
                continue;
            }
        }
        // Tabs are refused too, being below 0x20, and so is every high byte that starts no valid
        // sequence. This also holds for comment lines.
        if (byte < 0x20 || byte == 0x7F || byte >= 0x80) {
            fail("a byte that is no text (0x" +
                 std::string{"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]} +
                 "); texts write such bytes as \\xHH");
            return;
        }
    }
    // The first line must match exactly, so no comment or empty line may stand before it.
    if (!headerSeen_) {
        if (line != replayHeader) {
            fail("a replay starts with the line '" + std::string(replayHeader) + "'");
        }
        headerSeen_ = true;
        return;
    }
    // Skipped lines still count towards the line number and the limit on lines, and they may stand
    // after the end.
    if (line.empty() || line.front() == '#') {
        return;
    }
    if (replay_.end) {
        fail("nothing may follow the end");
        return;
    }
    std::variant<ReplayItem, std::string> parsed = parseReplayLine(line);
    if (parsed.index() == 1) {
        fail(std::get<1>(parsed));
        return;
    }
    take(std::get<0>(parsed));
}

// Keeps the rules one line cannot show by itself: what comes first, what comes once and what must
// rise. An item is stored only after its checks pass, apart from the version.
void ReplayReader::take(const ReplayItem& item) {
    if (const auto* version = std::get_if<VersionItem>(&item)) {
        if (versionSeen_) {
            fail("the version is named twice");
        }
        versionSeen_ = true;
        replay_.version = version->version;
        return;
    }
    if (!versionSeen_) {
        fail("the version comes first, right after the header");
        return;
    }
    if (const auto* key = std::get_if<KeyItem>(&item)) {
        // Tests and reads are counted apart: test 5, read 2, test 9 is in order, but another test
        // 9 is refused. The reference lets the count be written back to the right one of the two.
        std::optional<uint64_t>& last = key->taken == KeyTaken::atTest ? lastTest_ : lastRead_;
        if (last && key->count <= *last) {
            fail("key " + std::string(key->taken == KeyTaken::atTest ? "test" : "read") +
                 " numbers must rise from one key to the next");
            return;
        }
        // Both kinds of key share one clock, and two keys may have the same time.
        if (key->atMs < lastMs_) {
            fail("a key's time must not be earlier than the key's before it");
            return;
        }
        last = key->count;
        lastMs_ = key->atMs;
        replay_.keys.push_back(*key);
    } else if (const auto* loss = std::get_if<LossItem>(&item)) {
        if (!replay_.losses.empty()) {
            fail("the window goes away only once in a run");
            return;
        }
        // The other order is allowed: a run may lose its window first and be ended afterwards.
        if (replay_.ending) {
            fail("the window cannot go away after the run was ended");
            return;
        }
        replay_.losses.push_back(*loss);
    } else if (const auto* ending = std::get_if<EndingItem>(&item)) {
        if (replay_.ending) {
            fail("a run is ended from outside only once");
            return;
        }
        replay_.ending = *ending;
    } else if (const auto* date = std::get_if<DateItem>(&item)) {
        // Dates, times, lines and flights are kept in the file's order, with no check of one
        // against the next.
        replay_.dates.push_back(*date);
    } else if (const auto* time = std::get_if<TimeItem>(&item)) {
        replay_.times.push_back(*time);
    } else if (const auto* line = std::get_if<LineItem>(&item)) {
        replay_.lines.push_back(*line);
    } else if (const auto* flight = std::get_if<FlightItem>(&item)) {
        replay_.flights.push_back(*flight);
    } else if (const auto* end = std::get_if<EndItem>(&item)) {
        // From here on takeLine refuses every further item.
        replay_.end = *end;
    }
}

std::variant<Replay, ReplayError> readReplay(std::string_view bytes) {
    ReplayReader reader;
    // The result needs no look, as finish gives back the same error.
    reader.feed(bytes);
    return reader.finish();
}

// The file stays open and the caller's. A read error looks like the end of the file here, so the
// caller must ask ferror afterwards, as loadReplayFile does.
std::variant<Replay, ReplayError> readReplay(std::FILE* file) {
    ReplayReader reader;
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        // Stops at the first refused line, leaving the rest of the file unread.
        if (got == 0 || !reader.feed({buffer.data(), got})) {
            break;
        }
    }
    return reader.finish();
}
