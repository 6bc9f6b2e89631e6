/*
 * Runs the handler when one is set; if that returns, std::exit still ends the program.
 */
#include "edits/program_exit.h"

#include <cstdlib>

namespace edits {

std::function<void(int exitCode)>& ProgramExitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

void EndProgram(int exitCode) {
  if (ProgramExitHandler()) ProgramExitHandler()(exitCode);
  std::exit(exitCode);
}

}  // namespace edits
