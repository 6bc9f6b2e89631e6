/*
 * Builds, checks, packs and closes the folder that holds one claim archive on disk. Creation goes
 * from folder to details file to empty tables, and a failure at one step ends the work with an
 * error box. Two parallel lists per claim kind drive everything: the file list decides whether a
 * folder is complete and what gets removed, the table list decides what is copied and packed. The
 * engine session comes from the caller and is shared with the rest of the program, so the copying
 * code closes each handle it opens and clears the engine's error code before returning.
 */
#include "claims/operations/archives/arcutil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <unistd.h>

#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/maintenance/database_maintenance.h"
#include "core/settings.h"
#include "core/table_copy.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace claims::operations::archives {

namespace {

namespace fs = std::filesystem;
using platform::delphi::TDateTime;

// Keep in step with kTablesUB92: each of its 11 tables has a .DBF and an .MDX here, and BCCLAIM
// and BCCPYMNT also have a .DBT, which gives 11 * 2 + 2 = 24. A file missing from this list would
// be neither checked on open nor removed after a failed creation.
constexpr const char* kRequiredUB92[] = {
    "BCCLAIM.DBF",  "BCCLAIM.MDX",  "BCCLAIM.DBT",  "BCCCODES.DBF", "BCCCODES.MDX", "BCCPAYER.DBF",
    "BCCPAYER.MDX", "BCLINES.DBF",  "BCLINES.MDX",  "BCCPYMNT.DBF", "BCCPYMNT.MDX", "BCCPYMNT.DBT",
    "BCRSPNS.DBF",  "BCRSPNS.MDX",  "BCCOB.DBF",    "BCCOB.MDX",    "BCLINESC.DBF", "BCLINESC.MDX",
    "BCRECRN.DBF",  "BCRECRN.MDX",  "BCRECNM.DBF",  "BCRECNM.MDX",  "BCRECID.DBF",  "BCRECID.MDX"};
constexpr const char* kRequired1500[] = {
    "BSCLAIM.DBF",  "BSCLAIM.MDX",  "BSCLAIM.DBT",  "BSCPAYER.DBF", "BSCPAYER.MDX", "BSLINES.DBF",
    "BSLINES.MDX",  "BSLINESA.DBF", "BSLINESA.MDX", "BSATTACH.DBF", "BSATTACH.MDX", "BSATTCHD.DBF",
    "BSATTCHD.MDX", "BSCPYMNT.DBF", "BSCPYMNT.MDX", "BSCPYMNT.DBT", "BSRSPNS.DBF",  "BSRSPNS.MDX",
    "BSCOB.DBF",    "BSCOB.MDX",    "BSLINESC.DBF", "BSLINESC.MDX", "BSRECRN.DBF",  "BSRECRN.MDX",
    "BSRECNM.DBF",  "BSRECNM.MDX",  "BSRECID.DBF",  "BSRECID.MDX"};
// The header table must stay first: the table switch and the session take the front entry as the
// claim header and treat the others as its children.
constexpr const char* kTablesUB92[] = {"BCCLAIM", "BCCCODES", "BCCPAYER", "BCLINES", "BCCPYMNT", "BCRSPNS",
                                       "BCCOB",   "BCLINESC", "BCRECRN",  "BCRECNM", "BCRECID"};
constexpr const char* kTables1500[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH",
                                       "BSATTCHD", "BSCPYMNT", "BSRSPNS", "BSCOB",   "BSLINESC",
                                       "BSRECRN", "BSRECNM",  "BSRECID"};

// The folder without trailing separators, '\' as '/'.
std::string Bare(const std::string& folder) {
  // "arch\x\" becomes "arch/x", while a lone "/" stays as it is. A second pass changes nothing, so
  // routines that already hold a bare folder can pass it on to others that call this again.
  std::string f = platform::toSlashes(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

std::string InFolder(const std::string& bare, const char* name) { return platform::resolvePath(bare + "/" + name); }

std::string Contact(const ArchiveServices& s) { return core::ComposeSupportContactText(s.core.settings); }

void Error(const ArchiveServices& s, const std::string& text) {
  s.ui.message(text, platform::MessageKind::error);
}

std::string FormatDay(TDateTime d) {
  try {
    return platform::delphi::FormatDateTime("mm/dd/yyyy", d);
  } catch (...) {
    // This text has month 0 and day 0, which is no date, so ParseDay reads it back as 0 and the
    // details file still loads.
    return "00/00/0000";
  }
}

// "mm/dd/yyyy" (one-digit parts accepted); 0 when it is no date.
TDateTime ParseDay(const std::string& text) {
  int m = 0, d = 0, y = 0;
  char tail = 0;
  // The fourth conversion catches trailing text: "3/5/2024" fills three values and passes,
  // "3/5/2024x" fills four and gives 0.
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &m, &d, &y, &tail) != 3) return 0;
  return platform::delphi::TryEncodeDate(y, m, d).value_or(0);
}

std::string Upper(std::string s) {
  // Only a to z are changed, independent of the locale, which is enough for matching the three
  // names in the details file.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::span<const char* const> RequiredArchiveFiles(bool institutional) {
  if (institutional) return kRequiredUB92;
  return kRequired1500;
}

std::span<const char* const> ArchiveTableNames(bool institutional) {
  if (institutional) return kTablesUB92;
  return kTables1500;
}

bool WriteClaimArchiveDetails(const std::string& folder, const TClaimArchiveDetails& details) {
  const std::string bare = Bare(folder);
  const std::string target = InFolder(bare, kArchiveDetailsFileName);
  // A fresh temporary renamed over the file: a link at its name is
  // replaced, never written through.
  const std::string text = "CREATE_DATE=" + FormatDay(details.CreateDate) + "\r\n" +
                           "MODIFY_DATE=" + FormatDay(details.ModifyDate) + "\r\n" +
                           "VERSION=" + details.Version + "\r\n";
  return platform::WriteFileDurably(target, text);
}

// The details file holds three short lines.
constexpr std::size_t kDetailsCap = 64 * 1024;

bool ReadClaimArchiveDetails(const std::string& folder, TClaimArchiveDetails& details) {
  // Only the archive's own file: never through a link, never waiting on a FIFO.
  const platform::ReadResult read = platform::ReadRegularFile(InFolder(Bare(folder), kArchiveDetailsFileName), kDetailsCap);
  // Reading can fail before or after this point, but details is assigned only once all three
  // values are found, so a false result leaves the caller's record untouched.
  if (!read.ok()) return false;
  std::istringstream in(read.bytes);
  std::optional<std::string> created, modified, version;
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at '\n' only, so the '\r' of the "\r\n" endings written above would otherwise
    // stay in the value and make ParseDay see trailing text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Upper(line.substr(0, eq));
    // Everything after the first '=' is the value, further '=' included. An empty value still
    // counts as present: "VERSION=" gives an empty version, not a failure.
    std::string value = line.substr(eq + 1);
    // The first line of a name wins, as a lookup by name finds it.
    if (name == "CREATE_DATE" && !created) created = value;
    else if (name == "MODIFY_DATE" && !modified) modified = value;
    else if (name == "VERSION" && !version) version = value;
  }
  if (!created || !modified || !version) return false;
  details.CreateDate = ParseDay(*created);
  details.ModifyDate = ParseDay(*modified);
  details.Version = *version;
  return true;
}

