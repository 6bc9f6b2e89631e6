/*
 * Prepares and launches the outside update program. RunOnlineSoftwareUpdate walks through a fixed
 * chain of checks and questions, and the first one that fails or is declined ends it with false.
 * Only after the last question is the identification file written, the account fetched and the
 * launch record built and started. Sign-on, locking, writing and starting come in as
 * OnlineUpdateServices callbacks, so the flow itself does not depend on how they are done. The
 * paths used here hang on ServerDir, which must end in a slash because the folder name is joined
 * on directly.
 */
#include "shell/support/online_update.h"

#include <filesystem>
#include <system_error>

#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/error_reporting.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/cb_table.h"
#include "platform/fileversion/file_version.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/usersettings/user_settings.h"

namespace shell {

namespace {

using platform::MessageKind;

// Only A to Z change; other bytes stay as they are, so the result does not depend on the locale.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void showLogged(core::Core& core, platform::UserInteraction& interaction, const std::string& text) {
  core::ShowLoggedMessage(core, interaction, text, MessageKind::error, platform::Button::ok, 0, true, true);
}

// The program folder is shared: the copy replaces whatever stands at its
// name (a link planted there included), never writing through it.
bool copyReplacing(const std::string& from, const std::string& to) { return platform::CopyRegularFile(from, to); }

// The long-file-name test file; errors are ignored, only its presence counts.
void createLongFileNameTestFile(const std::string& path) {
  if (platform::fileExists(path)) return;
  platform::replaceFileAtomically(path,
                                  "This file was created to test long filename\r\n"
                                  "support and may be deleted if desired.\r\n");
}

// A failed seek returns the record with its four fields empty, which is a valid result and not an
// error. The table must already be open with its tag set.
AutoUpdateSubmitter readDefaultSubmitter(dbaccess::TCBTable& table, bool institutional) {
  AutoUpdateSubmitter s;
  if (!table.Seek(core::DefaultSubmitterKey(institutional))) return s;
  s.S_INTER = common::Trim(table.FieldAsString("S_INTER"));
  s.S_ID = common::Trim(table.FieldAsString("S_ID"));
  s.S_SUBEIN = common::Trim(table.FieldAsString("S_SUBEIN"));
  s.S_NAME = common::Trim(table.FieldAsString("S_NAME"));
  return s;
}

}  // namespace

std::string AutoUpdateFolderPath(const core::Core& core) { return core.folders.ServerDir + kAutoUpdateFolder; }

std::string AutoUpdateProgramPath(const core::Core& core) {
  return platform::resolvePath(AutoUpdateFolderPath(core) + kAutoUpdateProgram);
}

std::string AutoUpdateIdentificationPath(const core::Core& core) {
  return platform::resolvePath(AutoUpdateFolderPath(core) + kAutoUpdateIdentificationFile);
}

void GetProgramFileVersionText(std::string& text) {
  const auto version = platform::programFileVersion();
  text = version ? platform::formatVersion(*version) : std::string();
}

