// The program-wide state of the core services: folders, command-line modes,
// settings and the per-user stores. `core()` is the process's instance; the
// operations take a Core so that tests can run on their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/settings.h"

namespace platform {
class UserSettings;
}
namespace dbaccess {
class TCBTable;
}

namespace core {

struct Folders {
  std::string ServerDir;   // server folder: KESTR32.INI master copy, KSUSER.CTL
  std::string InstallDir;  // install folder: logs, local KESTR32.INI copy
  std::string DataDir;     // data folder: the tables
  std::string PrivateDir;  // InstallDir + "private/"
  std::string ProgramDir;  // folder of the running program (canonical); working folder of started programs
};

// Mode flags set by the command line (all off at start).
struct CommandLineModes {
  bool BackupMode = false;
  bool UnattendedFullBackup = false;
  bool UnattendedLiteBackup = false;
  bool RestoreMode = false;
  bool MaintainMode = false;
  bool ExclusiveSession = false;
  bool ReindexRequested = false;
  bool ReindexQuiet = false;
  bool PackRequested = false;
  bool PackAllRequested = false;
  bool PackQuiet = false;
  bool TechReportRequested = false;
  bool TechReportQuiet = false;
};

// What the core services ask of the machine and of other subsystems.
struct Environment {
  // The running program file; empty means the process's own executable.
  std::string programPath;
  // The folder that stands for a drive letter ('\0': the running program's
  // drive). Default: $KESTR_DRIVE_<letter> when set, else the root folder.
  std::function<std::string(char letter)> driveRoot;
  // The Acrobat Reader search (configured path, allow version 3.01) -> path or "".
  std::function<std::string(const std::string& configured, bool allow301)> findAcrobatReader;
  // The first removable drive's root, or "" (asked only when removable-media
  // backups are enabled).
  std::function<std::string()> findFirstRemovableDrive;
  // Rebuilds MasterUB92/1500MandateNPIControlSettings from the rule lists
  // before they are saved.
  std::function<void(Settings&)> rebuildMandateNPIRuleTexts;
  // Called when the application title changes.
  std::function<void(const std::string&)> applyApplicationTitle;
};

class Core {
 public:
  Core();
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  Folders folders;
  CommandLineModes modes;
  Settings settings;
  Environment environment;
  std::string ApplicationTitle;
  // The sign-on session (filled by the sign-on dialog, cleared at logout).
  std::string SessionUserID;     // empty: nobody signed on
  std::string SessionPassword;   // typed at the last sign-on; empty at security level 3
  std::string SessionUserEmail;  // the signed-on user's e-mail address
  std::string LastSessionUserID; // set at logout
  std::array<bool, 29> SessionRights{};  // indexed by the kRight... constants of session_rights.h
  bool IsSuperUser = false;      // /MAINTAIN runs
  // The engine session of the main database (0 until the main window opens it).
  std::uint32_t CodeBaseSession = 0;
  // Set by LogAndShowDatabaseError: the end of the run asks for a reindex.
  bool DatabaseErrorOccurred = false;

  // The claim lists' own header tables (an archive being browsed), handed to
  // the claim form for one ShowClaim over the list table and emptied after.
  dbaccess::TCBTable* ClaimListTableUB92 = nullptr;
  dbaccess::TCBTable* ClaimListTable1500 = nullptr;
  // The one stop-run flag: set by the claim forms' Cancel Run (and Alt+Q);
  // a processing run stops before its next claim and clears it. Both names
  // the programs use reach the same flag.
  bool CancelProcessRunRequested = false;
  bool& ProcessingRunCancelled = CancelProcessRunRequested;

  // The per-user store (created on first use, so XDG_CONFIG_HOME is read then).
  platform::UserSettings& userStore();
  // Where per-user secrets are kept: a store file beside the per-user store,
  // readable by its owner only, and never part of an export of that store.
  platform::UserSettings& protectedStore();

  // The running program file and its folder (canonical, ending in '/').
  std::string programPath() const;
  std::string programFolder() const;
  std::string driveRoot(char letter) const;

  // The site settings file: reads use the install copy, writes the server copy.
  std::string siteReadPath() const;
  std::string siteWritePath() const;

 private:
  std::unique_ptr<platform::UserSettings> user_;
  std::unique_ptr<platform::UserSettings> protected_;
};

Core& core();
inline Settings& settings() { return core().settings; }
inline Folders& folders() { return core().folders; }
inline CommandLineModes& modes() { return core().modes; }

inline constexpr const char* kSiteSettingsFileName = "KESTR32.INI";

}  // namespace core
