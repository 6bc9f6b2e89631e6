/*
 * Puts an archived transmission file back into the server folder under its transmit name.
 * ReactivateTransmission asks the user, checks the names, the archive and the existing target in
 * that order, and only then lets UnpackArchivedFile write. The first two bytes of the archive
 * choose between zip extraction and the outside packer; either one fills a temporary file, which a
 * rename turns into the target. With the file in place the last-prepare keys are saved and an ANSI
 * file may be split by payer. A failed split does not undo the reactivation, it only changes the
 * closing message.
 */
#include "prepare/log/reactivation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/datacomm_file.h"
#include "core/program_command.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/safefile/followed_read.h"
#include "platform/zip/zip_archive.h"
#include "prepare/log/transmit_log_files.h"
#include "prepare/log/transmit_log_row.h"
#include "prepare/run/ansi_translation.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepared_claim_status.h"

namespace prepare::log {
namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

std::string SupportText(const core::Core& core) { return core::ComposeSupportContactText(core.settings); }

void Error(const std::string& text) { platform::currentInteraction().message(text, MessageKind::error); }

// The first two bytes; nullopt when they cannot be read.
// A FIFO or a device at the archive's name is never waited on.
std::optional<std::string> Signature(const std::string& path) {
  const platform::ReadResult head = platform::ReadHeadFollowingLinks(path, 2);
  // An archive of one byte ends here as unreadable, so neither the zip reader nor the packer is
  // started on it.
  if (!head.ok() || head.bytes.size() != 2) return std::nullopt;
  return head.bytes;
}

// The packer of the install folder (else the program folder's stand-in).
std::string PackerProgram(const core::Core& core) {
  const auto found = platform::resolveProgram("RUNPACK", {core.folders.InstallDir, core.programFolder()});
  return found ? *found : platform::folderPath(core.folders.InstallDir) + "RUNPACK";
}

bool UnpackToTemporary(const core::Core& core, const std::string& archive, const std::string& temporary) {
  const std::optional<std::string> signature = Signature(archive);
  if (!signature) return false;
  // Anything that does not start with PK goes to the packer, even plain text; the packer's exit
  // code is then the only judge of it.
  if (*signature == "PK") {
    const auto entries = platform::ListZipEntries(archive);
    // Only the first entry is unpacked and later ones are ignored. A zip that cannot be listed and
    // a zip without entries fail alike.
    if (!entries || entries->empty() || !core::recordsets::FileStepAllowed()) return false;
    std::string error;
    // The entry name only selects the data. The bytes go to the temporary file, so an entry
    // OTHER.DAT creates no file of that name.
    return platform::ExtractZipEntry(archive, entries->front(), temporary, &error);
  }
  if (!core::recordsets::FileStepAllowed()) return false;
  std::uint32_t code = 0;
  const bool ran = core::RunHiddenAndWait(core, {PackerProgram(core), "-E", archive, temporary},
                                          core.settings.MaxWaitRUNPACK, code, core.folders.InstallDir);
  // code starts at 0, so it proves success only together with ran.
  return ran && code == 0;
}

// The submitter of the run's LOB and payer asks for the split (the prepare
// set-up's search, with the default row tried whatever the LOB).
bool SubmitterSplitsByPayer(const run::PrepareFamily& family, const std::string& lob, const std::string& payer) {
  // The file is already back in the server folder when this runs, so a SUBMIT table that cannot be
  // read counts as no split instead of failing the reactivation.
  try {
    dbaccess::TCBTable submitters;
    submitters.DataBaseName = core::kMainDataBaseName;
    submitters.SetFileAlias("SUBMIT");
    submitters.OpenMode = dbaccess::TOpenMode::omReadOnly;
    submitters.Open();
    if (!submitters.IsOpen()) return false;
    submitters.SetTag("BY_TYLOBPY");
    // The first key that finds a row decides, even when that row says no. For LOB MCA and payer
    // 00430 without a row of its own, the row with LOB MCA and no payer answers.
    for (const std::string& key : core::DataCommSubmitterKeys(family.submitterType, lob, payer)) {
      if (!submitters.Seek(key)) continue;
      const bool split = common::Trim(submitters.FieldAsString("S_SPLT837")) == "Y";
      submitters.Close();
      return split;
    }
    submitters.Close();
  } catch (const std::exception&) {
  }
  return false;
}

// Splits the reactivated ANSI file when the settings and its submitter ask
// for it; the closing message's suffix when that failed.
std::string SplitSuffix(const core::Core& core, const run::PrepareFamily& family, const TransmitLogRow& row,
                        const std::string& target) {
  const core::Settings& s = core.settings;
  // The empty test must come first, as front() on an empty string is undefined. Format A050A1
  // passes and E stops here. family.splitEnabled is a pointer to member that picks the switch of
  // the run's own family.
  if (row.Format.empty() || row.Format.front() != 'A' || !s.Allow837PayerSplitFeature || !(s.*family.splitEnabled))
    return {};
  if (!SubmitterSplitsByPayer(family, row.Lob, row.PayerId)) return {};
  std::string folder, reason;
  switch (run::PrepareSplitFolder(core, family, folder)) {
    case run::SplitFolderStatus::Invalid:
      reason = run::kInvalidSplitFolderText;
      break;
    case run::SplitFolderStatus::NotCreated:
      reason = run::kSplitFolderNotCreatedText;
      break;
    case run::SplitFolderStatus::Ready:
      break;
  }
  std::uint32_t code = 0;
  // A folder problem has set reason, and the split program is then not started at all.
  if (reason.empty() &&
      core::RunHiddenAndWait(core, run::SplitCommandLine(s.*family.splitProgram, target, folder, s.*family.splitOptions),
                             s.MaxWaitAnsi2exe, code, core.folders.InstallDir) &&
      code == 0)
    return {};
  return " However, an error has occurred attempting to split the ANSI-837 file by payer " +
         (reason.empty() ? "(Exit Code = " + std::to_string(code) + ")" : "[" + reason + "]") + ".";
}

}  // namespace