bool RemoveClaimArchiveTableFiles(bool institutional, const std::string& folder) {
  const std::string bare = Bare(folder);
  bool allGone = true;
  for (const char* file : RequiredArchiveFiles(institutional)) {
    const std::string path = InFolder(bare, file);
    if (!platform::fileExists(path)) continue;
    // With an error code, remove does not throw, so one file that cannot be deleted doesn't stop
    // the rest. Success is judged by looking for the file again, not by the code.
    std::error_code ec;
    fs::remove(path, ec);
    if (platform::fileExists(path)) allGone = false;
  }
  return allGone;
}

namespace {

// The current table of that name: its own open, or, when the session has
// the file open already (the shared claim header is, while a claim list
// shows), a clone of that handle, which a second open of the file in the
// same session is refused.
DATA4 OpenCurrentTable(CODE4 code, const std::string& dataDir, const char* table) {
  const std::string path = dataDir + table + ".DBF";
  if (DATA4 own = d4open(code, path.c_str())) {
    // The table is of no use here without its index, so a handle whose index does not open is
    // closed again and the whole call fails.
    if (i4open(own, nullptr)) return own;
    d4close(own);
    return 0;
  }
  // The refused open leaves an error in the session that would make later engine calls fail, so it
  // is cleared before the lookup by alias.
  code4errorCode(code, 0);
  DATA4 open = code4data(code, table);
  // An alias alone proves nothing: during a table switch the archive's header answers to the
  // current header's name. Comparing the paths makes sure that the table cloned is the one in the
  // data folder.
  if (!open || !platform::samePath(d4fileName(open), platform::resolvePath(path))) return 0;
  return d4openClone(open);
}

}  // namespace

