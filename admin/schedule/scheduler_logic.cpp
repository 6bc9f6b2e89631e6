/*
 * Holds the working copy of the schedule while it is edited and turns it back into the stored
 * form. The constructor fills one view per claim type from the live schedule, the settings and the
 * import folder; clicks change that view, and RefreshControlStates derives from it what is enabled
 * and visible. Apply takes the lists from Results and writes them with the modes and times into
 * the live schedule. Armed flags are the exception: Initiate and the refresh change them in the
 * live schedule at once. The constructor does not refresh, so its caller must do so before using
 * the control states.
 */
#include "admin/schedule/scheduler_logic.h"

#include <algorithm>
#include <utility>

#include "claims/operations/import/import_folder.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/file_helpers.h"
#include "core/program_command.h"
#include "core/scheduled/scheduled_runs.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "platform/delphi/format.h"
#include "platform/paths/paths.h"

namespace admin {
namespace {

constexpr std::size_t typeIndex(bool institutional) { return institutional ? 0 : 1; }

// The bars on both sides make it match whole names only: "AB" is not found in "|ABC|".
bool listed(const std::string& list, const std::string& name) {
  return list.find("|" + name + "|") != std::string::npos;
}

int radioOf(std::uint8_t mode) { return mode == 1 ? kRadioOneTime : mode == 2 ? kRadioDaily : kRadioNone; }

// "|" name "|" name ... "|", or empty when there is none.
std::string joinList(const std::vector<std::string>& names) {
  // Without this an empty selection would become "|", which load would not recognise as an empty
  // list.
  if (names.empty()) return {};
  std::string list = "|";
  for (const auto& n : names) list += n + "|";
  return list;
}

std::string importFolder(const std::string& serverDir, bool institutional) {
  const char* name = institutional ? "IMPUB92" : "IMP1500";
  // Takes the folder in whatever case it exists on disk. The fallback adds no separator, so
  // serverDir must already end in one.
  if (auto found = platform::resolveCaseInsensitive(serverDir, name)) return platform::folderPath(*found);
  return platform::folderPath(serverDir + name);
}

}  // namespace

SchedulerSources ProgramSchedulerSources(const core::Core& core) {
  SchedulerSources s;
  // The settings pointer and the lambdas below refer to `core` itself, so it must outlive these
  // sources and any SchedulerLogic built from them.
  s.settings = &core.settings;
  s.serverDir = core.folders.ServerDir;
  common::LoadInstitutionalLobInfoList(s.lobs[0]);
  common::LoadProfessionalLobInfoList(s.lobs[1], false);
  // Parses the command only to learn whether it is accepted; the program, parameters and show mode
  // are dropped.
  s.commandAccepted = [&core](const std::string& command) {
    std::string program, parameters;
    int show = core::kShowNormal;
    return core::ParseProgramCommand(core, command, program, parameters, show);
  };
  s.hasRight = [&core](int right) { return core::HasSessionRight(core, right); };
  return s;
}

SchedulerLogic::SchedulerLogic(ScheduleState& live, SchedulerSources sources)
    : live_(live), sources_(std::move(sources)) {
  // Reads the member, since the `sources` parameter has been moved from by now. Without a rights
  // function no right is granted.
  const auto right = [this](int r) { return sources_.hasRight && sources_.hasRight(r); };
  // In the order of ScheduledActivityIndex. Both transmission pages depend on the same right.
  pageVisible_ = {right(core::kRightImportInstitutionalClaims), right(core::kRightProcessInstitutionalClaims),
                  right(core::kRightAccessDataCommunications),  right(core::kRightImportProfessionalClaims),
                  right(core::kRightProcessProfessionalClaims), right(core::kRightAccessDataCommunications)};
  load(true);
  load(false);
}

bool SchedulerLogic::Armed(int activity) const { return live_.Activities[static_cast<std::size_t>(activity)].Armed; }

// Appends to the view's lists without clearing them, so it is meant to run once for each claim
// type. Without settings the import method is 0 and no launch slots are offered.
void SchedulerLogic::load(bool institutional) {
  auto& v = views_[typeIndex(institutional)];
  const TClaimTypeSchedule& stored = live_.claimType(institutional);
  const core::Settings* settings = sources_.settings;
  v.ImportMethod = settings ? (institutional ? settings->ClaimImportUB92Method : settings->ClaimImport1500Method) : 0;

  // 1. The import files.
  const std::string folder = importFolder(sources_.serverDir, institutional);
  if (v.ImportMethod == 0) {
    // Matching goes by FileOfListItem of the text, the same call that Results uses when it builds
    // the list to store.
    for (const auto& text : claims::operations::import::ListImportFiles(folder, 0)) {
      v.ImportFiles.push_back({text, listed(stored.ScheduledMapFiles,
                                            claims::operations::import::FileOfListItem(text))});
    }
  } else if (v.ImportMethod == 2) {
    // A stored name whose file has gone is still offered.
    std::vector<std::string> names;
    // Stored names come first and repeats are dropped below: stored A.DAT and B.DAT with A.DAT and
    // C.DAT in the folder give three items, the first two checked.
    for (const auto& n : core::SplitScheduledList(stored.ScheduledEmcFiles)) names.push_back(common::UpperCase(n));
    for (const auto& n : claims::operations::import::ListImportFiles(folder, 2)) names.push_back(n);
    for (const auto& n : names) {
      const bool seen = std::any_of(v.ImportFiles.begin(), v.ImportFiles.end(),
                                    [&](const SchedulerCheckItem& item) { return item.Text == n; });
      if (!seen) v.ImportFiles.push_back({n, listed(stored.ScheduledEmcFiles, n)});
    }
  }
  // Item numbers passed to ClickImportFile are positions in this sorted order.
  std::sort(v.ImportFiles.begin(), v.ImportFiles.end(),
            [](const SchedulerCheckItem& a, const SchedulerCheckItem& b) { return a.Text < b.Text; });

  // 2. The lines of business, "all" first.
  const bool all = stored.ScheduledLOBs.empty();
  v.Lobs.push_back({kAllLobsItem, all});
  for (const auto& lob : sources_.lobs[typeIndex(institutional)]) {
    // Results reads the code back as the text before the first blank, so a code must not contain
    // one. An empty stored list means all, and then each item starts checked.
    v.Lobs.push_back({platform::delphi::Format("%-3s - %s", lob.Code, lob.Name), all || listed(stored.ScheduledLOBs, lob.Code)});
  }

  // 3. The launch slots the claim type may use.
  const char letter = institutional ? 'U' : 'H';
  if (settings) {
    // Slots are numbered from 1, the array from 0.
    for (int slot = 1; slot <= core::kDataCommSlotCount; ++slot) {
      const core::DataCommSlot& s = settings->DataCommSlots[static_cast<std::size_t>(slot - 1)];
      // Usage 'A' is open to both claim types; otherwise the letter has to match this one.
      if (s.Caption.empty() || (s.Usage != 'A' && s.Usage != letter)) continue;
      if (!sources_.commandAccepted || !sources_.commandAccepted(s.Path)) continue;
      std::string text;
      core::StripAmpersands(core::TransmissionFunctionName(*settings, slot), text);
      // SelectedFunction is a position in the offered list, not a slot number. If only slots 2 and
      // 5 qualify and 5 is stored, it becomes 1. A stored slot that no longer qualifies selects
      // nothing here.
      if (slot == stored.TransmitFunctionIndex) v.SelectedFunction = static_cast<int>(v.Functions.size());
      v.Functions.push_back({text, slot});
    }
  }

  // The values.
  const auto& acts = live_.Activities;
  const auto& import = acts[static_cast<std::size_t>(ActivityIndex(institutional, kImportActivity))];
  const auto& process = acts[static_cast<std::size_t>(ActivityIndex(institutional, kProcessActivity))];
  const auto& transmit = acts[static_cast<std::size_t>(ActivityIndex(institutional, kTransmitActivity))];
  v.ImportRadio = radioOf(import.Mode);
  v.ImportTime = import.StartTime;
  v.ImportAndProcess = import.Option;
  v.ProcessRadio = radioOf(process.Mode);
  v.ProcessTime = process.StartTime;
  v.IncludeErrors = process.Option;
  v.TransmitRadio = radioOf(transmit.Mode);
  v.TransmitTime = transmit.StartTime;

  // 5. The file list shows only where the method has files.
  auto& st = states_[typeIndex(institutional)];
  st.ImportListVisible = v.ImportMethod == 0 || v.ImportMethod == 2;
  st.ImportListLabel = v.ImportMethod == 0 ? kMapListLabel : v.ImportMethod == 2 ? kEmcListLabel : "";
}

void SchedulerLogic::RefreshControlStates() {
  refresh(true);
  refresh(false);
}

// The order of the steps matters: step 1 may change the processing radio, step 2 disarms by the
// radios, and the notices in steps 3 to 5 show the armed flags that are left. It writes to the
// view and the live armed flags as well as to the control states.
void SchedulerLogic::refresh(bool institutional) {
  auto& v = views_[typeIndex(institutional)];
  auto& st = states_[typeIndex(institutional)];
  const auto activity = [&](ScheduledActivityKind kind) -> TScheduledActivity& {
    return live_.Activities[static_cast<std::size_t>(ActivityIndex(institutional, kind))];
  };

  // 1. Processing that the import arms.
  st.ProcessControlledByImport = v.ImportRadio != kRadioNone && v.ImportAndProcess;
  if (st.ProcessControlledByImport) {
    st.FirstProcessRadioCaption = kProcessControlledCaption;
    // The driver arms the processing run itself after a successful import, so it must not have a
    // schedule of its own. This also makes step 2 drop a pending one-time run.
    v.ProcessRadio = kRadioNone;
  } else {
    st.FirstProcessRadioCaption = kNoProcessCaption;
  }
  st.ProcessOneTimeEnabled = st.ProcessDailyEnabled = !st.ProcessControlledByImport;

  // 2. Only a one-time radio keeps its run armed.
  if (v.ImportRadio != kRadioOneTime) activity(kImportActivity).Armed = false;
  if (v.ProcessRadio != kRadioOneTime) activity(kProcessActivity).Armed = false;
  if (v.TransmitRadio != kRadioOneTime) activity(kTransmitActivity).Armed = false;

  // 3. Import.
  const bool importOn = v.ImportRadio != kRadioNone;
  st.ImportTimeEnabled = st.ImportOptionsEnabled = st.ImportAndProcessEnabled = importOn;
  st.ImportListEnabled = st.ImportListVisible && importOn;
  st.InitiateImportEnabled = v.ImportRadio == kRadioOneTime;
  st.ImportNoticeVisible = activity(kImportActivity).Armed || v.ImportRadio == kRadioDaily;

  // 4. Processing.
  st.ProcessTimeEnabled = v.ProcessRadio != kRadioNone;
  st.IncludeErrorsEnabled = st.LobListEnabled = st.ProcessControlledByImport || v.ProcessRadio != kRadioNone;
  st.InitiateProcessEnabled = v.ProcessRadio == kRadioOneTime;
  st.ProcessNoticeVisible = activity(kProcessActivity).Armed || v.ProcessRadio == kRadioDaily;

  // 5. Transmission.
  st.TransmitTimeEnabled = st.FunctionListEnabled = v.TransmitRadio != kRadioNone;
  // Switching transmission off forgets the chosen function, so it has to be picked again when
  // transmission is switched back on.
  if (!st.FunctionListEnabled) v.SelectedFunction = -1;
  const bool function = v.SelectedFunction >= 0;
  st.InitiateTransmitEnabled = v.TransmitRadio == kRadioOneTime && function;
  st.TransmitNoticeVisible = activity(kTransmitActivity).Armed || (v.TransmitRadio == kRadioDaily && function);

  // 6. Who may import but not process imports only.
  const auto right = [this](int r) { return sources_.hasRight && sources_.hasRight(r); };
  const bool importRight =
      right(institutional ? core::kRightImportInstitutionalClaims : core::kRightImportProfessionalClaims);
  const bool processRight =
      right(institutional ? core::kRightProcessInstitutionalClaims : core::kRightProcessProfessionalClaims);
  if (importRight && !processRight) {
    v.ImportAndProcess = false;
    st.ImportAndProcessEnabled = false;
  }
}

void SchedulerLogic::Initiate(int activity) {
  // The refresh that follows takes this back unless the activity's radio is one-time. The driver
  // also needs mode 1 in the live schedule, and a newly chosen radio gets there only through
  // Apply.
  live_.Activities[static_cast<std::size_t>(activity)].Armed = true;
  RefreshControlStates();
}

bool SchedulerLogic::ClickImportFile(bool institutional, int item) {
  auto& files = view(institutional).ImportFiles;
  // A click outside the list, such as item -1, changes nothing.
  if (item >= 0 && item < static_cast<int>(files.size())) {
    auto& f = files[static_cast<std::size_t>(item)];
    f.Checked = !f.Checked;
  }
  return false;
}

// Returns true where the look of other items can change as well: after a click on the "all" item,
// and after clearing a single line, which also clears "all".
bool SchedulerLogic::ClickLob(bool institutional, int item) {
  auto& lobs = view(institutional).Lobs;
  if (item < 0 || item >= static_cast<int>(lobs.size())) return false;
  auto& clicked = lobs[static_cast<std::size_t>(item)];
  if (item == 0) {
    if (clicked.Checked) {
      clicked.Checked = false;  // the others keep their checks
    } else {
      for (auto& l : lobs) l.Checked = true;
    }
    return true;
  }
  if (clicked.Checked) {
    clicked.Checked = false;
    lobs[0].Checked = false;
    return true;
  }
  // Checking the last open line does not check "all"; that item is set only by a click on itself.
  clicked.Checked = true;
  return false;
}

// `item` must be a valid position, as it is not checked here. With "all" checked, item 0 shows On
// and a checked item 3 shows OnGray.
CheckPicture SchedulerLogic::LobPicture(bool institutional, int item) const {
  const auto& lobs = view(institutional).Lobs;
  const bool checked = lobs[static_cast<std::size_t>(item)].Checked;
  if (!checked) return CheckPicture::Off;
  return LobTextGray(institutional, item) ? CheckPicture::OnGray : CheckPicture::On;
}

bool SchedulerLogic::LobTextGray(bool institutional, int item) const {
  const auto& lobs = view(institutional).Lobs;
  return item > 0 && !lobs.empty() && lobs[0].Checked;
}

// Gives the activity index of the first transmission that is switched on without a function: 2 for
// institutional, then 5 for professional, or -1 when neither lacks one.
int SchedulerLogic::FirstMissingTransmitFunction() const {
  for (bool institutional : {true, false}) {
    const auto& v = view(institutional);
    if (v.TransmitRadio != kRadioNone && v.SelectedFunction < 0) {
      return ActivityIndex(institutional, kTransmitActivity);
    }
  }
  return -1;
}

SchedulerResults SchedulerLogic::Results(bool institutional) const {
  const auto& v = view(institutional);
  SchedulerResults r;
  std::vector<std::string> files;
  for (const auto& f : v.ImportFiles) {
    if (f.Checked) files.push_back(claims::operations::import::FileOfListItem(f.Text));
  }
  // Only the list that belongs to the current import method is filled. The other stays empty, and
  // Apply stores it that way.
  if (v.ImportMethod == 0) r.MapFiles = joinList(files);
  if (v.ImportMethod == 2) r.EmcFiles = joinList(files);
  // With "all" checked the list is left empty, which is how load recognises that choice.
  if (!v.Lobs.empty() && !v.Lobs[0].Checked) {
    std::vector<std::string> codes;
    for (std::size_t i = 1; i < v.Lobs.size(); ++i) {
      if (!v.Lobs[i].Checked) continue;
      const std::string& text = v.Lobs[i].Text;
      // "AB  - Name" gives "AB": the padding that load added is cut off with the rest.
      codes.push_back(text.substr(0, text.find(' ')));
    }
    r.Lobs = joinList(codes);
  }
  if (v.SelectedFunction >= 0 && v.SelectedFunction < static_cast<int>(v.Functions.size())) {
    // Turns the list position back into the slot number that the schedule stores.
    r.TransmitFunction = v.Functions[static_cast<std::size_t>(v.SelectedFunction)].Slot;
  }
  return r;
}

// Changes the schedule in memory only; StoreScheduleState is what copies it to the settings. The
// dates come last because they depend on the start times just written.
void SchedulerLogic::Apply(TDateTime today, TDateTime now) {
  for (bool institutional : {true, false}) {
    const auto& v = view(institutional);
    const SchedulerResults r = Results(institutional);
    auto& import = live_.Activities[static_cast<std::size_t>(ActivityIndex(institutional, kImportActivity))];
    auto& process = live_.Activities[static_cast<std::size_t>(ActivityIndex(institutional, kProcessActivity))];
    auto& transmit = live_.Activities[static_cast<std::size_t>(ActivityIndex(institutional, kTransmitActivity))];
    import.Mode = static_cast<std::uint8_t>(v.ImportRadio);
    import.StartTime = platform::delphi::TimeOf(v.ImportTime);
    import.Option = v.ImportAndProcess;
    // The radio value is stored as the mode without translation, so the radio constants must equal
    // the mode numbers 0, 1 and 2.
    process.Mode = static_cast<std::uint8_t>(v.ProcessRadio);
    process.StartTime = platform::delphi::TimeOf(v.ProcessTime);
    process.Option = v.IncludeErrors;
    transmit.Mode = static_cast<std::uint8_t>(v.TransmitRadio);
    transmit.StartTime = platform::delphi::TimeOf(v.TransmitTime);

    auto& stored = live_.claimType(institutional);
    stored.ScheduledMapFiles = r.MapFiles;
    stored.ScheduledEmcFiles = r.EmcFiles;
    stored.ScheduledLOBs = r.Lobs;
    // A transmission that is switched off is stored with slot 0, meaning none.
    stored.TransmitFunctionIndex = transmit.Mode != 0 ? r.TransmitFunction : 0;
  }
  for (auto& a : live_.Activities) {
    // Set anew even for an activity that has run today. If a 19:00 run is moved to 21:00 at 20:00,
    // the date becomes yesterday and it runs again that evening; if the new time has already
    // passed, it waits until tomorrow.
    a.LastRunDate = InitialLastRunDate(a.StartTime, today, now);
    if (a.Mode != 1) a.Armed = false;
  }
}

}  // namespace admin