bool WriteAutoUpdateIdentificationFile(const core::Core& core, const std::string& programVersion,
                                       const AutoUpdateSubmitter& institutional,
                                       const AutoUpdateSubmitter& professional) {
  const std::string path = AutoUpdateIdentificationPath(core);
  // The existing file is loaded first so that keys not set below survive the save. If loading
  // fails, nothing is written.
  platform::IniDocument ini;
  const platform::ProfileResult loaded = ini.load(path);
  if (!loaded.ok()) return false;
  const core::Settings& s = core.settings;
  constexpr const char* id = "Identification";
  bool ok = true;
  // The call stands before "&& ok" so that each key is still set after an earlier one failed,
  // while a single failure keeps ok false to the end.
  const auto set = [&](const char* key, const std::string& value) { ok = ini.setValue(id, key, value).ok() && ok; };
  set("ProductName", s.ProductName);
  set("Copyright", s.Copyright);
  set("OwnershipComment", s.OwnershipComment);
  set("MailAddress", s.MailAddress);
  set("ContactName", s.ContactName);
  set("ContactPhone", s.ContactPhone);
  set("ProgramVersion", programVersion);
  // The kind is the tail of each key: "UB92" gives IntermediaryUB92, SubmitterIdUB92 and so on,
  // which keeps the two submitters apart in one section.
  const auto setSubmitter = [&](const std::string& kind, const AutoUpdateSubmitter& submitter) {
    set(("Intermediary" + kind).c_str(), submitter.S_INTER);
    set(("SubmitterId" + kind).c_str(), submitter.S_ID);
    set(("SubmitterEin" + kind).c_str(), submitter.S_SUBEIN);
    set(("SubmitterName" + kind).c_str(), submitter.S_NAME);
  };
  setSubmitter("UB92", institutional);
  setSubmitter("1500", professional);
  set("AutoUpdateExeCheckPath", s.SoftwareUpdateExeCheckPath);
  // A value of 30 is written as "30", while 0 or a negative one removes the key. Just skipping it
  // would leave an older number from the loaded file in force.
  const auto setPositive = [&](const char* key, int value) {
    if (value > 0)
      set(key, std::to_string(value));
    else
      ini.removeKey(id, key);
  };
  setPositive("WaitForFtpServiceSeconds", s.SoftwareUpdateWaitForFtpServiceSeconds);
  setPositive("WaitForDatabaseSeconds", s.SoftwareUpdateWaitForDatabaseSeconds);
  // Overwrites whatever result the loaded file still carried from before.
  ok = ini.setValue("Update Status", "UpdateResult", "-1").ok() && ok;
  // After a failed setValue the save is skipped, so the file on disk keeps its former contents.
  return ok && ini.save(path).ok();
}

bool WriteAutoUpdateIdentification() {
  core::Core& core = core::core();
  AutoUpdateSubmitter institutional, professional;
  try {
    dbaccess::TCBTable table;
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("SUBMIT");
    table.Open();
    // Chosen before the two reads, whose seeks look the key up through this index.
    table.SetTag("BY_TYLOBPY");
    institutional = readDefaultSubmitter(table, true);
    professional = readDefaultSubmitter(table, false);
    table.Close();
  } catch (const std::exception& e) {
    // The failure goes to the activity log only, and the return comes before the identification
    // file is touched; the update flow shows the user its own message when it gets false.
    core::WriteClaimActivityLog(core, std::string("ERROR: ") + e.what());
    return false;
  }
  std::string version;
  // A program file without version information gives an empty text, and ProgramVersion is then
  // written empty.
  GetProgramFileVersionText(version);
  return WriteAutoUpdateIdentificationFile(core, version, institutional, professional);
}

UpdateAccount ReadUpdateAccount(core::Core& core) {
  platform::UserSettings& store = core.protectedStore();
  return {lowerAscii(store.readString(kUpdateAccountSection, kUpdateAccountUserKey)),
          lowerAscii(store.readString(kUpdateAccountSection, kUpdateAccountPasswordKey))};
}

namespace {

// The parameters one argument each: a value is never split again, so no
// character of a setting can add an argument.
std::vector<std::string> autoUpdateArguments(const core::Settings& s) {
  // The order matters: AutoUpdateParameters replaces the entry at position 3, which has to remain
  // Dir. The sequence is passed only together with a date, so a sequence set without a date has no
  // effect.
  std::vector<std::string> args{"App=kestr32", "Ftp=" + s.SoftwareUpdateFtpBase, "Port=" + s.SoftwareUpdateFtpPort,
                                "Dir=" + s.SoftwareUpdateFtpDir};
  if (!s.SoftwareUpdateIgnoreBeforeDate.empty()) {
    args.push_back("IgnoreBeforeDate=" + s.SoftwareUpdateIgnoreBeforeDate);
    if (!s.SoftwareUpdateIgnoreBeforeSequence.empty())
      args.push_back("IgnoreBeforeSequence=" + s.SoftwareUpdateIgnoreBeforeSequence);
  }
  return args;
}

}  // namespace

