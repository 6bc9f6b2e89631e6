// The interchange and group control numbers of the X12 stand-ins: a counter
// in a file beside the program, taken under a lock, so two files never share
// a number however close together they are written.
#pragma once

#include <string>

namespace outside::x12 {

// The next number of the counter (1..999,999,999, then 1 again); 0 when the
// counter file cannot be opened, locked or written.
long NextControlNumber(const std::string& counterFile);

// The file name in the folder of the running program (argv0 as it was
// started; without a folder in it, the program's own file).
std::string FileBesideProgram(const char* argv0, const std::string& name);

}  // namespace outside::x12
