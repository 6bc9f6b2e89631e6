// How the edit engine ends the program after an internal inconsistency:
// std::exit by default; tests put a throwing stand-in in place.
#pragma once

#include <functional>

namespace edits {

std::function<void(int exitCode)>& ProgramExitHandler();
[[noreturn]] void EndProgram(int exitCode);

}  // namespace edits
