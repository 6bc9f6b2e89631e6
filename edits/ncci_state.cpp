/*
 * Holds the process's single loader state and the calls that start, hurry, stop and end the load.
 * Stop and priority requests do nothing while there is no Loader.
 */
#include "edits/ncci_state.h"

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/maintenance/client_sync.h"
#include "edits/ncci/ncci_loader.h"

namespace edits {

// Defined here because unique_ptr needs the complete loader class to delete it.
NcciLoaderState::NcciLoaderState() = default;
NcciLoaderState::~NcciLoaderState() = default;

NcciLoaderState& ncciLoader() {
  static NcciLoaderState state;
  return state;
}

void StartNcciLoader() {
  NcciLoaderState& s = ncciLoader();
  const core::Core& c = core::core();
  // Set here, not by the thread: an open before the thread runs must not
  // start a second loader on the same lists.
  s.NcciLoadStarted = true;
  TThreadNcciEditLoad::Setup setup;
  setup.DataDir = c.folders.DataDir;
  setup.PrivateDir = c.folders.PrivateDir;
  setup.ClientInstall = core::IsClientInstall(c);
  setup.Password = c.settings.NcciArchivePassword;
  // Zero or less keeps the default of Setup. The cast precedes the shift so that megabytes become
  // bytes in 64 bits: 2 gives 2097152.
  if (c.settings.NcciArchiveMaxMemberMB > 0)
    setup.MaxMemberSize = static_cast<std::uint64_t>(c.settings.NcciArchiveMaxMemberMB) << 20;
  setup.Log = [](std::string_view line) { core::WriteClaimActivityLog(line); };
  s.Loader = std::make_unique<TThreadNcciEditLoad>(std::move(setup), s);
  s.Loader->Start();
}

void RequestNcciLoaderStop() {
  NcciLoaderState& s = ncciLoader();
  if (s.Loader) s.Loader->Terminate();
}

void RaiseNcciLoaderPriority() {
  NcciLoaderState& s = ncciLoader();
  if (s.Loader) s.Loader->SetPriority(NcciLoaderPriority::AboveNormal);
}

void EndNcciLoader() {
  NcciLoaderState& s = ncciLoader();
  // The loader's destructor asks the thread to stop and joins it, so nothing writes to Data when
  // it is cleared below.
  s.Loader.reset();
  s.NcciDataLoaded = false;
  s.Data.Clear();
}

void ResetNcciLoaderState() {
  EndNcciLoader();
  NcciLoaderState& s = ncciLoader();
  s.NcciLoadStarted = false;
  s.NcciLoadFinished = false;
  s.LastError.clear();
  s.LastColumn1.clear();
  s.LastColumn2.clear();
}

}  // namespace edits
