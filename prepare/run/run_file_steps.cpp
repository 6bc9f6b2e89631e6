/*
 * Does the file work of a run, judging success by the result on disk.
 */
#include "prepare/run/run_file_steps.h"

#include <filesystem>
#include <system_error>

#include "common/prepare_records.h"
#include "core/recordsets/record_set_helpers.h"
#include "platform/paths/paths.h"
#include "platform/profile/profile.h"

namespace prepare::run {

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  // Asked before the source is read, so a refused step touches neither file.
  if (!core::recordsets::FileStepAllowed()) return false;
  std::string bytes;
  if (platform::readWholeFile(platform::resolvePath(from), bytes).status != platform::ProfileStatus::ok) return false;
  return platform::replaceFileAtomically(platform::resolvePath(to), bytes).status == platform::ProfileStatus::ok;
}

bool DeleteFileStep(const std::string& path) {
  const std::string resolved = platform::resolvePath(path);
  // A missing file succeeds without passing the injection point, so it does not count as a step.
  if (!platform::fileExists(resolved)) return true;
  if (!core::recordsets::FileStepAllowed()) return false;
  std::error_code ec;
  // The error code only keeps remove from throwing; the check that follows decides.
  std::filesystem::remove(resolved, ec);
  return !platform::fileExists(resolved);
}

bool EnsureFolder(const std::string& folder) {
  // Likewise unread: a folder that already exists is a success.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return platform::folderExists(folder);
}

std::string OutputFilePath(const common::TPrepareClaimsRequest& request) {
  return platform::toSlashes(request.Head.ServerDir.Get() + request.OutputFileName.Get());
}

void DeleteOutputFile(const common::TPrepareClaimsRequest& request) { DeleteFileStep(OutputFilePath(request)); }

}  // namespace prepare::run
