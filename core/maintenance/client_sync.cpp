/*
 * Brings a client workstation's program files and local tables into line with the server's, and
 * decides whether the program may go on. Program files are checked in a fixed order: the running
 * program's own version, then libraries by version, then helper programs by date. Local tables are
 * compared by day and size and replaced as whole sets through a journalled swap. A false result
 * from either sync comes after the user has been told why, so the caller only has to stop. Both
 * kinds of copy go through one staging routine that keeps the source's date, which the later
 * comparisons depend on.
 */
#include "core/maintenance/client_sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "common/text_util.h"
#include "core/error_reporting.h"
#include "core/table_catalogue.h"
#include "platform/safefile/followed_read.h"
#include "platform/delphi/clock.h"
#include "platform/fileversion/file_version.h"
#include "platform/interaction/interaction.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"
#include "platform/process/process.h"
#include "platform/usersettings/user_settings.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using platform::MessageKind;

// Names are appended straight to the folder strings throughout, so ServerDir, InstallDir and
// PrivateDir must end with a separator.
constexpr const char* kUpdateProgram = "WSUPDATE.EXE";

void showError(const Core& core, platform::UserInteraction& ui, const std::string& text) {
  ShowLoggedMessage(core, ui, text, MessageKind::error, platform::Button::ok, 0, true, true);
}

std::string advice(const Core& core) { return ComposeSupportPersistText(core.settings); }

std::string copyFailedText(const Core& core, const std::string& name) {
  return "Unable to copy the updated file " + name + " from the " + "server to the client. " + advice(core) +
         " The " + "program will now terminate.";
}

// The entry of folder with that name whatever its case, or nullopt.
std::optional<std::string> findIn(const std::string& folder, std::string_view name) {
  auto found = platform::resolveCaseInsensitive(folder, name);
  // A folder that happens to bear the name counts as no file, so it is never taken as a source or
  // an existing target.
  if (found && platform::folderExists(*found)) return std::nullopt;
  return found;
}

// Where a copy of sourcePath goes in folder: over the file there of that
// name whatever its case, else under the source's own spelling.
std::string targetIn(const std::string& folder, const std::string& sourcePath) {
  // With "lookup.dbf" present, a source called "LOOKUP.DBF" goes over "lookup.dbf". Using the
  // source's spelling there would leave two files side by side on a case-sensitive file system.
  const std::string name = platform::fileNameOf(sourcePath);
  if (auto existing = findIn(folder, name)) return *existing;
  return folder + name;
}

using Day = std::tuple<int, int, int>;

// The local calendar day of the file's last change.
std::optional<Day> fileDay(const std::string& path) {
  // Only the day is kept, so changes at 00:05 and 23:55 of one day compare equal, while two
  // minutes across midnight do not. The year and month stay in the C library's offsets, which is
  // enough for comparing.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  const std::time_t t = st.st_mtime;
  if (!localtime_r(&t, &local)) return std::nullopt;
  return Day{local.tm_year, local.tm_mon, local.tm_mday};
}

// Takes an optional path so that a findIn result can be passed directly; a file not found and a
// size that can't be read both give nullopt.
std::optional<std::uintmax_t> fileSize(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  const auto size = fs::file_size(*path, ec);
  if (ec) return std::nullopt;
  return size;
}

// Dates on different days; a file without a date is not compared.
bool datedOtherDay(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // An unknown date means "not different" here, so a helper is not copied for that reason.
  // localSetNeedsCopy takes the opposite view and copies.
  if (!a || !b) return false;
  const auto da = fileDay(*a), db = fileDay(*b);
  return da && db && *da != *db;
}

bool runUpdateProgram(const std::string& program, const std::string& serverDir) {
  platform::SpawnOptions options;
  options.program = program;
  options.workingFolder = serverDir;
  return platform::spawnProcess(options).started();  // it goes on after we end
}