bool CreateEmptyClaimArchiveTables(const ArchiveServices& s, bool institutional, const std::string& folder) {
  const std::string bare = Bare(folder);
  const std::string dataDir = platform::folderPath(s.core.folders.DataDir);
  for (const char* table : ArchiveTableNames(institutional)) {
    // The copy takes the tags of the open index files: a table without its
    // index would give an archive nobody can seek in.
    DATA4 current = OpenCurrentTable(s.code, dataDir, table);
    if (!current) {
      code4errorCode(s.code, 0);
      return false;
    }
    const bool copied = core::CreateEmptyTableCopy(s.code, current, bare + "/" + table + ".DBF");
    // Own handle or clone, it belongs to this loop and is closed before the next table is opened,
    // whether or not the copy worked.
    d4close(current);
    code4errorCode(s.code, 0);
    // Copies made before the failure stay in the folder; CreateClaimArchive removes them.
    if (!copied) return false;
  }
  return true;
}

bool PackClaimArchiveTables(const ArchiveServices& s, bool institutional, const std::string& folder) {
  const std::string bare = Bare(folder);
  for (const char* table : ArchiveTableNames(institutional)) {
    // Stops at the first table that fails; the tables before it stay packed. The path has no
    // extension here, unlike in the copying above.
    if (!core::PackTableFile(s.core, s.code, bare + "/" + table)) return false;
    s.ui.processPendingMessages();
  }
  return true;
}

bool CreateClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                        const TClaimArchiveDetails& details) {
  const std::string bare = Bare(folder);
  // Refusing an existing folder keeps creation from writing empty tables over those of an archive
  // already there.
  if (platform::folderExists(bare)) {
    Error(s, "Unable to create the new archive directory. The specified archive directory already exists.");
    return false;
  }
  std::error_code ec;
  fs::create_directories(bare, ec);
  // The folder's presence decides, not the error code, which is only passed so that
  // create_directories does not throw.
  if (!platform::folderExists(bare)) {
    Error(s, "Unable to create the new archive directory. " + Contact(s));
    return false;
  }
  if (!WriteClaimArchiveDetails(bare, details)) {
    Error(s, "Unable to rebuild the claim archive details file ... cannot continue archive creation. " +
                 Contact(s));
    return false;
  }
  if (!CreateEmptyClaimArchiveTables(s, institutional, bare)) {
    // Clears away the tables copied before the failure. The details file is not in the list of
    // required files, so it is left in place.
    RemoveClaimArchiveTableFiles(institutional, bare);
    core::LogAndShowDatabaseError(
        s.core, s.ui, "Unable to create empty claim tables from the master set ... cannot continue archive creation.");
    return false;
  }
  return true;
}

bool OpenCheckClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                           TClaimArchiveDetails& details) {
  const std::string bare = Bare(folder);
  if (!platform::folderExists(bare)) {
    Error(s, "Unable to locate the specified archive directory. " + Contact(s));
    return false;
  }
  bool complete = platform::fileExists(bare + "/" + kArchiveDetailsFileName);
  // One missing file is enough to refuse the archive, for example BCCPYMNT.DBT with all the others
  // present. Checking this first means that the details are read only from a complete folder.
  for (const char* file : RequiredArchiveFiles(institutional))
    complete = complete && platform::fileExists(bare + "/" + file);
  if (!complete) {
    Error(s, "Required files are missing from the archive directory ... cannot continue open operation. " +
                 Contact(s));
    return false;
  }
  if (!ReadClaimArchiveDetails(bare, details)) {
    Error(s, "Unable to load the claim archive details ... cannot continue open operation. " + Contact(s));
    return false;
  }
  return true;
}

bool CloseClaimArchive(const ArchiveServices& s, bool institutional, const std::string& folder,
                       const TClaimArchiveDetails& details, bool pack) {
  const std::string bare = Bare(folder);
  // Packing comes first so that a failure returns before the details are written. The tables
  // should be closed by the caller beforehand, as the session does.
  if (pack && !PackClaimArchiveTables(s, institutional, bare)) {
    Error(s, "Unable to pack the claim archive tables ... cannot continue close operation. " + Contact(s));
    return false;
  }
  if (!WriteClaimArchiveDetails(bare, details)) {
    Error(s, "Unable to rebuild the claim archive details file ... cannot continue close operation. " +
                 Contact(s));
    return false;
  }
  return true;
}

}  // namespace claims::operations::archives