bool UnpackArchivedFile(const core::Core& core, const std::string& archive, const std::string& target) {
  // The temporary file lies in the target's own folder so that the rename stays within one file
  // system and replaces the target in one step.
  const std::optional<std::string> temporary =
      platform::createTempFile(platform::folderOf(target), "REACT", ".TMP");
  if (!temporary) return false;
  // The order matters: the target is touched only by the rename, and the rename is reached only
  // after a whole unpack.
  bool done = UnpackToTemporary(core, archive, *temporary) && core::recordsets::FileStepAllowed() &&
              std::rename(temporary->c_str(), target.c_str()) == 0;
  if (!done) {
    // The error code overload keeps a failed clean-up from throwing; the caller still gets false.
    std::error_code ec;
    std::filesystem::remove(*temporary, ec);
  }
  return done;
}

void ReactivateTransmission(core::Core& core, bool institutional, const TransmitLogRow& row) {
  platform::UserInteraction& ui = platform::currentInteraction();
  if (ui.confirm("Ready to reactivate the selected EMC file [" + row.FileName + "] for retransmission?",
                 MessageKind::confirmation, platform::kOkCancel, Button::ok) != ModalResult::ok)
    return;
  // Names from the table must stay inside their folders.
  for (const std::string* name : {&row.FileName, &row.XmitFile}) {
    // Both names are checked before either becomes part of a path: FileName leads to the archive,
    // XmitFile to the target. The first bad one is named in the message.
    if (platform::isPlainFileName(*name)) continue;
    Error("Unable to reactivate the archived EMC file: the transmission log names the file [" + *name +
          "], which is not a plain file name. " + SupportText(core));
    return;
  }
  const std::string archive = TransmitLogArchivePath(core, institutional, row.FileName);
  if (!platform::fileExists(archive)) {
    Error("Unable to locate the archived EMC file \"" + archive + "\"." + SupportText(core));
    return;
  }
  const std::string target = platform::resolvePath(platform::folderPath(core.folders.ServerDir) + row.XmitFile);
  // The question comes up only when the target exists. No is the default button, and any answer
  // but yes leaves the existing file alone.
  if (platform::fileExists(target) &&
      ui.confirm("The EMC file [" + row.XmitFile +
                     "] already exists in the server folder and may not have been transmitted yet. Replace it "
                     "with the archived file?",
                 MessageKind::warning, platform::kYesNo, Button::no) != ModalResult::yes)
    return;
  if (!UnpackArchivedFile(core, archive, target)) {
    Error("Unable to reactivate the archived EMC file. " + SupportText(core));
    return;
  }
  const run::PrepareFamily& family = run::PrepareFamilyOf(institutional);
  // A zero date leaves the last prepare date as it is.
  run::SaveLastPrepareInfo(core, family, row.Lob, row.PayerId, 0);
  // Runs after the rename because the split program reads the finished target.
  const std::string suffix = SplitSuffix(core, family, row, target);
  ui.message("The archived EMC file [" + row.XmitFile + "] has been reactivated and is ready for retransmission." +
                 suffix,
             suffix.empty() ? MessageKind::information : MessageKind::warning);
}

}  // namespace prepare::log
