// The unpacker stand-in: RUNPACK -E <archive> <target> writes the original
// of a packed archive (RUNPACK.txt) to target, through a temporary file in
// target's folder and a rename, so target is never left half written.
//
// Exit codes: 0 done; 1 wrong arguments; 2 the archive is missing or cannot
// be read; 3 the archive is not packed or is damaged; 4 target cannot be
// written.
#include <string>

#include "outside/RUNPACK/runpack_format.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  const std::string option = argv[1];
  if (option != "-E" && option != "-e") return 1;
  std::string packed;
  if (platform::readWholeFile(platform::toSlashes(argv[2]), packed).status != platform::ProfileStatus::ok) return 2;
  std::string original;
  if (outside::runpack::Unpack(packed, original) != outside::runpack::UnpackStatus::Ok) return 3;
  const std::string target = platform::toSlashes(argv[3]);
  if (platform::replaceFileAtomically(target, original).status != platform::ProfileStatus::ok) return 4;
  return 0;
}
