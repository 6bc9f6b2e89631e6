// What the claim activity scheduling dialog shows and decides, without the
// widgets: the lists it offers, the state of its controls, check toggling,
// the OK check, its results and how they are applied. Initiate arms, and
// leaving a one-time radio disarms, the live schedule at once, so a cancel
// does not undo either.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "admin/schedule/schedule_state.h"
#include "common/lob_lists.h"

namespace core {
class Core;
struct Settings;
}  // namespace core

namespace admin {

enum ScheduleRadio { kRadioNone = 0, kRadioOneTime = 1, kRadioDaily = 2 };
enum class CheckPicture { Off, On, OnGray };

inline constexpr const char* kAllLobsItem = "<< PROCESS ALL LOBS >>";
inline constexpr const char* kProcessControlledCaption = "Schedule controlled by claim import settings";
inline constexpr const char* kNoProcessCaption = "&No claim process scheduling";
inline constexpr const char* kMapListLabel = "Select one or more map files (print files) for import:";
inline constexpr const char* kEmcListLabel = "Select one or more EMC files for import:";
inline constexpr const char* kNoTransmitFunctionText =
    "You must select a Data Comm Claim Transmission Function or disable claim transmission scheduling.";

struct SchedulerCheckItem {
  std::string Text;
  bool Checked = false;
};

struct SchedulerFunctionItem {
  std::string Text;
  int Slot = 0;
};

// The values of one claim type's three pages.
struct SchedulerClaimTypeView {
  int ImportMethod = 0;  // read only: 0 map files, 1 intermediate file, 2 EMC files
  int ImportRadio = kRadioNone;
  TDateTime ImportTime = kDefaultScheduleStartTime;
  bool ImportAndProcess = false;
  std::vector<SchedulerCheckItem> ImportFiles;  // sorted

  int ProcessRadio = kRadioNone;
  TDateTime ProcessTime = kDefaultScheduleStartTime;
  bool IncludeErrors = false;
  std::vector<SchedulerCheckItem> Lobs;  // "<< PROCESS ALL LOBS >>" first

  int TransmitRadio = kRadioNone;
  TDateTime TransmitTime = kDefaultScheduleStartTime;
  std::vector<SchedulerFunctionItem> Functions;
  int SelectedFunction = -1;  // item index, -1 none
};

// Enabled and visible states, and the captions that change.
struct SchedulerClaimTypeStates {
  bool ImportListVisible = false;
  std::string ImportListLabel;
  bool ImportTimeEnabled = false;
  bool ImportOptionsEnabled = false;    // "Imp&ort claims only"
  bool ImportAndProcessEnabled = false; // "Impo&rt and process claims"
  bool ImportListEnabled = false;
  bool InitiateImportEnabled = false;
  bool ImportNoticeVisible = false;

  bool ProcessControlledByImport = false;
  std::string FirstProcessRadioCaption = kNoProcessCaption;
  bool ProcessOneTimeEnabled = true;
  bool ProcessDailyEnabled = true;
  bool ProcessTimeEnabled = false;
  bool IncludeErrorsEnabled = false;
  bool LobListEnabled = false;
  bool InitiateProcessEnabled = false;
  bool ProcessNoticeVisible = false;

  bool TransmitTimeEnabled = false;
  bool FunctionListEnabled = false;
  bool InitiateTransmitEnabled = false;
  bool TransmitNoticeVisible = false;
};

struct SchedulerResults {
  std::string MapFiles;
  std::string EmcFiles;
  std::string Lobs;
  int TransmitFunction = 0;
};

// Where the dialog's lists come from.
struct SchedulerSources {
  const core::Settings* settings = nullptr;  // import methods, launch slots, tab captions
  std::string serverDir;
  std::array<common::TSystemLOBInfoList, 2> lobs;  // institutional, professional
  // The command of a launch slot names a program that exists.
  std::function<bool(const std::string& command)> commandAccepted;
  std::function<bool(int right)> hasRight;
};
SchedulerSources ProgramSchedulerSources(const core::Core& core);

class SchedulerLogic {
 public:
  // Creation (the lists) and loading (the values of the live schedule).
  SchedulerLogic(ScheduleState& live, SchedulerSources sources);

  SchedulerClaimTypeView& view(bool institutional) { return views_[institutional ? 0 : 1]; }
  const SchedulerClaimTypeView& view(bool institutional) const { return views_[institutional ? 0 : 1]; }
  const SchedulerClaimTypeStates& states(bool institutional) const { return states_[institutional ? 0 : 1]; }
  // By activity index: hidden for a missing right.
  bool PageVisible(int activity) const { return pageVisible_[static_cast<std::size_t>(activity)]; }
  bool Armed(int activity) const;

  // EnableControlStatesOnly: may check radios, uncheck "Impo&rt and process
  // claims", drop a selection and disarm the live schedule.
  void RefreshControlStates();
  // The Initiate buttons: arm the live activity, then refresh.
  void Initiate(int activity);
  // A click on an item. True when the whole list needs repainting (the
  // line-of-business list), False when the one item does.
  bool ClickImportFile(bool institutional, int item);
  bool ClickLob(bool institutional, int item);
  CheckPicture LobPicture(bool institutional, int item) const;
  bool LobTextGray(bool institutional, int item) const;

  // The OK check: the transmission activity whose function is missing
  // (institutional first), or -1.
  int FirstMissingTransmitFunction() const;
  SchedulerResults Results(bool institutional) const;
  // Into the live schedule, after OK.
  void Apply(TDateTime today, TDateTime now);

 private:
  void load(bool institutional);
  void refresh(bool institutional);

  ScheduleState& live_;
  SchedulerSources sources_;
  std::array<SchedulerClaimTypeView, 2> views_;
  std::array<SchedulerClaimTypeStates, 2> states_;
  std::array<bool, kScheduledActivityCount> pageVisible_{};
};

}  // namespace admin
