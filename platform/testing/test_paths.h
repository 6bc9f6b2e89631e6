// Where the tests find the source tree and the build. The paths are
// compiled into one generated file, so no other test source depends on where
// the tree is checked out or built (and a compiler cache can share them).
#pragma once

namespace kestr::testing {

extern const char* const kSourceDir;         // the repository root
extern const char* const kInstallStru;       // install/server/Stru.txt
extern const char* const kStructureHistory;  // outside/kestrup/structure_history.txt
extern const char* const kDemoInstall;       // scripts/demo-install
extern const char* const kBinFolder;         // the build's program folder, ending in "/"
extern const char* const kTestOutputDir;     // screenshots and other files a test leaves to look at

}  // namespace kestr::testing
