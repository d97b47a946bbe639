// A record file of any bytes at the end of a successful mission: the game's record steps run on the
// scripted back end in a scratch folder, and what they print and leave in the file is checked.
//
// An input is a short mission header and then the record file itself:
//   byte 0       the level flown, '1' + byte % 4
//   bytes 1-4    the speed setting, little-endian
//   byte 5       n, the length of the name the player types
//   n bytes      the name line as typed (without its Enter; a line end in it is dropped, as a terminal
//                hands over one line at a time)
//   the rest     "quarvel.dat"
// A header cut short reads as zeros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "backends/scripted/scripted_backend.h"
#include "fuzz_support.h"
#include "game/flow/game_run.h"
#include "game/records/record_file.h"
#include "game/records/record_table.h"
#include "game/state.h"

namespace {

using fuzzcheck::require;

constexpr std::string_view listingHead = "\n"
                                         "       NAME      LEVEL  SPEED\n"
                                         "   ============  =====  =====\n";

struct Mission {
    char level;
    int32_t speedSetting;
    std::string typedName;
    std::string file;
};

Mission missionOf(const uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    Mission mission;
    mission.level = static_cast<char>('1' + next() % 4);
    uint32_t speed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        speed |= static_cast<uint32_t>(next()) << shift;
    }
    mission.speedSetting = static_cast<int32_t>(speed);
    const std::size_t nameBytes = next();
    for (std::size_t i = 0; i < nameBytes && at < size; ++i) {
        const char c = static_cast<char>(next());
        if (c != '\n') {
            mission.typedName += c;
        }
    }
    mission.file.assign(reinterpret_cast<const char*>(data) + at, size - at);
    return mission;
}

// One scratch folder for the whole fuzzing run, entered for each input and left again, so that the
// paths libFuzzer was given keep their meaning.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glimmerquake-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "no scratch folder", pattern);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class InScratchFolder {
  public:
    InScratchFolder() : home_(std::filesystem::current_path()) {
        static const ScratchFolder folder;
        std::filesystem::current_path(folder.path());
    }
    ~InScratchFolder() { std::filesystem::current_path(home_); }

  private:
    std::filesystem::path home_;
};

void writeRecordFile(const std::string& bytes) {
    std::ofstream out(std::string(recordFileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(out.good(), "the record file could not be written");
}

std::string readRecordFile() {
    std::ifstream in(std::string(recordFileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The game as it stands at the record steps of a new run after the mission.
void startRecordSteps(const Mission& mission) {
    RecordTable = RecordEntries{};
    GameSettings.levelDigit = mission.level;
    GameSettings.speedSetting = mission.speedSetting;
}

std::string describe(const Mission& mission, int code, const std::string& transcript) {
    return "level " + std::string(1, mission.level) + ", speed " + std::to_string(mission.speedSetting) +
           ", file of " + std::to_string(mission.file.size()) + " bytes, exit code " + std::to_string(code) +
           "; transcript:\n" + transcript;
}

// The table as listed: a line per entry, in order, the whole listing ended by a line end.
void checkListing(std::string_view listing, const std::string& detail) {
    require(listing.starts_with(" 1 "), "the listing does not begin with entry 1", detail);
    std::size_t from = 0;
    for (char entry = '2'; entry <= '7'; ++entry) {
        from = listing.find(std::string{'\n', ' ', entry, ' '}, from);
        require(from != std::string_view::npos, "an entry of the table is not listed", detail);
        ++from;
    }
    require(listing.ends_with('\n'), "the listing does not end with a line end", detail);
    require(fuzzcheck::controlByteAt(listing, true) == std::string_view::npos,
            "a control byte of the file reached the terminal", detail);
}

RecordEntries lastTableOf(const std::string& file) {
    if (file.size() < recordSize) {
        return RecordEntries{};
    }
    const auto* last =
        reinterpret_cast<const uint8_t*>(file.data() + file.size() / recordSize * recordSize) - recordSize;
    return decodeRecordTable(std::span<const uint8_t, recordSize>(last, recordSize));
}

// The place a new level takes by the seven tests in their order (a later one that holds wins), 0 for none.
int placeFor(const RecordEntries& table, char newLevel) {
    const auto code = [](char c) { return static_cast<uint8_t>(c); };
    int place = code(newLevel) > code(table.levels[0]) ? 1 : 0;
    for (int k = 2; k <= 7; ++k) {
        if (code(table.levels[k - 2]) >= code(newLevel) && code(newLevel) > code(table.levels[k - 1])) {
            place = k;
        }
    }
    return place;
}

// The table the game holds after the steps: the one read, with the new entry's level and speed at its
// place and the entries below moved down one. The new entry's name is the player's, however typed.
void checkTable(const Mission& mission, const RecordEntries& read, int place, const std::string& detail) {
    RecordEntries expected = read;
    if (place != 0) {
        for (int k = 7; k > place; --k) {
            expected.names[k - 1] = read.names[k - 2];
            expected.levels[k - 1] = read.levels[k - 2];
            expected.speeds[k - 1] = read.speeds[k - 2];
        }
        expected.names[place - 1] = RecordTable.names[place - 1];
        expected.levels[place - 1] = mission.level;
        expected.speeds[place - 1] = lowWordSigned(mission.speedSetting);
    }
    require(RecordTable == expected, "the new entry was not placed by the ranking rules", detail);
}

void checkRun(const Mission& mission, int code, const std::string& transcript, const std::string& fileAfter) {
    const std::string detail = describe(mission, code, transcript);
    // A torn tail is not the table: the last whole record is, and an append cuts the tail away first.
    require(code == -1, "the record steps ended the program", detail);
    const std::string whole = mission.file.substr(0, mission.file.size() / recordSize * recordSize);
    const int place = placeFor(lastTableOf(mission.file), mission.level);
    const bool recorded = place != 0;
    require(recorded ? fileAfter.size() == whole.size() + recordSize : fileAfter == mission.file,
            recorded ? "a new entry was not written as one record after the whole ones"
                     : "a table without a new entry was written",
            detail);
    require(fileAfter.compare(0, whole.size(), whole) == 0, "earlier records were changed", detail);
    checkTable(mission, lastTableOf(mission.file), place, detail);
    require(lastTableOf(fileAfter) == RecordTable, "the file's last record is not the table the game holds",
            detail);

    // A name from the file may hold anything, a listing head too: what comes first is found by position.
    const std::string before =
        (recorded ? "\n Please type in your name: " + mission.typedName + "\n" : std::string()) +
        std::string(listingHead);
    require(transcript.starts_with(before), "the run did not begin with the name prompt and the listing head",
            detail);
    checkListing(std::string_view(transcript).substr(before.size()), detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Mission mission = missionOf(data, size);
    const InScratchFolder inFolder;
    writeRecordFile(mission.file);
    startRecordSteps(mission);

    ScriptedBackend backend;
    backend.queueLine(mission.typedName);
    const int code = runScripted(backend, [] {
        RecordStepState steps;
        recordSuccess(steps);
    });
    checkRun(mission, code, backend.transcript(), readRecordFile());
    return 0;
}
