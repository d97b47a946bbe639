// The record steps' cost against the length of the file's history: the time from the run's end (the
// player's q) to the name prompt, for a fresh file, 100,000 records and a 10 GB sparse file. The table is
// read by its position, so the three should be alike. Figures only.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "game/records/record_file.h"
#include "game/records/record_table.h"
#include "host/posix/posix_record_storage.h"
#include "machine/install_backend.h"

namespace {

// A machine with nothing but a console: the name is typed the moment it is asked for.
class ConsoleOnly : public Backend {
  public:
    int16_t openScreen() override { return 1; }
    void closeScreen() override {}
    bool keyWaiting() override { return false; }
    uint8_t readKey() override { return 13; }
    void toneOn(uint16_t) override {}
    void toneOff() override {}
    void pauseMs(uint16_t) override {}
    CalendarDate dateNow() override { return {2026, 12, 20, 0}; }
    TimeOfDay timeNow() override { return {12, 0, 0, 0}; }
    bool consoleWrite(std::string_view) override { return true; }
    bool consoleClear() override { return true; }
    std::optional<std::string> consoleReadLine() override { return "Bench"; }
    bool consoleSpeaksUtf8() override { return true; }
    RecordStorage& recordStorage() override { return files_; }
    [[noreturn]] void endProgram(int code) override {
        std::fprintf(stderr, "the record steps ended with %d\n", code);
        std::exit(1);
    }

  private:
    PosixRecordStorage files_;
};

// Median milliseconds from the start of the record steps to the name prompt, over `runs` runs: the file's
// opening and reading (the only step before the prompt that touches the file), ranking and shifting.
double msToThePrompt(int runs) {
    std::vector<int64_t> samples;
    for (int run = 0; run < runs; ++run) {
        const int64_t start = benchNowNs();
        RecordStepState steps;
        openRecordFile(steps, 431, 2010);
        findRecordPlace(steps, '4');
        shiftRecordsDown(steps);
        samples.push_back(benchNowNs() - start);
        fileClose(steps.recordFile);
    }
    return static_cast<double>(percentile(samples, 0.5)) / 1e6;
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gq-record-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    static ConsoleOnly machine;
    installBackend(machine);

    createRecordFile();
    std::printf("fresh file (7 records):          %8.3f ms from q to the name prompt (median of 50)\n",
                msToThePrompt(50));

    // 100,000 records of history: the fresh file copied record by record.
    {
        std::vector<uint8_t> all(static_cast<std::size_t>(recordSize) * 100000);
        const RecordBytes fresh = encodeRecordTable(RecordEntries{});
        for (std::size_t r = 0; r < 100000; ++r) {
            std::copy(fresh.begin(), fresh.end(), all.begin() + static_cast<long>(r * recordSize));
        }
        const int handle = open("quarvel.dat", O_WRONLY | O_TRUNC);
        if (handle < 0 || write(handle, all.data(), all.size()) != static_cast<ssize_t>(all.size())) {
            std::perror("quarvel.dat");
            return 1;
        }
        close(handle);
    }
    std::printf("100,000 records (181 MB):        %8.3f ms (median of 50)\n", msToThePrompt(50));

    // A 10 GB file that holds nothing but a hole: only its length counts.
    const off_t tenGigabytes = static_cast<off_t>(10'000'000'000LL / recordSize * recordSize);
    if (truncate("quarvel.dat", tenGigabytes) != 0) {
        std::perror("truncate");
        return 1;
    }
    std::printf("10 GB sparse file:               %8.3f ms (median of 50)\n", msToThePrompt(50));

    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