// Step 3: the running program is of another version than the server's.
void requireClientUpdate(const Core& core, platform::UserInteraction& ui) {
  // Nothing is returned because each branch ends alike: SyncClientProgramFiles reports failure
  // afterwards, whether the update program started, failed to start, was declined or was not
  // found.
  const std::string& server = core.folders.ServerDir;
  const auto program = platform::resolveProgram(server + kUpdateProgram, {});
  if (!program) {
    showError(core, ui,
              "A program update has been performed since this client workstation was last used. Execute the "
              "WSUPDATE.EXE program from the server's WINKESTR directory to bring this workstation up to the "
              "current release level. This program will now terminate.");
    return;
  }
  const auto answer = ShowLoggedMessage(
      core, ui,
      "A program update has been performed since this client workstation was last used. You must execute the "
      "client update program to bring this workstation up to the current release level. Click the \"OK\" "
      "button to close this program and launch the client update program automatically.",
      MessageKind::warning, platform::kOkCancel, 0, true, true);
  if (answer == platform::ModalResult::ok) {
    if (!runUpdateProgram(*program, server)) {
      showError(core, ui,
                "Unable to automatically execute the WSUPDATE.EXE program from the server's WINKESTR directory. "
                "You must execute the update program manually. This program will now terminate.");
    }
    return;
  }
  ShowLoggedMessage(core, ui,
                    "You must execute the WSUPDATE.EXE program from the server's WINKESTR directory to bring this "
                    "workstation up to the current release level. This program will now terminate.",
                    MessageKind::warning, platform::Button::ok, 0, true, true);
}

// Reads the versions of the server's and the local file of that name; the
// failure messages of the version check when either cannot be read.
bool readBothVersions(const Core& core, platform::UserInteraction& ui, const std::string& name,
                      const std::string& serverPath, const std::string& localPath, platform::FileVersion& server,
                      platform::FileVersion& local) {
  // Both output versions are meaningful only when the result is true. The server's file is read
  // first, so if neither can be read the user hears of the server's alone.
  if (!GetFileVersion(serverPath, server)) {
    showError(core, ui,
              "Unable to check the file version of " + name + " on the server. " + advice(core) + " The program " +
                  "will now terminate.");
    return false;
  }
  if (!GetFileVersion(localPath, local)) {
    showError(core, ui,
              "Unable to check the file version of " + name + " in the local client directory.. " + advice(core) +
                  " The program will now terminate.");
    return false;
  }
  return true;
}

// Works from what the server holds: a library found only on the client is left alone. The first
// failure ends the run, and libraries copied before it stay.
bool syncLibraries(const Core& core, platform::UserInteraction& ui) {
  const std::string& server = core.folders.ServerDir;
  const std::string& install = core.folders.InstallDir;
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code forms keep a folder problem from throwing. The type test has its own code, so
  // an entry whose type can't be read is skipped without ending the loop through `ec`.
  for (fs::directory_iterator it(server, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (IsSyncedLibraryName(name)) names.push_back(name);
  }
  // Directory order is unspecified; sorting makes the order of copying, and so the file named in a
  // failure, repeatable.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string upper = common::UpperCase(name);
    const std::string serverPath = server + name;
    const auto local = findIn(install, name);
    // Versions are read only when both files exist; a library missing on the client is copied
    // without that check.
    bool copy = !local;
    if (local) {
      platform::FileVersion serverVersion, localVersion;
      if (!readBothVersions(core, ui, upper, serverPath, *local, serverVersion, localVersion)) return false;
      // Any difference counts, not just a newer server file, so a client that is ahead is taken
      // back to the server's version.
      copy = serverVersion != localVersion;
    }
    if (copy && !CopyFileKeepingDate(serverPath, local ? *local : install + name)) {
      showError(core, ui, copyFailedText(core, upper));
      return false;
    }
  }
  return true;
}

bool helperWanted(const Core& core, const ClientHelperFile& helper) {
  switch (helper.condition) {
    case ClientHelperFile::Condition::Always:
      return true;
    case ClientHelperFile::Condition::WhenOnServer:
      return findIn(core.folders.ServerDir, helper.name).has_value();
    case ClientHelperFile::Condition::WhenEligibility:
      return core.settings.EnableUB92Ansi270EligibilitySupport || core.settings.Enable1500Ansi270EligibilitySupport;
  }
  // Reached only by a condition value outside the three enumerators; such a helper is not wanted.
  return false;
}

// A file missing on the server is reported the same way as a copy that failed, and it stops the
// sync.
bool copyFromServer(const Core& core, platform::UserInteraction& ui, const char* name) {
  const auto source = findIn(core.folders.ServerDir, name);
  const std::string target = source ? targetIn(core.folders.InstallDir, *source) : core.folders.InstallDir + name;
  if (source && CopyFileKeepingDate(*source, target)) return true;
  showError(core, ui, copyFailedText(core, name));
  return false;
}

