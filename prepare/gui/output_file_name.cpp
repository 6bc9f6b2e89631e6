/*
 * Settles the name of the prepare output file. A site may have a library build it from the run's
 * folders, LOB, payer and time; otherwise the name so far is used. Whatever comes out is trimmed
 * and must be a plain file name, or the default takes its place.
 */
#include "prepare/gui/output_file_name.h"

#include <cstdint>
#include <cstring>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/paths/paths.h"
#include "prepare/gui/prepare_setup_kind.h"
#include "prepare/run/prepare_family.h"

namespace prepare::gui {
namespace {

using BuildFileNameExport = std::int32_t(common::TPrepareBuildFileNameRequest*);

void Log(core::Core& core, const PrepareSetupKind& kind, const std::string& text) {
  core::WriteActivityLog(core, kind.family.activityLog, text);
}

}  // namespace

// A failure here never stops the run: the early returns give back the current name untrimmed, and
// the caller trims and checks it.
std::string CustomOutputFileName(core::Core& core, const PrepareSetupKind& kind, const OutputFileNameRequest& in) {
  common::TPrepareBuildFileNameRequest r;
  // Clears the record before the fields are set, so the result name is blank unless the library
  // fills it.
  std::memset(&r, 0, sizeof r);
  r.Head.DataDir.Set(core.folders.DataDir);
  r.Head.ProgramDir.Set(core.programFolder());
  r.Head.ServerDir.Set(core.folders.ServerDir);
  r.Head.InstallDir.Set(core.folders.InstallDir);
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(core.CodeBaseSession);
  r.RunDateTime = in.now;
  r.Lob.Set(in.lob);
  r.PayerID.Set(in.payerID);
  r.ProposedFileName.Set(in.current);
  Log(core, kind, "");
  Log(core, kind, "Calling claim prepare output filename library routine");
  std::string result;
  try {
    std::string error;
    const std::string folder = in.programFolder.empty() ? core.programFolder() : in.programFolder;
    // The library must stay loaded while build is called, since the pointer leads into it; the
    // result is copied to a string before the block ends.
    platform::DynamicLibrary library =
        platform::DynamicLibrary::load(folder, kind.family.libraryName, kind.family.libraryFolder, error);
    if (!library.isLoaded()) {
      Log(core, kind, "Warning: Unable to build final output filename ... using default filename.");
      return in.current;
    }
    auto* build = library.function<BuildFileNameExport>("PrepareBuildFileName", error);
    if (build == nullptr) {
      Log(core, kind,
          "Warning: Unable to retrieve function address from claim prepare output filename library ... using "
          "default filename.");
      return in.current;
    }
    if (build(&r) != 0)
      Log(core, kind, "Warning: Unable to build custom output filename ... using default filename.");
    result = common::Trim(r.ResultFileName.Get());
  } catch (...) {
    Log(core, kind, "Warning: Exception attempting to build final output filename ... using default filename.");
    return in.current;
  }
  // A blank answer counts as no answer and keeps the current name.
  return result.empty() ? in.current : result;
}

std::string DefaultPrepareOutputFileName(const core::Core& core, const PrepareSetupKind& kind) {
  // The kind holds a pointer to the setting, so one function serves the different set-ups.
  const std::string name = common::Trim(core.settings.*kind.defaultOutputFile);
  return platform::isPlainFileName(name) ? name : std::string(kind.defaultOutputName);
}

std::string PrepareOutputFileName(core::Core& core, const PrepareSetupKind& kind, const OutputFileNameRequest& in) {
  const bool custom = core.settings.*kind.customFileName;
  std::string name = custom ? CustomOutputFileName(core, kind, in) : in.current;
  // Trimmed before the tests, so a name of blanks counts as empty and takes the default without a
  // warning.
  name = common::Trim(name);
  if (name.empty()) {
    name = DefaultPrepareOutputFileName(core, kind);
  } else if (!platform::isPlainFileName(name)) {
    Log(core, kind, "Warning: Output filename [" + name + "] is not a plain file name ... using default filename.");
    name = DefaultPrepareOutputFileName(core, kind);
  }
  // Logged after the fallbacks, so the log shows the name really used.
  if (custom) Log(core, kind, "Claim prepare output filename: " + name);
  return name;
}

}  // namespace prepare::gui
