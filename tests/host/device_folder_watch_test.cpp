// Watching a folder of device files (host/posix/device_folder_watch): a scratch folder stands in for
// /dev/input, and a file made in it for a pad plugged in.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/posix/device_folder_watch.h"
#include "host/posix/readable_wait.h"

namespace {

// The tests open a DeviceFolderWatch on a fresh folder and observe it from two sides: whether its
// descriptor turns readable, and what takeChanges returns. The first takes one file through
// making, a mode change and removal, and expects each change to wake the wait until it is taken.
// The second removes the folder before the watch is built.
std::string scratchFolder() {
    std::string pattern = testing::TempDir() + "device_folder_XXXXXX";
    // mkdtemp overwrites the six X's in the buffer it is given, so pattern itself becomes the real
    // folder name and is what gets returned.
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

bool wakes(const DeviceFolderWatch& watch, int timeoutMs) {
    const int fds[] = {watch.descriptor()};
    return waitUntilReadable(fds, timeoutMs);
}

TEST(DeviceFolderWatchTest, ADeviceFileMadeChangedOrRemovedWakesTheWaitOnceEach) {
    const std::string folder = scratchFolder();
    const std::string device = folder + "/event7";
    DeviceFolderWatch watch(folder.c_str());
    ASSERT_GE(watch.descriptor(), 0);
    EXPECT_FALSE(wakes(watch, 0)) << "nothing changed yet";
    EXPECT_FALSE(watch.takeChanges());

    struct Step {
        const char* what;
        bool (*change)(const std::string& path);
    };
    const Step steps[] = {
        {"plugged in: the file made",
         [](const std::string& path) {
             // Making the file is an open and a close, yet the one takeChanges that follows has to
             // leave the descriptor quiet again.
             FILE* file = std::fopen(path.c_str(), "w");
             return file != nullptr && std::fclose(file) == 0;
         }},
        {"given its owner and mode", [](const std::string& path) { return chmod(path.c_str(), 0660) == 0; }},
        {"pulled out: the file gone", [](const std::string& path) { return unlink(path.c_str()) == 0; }},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(step.change(device)) << step.what;
        EXPECT_TRUE(wakes(watch, 1000)) << step.what;
        EXPECT_TRUE(watch.takeChanges()) << step.what;
        EXPECT_FALSE(wakes(watch, 0)) << step.what << ": taken, the watch sleeps until the next change";
    }
    // rmdir removes only an empty folder, which this is after the last step's unlink.
    rmdir(folder.c_str());
}

TEST(DeviceFolderWatchTest, WithoutTheFolderThereIsNoDescriptor) {
    const std::string folder = scratchFolder();
    rmdir(folder.c_str());
    DeviceFolderWatch watch(folder.c_str());
    EXPECT_EQ(watch.descriptor(), -1);
    EXPECT_FALSE(watch.takeChanges());
}

} // namespace
