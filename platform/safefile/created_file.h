// A file created at its final name, as a table's files are: the program's
// own regular file there is taken over (truncated when asked), anything else
// at the name (a symbolic link, a FIFO, a device, a second name of a file
// elsewhere) is removed first, so that the new file replaces it and nothing
// is ever written through it.
#pragma once

#include <string>

namespace platform {

// Opens path for reading and writing as described; the descriptor is
// blocking. -1 with *reason (when given) and errno when it cannot be made.
int OpenCreatedFile(const std::string& path, bool truncate, unsigned mode, std::string* reason = nullptr);

}  // namespace platform