// The one-line text form of the arguments. Dir is put in quotes here because a folder with a space
// would otherwise read as two parameters: "new files" becomes Dir="new files". The launch does not
// use this text; it passes the unquoted list, where each entry is already one argument.
std::string AutoUpdateParameters(const core::Settings& s) {
  std::vector<std::string> args = autoUpdateArguments(s);
  args[3] = "Dir=\"" + s.SoftwareUpdateFtpDir + "\"";
  std::string p;
  for (const std::string& a : args) p += (p.empty() ? "" : " ") + a;
  return p;
}

AutoUpdateLaunch BuildAutoUpdateLaunch(const core::Core& core, const UpdateAccount& account) {
  AutoUpdateLaunch launch;
  launch.program = AutoUpdateProgramPath(core);
  launch.arguments = autoUpdateArguments(core.settings);
  // Taken from the resolved program path, so the program starts in the folder that also holds its
  // identification file.
  launch.workingFolder = platform::folderOf(launch.program);
  launch.environment = {{kUpdateUserVariable, account.user}, {kUpdatePasswordVariable, account.password}};
  return launch;
}

bool StartAutoUpdate(const AutoUpdateLaunch& launch) {
  platform::SpawnOptions options;
  options.program = launch.program;
  options.arguments = launch.arguments;
  options.workingFolder = launch.workingFolder;
  options.extraEnvironment = launch.environment;
  return platform::spawnProcess(options).started();
}

