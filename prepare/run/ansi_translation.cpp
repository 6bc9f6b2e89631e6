/*
 * Runs the two outside steps that follow an ANSI prepare: the flat output file is replaced by its
 * translation and, when wanted, the result is split by payer. PerformAnsiTranslation builds one
 * Translation, whose Run calls Translate and then Split. The order matters, because both work on
 * the same output path and the split reads what the translation left there. Each step keeps its
 * program's exit code in code_, and the first one to return false sends Run to Fail, which reports
 * it and deletes the output and the split files.
 */
#include "prepare/run/ansi_translation.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/ansi_control_check.h"
#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/prepare_recovery_file.h"
#include "prepare/run/process_table.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::run {
namespace {

// Stands in code_ until the program call has returned, so a step that fails earlier, say because
// the output file is missing, is reported with Exit Code = 99.
constexpr std::uint32_t kNoProgramRan = 99;

// Compares the resolved paths as text without regard to ASCII case, then asks samePath about the
// paths as given. Translate relies on the answer to avoid copying a file onto itself and then
// deleting the only copy.
bool SameFile(const std::string& a, const std::string& b) {
  return platform::equalsIgnoringAsciiCase(platform::resolvePath(a), platform::resolvePath(b)) ||
         platform::samePath(a, b);
}

bool Exists(const std::string& path) { return platform::fileExists(platform::resolvePath(path)); }

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// The plain files of a folder, by name.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty set instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) names.insert(entry.path().filename().string());
  return names;
}

class Translation {
 public:
  Translation(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
              common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info, PrepareRecoveryFile* marker)
      : core_(core),
        family_(family),
        s_(core.settings),
        messages_(messages),
        request_(request),
        info_(info),
        marker_(marker),
        output_(OutputFilePath(request)) {}

  // The payer files the split wrote (whole paths).
  const std::vector<std::string>& SplitFiles() const { return splitFiles_; }

  bool Run() {
    // Having nothing to translate counts as success, so the output file of another format is left
    // untouched.
    if (request_.OutputFormat != 'A' || request_.PreparedCount == 0) return true;
    // The command NATIVE, in any letter case, skips only the translation: the output file is taken
    // as it stands and can still be split below.
    if (!platform::equalsIgnoringAsciiCase(common::Trim(s_.*family_.translatorCommand), "NATIVE") && !Translate()) {
      messages_.Status("ANSI-837 File Generation Failed");
      Fail("Unable to generate the ANSI-837 format EMC file");
      return false;
    }
    // The split needs three consents: the general feature switch, the switch of this kind and the
    // choice made for this run.
    if (!(s_.Allow837PayerSplitFeature && s_.*family_.splitEnabled && info_.SplitByPayer)) return true;
    if (!Split()) {
      messages_.Status("ANSI-837 Split By Payer Operation Failed");
      Fail("Unable to split the ANSI-837 output file by payer");
      return false;
    }
    return true;
  }

 private:
  void Fail(const std::string& what) {
    messages_.Error(what + " (Exit Code = " + std::to_string(code_) + "). " + core::ComposeSupportPersistText(s_) +
                    kNothingPreparedTail);
    // Nothing half made stays where it could be sent: the claims stay CL.
    DeleteFileStep(output_);
    for (const std::string& file : splitFiles_) DeleteFileStep(file);
    // Emptied so that SplitFiles() does not hand the caller paths that have just been deleted.
    splitFiles_.clear();
  }

  bool Failed(const std::string& line) {
    messages_.Log(line);
    return false;
  }

  bool Translate() {
    messages_.Log("Performing ANSI translation ...");
    code_ = kNoProgramRan;
    const std::string install = core_.folders.InstallDir;
    const std::string input = install + common::kAnsiTranslatorInputName;
    const std::string translated = install + common::Trim(s_.*family_.translatorOutput);
    if (!Exists(output_)) return Failed("Unable to locate NSF output file.");
    // The copy has to be taken here, while the output path still holds the flat file. Its result
    // is not looked at, so a copy that fails does not stop the translation.
    if (s_.*family_.saveFlatFile) CopyFileReplacing(output_, request_.Head.ServerDir.Get() + family_.savedFlatFile);
    // When the paths differ the flat file is moved, not just copied: the output path stays empty
    // until the translated file arrives. If the copy fails, the original is still there and Fail
    // removes it.
    if (!SameFile(output_, input)) {
      if (!CopyFileReplacing(output_, input))
        return Failed("Unable to copy NSF output file to translator input file.");
      DeleteFileStep(output_);
    }
    // A result left by an earlier run would pass the Exists check after the program ends, even if
    // the translator had written nothing this time.
    DeleteFileStep(translated);
    // Must follow the copy above, since the check value is taken from the file at the input path.
    if (!WriteAnsiControlFile(core_, input)) return Failed("Unable to generate ANSI security file.");
    std::uint32_t code = 0;
    const bool ran = core::RunHiddenAndWait(core_, s_.*family_.translatorCommand, s_.MaxWaitAnsi2exe, code, install);
    // Stored before the test, so that the log line here and the message in Fail show the same
    // number.
    code_ = code;
    if (!ran || code != 0)
      return Failed("Unable to perform ANSI translation (Exit Code = " + std::to_string(code) + ").");
    if (!Exists(translated)) return Failed("Unable to locate translated output file.");
    bool copied = true;
    // If the translator already writes to the output path there is nothing to copy, and deleting
    // would lose the result. Otherwise the intermediate file goes whether or not the copy worked,
    // and a failed copy is reported through the return value after the clean-up.
    if (!SameFile(translated, output_)) {
      copied = CopyFileReplacing(translated, output_);
      if (!copied) messages_.Log("Unable to copy to final output filename.");
      DeleteFileStep(translated);
    }
    // When the input path is also the output path, it holds the finished file by now and has to
    // stay.
    if (!SameFile(input, output_)) DeleteFileStep(input);
    return copied;
  }

