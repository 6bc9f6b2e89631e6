/*
 * Creates, renames and deletes claim archives, each a folder under the root for its claim type,
 * and picks the texts and buttons the archive dialog shows. A command takes a name, turns it into
 * a path through the archive_names functions, changes the file system, then looks at the disk
 * again to decide whether it worked. A false result covers both a cancelled command, which is
 * silent, and a failure, most of which show an error first. No list of archives is held, so
 * Archives reads the folders anew at each call.
 */
#include "claims/operations/archives/archive_maintenance.h"

#include <filesystem>
#include <system_error>

#include "claims/operations/archives/archive_names.h"
#include "core/core_state.h"
#include "core/file_helpers.h"
#include "core/settings.h"
#include "core/table_catalogue.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace claims::operations::archives {

namespace {

namespace fs = std::filesystem;

// Starts with a space because it is appended to the sentence that New or Rename begins.
constexpr const char* kNameRuleTail =
    " Archive names must begin with an alphabetic character and may include only alphabetic characters, numeric "
    "characters, underscore characters and spaces.";

// Drops trailing slashes, so "/data/x/" becomes "/data/x". The size test keeps a lone "/" from
// turning into an empty path.
std::string Bare(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

// Buttons not set here stay hidden by the struct's defaults. allowNew counts only in open mode;
// maintain mode shows New whatever it says.
ArchiveDialogTexts ArchiveDialogTextsFor(bool institutional, bool openMode, bool allowNew) {
  const std::string word = institutional ? "Institutional" : "Professional";
  ArchiveDialogTexts t;
  if (openMode) {
    t.caption = "Open " + word + " Claim Archive";
    t.label = "Select the " + word + " claim archive to open:";
    t.cancelCaption = "&Cancel";
    t.openVisible = true;
    t.newVisible = allowNew;
  } else {
    t.caption = word + " Claim Archive Maintenance";
    t.label = "Select a " + word + " claim archive to maintain:";
    t.cancelCaption = "&Close";
    t.newVisible = t.renameVisible = t.deleteVisible = true;
  }
  return t;
}

ClaimArchiveMaintenance::ClaimArchiveMaintenance(const ArchiveServices& services, bool institutional,
                                                 ArchiveNamePrompt prompt)
    : services_(services), institutional_(institutional), prompt_(std::move(prompt)) {
  // The version is read when New asks for it, not at construction. The lambda holds this, so the
  // object must outlive any call and stay where it was built.
  programVersion = [this]() -> std::optional<platform::FileVersion> {
    platform::FileVersion v;
    if (!core::GetFileVersion(services_.core.programPath(), v)) return std::nullopt;
    return v;
  };
}

std::vector<std::string> ClaimArchiveMaintenance::Archives() const {
  return ListArchives(services_.core.folders.DataDir, institutional_);
}

void ClaimArchiveMaintenance::Error(const std::string& text) const {
  services_.ui.message(text, platform::MessageKind::error);
}

std::string ClaimArchiveMaintenance::Contact() const {
  return core::ComposeSupportContactText(services_.core.settings);
}

bool ClaimArchiveMaintenance::NewArchive() {
  constexpr const char* kPreset = "Enter New Archive Name Here";
  std::string typed = kPreset;
  if (!prompt_("Create New Claim Archive", "Enter name for new archive (no extension):", typed)) return false;
  const std::string name = TrimArchiveName(typed);
  // The preset has only letters and spaces and would pass the name check, so pressing OK on it
  // untouched must be caught here or it would become an archive.
  if (name.empty() || name == kPreset) return false;
  if (!IsValidArchiveName(name)) {
    Error(std::string("Unable to create the new archive.") + kNameRuleTail);
    return false;
  }
  const std::string& dataDir = services_.core.folders.DataDir;
  const std::string folder = Bare(ArchiveFolder(dataDir, institutional_, name));
  // ArchiveFolder matches existing folders without regard to case, so "smith" is refused when
  // "Smith" exists.
  if (platform::folderExists(folder)) {
    Error("Unable to create the new archive. The specified archive name already exists.");
    return false;
  }
  // Making the folder proves the name; the create routine makes it again.
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder's presence decides, not ec, which is left unread.
  if (!platform::folderExists(folder)) {
    Error("Unable to create the new archive. The specified archive name may not be a valid Windows directory name.");
    return false;
  }
  // Removing the trial folder now means a missing version below leaves no empty archive behind in
  // the list.
  fs::remove(folder, ec);

  TClaimArchiveDetails details;
  details.CreateDate = details.ModifyDate = platform::delphi::Date();
  // The member is public and may be set to an empty function, which would throw if called; that
  // case counts as no version.
  const auto version = programVersion ? programVersion() : std::nullopt;
  if (!version) {
    Error("Unable to retrieve internal program version number. The claim archive operation cannot continue. " +
          Contact());
    return false;
  }
  details.Version = platform::formatVersion(*version);
  return CreateClaimArchive(services_, institutional_, folder, details);
}

bool ClaimArchiveMaintenance::RenameArchive(const std::string& selected) {
  if (selected.empty()) return false;
  std::string typed = selected;
  if (!prompt_("Rename Claim Archive", "Enter new archive name (no extension):", typed)) return false;
  const std::string name = TrimArchiveName(typed);
  // The comparison is exact, so changing "Smith" to "smith" goes on as a real rename.
  if (name.empty() || name == selected) return false;
  if (!IsValidArchiveName(name)) {
    Error(std::string("Unable to rename the new archive.") + kNameRuleTail);
    return false;
  }
  const std::string& dataDir = services_.core.folders.DataDir;
  const std::string oldFolder = Bare(ArchiveFolder(dataDir, institutional_, selected));
  const std::string root = ArchiveRootFolder(dataDir, institutional_);
  // A change of case alone skips the lookup, since it would find the archive being renamed and
  // report it as a duplicate.
  if (!platform::equalsIgnoringAsciiCase(name, selected) &&
      platform::folderExists(Bare(ArchiveFolder(dataDir, institutional_, name)))) {
    Error("Unable to rename the archive. The specified archive name already exists.");
    return false;
  }
  std::error_code ec;
  // The target is joined from the root and the typed name. ArchiveFolder would give back the old
  // spelling when only the case changes.
  fs::rename(oldFolder, root + name, ec);
  if (ec || !platform::folderExists(root + name)) {
    Error("An error has occurred renaming the archive. The specified archive name may not be a valid Windows "
          "directory name. A rename involving only a case change may invoke this error on certain file systems.");
    return false;
  }
  return true;
}

bool ClaimArchiveMaintenance::DeleteArchive(const std::string& selected) {
  if (selected.empty()) return false;
  auto& ui = services_.ui;
  if (ui.confirm("Ready to delete the '" + selected + "' claim archive?", platform::MessageKind::confirmation,
                 platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return false;
  const std::string folder = Bare(ArchiveFolder(services_.core.folders.DataDir, institutional_, selected));
  // An archive already gone from the disk ends the command without a message, before the second
  // and sterner question.
  if (!platform::folderExists(folder)) return false;
  if (ui.confirm("Deleted claim archives cannot be restored. All archived claims in this file will be purged. Are "
                 "you sure you want to delete the selected claim archive?",
                 platform::MessageKind::warning, platform::kOkCancel, platform::Button::ok) !=
      platform::ModalResult::ok)
    return false;
  // Files go first because fs::remove takes a directory only when it is empty; anything left
  // inside makes the removal below fail and be reported.
  if (!core::DeleteFolderFiles(folder, "")) {
    Error("Unable to empty the archive directory. " + Contact());
    return false;
  }
  std::error_code ec;
  fs::remove(folder, ec);
  if (ec || platform::folderExists(folder)) {
    Error("An error has occurred deleting the archive directory. " + Contact());
    return false;
  }
  return true;
}

}  // namespace claims::operations::archives
