// A fresh, empty folder of the test's own, removed with everything in it when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

// A new folder under the system's temporary folder, its name unique ("glimmerquake-<purpose>-" and six
// random characters), so that tests running side by side never share one.
class TempFolder {
  public:
    explicit TempFolder(std::string_view purpose) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("glimmerquake-" + std::string(purpose) + "-XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A TempFolder that is the working folder while it lives, where the game keeps its record file and its
// screenshots; the earlier working folder comes back before the folder is removed.
class WorkingTempFolder {
  public:
    explicit WorkingTempFolder(std::string_view purpose)
        : home_(std::filesystem::current_path()), folder_(purpose) {
        std::filesystem::current_path(folder_.path());
    }
    ~WorkingTempFolder() {
        std::error_code ignored;
        std::filesystem::current_path(home_, ignored);
    }
    WorkingTempFolder(const WorkingTempFolder&) = delete;
    WorkingTempFolder& operator=(const WorkingTempFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    std::filesystem::path home_;
    TempFolder folder_;
};
