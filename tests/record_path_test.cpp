// What the name quarvel.dat stands for: only a regular file of the folder is a record file (a link, a
// FIFO or a device there is access denied and left as it is), and a win goes into the file the name
// names when the append is made, also when the file was deleted or replaced while the player typed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "record_test_support.h"

namespace recordtest {
namespace {

namespace fs = std::filesystem;

const Table startTable{
    {"Vera", "Ivan", "Mo", "N\\A", "N\\A", "N\\A", "N\\A"}, "4320000", {1500, 500, -3, 0, 0, 0, 0}};

bool endsWithAccessDenied(const std::string& transcript) {
    return std::regex_search(transcript,
                             std::regex("(^|\n)Runtime error 005 at records/[a-z_]+\\.cpp:[0-9]+\\.\n$"));
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---- Not a regular file ----------------------------------------------------------------------

// What stands under the record file's name, and how to tell afterwards that nothing was changed.
struct NotAFile {
    const char* label;
    void (*make)(const fs::path& outside);
    bool (*leftAsItWas)(const fs::path& outside);
};

void PrintTo(const NotAFile& c, std::ostream* out) { *out << c.label; }

const Bytes outsideBytes = concat({handRecord(freshTable()), handRecord(startTable), Bytes(700, 'x')});

const NotAFile notAFileCases[] = {
    // A link to a file of records elsewhere: neither cut, nor emptied, nor appended to.
    {"LinkToAFile",
     [](const fs::path& outside) {
         writeFile(outside, outsideBytes);
         fs::create_symlink(outside, "quarvel.dat");
     },
     [](const fs::path& outside) {
         return fileBytes(outside) == outsideBytes && fs::is_symlink("quarvel.dat");
     }},
    // A link to nothing: no file is made where it points.
    {"DanglingLink", [](const fs::path& outside) { fs::create_symlink(outside, "quarvel.dat"); },
     [](const fs::path& outside) {
         return !fs::exists(fs::symlink_status(outside)) && fs::is_symlink("quarvel.dat");
     }},
    {"Fifo", [](const fs::path&) { ASSERT_EQ(::mkfifo("quarvel.dat", 0600), 0); },
     [](const fs::path&) { return fs::is_fifo(fs::symlink_status("quarvel.dat")); }},
    // A device that takes every write and reads as zeros: a win would show as recorded and be kept nowhere.
    {"LinkToDevZero", [](const fs::path&) { fs::create_symlink("/dev/zero", "quarvel.dat"); },
     [](const fs::path&) { return fs::is_symlink("quarvel.dat") && fs::is_character_file("/dev/zero"); }},
};

class NotARegularFile : public RecordFolderTest, public ::testing::WithParamInterface<NotAFile> {
  protected:
    TempFolder elsewhere_{"records-elsewhere"};
    fs::path outside_ = elsewhere_.path() / "table.dat";
};

TEST_P(NotARegularFile, WinIsAccessDeniedAndNothingChanges) {
    GetParam().make(outside_);
    ScriptedBackend backend;
    backend.queueLine("Ann");
    EXPECT_EQ(runScripted(backend, [] { recordSteps('3', 700); }), 5);
    EXPECT_TRUE(endsWithAccessDenied(backend.transcript())) << backend.transcript();
    EXPECT_EQ(backend.transcript().find("Please type in your name"), std::string::npos);
    EXPECT_TRUE(GetParam().leftAsItWas(outside_));
}

TEST_P(NotARegularFile, FreshFileIsAccessDeniedAndNothingChanges) {
    GetParam().make(outside_);
    ScriptedBackend backend;
    EXPECT_EQ(runScripted(backend, [] { createRecordFile(); }), 5);
    EXPECT_TRUE(endsWithAccessDenied(backend.transcript())) << backend.transcript();
    EXPECT_TRUE(GetParam().leftAsItWas(outside_));
}

INSTANTIATE_TEST_SUITE_P(RecordPath, NotARegularFile, ::testing::ValuesIn(notAFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Deleted or replaced while the player types ----------------------------------------------

using RecordPath = RecordFolderTest;

// Runs the record steps of a level-3 win at speed 700 with `meanwhile` done while the name is asked.
int winWhileTheFileChanges(ScriptedBackend& backend, const std::function<void()>& meanwhile) {
    writeRecordFileBytes(concat({handRecord(freshTable()), handRecord(startTable)}));
    backend.supplyLinesFrom([&]() -> std::optional<std::string> {
        meanwhile();
        return "Ann";
    });
    return runScripted(backend, [] { recordSteps('3', 700); });
}

TEST_F(RecordPath, FileDeletedWhileTypingIsMadeFreshWithTheWin) {
    ScriptedBackend backend;
    EXPECT_EQ(winWhileTheFileChanges(backend, [] { fs::remove("quarvel.dat"); }), -1) << backend.transcript();
    const Bytes fresh = handRecord(freshTable());
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({fresh, fresh, fresh, fresh, fresh, fresh, fresh,
                                  handRecord(withNewEntry(freshTable(), 1, "Ann", '3', 700))})));
    EXPECT_NE(backend.transcript().find(" 1          Ann    3     700\n"), std::string::npos)
        << backend.transcript();
}

TEST_F(RecordPath, FileReplacedWhileTypingGetsTheWinInItsTable) {
    const Table other{
        {"Zed", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A", "N\\A"}, "4000000", {90, 0, 0, 0, 0, 0, 0}};
    const Bytes replacement = concat({handRecord(freshTable()), handRecord(other)});
    ScriptedBackend backend;
    EXPECT_EQ(winWhileTheFileChanges(backend,
                                     [&] {
                                         writeFile("replacement.dat", replacement);
                                         fs::rename("replacement.dat", "quarvel.dat");
                                     }),
              -1)
        << backend.transcript();
    EXPECT_TRUE(sameBytes(readRecordFileBytes(),
                          concat({replacement, handRecord(withNewEntry(other, 2, "Ann", '3', 700))})));
}

TEST_F(RecordPath, FileReplacedByALinkWhileTypingIsAccessDenied) {
    TempFolder elsewhere("records-elsewhere");
    const fs::path outside = elsewhere.path() / "table.dat";
    writeFile(outside, outsideBytes);
    ScriptedBackend backend;
    EXPECT_EQ(winWhileTheFileChanges(backend,
                                     [&] {
                                         fs::remove("quarvel.dat");
                                         fs::create_symlink(outside, "quarvel.dat");
                                     }),
              5);
    EXPECT_TRUE(endsWithAccessDenied(backend.transcript())) << backend.transcript();
    EXPECT_EQ(fileBytes(outside), outsideBytes);
}

} // namespace
} // namespace recordtest