bool syncHelpers(const Core& core, platform::UserInteraction& ui) {
  const std::string& server = core.folders.ServerDir;
  const std::string& install = core.folders.InstallDir;
  for (const ClientHelperFile& helper : ClientHelperFiles()) {
    if (!helperWanted(core, helper)) continue;
    const auto local = findIn(install, helper.name);
    // Helpers are judged by day, not by version. A helper present on the client but absent from
    // the server is kept, since there is no second date to compare.
    bool copy = !local || datedOtherDay(findIn(server, helper.name), local);
    if (helper.companion) {
      const auto localCompanion = findIn(install, helper.companion);
      // A helper and its companion are refreshed as a pair: if only FMTDEF60.DAT is missing or
      // dated another day, XLATE37U is copied again with it.
      copy = copy || !localCompanion || datedOtherDay(findIn(server, helper.companion), localCompanion);
    }
    if (!copy) continue;
    if (!copyFromServer(core, ui, helper.name)) return false;
    if (helper.companion && !copyFromServer(core, ui, helper.companion)) return false;
  }
  return true;
}

// The swap journal of a set: beside its local table.
std::string localSetJournal(const Core& core, const LocalTableSet& set) {
  // The path comes from the first file of the set, so the copying and the recovery find the same
  // journal. Reordering a set's files would change where it is looked for.
  return platform::FileSetSwapJournalPath(targetIn(core.folders.PrivateDir, set.files.front()));
}

bool localSetNeedsCopy(const Core& core, const LocalTableSet& set) {
  // A copy that stopped half-way is finished (or undone) first: its table
  // and index are then both new or both old, which the comparison below
  // can judge by the table alone.
  try {
    // A swap still in progress, or one that can't be finished, leaves the local files in doubt, so
    // a copy is asked for without comparing them.
    if (platform::FinishFileSetSwap(localSetJournal(core, set)) == platform::SwapRecovery::InProgress) return true;
  } catch (const platform::FileSetSwapError&) {
    return true;
  }
  const std::string& data = core.folders.DataDir;
  const std::string& local = core.folders.PrivateDir;
  // One missing file is enough to copy the whole set, as an index is of no use without its own
  // table.
  for (const char* file : set.files)
    if (!findIn(local, file)) return true;
  const auto dataDbf = findIn(data, set.files.front());
  const auto localDbf = findIn(local, set.files.front());
  const auto dataDay = dataDbf ? fileDay(*dataDbf) : std::nullopt;
  const auto localDay = localDbf ? fileDay(*localDbf) : std::nullopt;
  // A missing file or unreadable date counts as different, so doubt leads to a copy.
  if (!dataDay || !localDay || *dataDay != *localDay) return true;
  const auto dataSize = fileSize(findIn(data, set.sizeCompared));
  const auto localSize = fileSize(findIn(local, set.sizeCompared));
  // The day comes from the table but the size from sizeCompared, which for EDIT is edit.dbt. With
  // equal days, a dbt of 8192 bytes on the server and 4096 here still causes a copy.
  return !dataSize || !localSize || *dataSize != *localSize;
}

// The files of the set are staged beside the local ones and swapped in as
// one set: a stop leaves the old set or, through the journal, the new one,
// never a new table with its old index.
bool copyLocalSet(const Core& core, const LocalTableSet& set) {
  // The error is not looked at here: if the folder can't be made, staging the first file fails and
  // reports it.
  std::error_code ec;
  fs::create_directories(core.folders.PrivateDir, ec);
  std::vector<platform::FileSwapEntry> entries;
  // Removes what has been staged so far and returns false, so a failing step can return its result
  // directly.
  auto dropStaged = [&] {
    for (const platform::FileSwapEntry& e : entries) ::unlink(e.staged.c_str());
    return false;
  };
  for (const char* file : set.files) {
    const auto source = findIn(core.folders.DataDir, file);
    // Staging in PrivateDir puts each temporary on the file system of its target, where it can be
    // renamed into place. A source that isn't found ends the copy before any local file is
    // touched.
    const auto staged = source ? StageFileKeepingDate(*source, core.folders.PrivateDir) : std::nullopt;
    if (!staged) return dropStaged();
    entries.push_back({*staged, targetIn(core.folders.PrivateDir, *source)});
  }
  try {
    platform::SwapFileSet(localSetJournal(core, set), entries, platform::StagedFiles::flushed);
  } catch (const platform::FileSetSwapError&) {
    // While a journal is pending, the staged files may be needed to finish the swap on the next
    // run, so they are removed only when none is left.
    if (!platform::FileSetSwapPending(localSetJournal(core, set))) dropStaged();
    return false;
  }
  return true;
}

}  // namespace

