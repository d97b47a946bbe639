// Games that share a folder share its record file: a win recorded by one while another player types is
// kept, also by a storage without locks when it comes between the read and the append, a fresh file made
// meanwhile is honoured, and a game killed at any moment of its append leaves a
// file that every later game reads and records into.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "record_test_support.h"
#include "support/game_state.h"

namespace recordtest {
namespace {

using RecordSharing = RecordFolderTest;

const Table startTable{
    {"Vera", "Ivan", "Mo", "N\\A", "N\\A", "N\\A", "N\\A"}, "4320000", {1500, 500, -3, 0, 0, 0, 0}};

void appendRaw(const Bytes& record) {
    std::ofstream out("quarvel.dat", std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
}

// What another game does to the file while this player types the name.
struct Meanwhile {
    const char* label;
    void (*change)();
    Table expectedTable; // the table listed and, when written, last in the file
    bool written;
};

void PrintTo(const Meanwhile& c, std::ostream* out) { *out << c.label; }

const Table fours{{"E1", "E2", "E3", "E4", "E5", "E6", "E7"}, "4444444", {1, 2, 3, 4, 5, 6, 7}};

const Meanwhile meanwhileCases[] = {
    // Nothing changed: Ann goes where she was placed.
    {"NothingChanged", [] {}, withNewEntry(startTable, 3, "Ann", '3', 700), true},
    // Zed's level-4 win came first: Ann is placed below it, in the table as it now stands.
    {"AnotherWinRecorded", [] { appendRaw(handRecord(withNewEntry(startTable, 3, "Zed", '4', 90))); },
     withNewEntry(withNewEntry(startTable, 3, "Zed", '4', 90), 4, "Ann", '3', 700), true},
    // The level answer 0 in the other game: Ann's entry goes into the fresh table, after its 7 records.
    {"FreshFileMade",
     [] {
         writeRecordFileBytes({});
         for (int k = 0; k < 7; ++k) {
             appendRaw(handRecord(freshTable()));
         }
     },
     withNewEntry(freshTable(), 1, "Ann", '3', 700), true},
    // The table filled up with higher levels: no place is left, nothing is written, the table is listed.
    {"NoPlaceLeft", [] { appendRaw(handRecord(fours)); }, fours, false},
};

class ChangedMeanwhile : public RecordFolderTest, public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(ChangedMeanwhile, NewEntryGoesIntoTheTableAsItNowStands) {
    const Meanwhile& c = GetParam();
    writeRecordFileBytes(concat({handRecord(freshTable()), handRecord(startTable)}));
    bool unlockedWhileTyping = false;
    Bytes beforeAppend;

    ScriptedBackend backend;
    backend.supplyLinesFrom([&]() -> std::optional<std::string> {
        // The player types with no lock held: another game can take the file's lock at once.
        const int other = ::open("quarvel.dat", O_RDWR | O_CLOEXEC);
        unlockedWhileTyping = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        ::close(other);
        c.change();
        beforeAppend = readRecordFileBytes();
        return "Ann";
    });
    EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 700); }), -1) << backend.transcript();
    EXPECT_TRUE(unlockedWhileTyping);

    // The name is asked once; the listing shows the table as written.
    EXPECT_EQ(
        backend.transcript(), namePrompt("Ann") + listingHead + [&] {
            std::string rows;
            for (int i = 0; i < 7; ++i) {
                const std::string& name = c.expectedTable.names[i];
                const std::string speed = std::to_string(c.expectedTable.speeds[i]);
                rows += " " + std::to_string(i + 1) + " " + std::string(12 - name.size(), ' ') + name +
                        "    " + c.expectedTable.levels[i] + "    " +
                        std::string(4 - std::min<std::size_t>(4, speed.size()), ' ') + speed + "\n";
            }
            return rows;
        }());
    const Bytes expected = c.written ? concat({beforeAppend, handRecord(c.expectedTable)}) : beforeAppend;
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), expected));
}