// A callback left empty counts as a refusal, with two exceptions: a missing releaseExclusive is
// skipped, and a missing account gives an empty user and password.
bool RunOnlineSoftwareUpdate(core::Core& core, platform::UserInteraction& interaction,
                             const OnlineUpdateServices& services) {
  const core::Settings& s = core.settings;
  // With the teaser on, the feature is only advertised: the message takes the place of the whole
  // flow, before sign-on or any file access.
  if (s.EnableSoftwareUpdatesTeaser) {
    interaction.message(
        "The Online Software Update feature allows users to update to the latest software release automatically "
        "over the Internet. This optional feature is available to all " +
            s.ProductName + " distributors for use by their " + "providers.",
        MessageKind::information);
    return false;
  }

  // Sign-on and the right come before anything is put in place: an
  // unauthorised user must not be able to install the staged program.
  int authorized = -1;  // not asked yet
  // Called from two places but asks the user once at most. The state goes from -1 to 0 before the
  // first test, so an early return is remembered as a refusal, and only passing both tests makes
  // it 1.
  const auto authorize = [&] {
    if (authorized < 0) {
      authorized = 0;
      if (!services.signOn || !services.signOn()) return false;
      if (!core.SessionRights[core::kRightPerformOnlineSoftwareUpdates]) {
        core::ShowNotAuthorizedMessage("Software Update", interaction);
        return false;
      }
      authorized = 1;
    }
    return authorized == 1;
  };

  const std::string program = AutoUpdateProgramPath(core);
  // Evaluated anew at each call, so that the second call below sees a program file that was copied
  // in between.
  const auto ready = [&] {
    return platform::fileExists(program) && !s.SoftwareUpdateFtpBase.empty() && !s.SoftwareUpdateFtpDir.empty();
  };
  // In effect this asks whether the program file is missing. Missing FTP settings alone do not
  // lead to the staged copy, and an installed program is not replaced by a staged one.
  if (!ready() && !platform::fileExists(program)) {
    const std::string staged = platform::resolvePath(AutoUpdateFolderPath(core) + "Updates/" + kAutoUpdateProgram);
    if (platform::fileExists(staged)) {
      if (!authorize()) return false;
      // The result is not needed here, since ready() looks for the file again right after.
      copyReplacing(staged, program);
    }
  }
  if (!ready()) {
    showLogged(core, interaction,
               "The Online Software Update program is not properly installed or configured. " +
                   core::ComposeSupportContactText(s));
    return false;
  }

  const std::string testFile = AutoUpdateFolderPath(core) + kLongFileNameTestFile;
  createLongFileNameTestFile(testFile);
  // The folders are compared without regard to case: "/SRV/K/" and "/srv/k/" count as one, so this
  // is the server itself. If they differ, the messages speak of a network server and one more
  // question follows.
  const bool client = common::UpperCase(core.folders.ServerDir) != common::UpperCase(core.folders.InstallDir);
  // The presence of the file is the test: if it could be neither found nor created, long names are
  // taken as unsupported.
  if (!platform::fileExists(testFile)) {
    const std::string place = client ? "network server" : "system";
    interaction.message("The " + place + " on which " + s.ProductName + " is " +
                            "installed does not support long filenames. The Online Software " +
                            "Update program requires long filename support. Contact your system " +
                            "administrator to see if this option can be enabled on your " + place + ".",
                        MessageKind::error);
    return false;
  }

  // When a staged program was installed above, this only returns the remembered answer; otherwise
  // sign-on happens here.
  if (!authorize()) return false;

  // A negative result is a refusal; 0 or more means access was granted.
  if (!services.acquireExclusive || services.acquireExclusive(true) < 0) {
    interaction.message("Automatic software update operations require exclusive access to the " + s.ProductName +
                            " system. Instruct all other users to exit this " +
                            "program before performing a software update.",
                        MessageKind::error);
    return false;
  }
  // Access is given back at once: the step only finds out whether it can be had, and it is not
  // held during the questions below or while the update program runs.
  if (services.releaseExclusive) services.releaseExclusive();

  const auto backup = interaction.confirm(
      "In order to safeguard your valuable information, it is strongly recommended that you backup your " +
          s.ProductName + " databases before running this " + "software update. Do you want to proceed with the " +
          "update at this time?",
      MessageKind::warning, platform::kYesNo, platform::Button::yes);
  if (backup != platform::ModalResult::yes) {
    interaction.message(
        "The software update has been cancelled at your request. You may run this update utility again after a "
        "current database backup has been performed.",
        MessageKind::information);
    return false;
  }

  // The confirm call stands after the && and so is reached only on a client.
  if (client &&
      interaction.confirm("The software update process will run much faster from the server's console (if "
                          "available). Do you want to continue with the software update from this client "
                          "workstation?",
                          MessageKind::confirmation, platform::kYesNo, platform::Button::yes) !=
          platform::ModalResult::yes)
    return false;

  // Looked up again because the questions above can stay open for any length of time and the file
  // may have gone meanwhile.
  if (!platform::fileExists(program)) {
    showLogged(core, interaction,
               "Unable to locate the automatic software update utility (autoupdt.exe). " +
                   core::ComposeSupportContactText(s));
    return false;
  }

  // Written this late so that a cancelled update leaves the identification file as it was.
  if (!services.writeIdentification || !services.writeIdentification()) {
    showLogged(core, interaction,
               "Unable to save important system identification information. " + core::ComposeDatabaseConsistencyText() +
                   " " + core::ComposeSupportPersistText(s));
    return false;
  }

  const UpdateAccount account = services.account ? services.account() : UpdateAccount{};
  const AutoUpdateLaunch launch = BuildAutoUpdateLaunch(core, account);
  // Reaching the end means the program was started, not that the update succeeded; the caller
  // closes the main window on the strength of this result.
  if (!services.start || !services.start(launch)) {
    showLogged(core, interaction,
               "Unable to launch the automatic software update utility. " + core::ComposeSupportPersistText(s));
    return false;
  }
  return true;
}

// With debug mode off no trigger is fired, and the user gets a warning instead of silence.
void TestNetworkAnalyzerTrigger(core::Core& core, platform::UserInteraction& interaction) {
  if (core.settings.EnableDatabaseDebugMode) {
    core::FireNetworkAnalyzerTrigger(core, "Testing Network Analyzer Trigger");
    interaction.message(
        "The network analyzer has been triggered. The file 'TRIGGER.TXT' should be present in the server's "
        "\"winkestr\" folder, and should contain an entry for this trigger test.",
        MessageKind::information);
  } else {
    interaction.message("The network analyzer trigger option is disabled ... no trigger has been attempted.",
                        MessageKind::warning);
  }
}

}  // namespace shell