// Where the program runs from the server's own folder there is nothing to bring over, and both
// syncs succeed at once.
bool IsClientInstall(const Core& core) {
  return !platform::samePath(core.folders.ServerDir, core.folders.InstallDir);
}

bool IsSyncedLibraryName(std::string_view name) {
  const bool library =
      platform::endsWithIgnoringAsciiCase(name, ".SO") || platform::endsWithIgnoringAsciiCase(name, ".DLL");
  if (!library) return false;
  // The engine libraries are excluded by full name whatever the case: "c4dll.dll" is refused,
  // while another name ending in ".dll" is accepted.
  for (std::string_view engine : {"C4DLL.DLL", "C4DLL.SO", "LIBPLATFORM_ENGINE.SO"})
    if (platform::equalsIgnoringAsciiCase(name, engine)) return false;
  return true;
}

// Built once on first use, so the reference stays good for the rest of the run. A null second name
// means the helper has no companion.
const std::vector<ClientHelperFile>& ClientHelperFiles() {
  using C = ClientHelperFile::Condition;
  static const std::vector<ClientHelperFile> files{
      {"XLATE37U", "FMTDEF60.DAT", C::Always},   {"XLATE37H", "FMTDF301.DAT", C::Always},
      {"XLATE37I", nullptr, C::WhenOnServer},    {"ELGRPT71", nullptr, C::WhenEligibility},
      {"XLATE276", "RQDEF276.DAT", C::Always},   {"STARPT77", "STAIMP77.IMP", C::Always},
      {"ACKRPT97", nullptr, C::Always},          {"ADVRPT24", nullptr, C::Always},
      {"RUNPACK", nullptr, C::Always},           {"RPTVIEWR", nullptr, C::WhenOnServer},
      {"DIVIDE37", nullptr, C::WhenOnServer},
  };
  return files;
}

bool SyncClientProgramFiles(const Core& core, platform::UserInteraction& interaction) {
  if (core.settings.SkipSyncProgramExecutables || !IsClientInstall(core)) return true;
  const std::string name = platform::fileNameOf(core.programPath());
  const std::string serverPath = platform::resolvePath(core.folders.ServerDir + name);
  const std::string localPath = platform::resolvePath(core.folders.InstallDir + name);
  platform::FileVersion server, local;
  if (!readBothVersions(core, interaction, name, serverPath, localPath, server, local)) return false;
  // A program of another version ends the check before any library or helper is copied, so the
  // client's files are not partly renewed around it.
  if (server != local) {
    requireClientUpdate(core, interaction);
    return false;
  }
  return syncLibraries(core, interaction) && syncHelpers(core, interaction);
}

bool SyncClientProgramFiles() { return SyncClientProgramFiles(core(), platform::currentInteraction()); }

// In each set the table must come first, because its day is compared and the journal is named
// after it. The last member points to the setting that switches the set on.
const std::vector<LocalTableSet>& LocalTableSets() {
  static const std::vector<LocalTableSet> sets{
      {"EDIT", {"edit.dbf", "edit.mdx", "edit.dbt"}, "edit.dbt", &Settings::ClientLoadEditDatabaseLocal},
      {"LOOKUP", {"lookup.dbf", "lookup.mdx"}, "lookup.dbf", &Settings::ClientLoadLookupDatabaseLocal},
      {"ICD10", {"icd10.dbf", "icd10.mdx"}, "icd10.dbf", &Settings::ClientLoadIcd10DatabaseLocal},
  };
  return sets;
}