// A storage that holds no lock, as a browser without navigator.locks: locking takes nothing, and an append
// that must find the file as long as it was read checks that in the same step as it appends. Another
// game's change comes once, just before the first such append: after this game read the table.
class LocklessStorage final : public RecordStorage {
  public:
    LocklessStorage(RecordStorage& beneath, void (*change)()) : beneath_(beneath), change_(change) {}

    int create(std::string_view path, int& handle) override { return beneath_.create(path, handle); }
    int open(std::string_view path, bool createMissing, int& handle, bool& created) override {
        return beneath_.open(path, createMissing, handle, created);
    }
    int namesHandle(std::string_view path, int handle, bool& same) override {
        return beneath_.namesHandle(path, handle, same);
    }
    int lock(int, FileLock) override { return 0; }
    int unlock(int) override { return 0; }
    int length(int handle, uint64_t& bytes) override { return beneath_.length(handle, bytes); }
    int read(int handle, uint64_t offset, std::span<uint8_t> bytes, std::size_t& got) override {
        return beneath_.read(handle, offset, bytes, got);
    }
    int cut(int handle, uint64_t bytes) override { return beneath_.cut(handle, bytes); }
    int append(int handle, std::span<const uint8_t> bytes) override { return beneath_.append(handle, bytes); }
    int appendIfLength(int handle, uint64_t expectedBytes, std::span<const uint8_t> bytes,
                       bool& appended) override {
        if (change_ != nullptr) {
            std::exchange(change_, nullptr)();
            beforeAppend = readRecordFileBytes();
        }
        ++appendsAsked;
        uint64_t length = 0;
        if (const int failure = beneath_.length(handle, length); failure != 0 || length != expectedBytes) {
            appended = false;
            return failure;
        }
        return beneath_.appendIfLength(handle, expectedBytes, bytes, appended);
    }
    int close(int handle) override { return beneath_.close(handle); }
    void release(int handle) override { beneath_.release(handle); }

    Bytes beforeAppend;
    int appendsAsked = 0;

  private:
    RecordStorage& beneath_;
    void (*change_)();
};

class LocklessBackend final : public ScriptedBackend {
  public:
    explicit LocklessBackend(void (*change)()) : storage(ScriptedBackend::recordStorage(), change) {}
    RecordStorage& recordStorage() override { return storage; }
    LocklessStorage storage;
};

TEST_P(ChangedMeanwhile, WithoutLocksAWinBetweenTheReadAndTheAppendPlacesTheEntryAgain) {
    const Meanwhile& c = GetParam();
    writeRecordFileBytes(concat({handRecord(freshTable()), handRecord(startTable)}));
    LocklessBackend backend(c.change);
    backend.supplyLinesFrom([]() -> std::optional<std::string> { return "Ann"; });
    EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 700); }), -1) << backend.transcript();

    // The entry is placed again into the table as the other game left it; the name is asked once.
    EXPECT_NE(backend.transcript().find(namePrompt("Ann") + listingHead), std::string::npos)
        << backend.transcript();
    EXPECT_EQ(backend.transcript().find("Please type in your name", backend.transcript().find("Ann")),
              std::string::npos);
    const bool changed =
        !sameBytes(backend.storage.beforeAppend, concat({handRecord(freshTable()), handRecord(startTable)}));
    EXPECT_EQ(backend.storage.appendsAsked, changed && c.written ? 2 : 1);
    const Bytes expected = c.written ? concat({backend.storage.beforeAppend, handRecord(c.expectedTable)})
                                     : backend.storage.beforeAppend;
    EXPECT_TRUE(sameBytes(readRecordFileBytes(), expected));
}

