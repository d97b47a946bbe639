// A descriptor that becomes readable when a device file comes or goes in a folder (/dev/input, where
// the kernel puts a gamepad plugged in): a wait that holds it notices a pad without waking on a timer.
#pragma once

class DeviceFolderWatch {
  public:
    // Watches the folder; where it does not exist (a container without input devices), or the system
    // lends no watch, there is no descriptor, and nothing will ever be plugged in there.
    explicit DeviceFolderWatch(const char* folder);
    ~DeviceFolderWatch();
    DeviceFolderWatch(const DeviceFolderWatch&) = delete;
    DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

    // Readable when something changed since the last takeChanges; -1 when there is no watch.
    int descriptor() const { return fd_; }
    // Reads what changed, so that the descriptor sleeps until the next change; true when anything had.
    bool takeChanges();

  private:
    int fd_ = -1;
};