bool SyncClientLocalTables(const Core& core, platform::UserInteraction& interaction, bool force) {
  if (!IsClientInstall(core)) return true;
  for (const LocalTableSet& set : LocalTableSets()) {
    if (!(core.settings.*set.enabled)) continue;
    // `force` skips only the comparison; a set switched off in the settings is still passed over.
    if (!force && !localSetNeedsCopy(core, set)) continue;
    if (!copyLocalSet(core, set)) {
      showError(core, interaction,
                std::string("Unable to copy the ") + set.name + " database files from the server to the client. " +
                    advice(core) + " The " + "program will now terminate.");
      return false;
    }
  }
  return true;
}

bool SyncClientLocalTables(bool force) {
  return SyncClientLocalTables(core(), platform::currentInteraction(), force);
}

// The answer is also stored in the settings, so later code can read it there; a missing entry
// counts as false.
bool ReadAllowMultipleCopies(Core& core) {
  core.settings.AllowMultipleCopies = core.userStore().readBool("General", "AllowMultipleCopies", false);
  return core.settings.AllowMultipleCopies;
}

bool ReadAllowMultipleCopies() { return ReadAllowMultipleCopies(core()); }

bool WindowsXPSupportRule(const Settings& settings, const std::optional<OsVersion>& os,
                          platform::delphi::TDateTime today, int& daysLeft) {
  // -1 means there is nothing to warn about, and it also stands when the result is false; 0 or
  // more is the number of grace days left.
  daysLeft = -1;
  if (!os || !settings.ProgramNotApprovedForWindowsXP) return true;
  // NT versions above 5.1 pass whatever the date, for example 5.2 or 6.0. Version 5.1, older ones
  // and systems that are not NT go on to the date test.
  if (os->nt && (os->major > 5 || (os->major == 5 && os->minor > 1))) return true;
  const double supportEnd =
      platform::delphi::EncodeDate(kWindowsXPSupportEndYear, kWindowsXPSupportEndMonth, kWindowsXPSupportEndDay);
  const double deadline = supportEnd + settings.GracePeriodDaysWindowsXP;
  // The time of day is dropped so that the last day counts in full. With 30 grace days, the day
  // after support ends gives 29 left, the 30th gives 0, and the 31st is refused.
  const double day = std::floor(today);
  if (day > deadline) return false;
  if (day > supportEnd) daysLeft = static_cast<int>(deadline - day);
  return true;
}

bool CheckWindowsXPSupport(const Core& core, int& daysLeft) {
  // No Windows version to read here; this system is newer than XP.
  return WindowsXPSupportRule(core.settings, OsVersion{true, 6, 0}, platform::delphi::Date(), daysLeft);
}

bool CheckWindowsXPSupport(int& daysLeft) { return CheckWindowsXPSupport(core(), daysLeft); }

// Copies the source to a new temporary in `folder` and returns its path. From then on the caller
// owns the file and must rename it into place or remove it.
std::optional<std::string> StageFileKeepingDate(const std::string& source, const std::string& folder) {
  // Never waiting on a FIFO at the source's name; only a regular file is copied.
  platform::ReadResult refused;
  struct stat st{};
  const int in = platform::OpenRegularFollowingLinks(source, refused, st);
  if (in < 0) return std::nullopt;
  // Closes the source on every way out, including the early returns below.
  struct InCloser {
    int fd;
    ~InCloser() { ::close(fd); }
  } inCloser{in};
  // Written through the descriptor that made the temporary exclusively,
  // never reopened by name.
  platform::SafeTemporary made;
  if (!made.Create(platform::folderPath(folder) + "~KS.TMP")) return std::nullopt;
  const int out = made.fd();
  bool ok = out >= 0;
  if (ok) {
    ok = platform::CopyOpenFileInto(in, made);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Times are set last because writing the contents changes them. Without the source's date, a
    // copy made today of an older file would look different at the next check and be copied again.
    // The mask keeps the permission bits and drops the file type.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
  }
  if (!ok) return std::nullopt;  // the temporary goes with `made`
  // Up to this point `made` removes the file itself; Release ends that, and the caller takes over.
  return made.Release();
}

// The temporary is made in the target's own folder, so the rename stays on one file system and
// replaces the target in one step. A failed copy leaves the old target whole, and the temporary is
// removed.
bool CopyFileKeepingDate(const std::string& source, const std::string& target) {
  const auto temp = StageFileKeepingDate(source, platform::folderOf(target));
  if (!temp) return false;
  if (::rename(temp->c_str(), target.c_str()) == 0) return true;
  ::unlink(temp->c_str());
  return false;
}

}  // namespace core