INSTANTIATE_TEST_SUITE_P(RecordSharing, ChangedMeanwhile, ::testing::ValuesIn(meanwhileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Real processes ---------------------------------------------------------------------------

// A game of its own, in a child process, that runs the record steps and waits at the name prompt until
// the parent lets it type.
struct ChildGame {
    pid_t pid = -1;
    int atPrompt = -1; // readable: one byte once the child waits at the prompt
    int go = -1;       // writable: the name, then the child types it
};

ChildGame startGame(char level, int32_t speed) {
    int toParent[2];
    int toChild[2];
    EXPECT_EQ(::pipe(toParent), 0);
    EXPECT_EQ(::pipe(toChild), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toParent[0]);
        ::close(toChild[1]);
        ScriptedBackend backend;
        const int tell = toParent[1];
        const int hear = toChild[0];
        backend.supplyLinesFrom([tell, hear]() -> std::optional<std::string> {
            const char ready = 'P';
            if (::write(tell, &ready, 1) != 1) {
                return std::nullopt;
            }
            std::string name;
            char c;
            while (::read(hear, &c, 1) == 1 && c != '\n') {
                name.push_back(c);
            }
            return name;
        });
        const int code = runScripted(backend, [level, speed] { recordSteps(level, speed); });
        ::_exit(code == -1 ? 0 : code);
    }
    ::close(toParent[1]);
    ::close(toChild[0]);
    return {pid, toParent[0], toChild[1]};
}

bool waitAtPrompt(const ChildGame& game) {
    char ready = 0;
    return ::read(game.atPrompt, &ready, 1) == 1 && ready == 'P';
}

void type(const ChildGame& game, const std::string& name) {
    const std::string line = name + "\n";
    ASSERT_EQ(::write(game.go, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

int finish(ChildGame& game) {
    int status = 0;
    ::waitpid(game.pid, &status, 0);
    ::close(game.atPrompt);
    ::close(game.go);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two games both wait at the name prompt, and the names are typed in either order, or at once: both
// wins are in the last table, in the order of their levels, and the file is whole.
TEST_F(RecordSharing, TwoGamesAtTheNamePromptBothKeepTheirWins) {
    std::mt19937 random(1813);
    for (int round = 0; round < 60; ++round) {
        writeRecordFileBytes(concat({handRecord(freshTable()), handRecord(freshTable())}));
        const char levelA = static_cast<char>('1' + random() % 4);
        const char levelB = static_cast<char>('1' + random() % 4);
        ChildGame a = startGame(levelA, 100 + round);
        ChildGame b = startGame(levelB, 200 + round);
        ASSERT_TRUE(waitAtPrompt(a));
        ASSERT_TRUE(waitAtPrompt(b));
        const std::string nameA = "Ann" + std::to_string(round);
        const std::string nameB = "Bob" + std::to_string(round);
        switch (round % 3) {
        case 0:
            type(a, nameA);
            EXPECT_EQ(finish(a), 0);
            type(b, nameB);
            EXPECT_EQ(finish(b), 0);
            break;
        case 1:
            type(b, nameB);
            EXPECT_EQ(finish(b), 0);
            type(a, nameA);
            EXPECT_EQ(finish(a), 0);
            break;
        default:
            type(a, nameA);
            type(b, nameB);
            EXPECT_EQ(finish(a), 0);
            EXPECT_EQ(finish(b), 0);
            break;
        }
        const Bytes file = readRecordFileBytes();
        ASSERT_EQ(file.size(), 4u * 1813u) << "round " << round;
        const RecordEntries last =
            decodeRecordTable(std::span<const uint8_t, 1813>(file.data() + 3 * 1813, 1813));
        // The higher level ranks first; at the same level the one recorded first stays above.
        const bool aFirst =
            levelA > levelB || (levelA == levelB && (round % 3 == 0 || last.names[0] == nameA));
        EXPECT_EQ(last.names[0], aFirst ? nameA : nameB) << "round " << round;
        EXPECT_EQ(last.names[1], aFirst ? nameB : nameA) << "round " << round;
        EXPECT_EQ(last.levels[0], std::max(levelA, levelB));
        EXPECT_EQ(last.levels[1], std::min(levelA, levelB));
        EXPECT_EQ(last.names[2], "N\\A");
    }
}

// A game killed at a random moment of its append, also while a full disk cuts its write short (a file-size
// limit, or a small tmpfs that is really full): every later game lists the table and records its win, no
// earlier record is lost, and the file is whole again after it.
enum class Disk : uint8_t { roomy, fileSizeLimit, fullTmpfs };

struct KillCase {
    const char* label;
    Disk disk;
};

// A tmpfs of 64 KiB mounted in the test's folder for the test's life; mounting needs root.
class SmallTmpfs {
  public:
    explicit SmallTmpfs(const std::filesystem::path& at) : at_(at) {
        std::filesystem::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) {
            std::filesystem::current_path(at_.parent_path());
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

    // Takes every byte left, so that the record file cannot grow by a whole record.
    void fill() const {
        const int filler = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const std::vector<char> block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    void empty() const { std::filesystem::remove(at_ / "filler"); }

  private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

class KilledAppend : public RecordFolderTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledAppend, LeavesAFileThatTheNextGameRecordsInto) {
    const Disk disk = GetParam().disk;
    std::optional<SmallTmpfs> tmpfs;
    if (disk == Disk::fullTmpfs) {
        tmpfs.emplace(folder_.path() / "disk");
        if (!tmpfs->mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here (mounting needs root)";
        }
        std::filesystem::current_path(folder_.path() / "disk");
    }
    std::mt19937 random(static_cast<unsigned>(disk) * 101 + 7);
    std::uniform_int_distribution<int> delayUs(0, 1500);
    const Bytes history = concat({handRecord(freshTable()), handRecord(startTable)});
    int killedMidway = 0;
    int endedOnAFullDisk = 0;
    // The record file as it stood, on the disk of the case, and a game started on it that records a win.
    const auto startGame = [&] {
        if (tmpfs) {
            tmpfs->empty();
        }
        writeRecordFileBytes(history);
        if (tmpfs) {
            tmpfs->fill();
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (disk == Disk::fileSizeLimit) {
                // The disk takes only part of the record: the write is cut short, then cut back.
                const auto limit = static_cast<rlim_t>(history.size() + 900);
                const rlimit tight{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &tight);
            }
            ScriptedBackend backend;
            backend.queueLine("Killed");
            const int code = runScripted(backend, [] { recordSteps('2', 5); });
            ::_exit(code == -1 ? 0 : code);
        }
        return pid;
    };
    for (int round = 0; round < 200; ++round) {
        const pid_t pid = startGame();
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        killedMidway += WIFSIGNALED(status) ? 1 : 0;
        endedOnAFullDisk += WIFEXITED(status) && WEXITSTATUS(status) == 101 ? 1 : 0;
        if (tmpfs) {
            tmpfs->empty();
        }

        const Bytes left = readRecordFileBytes();
        ASSERT_GE(left.size(), history.size()) << "round " << round << ": an earlier record was lost";
        ASSERT_TRUE(
            sameBytes(Bytes(left.begin(), left.begin() + static_cast<long>(history.size())), history));

        resetGameState();
        ScriptedBackend next;
        next.queueLine("Next");
        ASSERT_EQ(runScripted(next, [] { recordSteps('4', 9); }), -1) << "round " << round << "\n"
                                                                      << next.transcript();
        ASSERT_NE(next.transcript().find("        Next    4       9\n"), std::string::npos)
            << next.transcript();
        const Bytes after = readRecordFileBytes();
        ASSERT_EQ(after.size() % 1813, 0u) << "round " << round;
    }
    // However the moments fell (a busy machine may kill every run before its write), one game left to
    // its end shows that the disk of the case really cuts its record short.
    {
        const pid_t whole = startGame();
        int status = 0;
        ::waitpid(whole, &status, 0);
        if (tmpfs) {
            tmpfs->empty();
        }
        endedOnAFullDisk += WIFEXITED(status) && WEXITSTATUS(status) == 101 ? 1 : 0;
    }
    // The moments must fall inside the run often enough to mean something, and a full disk must really
    // have cut the writes short of the runs that were not killed.
    EXPECT_GT(killedMidway, 20);
    EXPECT_EQ(endedOnAFullDisk > 0, disk != Disk::roomy) << endedOnAFullDisk << " runs ended with 101";
}

INSTANTIATE_TEST_SUITE_P(RecordSharing, KilledAppend,
                         ::testing::Values(KillCase{"AnyMoment", Disk::roomy},
                                           KillCase{"FileSizeLimit", Disk::fileSizeLimit},
                                           KillCase{"FullTmpfs", Disk::fullTmpfs}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace recordtest