  bool Split() {
    messages_.Log("Splitting ANSI-837 output file by payer ...");
    code_ = kNoProgramRan;
    std::string folder;
    switch (PrepareSplitFolder(core_, family_, folder)) {
      case SplitFolderStatus::Invalid:
        return Failed(std::string(kInvalidSplitFolderText) + ".");
      case SplitFolderStatus::NotCreated:
        return Failed(std::string(kSplitFolderNotCreatedText) + ".");
      case SplitFolderStatus::Ready:
        break;
    }

    // Taken before the program starts, because the new files are recognised only by comparing the
    // folder's names before and after.
    const std::set<std::string> before = FilesIn(folder);
    // Recorded before the start, so the marker already knows the folder's earlier contents if the
    // run breaks off during the split. When this cannot be recorded, the split program is not
    // started.
    if (marker_ != nullptr && !marker_->RecordSplitStart(folder, {before.begin(), before.end()}))
      return Failed("Unable to record the ANSI-837 split-by-payer output folder.");
    std::uint32_t code = 0;
    const bool ran = core::RunHiddenAndWait(
        core_, SplitCommandLine(s_.*family_.splitProgram, platform::resolvePath(output_), folder, s_.*family_.splitOptions),
        s_.MaxWaitAnsi2exe, code, core_.folders.InstallDir);
    code_ = code;
    const std::set<std::string> after = FilesIn(folder);
    std::vector<std::string> added;
    // Needs both ranges sorted, which std::set guarantees. With A.TXT before and A.TXT, B.TXT and
    // C.TXT after, added becomes B.TXT and C.TXT. A file rewritten under its old name is in both
    // sets and does not count as added.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    if (marker_ != nullptr) marker_->RecordSplitFiles(folder, added);
    // Collected before the exit code is tested, so that Fail can also delete the files of a split
    // that stopped part way. The names are joined directly to folder, which must therefore end in
    // a separator.
    for (const std::string& name : added) splitFiles_.push_back(folder + name);
    if (!ran || code != 0)
      return Failed("Unable to split ANSI-837 output file by payer (Exit Code = " + std::to_string(code) + ").");
    return true;
  }

  core::Core& core_;
  const PrepareFamily& family_;
  const core::Settings& s_;
  PrepareMessageSink& messages_;
  common::TPrepareClaimsRequest& request_;
  const TLocalPrepareClaimsInfo& info_;
  PrepareRecoveryFile* marker_;
  std::string output_;
  std::uint32_t code_ = kNoProgramRan;
  std::vector<std::string> splitFiles_;
};

}  // namespace

SplitFolderStatus PrepareSplitFolder(const core::Core& core, const PrepareFamily& family, std::string& folder) {
  std::string program;
  int show = core::kShowHide;
  // The folder setting is parsed as the parameter of the program's own name.
  const std::string probe = Quoted(core.programPath()) + " " + Quoted(core.settings.*family.splitFolder);
  folder.clear();
  // A setting that cannot be parsed and one that comes out blank are both Invalid, so no attempt
  // is made to create a folder without a name.
  if (!core::ParseProgramCommand(core, probe, program, folder, show) || common::Trim(folder).empty())
    return SplitFolderStatus::Invalid;
  folder = platform::folderPath(platform::toSlashes(common::Trim(folder)));
  if (!platform::folderExists(folder) && !EnsureFolder(folder)) return SplitFolderStatus::NotCreated;
  return SplitFolderStatus::Ready;
}

std::string SplitCommandLine(const std::string& program, const std::string& outputFile, const std::string& folder,
                             const std::string& options) {
  // A blank in the file's path would split it in two.
  const std::string file = outputFile.find(' ') != std::string::npos ? Quoted(outputFile) : outputFile;
  // The folder is quoted in every case, the file only when it contains a blank, and the program
  // goes in as given. For example, SPLIT.EXE, C:/my out/x.dat, C:/pay/ and the option /q give:
  // SPLIT.EXE "C:/my out/x.dat" "C:/pay/" /q
  std::string command = program + " " + file + " " + Quoted(folder);
  const std::string trimmed = common::Trim(options);
  if (!trimmed.empty()) command += " " + trimmed;
  return command;
}

bool WriteAnsiControlFile(const core::Core& core, const std::string& inputFileName) {
  const std::string control = platform::resolvePath(core.folders.InstallDir + common::kAnsiControlFileName);
  // The old control file goes first, so a failure further down leaves none at all rather than one
  // with the check value of an earlier input.
  if (!DeleteFileStep(control)) return false;
  const auto value = common::AnsiControlCheckValueOf(platform::resolvePath(inputFileName));
  if (!value || !core::recordsets::FileStepAllowed()) return false;
  return platform::replaceFileAtomically(control, common::AnsiControlFileBytes(*value)).status ==
         platform::ProfileStatus::ok;
}

bool PerformAnsiTranslation(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                            common::TPrepareClaimsRequest& request, const TLocalPrepareClaimsInfo& info,
                            PrepareRecoveryFile* marker, std::vector<std::string>* splitFiles) {
  Translation translation(core, family, messages, request, info, marker);
  const bool ok = translation.Run();
  // Read after Run, and replaces whatever the caller's list held. It is empty after a failure and
  // when no split took place.
  if (splitFiles != nullptr) *splitFiles = translation.SplitFiles();
  return ok;
}

}  // namespace prepare::run
