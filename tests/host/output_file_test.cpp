// Files made whole beside their place (host/posix/output_file): the old file stays as it was until the
// new one is whole, a failed or abandoned file leaves nothing behind, and two writers never share one.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/posix/output_file.h"
#include "support/temp_folder.h"

namespace {

// Each test works in its own TempFolder, creates an OutputFile for a path, writes to it, and
// compares the files on disk before and after it is finished, discarded or destroyed. The data
// goes to a temporary file beside the path, and only finishing gives it the final name. Several
// tests put something in the temporary file's place first, to see that another name is chosen.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::filesystem::path& path, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file when put returns.
    std::ofstream(path, std::ios::binary) << text;
}

OutputFile created(const std::filesystem::path& path) {
    int error = 0;
    std::optional<OutputFile> file = OutputFile::create(path.string(), error);
    if (!file) {
        // Throwing ends the test with the system's reason in its report, where going on would use
        // an empty optional.
        throw std::runtime_error(std::string("cannot create: ") + std::strerror(error));
    }
    // Dereferencing gives an lvalue, so the move is needed to hand the open file over to the
    // caller.
    return std::move(*file);
}

TEST(OutputFileTest, TheOldFileStaysUntilTheNewOneIsWholeAndThenIsReplaced) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "run.replay";
    put(path, "old");
    OutputFile file = created(path);
    EXPECT_EQ(file.temporaryPath(), path.string() + ".part");
    ASSERT_EQ(file.write("new text", 8), 0);
    EXPECT_EQ(contents(path), "old");
    ASSERT_EQ(file.finish(), 0);
    EXPECT_EQ(contents(path), "new text");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST(OutputFileTest, AFileNeverFinishedLeavesTheOldOneAndNoTemporaryFile) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "out.gif";
    put(path, "old");
    {
        // Destroyed at the end of this block without finish, which is the abandoned case.
        OutputFile file = created(path);
        ASSERT_EQ(file.write("half", 4), 0);
    }
    EXPECT_EQ(contents(path), "old");
    // Counts the folder's entries, so a leftover under whatever name would be noticed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(OutputFileTest, TwoWritersAtOnceEachWriteTheirOwnFileAndTheLastFinishedIsThere) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "run.replay";
    OutputFile first = created(path);
    // Made while the first is still open, so the usual .part name is taken and this one has to get
    // its own.
    OutputFile second = created(path);
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    ASSERT_EQ(first.write("first run\n", 10), 0);
    ASSERT_EQ(second.write("second run\n", 11), 0);
    // Written after the second writer's line; in a shared file the two texts would be mixed.
    ASSERT_EQ(first.write("first again\n", 12), 0);
    ASSERT_EQ(first.finish(), 0);
    EXPECT_EQ(contents(path), "first run\nfirst again\n");
    ASSERT_EQ(second.finish(), 0);
    EXPECT_EQ(contents(path), "second run\n");
}

TEST(OutputFileTest, APartLeftByAKilledRunStaysThePlayers) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "run.replay";
    put(path.string() + ".part", "cut off");
    OutputFile file = created(path);
    // The name that is taken is passed over, not reused, and the number goes in before .part.
    EXPECT_EQ(file.temporaryPath(), path.string() + ".2.part");
    ASSERT_EQ(file.write("whole", 5), 0);
    ASSERT_EQ(file.finish(), 0);
    EXPECT_EQ(contents(path), "whole");
    EXPECT_EQ(contents(path.string() + ".part"), "cut off");
}

TEST(OutputFileTest, ALinkInTheTemporaryFilesPlaceIsNeverWrittenThrough) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "run.replay";
    put(folder.path() / "precious", "keep");
    // The link's name counts as taken. Opening it for writing would follow it and overwrite the
    // file it points to.
    std::filesystem::create_symlink(folder.path() / "precious", path.string() + ".part");
    OutputFile file = created(path);
    EXPECT_EQ(file.temporaryPath(), path.string() + ".2.part");
    ASSERT_EQ(file.write("x", 1), 0);
    ASSERT_EQ(file.finish(), 0);
    EXPECT_EQ(contents(folder.path() / "precious"), "keep");
}

TEST(OutputFileTest, FinishingAsANewNameNeverReplacesATakenOne) {
    TempFolder folder("output-file");
    put(folder.path() / "shot-1.png", "taken");
    OutputFile file = created(folder.path() / "shot-1.png");
    ASSERT_EQ(file.write("picture", 7), 0);
    // The refusal leaves the written file intact, so the same object can be finished under another
    // name next.
    EXPECT_EQ(file.finishAsNew((folder.path() / "shot-1.png").string()), EEXIST);
    ASSERT_EQ(file.finishAsNew((folder.path() / "shot-2.png").string()), 0);
    EXPECT_EQ(contents(folder.path() / "shot-1.png"), "taken");
    EXPECT_EQ(contents(folder.path() / "shot-2.png"), "picture");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(OutputFileTest, AWriteTheFileSizeLimitStopsIsReportedAndTheOldFileStays) {
    TempFolder folder("output-file");
    const auto path = folder.path() / "big.gif";
    put(path, "old");
    OutputFile file = created(path);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // SIGXFSZ ends the process by default; ignored, it lets the write fail with EFBIG instead.
    // This has to be in place before the limit is lowered.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Larger than the 4096 bytes allowed. The system may accept the part that fits and report a
    // short count, so the error appears only if the write goes on with the rest.
    const std::string block(10000, 'x');
    const int error = file.write(block.data(), block.size());
    // The limit holds for the whole process, so it is put back before anything else is checked.
    // Only the soft limit was lowered, which is why it can be raised again.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_EQ(error, EFBIG);
    // Removes the temporary file at once, while the object still exists.
    file.discard();
    EXPECT_EQ(contents(path), "old");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

} // namespace
