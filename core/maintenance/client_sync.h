// Bringing a client workstation up to date with the server at start: the
// main program's version, the libraries and helper programs, the local
// copies of the large reference tables; and two start-up checks (a second
// running copy, the operating-system support rule).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core_state.h"
#include "platform/delphi/date_time.h"

namespace platform {
class UserInteraction;
}

namespace core {

// True when the server and install folders are not the same folder.
bool IsClientInstall(const Core& core);

// The library files kept in step with the server ("*.so", and "*.dll" as
// the original named them) never include the engine, which the running
// program holds.
bool IsSyncedLibraryName(std::string_view name);  // case ignored

// One helper program kept in step with the server, with the file that goes
// with it.
struct ClientHelperFile {
  enum class Condition { Always, WhenOnServer, WhenEligibility };
  const char* name;       // a program: named without ".EXE" here
  const char* companion;  // nullptr: none
  Condition condition;
};
const std::vector<ClientHelperFile>& ClientHelperFiles();

// False means the program must end; the messages have been shown (error
// dialogs with OK, written to both activity logs).
bool SyncClientProgramFiles(const Core& core, platform::UserInteraction& interaction);
bool SyncClientProgramFiles();  // core(), current interaction

// One set of reference tables copied into the private folder.
struct LocalTableSet {
  const char* name;                // "EDIT", as the failure message names it
  std::vector<const char*> files;  // copied in this order; the first is the .dbf
  const char* sizeCompared;        // the file whose size tells a change
  bool Settings::*enabled;
};
const std::vector<LocalTableSet>& LocalTableSets();

// On a client install, copies every enabled set that is missing, dated
// another day or of another size (every enabled set when force). False when
// a copy failed (the message has been shown); the program must end.
bool SyncClientLocalTables(const Core& core, platform::UserInteraction& interaction, bool force);
bool SyncClientLocalTables(bool force);  // core(), current interaction

// The per-user choice that allows a second running copy (default off).
bool ReadAllowMultipleCopies(Core& core);
bool ReadAllowMultipleCopies();  // core()

// The operating system as the support rule sees it.
struct OsVersion {
  bool nt = true;
  int major = 0;
  int minor = 0;
};
inline constexpr int kWindowsXPSupportEndYear = 2014, kWindowsXPSupportEndMonth = 4, kWindowsXPSupportEndDay = 8;

// The rule on its own: daysLeft -1 unless the grace period is running.
// os nullopt: the version could not be read.
bool WindowsXPSupportRule(const Settings& settings, const std::optional<OsVersion>& os,
                          platform::delphi::TDateTime today, int& daysLeft);
// This system counts as later than XP: always True with daysLeft -1.
bool CheckWindowsXPSupport(const Core& core, int& daysLeft);
bool CheckWindowsXPSupport(int& daysLeft);  // core()

// Copies source over target through a temporary file in the target's
// folder, keeping the source's permissions and time of change (the next
// start compares file dates). False when any step failed; target is then
// left as it was.
bool CopyFileKeepingDate(const std::string& source, const std::string& target);
// Copies source into a new temporary file of folder with its date and mode,
// flushed to disk: its path, or nothing on failure.
std::optional<std::string> StageFileKeepingDate(const std::string& source, const std::string& folder);

}  // namespace core
