// Writing a run of bytes to a descriptor until all of it is there: a file on the disk may take a write in
// parts, and a signal may cut one short before it took anything.
#pragma once

#include <cstddef>

// Writes all of the bytes, going on after partial writes and interrupted calls. Returns 0, or the errno
// that stopped it (ENOSPC when the system accepted nothing more without saying why).
int writeWhole(int handle, const void* bytes, std::size_t count);
