/*
 * Drives the institutional and the professional claims menu with one controller; a constant record
 * per claim type supplies the rights, tables, texts and item names that differ. FormCreate turns
 * the settings into menu state and opens the shared tables, and the destructor closes them. A
 * click goes through ClickButton or ClickItem, often past a right check and a lock, and ends in a
 * host call that does the actual work. ViewMenuOpening has to run before a last-run report is
 * picked, because it finds the run date the report carries. busy_ keeps a guarded action from
 * starting inside another one.
 */
#include "menus/claim_menu_controller.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <utility>

#include "common/flag_scope.h"
#include "common/prepare_records.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "eligibility/medicare_hets.h"
#include "platform/interaction/interaction.h"
#include "platform/process/command_line.h"
#include "prepare/run/process_table.h"

namespace claims::operations::menus {

using platform::MessageKind;

namespace {

// Values are matched to the fields of ClaimMenuKind by position, so a new field needs a value at
// the same place in both records. The last two are menu item names that differ between the two
// menus only in letter case; the item map compares case exactly, so they can't be merged into one
// literal.
const ClaimMenuKind kInstitutional{
    true,
    "Institutional Claims Menu",
    core::kSharedBCClaim,
    core::kRightViewInstitutionalClaims,
    core::kRightEnterInstitutionalClaims,
    core::kRightDeleteInstitutionalClaims,
    core::kRightImportInstitutionalClaims,
    core::kRightProcessInstitutionalClaims,
    core::kRightPrepareInstitutionalClaims,
    "The claim status request queue is currently empty. Claim status may be requested from the Institutional "
    "Claim List form.",
    "BCCLMACT.LOG",
    "BCIMPPR",
    "BCELIGPR",
    "BCSTATPR",
    "/UB92_ONLY",
    "Inquirieswitherrors1",
    "RealtimeMedicareEligibilityDataHETS1",
};

const ClaimMenuKind kProfessional{
    false,
    "Professional Claims Menu",
    core::kSharedBSClaim,
    core::kRightViewProfessionalClaims,
    core::kRightEnterProfessionalClaims,
    core::kRightDeleteProfessionalClaims,
    core::kRightImportProfessionalClaims,
    core::kRightProcessProfessionalClaims,
    core::kRightPrepareProfessionalClaims,
    "The claim status request queue is currently empty. Claim status may be requested from the Professional "
    "Claim List form.",
    "BSCLMACT.LOG",
    "BSIMPPR",
    "BSELIGPR",
    "BSSTATPR",
    "/1500_ONLY",
    "InquiriesWithErrors1",
    "RealTimeMedicareEligibilityDataHETS1",
};

// The three lock texts stop after "Please " with the blank; each caller adds what to do, such as
// "perform this operation at a later time."
const char* const kImportLockText =
    "Another user is currently importing claims or performing some other activity that requires exclusive claim "
    "import control. Please ";
const char* const kStatusLockText =
    "Another user is currently preparing a claim status request file or performing some other activity that "
    "requires exclusive claim status request/response control. Please ";
const char* const kEligibilityLockText =
    "Another user is currently preparing an eligibility/benefit request file or performing some other activity "
    "that requires exclusive eligibility/benefit request/response control. Please ";

std::string upperCased(std::string text) {
  // std::toupper is undefined for negative values, which plain char can hold, hence unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Strips blanks and control characters, everything up to code 32, from both ends. Text made of
// nothing else ends with first equal to last and gives an empty string.
std::string trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

// Runs every step, also after one failed; the first failure goes on afterwards.
void runAll(std::initializer_list<std::function<void()>> steps) {
  std::exception_ptr first;
  for (const auto& step : steps) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

// The lock held for one scope: released on every way out.
class HeldLock {
 public:
  // Takes no lock itself: it is made only after AcquireLock returned zero or more, so a refused
  // lock is never released by its destructor.
  HeldLock(ClaimMenuHost& host, MenuLock lock) : host_(host), lock_(lock) {}
  ~HeldLock() { host_.ReleaseLock(lock_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  ClaimMenuHost& host_;
  MenuLock lock_;
};

// The window's own captions and hints, before the settings replace them.
std::map<std::string, MenuItemState> defaultItems(const ClaimMenuKind& kind) {
  // Items start visible and enabled, and later steps change what the settings or the data call
  // for. The cmd entries carry the hints and the lbl entries the captions, where & marks the
  // access key.
  std::map<std::string, MenuItemState> items;
  const auto add = [&items](const std::string& name, const char* caption, const char* hint = "") {
    items[name] = MenuItemState{true, true, caption, hint};
  };
  add("cmdImport", "", "Import claims from another program");
  add("cmdList", "", "Display a list of existing claims");
  add("cmdEntry", "", "Enter a new claim");
  add("cmdProcess", "", "Process claims automatically");
  add("cmdPrepare", "", "Prepare claims for transmission");
  add("lblImportClaims", "&Import Claims");
  add("lblListClaims", "&List Claims");
  add("lblEnterClaims", "E&nter Claims");
  add("lblProcessClaims", "P&rocess Claims");
  add("lblPrepareClaims", "Prep&are Claims");
  add("File1", "&File");
  add("Close1", "&Close");
  add("View1", "&View");
  add("LastClaimImportReport1", "&Last Claim Import Report");
  add("AcceptedClaims1", "&Accepted Claims");
  add("RejectedClaims1", "&Rejected Claims");
  add("LastEligibilityBenefitRequestReport1", "Last &Eligibility Benefit Request Report");
  add("RequestedInquiries1", "&Requested Inquiries");
  add(kind.inquiriesWithErrorsItem, "&Inquiries With Errors");
  add("LastClaimStatusRequestReport1", "Last Claim &Status Request Report");
  add("RequestedClaims1", "&Requested Claims");
  add("ClaimsWithErrors1", "&Claims With Errors");
  add("ClaimActivityLog1", "&Claim Activity Log");
  // Only the items of this claim type go into the map, so item() throws for a name that belongs to
  // the other menu alone.
  if (kind.institutional) {
    add("Attachments1", "&Attachments");
    add("NewHHPlanofCare1", "New HH Plan of Care");
    add("MaintainHHPlansofCare1", "Maintain HH Plans of Care");
    add("MedAttMenuDivider", "-");
    add("NewMedicalAttachment1", "New Medical Attachment");
    add("MaintainMedicalAttachments1", "Maintain Medical Attachments");
  } else {
    add("Roster1", "R&oster");
    add("NewRosterBilling1", "&New Roster Billing");
    add("MaintainRosterBillings1", "&Maintain Roster Billings");
  }
  add("HETS1", "&HETS");
  add(kind.hetsItem, "Real-Time &Medicare Eligibility Data (HETS)");
  add("Maintain1", "&Maintain");
  add("ReverseClaimImport1", "&Reverse Claim Import");
  add("TransmissionLog1", "&Transmission Log");
  add("AcknowledgmentFileLog1", "&Acknowledgment File Log");
  add("ReportManagerMenuSeparator", "-");
  add("LaunchReportManager1", "&Launch Report Manager");
  add("EligibilityRequestMenuSeparator", "-");
  add("MaintainEligibilityBenefitRequests1", "Maintain &Eligibility Benefit Requests");
  add("PrepareEligibilityBenefitRequestFile1", "Prepare Eligibility &Benefit Request File");
  add("EligibilityBenefitResponseLog1", "Eligibility Be&nefit Response Log");
  add("ClaimStatusMenuSeparator", "-");
  add("PrepareClaimStatusRequestFile1", "Prepare Claim &Status Request File");
  add("ClaimStatusResponseLog1", "&Claim Status Response Log");
  add("PurgeMenuSeparator", "-");
  add("PurgeClaimActivityLog1", "&Purge Claim Activity Log");
  return items;
}

}  // namespace

const ClaimMenuKind& InstitutionalClaimMenu() { return kInstitutional; }
const ClaimMenuKind& ProfessionalClaimMenu() { return kProfessional; }

// The names are keys into the item map and must match defaultItems letter for letter.
const char* ButtonName(MenuButton b) {
  switch (b) {
    case MenuButton::Import: return "cmdImport";
    case MenuButton::List: return "cmdList";
    case MenuButton::Entry: return "cmdEntry";
    case MenuButton::Process: return "cmdProcess";
    case MenuButton::Prepare: return "cmdPrepare";
  }
  return "";
}

const char* ButtonLabelName(MenuButton b) {
  switch (b) {
    case MenuButton::Import: return "lblImportClaims";
    case MenuButton::List: return "lblListClaims";
    case MenuButton::Entry: return "lblEnterClaims";
    case MenuButton::Process: return "lblProcessClaims";
    case MenuButton::Prepare: return "lblPrepareClaims";
  }
  return "";
}

// Gives the character after the first &, in upper case: "E&nter Claims" gives N. Without an &, or
// with one as the last character, the result is 0, which ShortcutKey never matches.
char AcceleratorOf(const std::string& caption) {
  const std::size_t at = caption.find('&');
  if (at == std::string::npos || at + 1 >= caption.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[at + 1])));
}

std::string ReportManagerParameters(std::string parameters, bool exclusiveSession, bool claimTypeSpecific,
                                    const char* claimTypeOption) {
  // Adds an option only if the parameters don't contain it yet, whatever their case, so
  // "/exclusive" in the settings isn't followed by a second one. The option itself must be upper
  // case, since only the parameters are converted. Trimming takes off the blank put in front when
  // the parameters were empty.
  const auto append = [&parameters](const std::string& option) {
    if (upperCased(parameters).find(option) == std::string::npos) parameters += " " + option;
    parameters = trimmed(parameters);
  };
  append(core::kReportManagerEditionSwitch);
  if (exclusiveSession) append("/EXCLUSIVE");
  if (claimTypeSpecific) append(claimTypeOption);
  return parameters;
}

// Fills the item map and calls nothing on the host; accelerators and settings come with
// FormCreate.
ClaimMenuController::ClaimMenuController(const ClaimMenuKind& kind, core::Core& core, platform::UserInteraction& ui,
                                         ClaimMenuHost& host)
    : kind_(kind), core_(core), ui_(ui), host_(host), items_(defaultItems(kind)) {}

// Closes just the slots this window opened, last one first. An exception leaving a destructor
// would end the program, so failures stop here.
ClaimMenuController::~ClaimMenuController() {
  for (auto it = openedSlots_.rbegin(); it != openedSlots_.rend(); ++it) {
    try {
      host_.CloseSharedTable(*it);
    } catch (...) {
      // The window is going; the next slot is closed all the same.
    }
  }
}

const MenuItemState& ClaimMenuController::item(const std::string& name) const {
  const auto it = items_.find(name);
  // find() instead of [], which would quietly add an empty item for a misspelt name.
  if (it == items_.end()) throw std::out_of_range("no claim menu item " + name);
  return it->second;
}

char ClaimMenuController::accelerator(MenuButton b) const {
  const auto it = accelerators_.find(b);
  return it == accelerators_.end() ? 0 : it->second;
}

void ClaimMenuController::setItem(const std::string& name, bool visible) { items_[name].visible = visible; }

void ClaimMenuController::FormCreate() {
  busy_ = false;
  reportShowing_ = false;
  const core::Settings& s = core_.settings;
  const bool inst = kind_.institutional;
  const bool eligibility = inst ? s.EnableUB92Ansi270EligibilitySupport : s.Enable1500Ansi270EligibilitySupport;

  if (inst) {
    setItem("Attachments1", s.EnableUB92PlanOfCare || s.EnableUB92MedicalAttachments);
    setItem("NewHHPlanofCare1", s.EnableUB92PlanOfCare);
    setItem("MaintainHHPlansofCare1", s.EnableUB92PlanOfCare);
    setItem("NewMedicalAttachment1", s.EnableUB92MedicalAttachments);
    setItem("MaintainMedicalAttachments1", s.EnableUB92MedicalAttachments);
    // The divider stands between the two groups, so it shows only when both do.
    setItem("MedAttMenuDivider", s.EnableUB92PlanOfCare && s.EnableUB92MedicalAttachments);
  } else {
    setItem("Roster1", s.Enable1500RosterBilling);
  }

  std::vector<std::uint8_t> slots{kind_.claimSlot};
  if (inst) {
    if (s.EnableUB92PlanOfCare) slots.push_back(core::kSharedBCPoc);
    if (s.EnableUB92MedicalAttachments) slots.push_back(core::kSharedBCMedAt);
    if (eligibility) slots.push_back(core::kSharedBCElgRq);
  } else if (eligibility) {
    slots.push_back(core::kSharedBSElgRq);
  }
  // Each slot is noted as soon as it opens, so if a later open throws, the destructor still closes
  // the earlier ones.
  for (const std::uint8_t slot : slots)
    if (host_.OpenSharedTable(slot)) openedSlots_.push_back(slot);
  host_.EndInterruptedImportRuns();

  setUpButtons();

  setItem("AcknowledgmentFileLog1", s.EnableAnsi997FileArchiveSupport || s.EnableAnsi824FileArchiveSupport);
  // The separator goes with its items, or the menu would keep a line with nothing under it.
  if (!eligibility) {
    for (const char* name : {"EligibilityRequestMenuSeparator", "MaintainEligibilityBenefitRequests1",
                             "PrepareEligibilityBenefitRequestFile1", "EligibilityBenefitResponseLog1",
                             "LastEligibilityBenefitRequestReport1"})
      setItem(name, false);
  }
  const bool production5010 = inst ? s.AllowUB92Ansi5010Production : s.Allow1500Ansi5010Production;
  const bool acknowledgments = s.EnableAnsi277ClaimAcknowledgmentSupport && production5010;
  // The response log serves claim status and acknowledgments alike. With status support off, it
  // and its separator stay only for acknowledgments; below, both on gives the joint caption,
  // acknowledgments alone their own, and status alone keeps the default.
  if (!s.EnableAnsi276ClaimStatusSupport) {
    setItem("PrepareClaimStatusRequestFile1", false);
    setItem("LastClaimStatusRequestReport1", false);
    setItem("ClaimStatusMenuSeparator", acknowledgments);
    setItem("ClaimStatusResponseLog1", acknowledgments);
  }
  // && in a caption shows as one ampersand instead of marking an access key.
  if (s.EnableAnsi276ClaimStatusSupport && acknowledgments)
    items_["ClaimStatusResponseLog1"].caption = "&Claim Status Response && Acknowledgment Log";
  else if (acknowledgments)
    items_["ClaimStatusResponseLog1"].caption = "&Claim Acknowledgment Log";

  const std::string caption = inst ? s.ReportManagerLaunchCaptionUB92 : s.ReportManagerLaunchCaption1500;
  items_["LaunchReportManager1"].caption = caption;
  const bool launch = inst ? s.EnableReportManagerLaunchUB92 : s.EnableReportManagerLaunch1500;
  std::string program, parameters;
  int show = 1;
  // Asks only whether the command can be resolved; program, parameters and show are thrown away
  // here and worked out again by launchReportManager. The setting and the caption are tested
  // first, so a switched-off launch never asks the host.
  const bool found = launch && !caption.empty() && host_.ParseProgramCommand(ReportManagerCommand(), program,
                                                                              parameters, show);
  setItem("LaunchReportManager1", found);
  setItem("ReportManagerMenuSeparator", found);

  // With the feature shown but support off, the submenu appears with its item greyed out.
  setItem("HETS1", s.ShowMedicareHETSFeature || s.EnableMedicareHETSSupport);
  items_[kind_.hetsItem].enabled = s.EnableMedicareHETSSupport;
}

void ClaimMenuController::setUpButtons() {
  const core::Settings& s = core_.settings;
  const bool inst = kind_.institutional;
  struct Setting {
    MenuButton button;
    const std::string& caption;
    const std::string& hint;
    bool enabled;
  };
  const Setting settings[] = {
      {MenuButton::Import, inst ? s.ImportCaption : s._1500ImportCaption, inst ? s.ImportHint : s._1500ImportHint,
       inst ? s.ImportEnabled : s._1500ImportEnabled},
      {MenuButton::List, inst ? s.ListCaption : s._1500ListCaption, inst ? s.ListHint : s._1500ListHint,
       inst ? s.ListEnabled : s._1500ListEnabled},
      {MenuButton::Entry, inst ? s.EntryCaption : s._1500EntryCaption, inst ? s.EntryHint : s._1500EntryHint,
       inst ? s.EntryEnabled : s._1500EntryEnabled},
      {MenuButton::Process, inst ? s.ProcessCaption : s._1500ProcessCaption,
       inst ? s.ProcessHint : s._1500ProcessHint, inst ? s.ProcessEnabled : s._1500ProcessEnabled},
      {MenuButton::Prepare, inst ? s.PrepareCaption : s._1500PrepareCaption,
       inst ? s.PrepareHint : s._1500PrepareHint, inst ? s.PrepareEnabled : s._1500PrepareEnabled},
  };
  for (const Setting& setting : settings) {
    items_[ButtonLabelName(setting.button)].caption = setting.caption;
    MenuItemState& button = items_[ButtonName(setting.button)];
    // An empty hint setting keeps the built-in hint, while an empty caption does replace the
    // default one and leaves the button without an access key.
    if (!setting.hint.empty()) button.hint = setting.hint;
    button.enabled = setting.enabled;
    accelerators_[setting.button] = AcceleratorOf(upperCased(setting.caption));
  }
}

// True reports the key as handled, also for a disabled button, which isn't clicked. If two
// captions share a letter, the first in the order below gets it, so Entry comes before List.
bool ClaimMenuController::ShortcutKey(bool alt, char key) {
  if (!alt || key == 0) return false;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  for (const MenuButton b :
       {MenuButton::Import, MenuButton::Entry, MenuButton::List, MenuButton::Process, MenuButton::Prepare}) {
    // Key 0 was turned away above, so a button without an access key can't match.
    if (accelerator(b) != upper) continue;
    if (item(ButtonName(b)).enabled) ClickButton(b);
    return true;
  }
  return false;
}

// A click that arrives while another action runs, for instance from the message loop of an open
// dialog, is dropped without a message. The flag is held by a scope object, so it clears on a
// return as well as on an exception.
template <class F>
void ClaimMenuController::guarded(F&& work) {
  if (busy_) return;
  const common::FlagScope busy(busy_);
  work();
}

// Shows the refusal itself, so callers only have to stop when it gives false.
bool ClaimMenuController::right(int index, const char* function) {
  if (core::HasSessionRight(core_, index)) return true;
  core::ShowNotAuthorizedMessage(function, ui_);
  return false;
}

// Listing asks for no right here, and Prepare leaves its check to prepareClaims. busy_ stays set
// until the host call returns, dialogs included.
void ClaimMenuController::ClickButton(MenuButton b) {
  guarded([this, b] {
    const core::Settings& s = core_.settings;
    switch (b) {
      case MenuButton::Import:
        if (right(kind_.importRight, "Import Claims")) host_.ImportClaims();
        return;
      case MenuButton::Entry:
        if (right(kind_.enterRight, "Enter Claims")) enterClaims();
        return;
      case MenuButton::List:
        host_.ShowClaimList();
        return;
      case MenuButton::Process:
        if (right(kind_.processRight, "Process Claims"))
          host_.ProcessClaims(s.InteractiveClaimProcessing, kind_.institutional
                                                                ? s.IncludeProcessErrorReportDetails
                                                                : s.IncludeProcessErrorReportDetails1500);
        return;
      case MenuButton::Prepare:
        prepareClaims();
        return;
    }
  });
}

void ClaimMenuController::enterClaims() {
  // A saved claim opens the next empty one at once, until one is cancelled.
  while (host_.EnterClaim() > 0) {
  }
}

void ClaimMenuController::prepareClaims() {
  prepare::run::TLocalPrepareClaimsInfo info;
  if (!right(kind_.prepareRight, "Claims Prepare")) return;
  // A negative result means the lock wasn't given; zero or more means it is held. The right is
  // checked first, so a user without it never takes the lock.
  if (host_.AcquireLock(MenuLock::ExclusiveAccess, true) < 0) {
    ui_.message("Claim preparation operations require exclusive access to the " + core_.settings.ProductName +
                    " system. Instruct all other users to exit this program before performing a claim prepare run.",
                MessageKind::error);
    return;
  }
  // Held from the setup through the run, so the exclusive access isn't given up between the two.
  HeldLock held(host_, MenuLock::ExclusiveAccess);
  common::TPrepareClaimsRequest request{};
  if (host_.RunPrepareSetup(request, info)) host_.ExecutePrepare(request, info);
}

// Dispatches by item name; a name that matches nothing does nothing. The early returns bypass
// guarded(), and a new item belongs there only if it may start while another action is running.
void ClaimMenuController::ClickItem(const std::string& name) {
  // Items that run even while another action runs.
  if (name == "Close1") return;  // the window closes itself after CloseQuery
  if (name == "ReverseClaimImport1") return reverseClaimImport();
  if (name == "TransmissionLog1") return host_.ShowTransmitLog();
  if (name == "PurgeClaimActivityLog1") return purgeActivityLog();
  if (name == "ClaimActivityLog1") return showActivityLog();
  // New roster billing tests no busy flag, nor does the roster list.
  if (name == "NewRosterBilling1") return newRoster();
  if (name == "MaintainRosterBillings1") return host_.ShowRosterList();

  guarded([&] {
    if (name == "AcknowledgmentFileLog1") {
      host_.ShowAcknowledgmentLog();
    } else if (name == "LaunchReportManager1") {
      launchReportManager();
    } else if (name == "MaintainEligibilityBenefitRequests1") {
      eligibilityList();
    } else if (name == "PrepareEligibilityBenefitRequestFile1") {
      eligibilityPrepare();
    } else if (name == "EligibilityBenefitResponseLog1") {
      host_.ShowEligibilityResponseLog();
    } else if (name == "PrepareClaimStatusRequestFile1") {
      claimStatusPrepare();
    } else if (name == "ClaimStatusResponseLog1") {
      host_.ShowClaimStatusResponseLog();
    } else if (name == "NewHHPlanofCare1") {
      if (right(kind_.enterRight, "Enter Plans of Care")) host_.EnterPlanOfCare();
    } else if (name == "MaintainHHPlansofCare1") {
      host_.ShowPlanOfCareList();
    } else if (name == "NewMedicalAttachment1") {
      if (right(kind_.enterRight, "Enter Institutional Medical Attachments")) newMedicalAttachment();
    } else if (name == "MaintainMedicalAttachments1") {
      host_.ShowMedicalAttachmentList();
    } else if (name == kind_.hetsItem) {
      hets();
    } else if (name == "AcceptedClaims1" || name == "RejectedClaims1") {
      lastRunReport(LastRunReportKind::Import, name == "RejectedClaims1");
    } else if (name == "RequestedClaims1" || name == "ClaimsWithErrors1") {
      lastRunReport(LastRunReportKind::ClaimStatus, name == "ClaimsWithErrors1");
    } else if (name == "RequestedInquiries1" || name == kind_.inquiriesWithErrorsItem) {
      // The branch lets in just two names, so anything but RequestedInquiries1 is this menu's
      // error item, whose spelling depends on the claim type.
      lastRunReport(LastRunReportKind::Eligibility, name != "RequestedInquiries1");
    }
  });
}

void ClaimMenuController::reverseClaimImport() {
  // The reversal marks the claims it takes back deleted: the Delete right first.
  if (!right(kind_.deleteRight, "Reverse Claim Import")) return;
  if (host_.AcquireLock(MenuLock::ClaimImport, true) < 0) {
    ui_.message(std::string(kImportLockText) + "perform this reversal operation at a later time.",
                MessageKind::error);
    return;
  }
  HeldLock held(host_, MenuLock::ClaimImport);
  host_.ReverseClaimImport();
}

void ClaimMenuController::eligibilityPrepare() {
  if (!right(kind_.viewRight, "Eligibility/Benefit Request")) return;
  if (host_.AcquireLock(MenuLock::Eligibility, true) < 0) {
    ui_.message(std::string(kEligibilityLockText) + "perform this operation at a later time.", MessageKind::error);
    return;
  }
  HeldLock held(host_, MenuLock::Eligibility);
  host_.RunEligibilityPrepare();
}

void ClaimMenuController::claimStatusPrepare() {
  if (!right(kind_.viewRight, "Claim Status Request")) return;
  // The empty queue is reported before the lock is asked for, so the user gets that answer even
  // while someone else holds the lock.
  if (host_.ClaimStatusQueueEmpty()) {
    ui_.message(kind_.emptyQueueText, MessageKind::information);
    return;
  }
  if (host_.AcquireLock(MenuLock::ClaimStatus, true) < 0) {
    ui_.message(std::string(kStatusLockText) + "perform this operation at a later time.", MessageKind::error);
    return;
  }
  HeldLock held(host_, MenuLock::ClaimStatus);
  host_.RunClaimStatusRequestPrepare();
}

// Joined without a separator, so InstallDir has to end with one.
std::string ClaimMenuController::activityLogPath() const { return core_.folders.InstallDir + kind_.activityLog; }

void ClaimMenuController::purgeActivityLog() {
  if (ui_.confirm("Ready to purge the claim activity log file?", MessageKind::confirmation, platform::kOkCancel,
                  platform::Button::ok) != platform::ModalResult::ok)
    return;
  const std::string path = activityLogPath();
  // With no log there yet, the purge ends without calling DeleteFile.
  if (host_.FileExists(path)) host_.DeleteFile(path);
}

void ClaimMenuController::showActivityLog() { host_.OpenDocument(activityLogPath()); }

// Only the bare program name, in any case, gets the install folder; a setting with a path or
// arguments is used as it stands. With an install folder of C:\My Claims\, rptviewr.exe becomes
// "C:\My Claims\rptviewr.exe", quotes included.
std::string ClaimMenuController::ReportManagerCommand() const {
  const core::Settings& s = core_.settings;
  std::string command = kind_.institutional ? s.ReportManagerLaunchPathUB92 : s.ReportManagerLaunchPath1500;
  if (upperCased(command) == "RPTVIEWR.EXE") {
    command = core_.folders.InstallDir + command;
    // The program is the first token: a folder with blanks stays one.
    if (command.find(' ') != std::string::npos) command = '"' + command + '"';
  }
  return command;
}

void ClaimMenuController::launchReportManager() {
  ProgramStart start;
  std::string parameters;
  // Parses again instead of relying on FormCreate, which kept nothing but the visibility. A
  // command that can't be resolved now ends the click without a message from here.
  if (!host_.ParseProgramCommand(ReportManagerCommand(), start.program, parameters, start.showCmd)) return;
  parameters = ReportManagerParameters(parameters, core_.modes.ExclusiveSession,
                                       core_.settings.ReportManagerClaimTypeSpecific, kind_.claimTypeOption);
  start.arguments = platform::splitCommandLine(parameters);
  start.workingFolder = core_.folders.ProgramDir;
  host_.StartProgram(start);
}

void ClaimMenuController::eligibilityList() {
  const core::Settings& s = core_.settings;
  // Another user's run holds the lock: the list opens without new responses.
  if (host_.AcquireLock(MenuLock::Eligibility, false) >= 0) {
    // The lock ends with this block, before the list opens, so it isn't held for as long as the
    // user looks at the list. The silent run, if set, is called before the archive is loaded.
    HeldLock held(host_, MenuLock::Eligibility);
    if (s.RunReportManagerSilentAnsi271)
      host_.RunSilentReportArchive(kind_.institutional ? s.ReportManagerLaunchPathUB92 : s.ReportManagerLaunchPath1500,
                                   s.SkipRunReportManagerSilentEmptyMailboxAnsi271);
    host_.LoadEligibilityResponseArchive();
  }
  host_.ShowEligibilityRequestList();
}

void ClaimMenuController::newMedicalAttachment() {
  const std::optional<int> type = host_.SelectMedicalAttachmentType();
  // Tests whether a type was chosen, not its value, so type 0 would go through as well.
  if (type) host_.EnterMedicalAttachment(*type);
}

void ClaimMenuController::hets() {
  // The sign-on comes first; the right is tested only once it has succeeded.
  if (!host_.SignOnUser()) return;
  if (!right(core::kRightRequestMedicareEligibility, "Request Medicare Eligibility Data (HETS)")) return;
  // One record lives through the whole loop, so each pass hands the entry what the pass before
  // left in it. The loop ends when the entry returns false or the response step returns true.
  eligibility::TMedicareHETSRequestInfo info;
  // In test mode the loop starts at the response step.
  if (core_.settings.EnableMedicareHETSTestMode && host_.ShowMedicareHETSResponse(info)) return;
  // A response the user wants to correct goes back to the entry, same record.
  while (host_.EnterMedicareHETSRequest(info)) {
    if (host_.ShowMedicareHETSResponse(info)) return;
  }
}

void ClaimMenuController::newRoster() {
  if (!right(kind_.enterRight, "Enter Roster Claims")) return;
  // 0 means there is no roster to go on with; otherwise the setting decides whether generating is
  // offered at all.
  const int roster = host_.EnterNewRoster();
  if (roster == 0 || !core_.settings.RosterGenerateAfterCreate) return;
  std::optional<std::string> status;
  // Set up before LockRoster is called, so UnlockRoster also runs when that call throws or gives
  // no status, and it has to accept that. The roster stays locked while the question is open and
  // the claims are generated.
  struct Unlock {
    ClaimMenuHost& host;
    ~Unlock() { host.UnlockRoster(); }
  } unlock{host_};
  status = host_.LockRoster(roster);
  if (!status) return;
  // Only CLN offers to generate. ERR and ERF just explain, and a status outside these three ends
  // without a word.
  if (*status == "CLN") {
    if (ui_.confirm("The roster has been saved. You may generate the claims for this roster now if desired. "
                    "Alternatively, you may generate the claims later from the Roster Billing List form. Do you want "
                    "to generate the claims now?",
                    MessageKind::confirmation, platform::kYesNo, platform::Button::yes) == platform::ModalResult::yes)
      host_.GenerateRosterClaims(roster);
  } else if (*status == "ERR") {
    ui_.message("The roster has been saved with non-fatal errors. You may access this roster for editing from the "
                "Roster Billing List form. It is recommended that all errors be corrected before generating claims "
                "for this roster.",
                MessageKind::warning);
  } else if (*status == "ERF") {
    ui_.message("The roster has been saved with fatal errors. You may access this roster for editing from the "
                "Roster Billing List form. All fatal errors must be corrected before claims can be generated for "
                "this roster.",
                MessageKind::warning);
  }
}

void ClaimMenuController::ViewMenuOpening() {
  // Enables an item if its work table could be probed and keeps the date for lastRunReport. When
  // nothing is found the old date stays, but the item is disabled.
  const auto probe = [this](const char* item, const char* database, const char* alias, const char* tag,
                            const char* dateField, TDateTime& date) {
    std::optional<TDateTime> found;
    try {
      found = host_.ProbeWorkTable({database, alias, tag, dateField});
    } catch (...) {
      found.reset();  // an unreadable table only disables its report
    }
    items_[item].enabled = found.has_value();
    if (found) date = *found;
  };
  probe("LastClaimImportReport1", core::kMainDataBaseName, kind_.importTable, "C_CLAIM", "DT_ENTERED",
        lastImportDate_);
  // An item hidden by the settings is left alone, so its table is never probed.
  if (item("LastEligibilityBenefitRequestReport1").visible)
    probe("LastEligibilityBenefitRequestReport1", "cdbPrivate", kind_.eligibilityTable, "ELIST", "REQDATE",
          lastEligibilityRequestDate_);
  if (item("LastClaimStatusRequestReport1").visible)
    probe("LastClaimStatusRequestReport1", "cdbPrivate", kind_.statusTable, "CLIST", "REQDATE",
          lastStatusRequestDate_);
  bool logExists = false;
  // A failing check counts as no log, so the menu still opens.
  try {
    logExists = host_.FileExists(activityLogPath());
  } catch (...) {
    logExists = false;
  }
  items_["ClaimActivityLog1"].enabled = logExists;
}

void ClaimMenuController::lastRunReport(LastRunReportKind kind, bool errors) {
  // reportShowing_ guards the report apart from busy_. The printer is checked before the lock is
  // taken, so a failed check doesn't keep other users out.
  if (reportShowing_ || !host_.CheckDefaultPrinter()) return;
  const core::Settings& s = core_.settings;
  const bool inst = kind_.institutional;
  LastRunReport report;
  report.kind = kind;
  report.errors = errors;
  MenuLock lock = MenuLock::ClaimImport;
  const char* refusal = kImportLockText;
  switch (kind) {
    case LastRunReportKind::Import:
      // The import report chooses its order: CLIST only when sorting is on
      // and the table has that tag.
      report.alias = kind_.importTable;
      report.tag = errors ? "" : "C_CLAIM";
      // The filter splits the work table in two: a row is either IMPORTED or .NOT.IMPORTED, so the
      // accepted and the rejected report together cover the table.
      report.filter = errors ? ".NOT.IMPORTED" : "IMPORTED";
      report.runDate = lastImportDate_;
      report.printerSetting = inst ? s.ImportReportPrinter : s.ImportReportPrinter1500;
      break;
    case LastRunReportKind::ClaimStatus:
    case LastRunReportKind::Eligibility: {
      const bool status = kind == LastRunReportKind::ClaimStatus;
      lock = status ? MenuLock::ClaimStatus : MenuLock::Eligibility;
      refusal = status ? kStatusLockText : kEligibilityLockText;
      report.alias = status ? kind_.statusTable : kind_.eligibilityTable;
      report.tag = status ? "CLIST" : "ELIST";
      report.filter = errors ? ".NOT.REQUESTED" : "REQUESTED";
      report.runDate = status ? lastStatusRequestDate_ : lastEligibilityRequestDate_;
      // The eligibility reports of both claim types print where the institutional ones do.
      report.printerSetting = status && !inst ? s.PrepareReportPrinter1500 : s.PrepareReportPrinter;
      break;
    }
  }
  if (host_.AcquireLock(lock, true) < 0) {
    ui_.message(std::string(refusal) + "try viewing this report at a later time.", MessageKind::error);
    return;
  }
  // Set only once the lock is held, so a refusal leaves the flag clear and the report can be tried
  // again.
  reportShowing_ = true;
  std::exception_ptr failure;
  try {
    host_.PreviewLastRunReport(report);
  } catch (...) {
    // The exception is kept instead of passed on, so that the flag and the lock are dealt with
    // first.
    failure = std::current_exception();
  }
  // The flag goes before the lock, each also when the other step fails.
  try {
    runAll({[this] { reportShowing_ = false; }, [this, lock] { host_.ReleaseLock(lock); }});
  } catch (...) {
    // A failed preview counts for more than a failed release: the later error is passed on only if
    // there was none before.
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace claims::operations::menus
