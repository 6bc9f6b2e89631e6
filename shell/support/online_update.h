// The online software update: the identification file that the outside
// update program reads, its launch, and the checks before it (Help > Online
// Software Update). The update account's user and password never go on the
// update program's command line, where every user of the machine could read
// them: they are handed over in the child's environment (kUpdateUserVariable,
// kUpdatePasswordVariable), which only the owner can read.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/core_state.h"

namespace platform {
class UserInteraction;
}

namespace shell {

inline constexpr const char* kAutoUpdateFolder = "autoupdt/";
inline constexpr const char* kAutoUpdateProgram = "autoupdt";  // autoupdt.exe
inline constexpr const char* kAutoUpdateIdentificationFile = "autoupdt.ini";
inline constexpr const char* kLongFileNameTestFile = "Test For Long Filename Support.txt";

inline constexpr const char* kUpdateUserVariable = "KESTR_UPDATE_USER";
inline constexpr const char* kUpdatePasswordVariable = "KESTR_UPDATE_PASSWORD";

// Where the update account is kept: the protected per-user store.
inline constexpr const char* kUpdateAccountSection = "Software Update";
inline constexpr const char* kUpdateAccountUserKey = "UpdateAccountUser";
inline constexpr const char* kUpdateAccountPasswordKey = "UpdateAccountPassword";

// ServerDir + "autoupdt/" + ...
std::string AutoUpdateFolderPath(const core::Core& core);
std::string AutoUpdateProgramPath(const core::Core& core);
std::string AutoUpdateIdentificationPath(const core::Core& core);

// The program file version as a.b.c.d; empty when the file has none.
void GetProgramFileVersionText(std::string& text);

// The fields of a default submitter that the identification file carries.
struct AutoUpdateSubmitter {
  std::string S_INTER, S_ID, S_SUBEIN, S_NAME;  // all empty when there is none
};

// Writes autoupdt.ini. False when it cannot be written.
bool WriteAutoUpdateIdentificationFile(const core::Core& core, const std::string& programVersion,
                                       const AutoUpdateSubmitter& institutional,
                                       const AutoUpdateSubmitter& professional);
// The same for the running program, with the default submitters read from
// the submitter table (opened and closed for it). False when the table cannot
// be read or the file cannot be written.
bool WriteAutoUpdateIdentification();

struct UpdateAccount {
  std::string user;
  std::string password;
};
// From the protected store; both lower-cased as the update program wants them.
UpdateAccount ReadUpdateAccount(core::Core& core);

// The parameters of the update program ("App=kestr32 Ftp=... Port=... Dir=...")
// without any credential.
std::string AutoUpdateParameters(const core::Settings& settings);

struct AutoUpdateLaunch {
  std::string program;                 // the update program file
  std::vector<std::string> arguments;  // the parameters, one argument each
  std::string workingFolder;           // the program's own folder
  std::vector<std::pair<std::string, std::string>> environment;  // the account
};
AutoUpdateLaunch BuildAutoUpdateLaunch(const core::Core& core, const UpdateAccount& account);
// Starts it without waiting; True when it started.
bool StartAutoUpdate(const AutoUpdateLaunch& launch);

// What the update flow needs from the rest of the program.
struct OnlineUpdateServices {
  std::function<bool()> signOn;                   // SignOnUser in normal mode
  std::function<int(bool warn)> acquireExclusive;  // AcquireExclusiveSystemAccess
  std::function<void()> releaseExclusive;
  std::function<bool()> writeIdentification;      // WriteAutoUpdateIdentification
  std::function<UpdateAccount()> account;         // ReadUpdateAccount
  std::function<bool(const AutoUpdateLaunch&)> start;  // StartAutoUpdate
};

// Help > Online Software Update up to the launch. True when the update
// program was started: the caller then skips the backup prompt and closes
// the main window. Every other way leaves the program as it was.
bool RunOnlineSoftwareUpdate(core::Core& core, platform::UserInteraction& interaction,
                             const OnlineUpdateServices& services);

// Debug > Test Network Analyzer Trigger.
void TestNetworkAnalyzerTrigger(core::Core& core, platform::UserInteraction& interaction);

}  // namespace shell
