/*
 * Carries the preferences from the settings into an editing buffer and back, and decides which
 * pages and controls the user gets. LoadPreferencesState fills the buffer and keeps original
 * values for later comparison, and ValidatePreferences reports the first problem in it.
 * ApplyStageDatesOnClose then rewrites the NPI rules inside the buffer, so it has to run before
 * ApplyPreferences copies the buffer to the settings. RestartNotices compares the updated settings
 * with the originals and therefore comes last. Arrays of two hold institutional values at index 0
 * and professional ones at index 1.
 */
#include "shell/configuration/preferences.h"

#include <charconv>
#include <filesystem>

#include "attachments/attachment_forms.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/professional/claim_entry_services.h"
#include "common/text_util.h"
#include "core/sharedtables/global_lists.h"
#include "eligibility/eligibility_forms.h"
#include "platform/delphi/clock.h"
#include "reference/parties/reference_services.h"
#include "shell/configuration/npi_stage_dates.h"
#include "shell/configuration/rule_checks.h"

namespace shell::configuration {

// ---- Pages ----

namespace {

// Any other usage code keeps the slot's sheet hidden, whatever the configuration flags say.
bool usable(char usage) { return usage == 'A' || usage == 'U' || usage == 'H'; }

// Slots are numbered from 1 for callers but stored from 0, so slot 1 is element 0. A number
// outside 1 to kDataCommSlotCount gives null, which each caller tests before reading. The pointer
// refers into s and is valid only as long as s is.
const core::DataCommSlot* slotOf(const core::Settings& s, int slot) {
  if (slot < 1 || slot > core::kDataCommSlotCount) return nullptr;
  return &s.DataCommSlots[static_cast<std::size_t>(slot - 1)];
}

}  // namespace

// A slot that is not configured appears only when the settings allow unused slots to be set up.
bool DataCommSheetShown(const core::Settings& s, int slot) {
  const auto* d = slotOf(s, slot);
  return d != nullptr && usable(d->Usage) && (s.DataCommAllowUnusedConfig || d->Configured);
}

// There are two ways to get an editable caption: the general permission, or a slot not yet
// configured while setting up unused slots is allowed. Once a slot is configured, only the general
// permission counts.
bool DataCommCaptionEditable(const core::Settings& s, int slot) {
  const auto* d = slotOf(s, slot);
  return d != nullptr && (s.DataCommAllowCaptionChange || (s.DataCommAllowUnusedConfig && !d->Configured));
}

// Follows the caption rule with its own permission, so a path can be locked while the caption is
// open, and the reverse.
bool DataCommPathEditable(const core::Settings& s, int slot) {
  const auto* d = slotOf(s, slot);
  return d != nullptr && (s.DataCommAllowPathChange || (s.DataCommAllowUnusedConfig && !d->Configured));
}

// Page numbers not listed here stay hidden, so a new page needs its own case before it can appear.
bool PreferencesPageShown(int page, const core::Settings& s, bool systemPagesRevealed) {
  switch (page) {
    case kPageGeneral:
    case kPageClaimImport:
    case kPagePrinting:
    case kPageMisc:
      return true;
    case kPageClaimList:
      return s.PermitClaimListColumnConfig;
    case kPageDataComm: {
      // Without any of the three permissions nothing on the page could be edited, so it is hidden
      // even when usable slots exist.
      if (!s.DataCommAllowCaptionChange && !s.DataCommAllowPathChange && !s.DataCommAllowUnusedConfig) return false;
      // Counts from 1 because DataCommSheetShown takes slot numbers, not array positions. One
      // visible sheet is enough to show the page.
      for (int n = 1; n <= core::kDataCommSlotCount; ++n) {
        if (DataCommSheetShown(s, n)) return true;
      }
      return false;
    }
    case kPageAnsi835:
      return s.PermitAnsi835Config;
    case kPageSystem:
    case kPageSystem2:
    case kPageSystem3:
      // Depends on the state of the dialog and not on a setting, so the caller has to pass whether
      // the pages were revealed.
      return systemPagesRevealed;
    case kPageSuperUser:
      return s.IsSuperUser;
    default:
      return false;
  }
}

// Pages without their own case, such as the system pages, share context 49.
int PreferencesHelpContext(int page) {
  switch (page) {
    case kPageGeneral:
      return 14;
    case kPageClaimList:
      return 53;
    case kPageClaimImport:
      return 44;
    case kPagePrinting:
      return 45;
    case kPageDataComm:
      return 46;
    case kPageMisc:
      return 48;
    default:
      return 49;
  }
}

// ---- General page ----

const std::array<GeneralOption, kGeneralOptionCount>& GeneralOptions() {
  using S = core::Settings;
  // The position of a row is its identity: state.general uses the same index, and so do the option
  // constants below the table. Inserting or moving a row means adjusting those constants. The
  // table is built once and lives until the program ends, so callers may keep the reference.
  static const std::array<GeneralOption, kGeneralOptionCount> table = {{
      {"chkWarnScheduledOnClose", "Warn on close when deferred claims tasks are scheduled", &S::WarnScheduledOnClose},
      {"chkAutoTabInForms", "Automatically tab at maximum field length during data entry", &S::AutoTabInForms},
      {"chkShowClaimFormHints", "Show descriptive field hints on claim and reference file forms",
       &S::ShowClaimFormControlHints},
      {"chkTabToErrorControls", "Tab key jumps between controls with edit errors when displayed",
       &S::TabToErrorControls},
      {"chkInteractiveClaimProcessing", "Present claims with errors for immediate editing during process runs",
       &S::InteractiveClaimProcessing},
      {"chkUse1500ChargeMaster", "Use Charge Master reference file for Professional procedure code lookups",
       &S::Use1500ChargeMaster},
      {"chkEnterKeySavesClaim", "Interpret Enter key as save request on claim entry and other editable forms",
       &S::EnterKeySavesClaim},
      {"chkEnableClaimEditErrorAutoDisplay",
       "Automatically display Edit Validation Error List when saving a claim that contains errors",
       &S::EnableClaimEditErrorAutoDisplay},
      {"chkEnableNonUniqueForcedLookup",
       "Automatically prompt for selection of non-unique Payer, Provider, and Physician IDs",
       &S::EnableNonUniqueForcedLookup},
      {"chkFlashEditErrors", "Enable flashing notification method for controls with edit errors", &S::FlashEditErrors},
      {"chkGetUB92ClaimLobFromPatientPrimary",
       "Automatically focus on Patient PCN field for new Institutional hand-keyed claims",
       &S::GetUB92ClaimLobFromPatientPrimary},
      {"chkGet1500ClaimLobFromPatientPrimary",
       "Automatically focus on Patient PCN field for new Professional hand-keyed claims",
       &S::Get1500ClaimLobFromPatientPrimary},
      {"chkEnable1500AutoFillUnitsField",
       "Auto-populate zero service line Units value to 1 during Professional claim entry",
       &S::Enable1500AutoFillUnitsField},
      {"chkSkipUB92ServiceThruDate", "Skip over line item Service Thru Date field during Institutional claim entry",
       &S::SkipUB92ServiceThruDate},
      {"chkUse1500PhysicianForPurchSvcsLookup",
       "Use the Physician reference file for Professional purchased services lookups",
       &S::Use1500PhysicianForPurchSvcsLookup},
      {"chkIncludeOnlyRevCodesWithAmountInLookups",
       "Include only Revenue Codes with non-zero charge amounts in lookups",
       &S::IncludeOnlyRevCodesWithAmountInLookups},
      {"chkEnableTotalChargesAutoCalculations",
       "Enable service line Total Charges auto-calculations during Institutional claim entry",
       &S::EnableTotalChargesAutoCalculations},
      {"chkLaunchNotepadToViewResponseReports",
       "Use the desktop's text editor instead of built-in previewer to view response reports",
       &S::LaunchNotepadToViewResponseReports},
      {"chkPromptForClaimAckRejectsOnlyReport",
       "Prompt to include only rejected claims in the Claim Acknowledgment (277CA) reports",
       &S::PromptForClaimAckRejectsOnlyReport},
  }};
  return table;
}

namespace {
constexpr int kEnterKeySavesClaimOption = 6;
// Counts from 0 in GeneralOptions(), where the claim acknowledgment prompt is the nineteenth row.
constexpr int kPromptForClaimAckOption = 18;
}  // namespace

// Only the control is disabled. The value is still loaded and written back like the other options.
bool GeneralOptionEnabled(const core::Settings& s, int index) {
  return index != kPromptForClaimAckOption || s.EnablePromptForClaimAckRejectsOnlyReport;
}

// ---- Claim import ----

bool ClaimImportMethodEnabled(const core::Settings& s, bool institutional) {
  // Tells only whether the method may be changed; ApplyPreferences writes the buffered method back
  // either way.
  return institutional ? s.ClaimImportUB92AllowMethodOverride : s.ClaimImport1500AllowMethodOverride;
}

bool ClaimImportPreprocessorEnabled(const core::Settings& s, bool institutional) {
  return institutional ? s.ClaimImportUB92AllowPreprocessorOverride : s.ClaimImport1500AllowPreprocessorOverride;
}

// ---- Printing ----

std::vector<std::string> PrinterChoices(const std::vector<std::string>& installed) {
  std::vector<std::string> choices;
  choices.reserve(installed.size() + 1);
  // The default printer always takes position 0, which shifts the installed printers by one: the
  // first of them is choice 1.
  choices.emplace_back(kDefaultPrinterEntry);
  choices.insert(choices.end(), installed.begin(), installed.end());
  return choices;
}

// The search starts at 1 so that the default entry is never matched by its text. With printers A
// and B installed, a stored "B" gives 2. A name that is no longer installed gives 0, the default
// printer.
int PrinterChoiceIndex(const std::vector<std::string>& choices, std::string_view stored) {
  for (std::size_t i = 1; i < choices.size(); ++i) {
    if (choices[i] == stored) return static_cast<int>(i);
  }
  return 0;
}

std::string PrinterChoiceToStore(const std::vector<std::string>& choices, int index) {
  // Position 0 and anything outside the list, such as -1 for no selection, are stored as an empty
  // name. The text of the default entry therefore never reaches the settings.
  if (index <= 0 || index >= static_cast<int>(choices.size())) return {};
  return choices[static_cast<std::size_t>(index)];
}

// The stored number is not the list position: version 2 is the second institutional entry but the
// first professional one. FormVersionIndex and FormVersionToStore translate between the two.
const std::vector<FormVersionEntry>& FormVersionEntries(bool institutional) {
  static const std::vector<FormVersionEntry> inst = {{1, "Traditional CMS-1450 (UB92) Format"},
                                                     {2, "Enhanced CMS-1450 (UB-04) Format"}};
  static const std::vector<FormVersionEntry> prof = {{2, "Enhanced CMS-1500 Format (Aug 2005)"},
                                                     {3, "Enhanced CMS-1500 Format (Feb 2012)"}};
  return institutional ? inst : prof;
}

// A stored number missing from the list selects the first entry. For professional forms a stored 1
// therefore shows the Aug 2005 format.
int FormVersionIndex(bool institutional, int stored) {
  const auto& entries = FormVersionEntries(institutional);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].number == stored) return static_cast<int>(i);
  }
  return 0;
}

int FormVersionToStore(bool institutional, int index) {
  const auto& entries = FormVersionEntries(institutional);
  if (index >= 0 && index < static_cast<int>(entries.size())) return entries[static_cast<std::size_t>(index)].number;
  // The fallback for an index outside the list is version 1 for institutional and 3 for
  // professional forms. The professional fallback is the last entry, unlike the first entry that
  // FormVersionIndex falls back to.
  return institutional ? 1 : 3;
}

std::string_view SignatureDateCaption(bool institutional, int formVersion) {
  if (!institutional) return "Override the provider signature block date by default (can be overridden)";
  if (formVersion == 2) return "Print today's date as line 23 creation date (can be overridden)";
  return "Print the signature block date by default (can be overridden)";
}

bool FormVersionListEnabled(const core::Settings& s, bool institutional) {
  return institutional ? s.AllowClaimPrintFormVersionChanges : s.AllowClaimPrintFormVersion1500Changes;
}

// The single source of the version named in the label and the warnings, so that they agree. The
// view points to a literal and does not depend on s.
std::string_view RequiredAcrobatVersion(const core::Settings& s) { return s.AcrobatAllowVersion301 ? "3.01" : "4.0"; }

std::string AcrobatReaderLabel(const core::Settings& s) {
  return "PDF reader program ACRORD32 (must be version " + std::string(RequiredAcrobatVersion(s)) + " or later):";
}

namespace {
// Starts with a blank because both overlay warnings append it directly after a full stop.
constexpr const char* kReaderVendorSentence =
    " A free copy of the reader, or an upgrade of an older one, is available from Adobe Systems Incorporated "
    "(www.adobe.com).";
}

std::string OverlayWithoutReaderWarning(const core::Settings& s) {
  return "This feature requires that the Adobe Acrobat Reader (Version " + std::string(RequiredAcrobatVersion(s)) +
         " or later) be installed on this system." + kReaderVendorSentence;
}

std::string OverlayOldReaderWarning(const core::Settings& s) {
  return "The Adobe Acrobat Reader specified in the 'Misc' tab of the preferences dialog does not appear to be "
         "version " +
         std::string(RequiredAcrobatVersion(s)) + " or later. The claim print operation may not function correctly." +
         kReaderVendorSentence;
}

std::string PickedReaderTooOldWarning(const core::Settings& s) {
  return "The selected application does not appear to be version " + std::string(RequiredAcrobatVersion(s)) +
         " or later of the Adobe Acrobat Reader. Features that make use of this reader may function incorrectly.";
}

// ---- Misc ----

NumberRange PurgeDaysRange(int row) { return row == kPurgeActivityLog ? NumberRange{1, 365} : NumberRange{1, 9999}; }

// A disabled row is skipped by ValidatePreferences, so days that cannot be edited do not block OK.
bool PurgeRowEnabled(const core::Settings& s, int row) {
  switch (row) {
    case kPurge997:
      return s.EnableAnsi997FileArchiveSupport;
    case kPurge824:
      return s.EnableAnsi824FileArchiveSupport;
    case kPurge277:
      // This row covers both claim status responses and claim acknowledgments. Acknowledgments
      // count only when at least one claim kind allows 5010 production: with that support on, both
      // production switches off and no claim status support, the row is disabled.
      return s.EnableAnsi276ClaimStatusSupport || (s.EnableAnsi277ClaimAcknowledgmentSupport &&
                                                   (s.AllowUB92Ansi5010Production || s.Allow1500Ansi5010Production));
    case kPurge271:
      return s.EnableUB92Ansi270EligibilitySupport || s.Enable1500Ansi270EligibilitySupport;
    default:
      return true;
  }
}

// ---- Pickers ----

namespace {

// Splits a path into folder and file name for a file picker. An empty path gives an empty start,
// and a bare file name gives an empty folder.
PickerStart split(std::string_view file) {
  PickerStart start;
  if (file.empty()) return start;
  std::string path(file);
  for (char& c : path) {
    // The filesystem library treats a backslash as a separator only on Windows. Converting it
    // gives the same split everywhere, so C:\Tools\run.exe becomes folder C:/Tools and file
    // run.exe.
    if (c == '\\') c = '/';
  }
  const std::filesystem::path p(path);
  start.fileName = p.filename().string();
  start.folder = p.parent_path().string();
  return start;
}

}  // namespace

// Reads back what CommandForPickedFile writes. For a quoted command only the part between the
// quotes is used, so "C:\My Tools\run.exe" /q starts in C:/My Tools with run.exe. A command
// without a leading quote is taken whole as the path.
PickerStart PickerStartForCommand(std::string_view command) {
  std::string_view file = command;
  if (!command.empty() && command.front() == '"') {
    const std::size_t close = command.find('"', 1);
    // An opening quote without its partner gives no reliable end of the path, so the picker starts
    // with nothing filled in.
    if (close == std::string_view::npos) return {};
    file = command.substr(1, close - 1);
  }
  return split(file);
}

std::string CommandForPickedFile(std::string_view path) {
  // The quotes keep a path with blanks together as one command word. A path without blanks is
  // stored as it is.
  if (path.find(' ') != std::string_view::npos) return "\"" + std::string(path) + "\"";
  return std::string(path);
}

PickerStart PickerStartForAcrobat(std::string_view path) {
  PickerStart start = split(path);
  // Without a file name the folder is dropped as well, and the picker offers the usual program
  // name of the reader.
  if (start.fileName.empty()) return {"", "AcroRd32.exe"};
  return start;
}

// ---- Copy in ----

namespace {

// An up-down control shows a value outside its range at the nearer limit.
int clampTo(int value, NumberRange range) {
  return value < range.low ? range.low : value > range.high ? range.high : value;
}

// Each printing field of the buffer with the setting it stands for on the
// claim kind; const on either side picks the direction.
template <class SettingsT, class BufferT, class Fn>
void forEachPrintingField(SettingsT& s, bool inst, BufferT& b, Fn fn) {
  // Each conditional has two members of the same type, so it yields the setting itself and not a
  // copy; storePrinting relies on that to write through it. A pair added here is loaded and stored
  // without further code. The maximum of process errors is absent because the buffer holds it as
  // text, and the two callers convert it.
  fn(b.AutoPrintImportReport, inst ? s.AutoPrintImportReport : s.AutoPrintImportReport1500);
  fn(b.PrintImportErrorReport, inst ? s.PrintImportErrorReport : s.PrintImportErrorReport1500);
  fn(b.ImportReportPrinter, inst ? s.ImportReportPrinter : s.ImportReportPrinter1500);
  fn(b.ImportSortByLobPayer, inst ? s.ImportReportUB92SortByLobPayer : s.ImportReport1500SortByLobPayer);
  fn(b.ImportForceLobPayerPageBreak,
     inst ? s.ImportReportUB92ForceLobPayerPageBreak : s.ImportReport1500ForceLobPayerPageBreak);
  fn(b.AutoPrintProcessReport, inst ? s.AutoPrintProcessReport : s.AutoPrintProcessReport1500);
  fn(b.PrintProcessErrorReport, inst ? s.PrintProcessErrorReport : s.PrintProcessErrorReport1500);
  fn(b.ProcessReportPrinter, inst ? s.ProcessReportPrinter : s.ProcessReportPrinter1500);
  fn(b.IncludeProcessErrorReportDetails,
     inst ? s.IncludeProcessErrorReportDetails : s.IncludeProcessErrorReportDetails1500);
  fn(b.AutoPrintPrepareReport, inst ? s.AutoPrintPrepareReport : s.AutoPrintPrepareReport1500);
  fn(b.PrintPrepareErrorReport, inst ? s.PrintPrepareErrorReport : s.PrintPrepareErrorReport1500);
  fn(b.PrepareReportPrinter, inst ? s.PrepareReportPrinter : s.PrepareReportPrinter1500);
  fn(b.PrepareForceLobPayerPageBreak, inst ? s.PrepareUB92ForceLobPayerPageBreak : s.Prepare1500ForceLobPayerPageBreak);
  fn(b.ClaimPrintPrinter, inst ? s.ClaimPrintPrinter : s.ClaimPrintPrinter1500);
  fn(b.PreprintedMethod, inst ? s.ClaimPrintPreprintedMethod : s.ClaimPrintPreprintedMethod1500);
  fn(b.MarginTop, inst ? s.ClaimPrintMarginTop : s.ClaimPrintMarginTop1500);
  fn(b.MarginLeft, inst ? s.ClaimPrintMarginLeft : s.ClaimPrintMarginLeft1500);
  fn(b.FontSize, inst ? s.ClaimPrintFontSize : s.ClaimPrintFontSize1500);
  fn(b.SignatureDate, inst ? s.ClaimPrintSignatureDate : s.ClaimPrintSignatureDate1500);
  fn(b.ShowDecimal, inst ? s.ClaimPrintShowDecimal : s.ClaimPrintShowDecimal1500);
  fn(b.EnableDoubleLineCount, inst ? s.ClaimPrintEnableDoubleLineCount : s.ClaimPrintEnableDoubleLineCount1500);
  fn(b.IncludePayerSource, inst ? s.ClaimPrintIncludePayerSource : s.ClaimPrintIncludePayerSource1500);
  fn(b.IncludePayerID, inst ? s.ClaimPrintIncludePayerID : s.ClaimPrintIncludePayerID1500);
  fn(b.IncludeAttachments, inst ? s.ClaimPrintIncludeAttachments : s.ClaimPrintIncludeAttachments1500);
  fn(b.GroupAttachmentsAtEnd, inst ? s.ClaimPrintGroupAttachmentsAtEnd : s.ClaimPrintGroupAttachmentsAtEnd1500);
  fn(b.FormVersion, inst ? s.ClaimPrintFormVersion : s.ClaimPrintFormVersion1500);
}

// Reads the settings as const, so the shared field list can only run from setting to buffer here.
void loadPrinting(const core::Settings& s, bool inst, PrintingBuffer& b) {
  forEachPrintingField(s, inst, b, [](auto& field, const auto& setting) { field = setting; });
  // A stored number outside the range is brought to the nearer limit first, so the text passes
  // validation when the user leaves it alone.
  b.MaxProcessErrorsText = std::to_string(
      clampTo(inst ? s.MaxProcessErrorsReported : s.MaxProcessErrorsReported1500, kMaxProcessErrorsRange));
}

// A whole decimal number, blanks around it allowed.
std::optional<int> parseInt(std::string_view text) {
  const std::string_view t = common::TrimView(text);
  if (t.empty()) return std::nullopt;
  int value = 0;
  // from_chars takes no leading blanks and no plus sign, and reports a number too large for int as
  // an error. " 30 " gives 30 after trimming, while "+5" gives nothing.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be consumed, otherwise "30 days" would pass as 30.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// Both limits are allowed. Text that is empty or not a number is out of range too, so callers need
// no separate test.
bool inRange(std::string_view text, NumberRange range) {
  const auto v = parseInt(text);
  return v && *v >= range.low && *v <= range.high;
}

void storePrinting(const PrintingBuffer& b, bool inst, core::Settings& s) {
  // Same field list as loadPrinting with the direction reversed: the buffer is const and the
  // setting is the target.
  forEachPrintingField(s, inst, b, [](const auto& field, auto& setting) { setting = field; });
  // Validation passed for the edit; a value it never saw keeps the setting.
  if (const auto v = parseInt(b.MaxProcessErrorsText);
      v && *v >= kMaxProcessErrorsRange.low && *v <= kMaxProcessErrorsRange.high) {
    (inst ? s.MaxProcessErrorsReported : s.MaxProcessErrorsReported1500) = *v;
  }
}

// Pairs the switch and the day count of one purge row as member pointers, so that loading and
// storing can loop over the rows.
struct PurgeMembers {
  bool core::Settings::*enabled;
  int core::Settings::*days;
};

// This table, the control names and the messages are all read with the same row number. They must
// keep the same order, which is also that of the row constants used by PurgeRowEnabled and
// PurgeDaysRange.
constexpr PurgeMembers kPurgeMembers[kPurgeRowCount] = {
    {&core::Settings::PurgeXmitArchiveFiles, &core::Settings::PurgeXmitArchiveDays},
    {&core::Settings::PurgeAnsi997ArchiveFiles, &core::Settings::PurgeAnsi997ArchiveDays},
    {&core::Settings::PurgeAnsi824ArchiveFiles, &core::Settings::PurgeAnsi824ArchiveDays},
    {&core::Settings::PurgeAnsi277ArchiveFiles, &core::Settings::PurgeAnsi277ArchiveDays},
    {&core::Settings::PurgeAnsi271ArchiveFiles, &core::Settings::PurgeAnsi271ArchiveDays},
    {&core::Settings::PurgeClaimActivityLog, &core::Settings::PurgeClaimActivityLogDays},
};

// Names the control that a problem in the row is reported against.
constexpr const char* kPurgeDaysControls[kPurgeRowCount] = {
    "PurgeXmitArchiveDays",    "PurgeAnsi997ArchiveDays", "PurgeAnsi824ArchiveDays",
    "PurgeAnsi277ArchiveDays", "PurgeAnsi271ArchiveDays", "PurgeClaimActivityLogDays",
};

// Each text stops after "between " because between() appends the limits and the closing full stop.
constexpr const char* kPurgeMessages[kPurgeRowCount] = {
    "The archived EMC transmission file purge days must be a number between ",
    "The archived ANSI-997/999 acknowledgment file purge days must be a number between ",
    "The archived ANSI-824 acknowledgment file purge days must be a number between ",
    "The archived ANSI-277 claim status response or acknowledgment file purge days must be a number between ",
    "The archived ANSI-271 eligibility benefit response file purge days must be a number between ",
    "The claim activity log purge days must be a number between ",
};

// Builds the end of a message from the range that was checked, so text and check cannot drift
// apart. For the activity log row it appends "1 and 365.".
std::string between(const char* lead, NumberRange r, std::string_view tail = ".") {
  return std::string(lead) + std::to_string(r.low) + " and " + std::to_string(r.high) + std::string(tail);
}

// Leaves the last two members, the claim kind flag and the tab, at their neutral values. The
// printing check needs both and builds its problem directly.
ValidationProblem problemAt(int page, std::string control, std::string message) {
  ValidationProblem p{page, std::move(control), std::move(message), false, {}};
  return p;
}

// Asked by both ValidatePreferences and ApplyStageDatesOnClose, so that the dates are written
// under the same permission under which they are checked.
bool allowsMandateNpiConfiguration(const core::Settings& s) { return s.AllowMandateNPIControlConfiguration; }

}  // namespace

void LoadPreferencesState(const core::Settings& s, const core::ControlFileFlags& controlFlags,
                          const ClaimListLayouts& claimLists, PreferencesState& state) {
  const auto& options = GeneralOptions();
  // Copies by position through the member pointer of each row, so state.general[6] holds the Enter
  // key option.
  for (std::size_t i = 0; i < options.size(); ++i) state.general[i] = s.*options[i].setting;
  // Kept because ApplyPreferences overwrites the setting before it has to decide whether the
  // option changed.
  state.originalEnterKeySavesClaim = s.EnterKeySavesClaim;

  state.claimImport[0] = {s.ClaimImportUB92Method, s.ClaimImportUB92EmcVersion, s.ClaimImportUB92Preprocessor};
  state.claimImport[1] = {s.ClaimImport1500Method, s.ClaimImport1500EmcVersion, s.ClaimImport1500Preprocessor};
  for (auto& b : state.claimImport) {
    // Any stored method other than 0 or 1 becomes 2. A stored 7 is thus shown as 2 and saved as 2
    // on OK.
    if (b.Method != 0 && b.Method != 1) b.Method = 2;
  }
  loadPrinting(s, true, state.printing[0]);
  loadPrinting(s, false, state.printing[1]);

  // All slots are copied, including those without a visible sheet, because ApplyPreferences writes
  // all of them back.
  for (int n = 0; n < core::kDataCommSlotCount; ++n) {
    state.dataCommCaption[static_cast<std::size_t>(n)] = s.DataCommSlots[static_cast<std::size_t>(n)].Caption;
    state.dataCommPath[static_cast<std::size_t>(n)] = s.DataCommSlots[static_cast<std::size_t>(n)].Path;
  }
  state.ansiUB92Path = s.AnsiUB92Path;
  state.ansi1500Path = s.Ansi1500Path;

  for (int r = 0; r < kPurgeRowCount; ++r) {
    // The days are limited to the range of their row before becoming text: a stored 400 for the
    // activity log shows as 365.
    state.misc.purge[static_cast<std::size_t>(r)] = {
        s.*kPurgeMembers[r].enabled, std::to_string(clampTo(s.*kPurgeMembers[r].days, PurgeDaysRange(r)))};
  }
  state.misc.PackDatabaseBeforeBackup = s.PackDatabaseBeforeBackup;
  // With the feature off the buffer shows the limit as unset. That is display only, as
  // ApplyPreferences leaves both settings alone in this case.
  if (s.LimitTransmitClaimsFeatureEnabled) {
    state.misc.LimitTransmitClaimsDisplayed = s.LimitTransmitClaimsDisplayed;
    state.misc.LimitTransmitMonthsText =
        std::to_string(clampTo(s.LimitTransmitClaimsDisplayMonths, kLimitTransmitMonthsRange));
  } else {
    state.misc.LimitTransmitClaimsDisplayed = false;
    state.misc.LimitTransmitMonthsText.clear();
  }
  state.misc.AcrobatExePath = s.AcrobatExePath;

  // The buffer gets its own copy of the layouts, so column edits reach the caller's lists only
  // through ApplyPreferences.
  state.claimLists = claimLists;

  // Must come before the next two steps, which read the site switches and the NPI rule lists it
  // puts into state.system.
  LoadSystemPageValues(s, controlFlags, state.system);
  // The unedited switches are needed later to decide on freeing the kept forms and on the restart
  // notice for claim preparation.
  state.originalSite = state.system.site;
  RefreshNpiStageFields(state);
  // While this stays false, the system values in the buffer are neither validated nor written to
  // the settings.
  state.systemPagesRevealed = false;
}

// Derives both texts from the rule lists in the buffer, so a call replaces whatever was typed into
// the date fields. When the lists are not in the simple form, the fields are disabled and emptied,
// and the stage date steps on OK are skipped.
void RefreshNpiStageFields(PreferencesState& state) {
  const NpiStageDates dates = DetectNpiStageDates(state.system.npi[0], state.system.npi[1]);
  state.npiStageFieldsEnabled = dates.simpleForm;
  state.stage3Text = dates.simpleForm ? FormatMaskedDate(dates.stage3) : std::string();
  state.stage4Text = dates.simpleForm ? FormatMaskedDate(dates.stage4) : std::string();
}

void LoadClaimListLayouts(core::Core& core, ClaimListLayouts& layouts) {
  for (int k = 0; k < 2; ++k) {
    for (int v = 0; v < kClaimListViewCount; ++v) {
      // The first layout index goes with a flag of true and the second with false.
      // SaveClaimListLayouts uses the same mapping, and the two have to stay in step.
      core::forms::LoadClaimFieldList(core, k == 0, layouts[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)],
                                      v);
    }
  }
}

bool SaveClaimListLayouts(core::Core& core, const ClaimListLayouts& layouts) {
  bool ok = true;
  for (int k = 0; k < 2; ++k) {
    for (int v = 0; v < kClaimListViewCount; ++v) {
      // The save stands to the left of && so that it runs even after an earlier failure. With ok
      // first, one failed view would keep all later ones from being saved. The result is true only
      // when every save succeeded.
      ok = core::forms::SaveClaimFieldList(core, k == 0,
                                           layouts[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)], v) &&
           ok;
    }
  }
  return ok;
}

// ---- Validation ----

std::optional<ValidationProblem> ValidatePreferences(const PreferencesState& state, const core::Settings& s,
                                                     const std::function<bool(const std::string&)>& fileExists,
                                                     double today) {
  // Checks run in a fixed order and the first problem ends them. Rows that are disabled or
  // switched off are passed over whatever their text, and ApplyPreferences then keeps the old days
  // if that text is unusable.
  for (int r = 0; r < kPurgeRowCount; ++r) {
    const auto& row = state.misc.purge[static_cast<std::size_t>(r)];
    if (!PurgeRowEnabled(s, r) || !row.enabled) continue;
    if (!inRange(row.daysText, PurgeDaysRange(r))) {
      return problemAt(kPageMisc, kPurgeDaysControls[r], between(kPurgeMessages[r], PurgeDaysRange(r)));
    }
  }
  // The number is checked even when the limit itself is switched off, because it is stored in
  // either case.
  if (s.LimitTransmitClaimsFeatureEnabled && !inRange(state.misc.LimitTransmitMonthsText, kLimitTransmitMonthsRange)) {
    return problemAt(kPageMisc, "LimitTransmitClaimsDisplayMonths",
                     between("The initial claim list display of transmitted/paid claims must be set to a number "
                             "between ",
                             kLimitTransmitMonthsRange, " months."));
  }
  // Both claim kinds are checked, institutional first. The flag k == 1 and the tab name tell the
  // dialog which of the two printing sheets holds the field.
  for (std::size_t k = 0; k < 2; ++k) {
    if (!inRange(state.printing[k].MaxProcessErrorsText, kMaxProcessErrorsRange)) {
      return ValidationProblem{kPagePrinting, "MaxProcessErrorsEdit",
                               between("The maximum number of process errors reported per claim must be a number "
                                       "between ",
                                       kMaxProcessErrorsRange),
                               k == 1, "tabReportsProcess"};
    }
  }
  // The settings keep a button's caption and hint as "caption|hint": a bar
  // typed into the caption would split it at the next start.
  for (std::size_t n = 0; n < state.dataCommCaption.size(); ++n) {
    if (state.dataCommCaption[n].find('|') == std::string::npos) continue;
    // Controls and options are numbered from 1, so a bar in element 0 is reported at cbeD1Name as
    // Option 1.
    return problemAt(kPageDataComm, "cbeD" + std::to_string(n + 1) + "Name",
                     "A Data Comm button caption cannot contain the '|' character. Remove it from the caption of "
                     "Option " + std::to_string(n + 1) + " or cancel the changes.");
  }
  const std::string& reader = state.misc.AcrobatExePath;
  // An empty path is accepted: no reader is a valid choice, a missing file is not.
  if (!reader.empty()) {
    // The caller may supply its own file test; an empty function falls back to the file system.
    const bool exists = fileExists ? fileExists(reader) : std::filesystem::is_regular_file(reader);
    if (!exists) {
      return problemAt(kPageMisc, "AcrobatReader",
                       "The specified Adobe Acrobat Reader does not exist. Select a valid Acrobat Reader (version " +
                           std::string(RequiredAcrobatVersion(s)) + " or later) or cancel the operation.");
    }
  }
  // The stage dates matter only when the system pages were revealed, NPI configuration is allowed
  // and the rules have the simple form. ApplyStageDatesOnClose tests the same three conditions.
  if (state.systemPagesRevealed && allowsMandateNpiConfiguration(s) && state.npiStageFieldsEnabled) {
    // The typed texts are checked first because this can name the field at fault. Only then are
    // the resulting rules tried out.
    if (auto p = ValidateNpiStageDates(state.stage3Text, state.stage4Text, state.system.npi[0],
                                       state.system.npiRulesPresent)) {
      return problemAt(kPageSystem2, p->focusStage4 ? "NpiStage4Date" : "NpiStage3Date", p->message);
    }
    const auto stage3 = ParseMaskedDate(state.stage3Text);
    const auto stage4 = ParseMaskedDate(state.stage4Text);
    if (stage3 && stage4) {
      // Tries the dates on the rules without touching the buffer, whose state is const here. A
      // today of 0 stands for the current date.
      if (auto p = CheckAppliedNpiStageDates(state.system.npi[0], state.system.npi[1], *stage3, *stage4,
                                             today != 0 ? today : platform::delphi::Date())) {
        return problemAt(kPageSystem2, "NpiStage3Date", p->message);
      }
    }
  }
  return std::nullopt;
}

// Changes only the rule lists in the buffer; ApplyPreferences carries them to the settings. True
// also covers the cases with nothing to do, while false means that exclusive access was refused
// and the lists are as before.
bool ApplyStageDatesOnClose(PreferencesState& state, const core::Settings& s, core::UserAccessControl& access,
                            double today) {
  if (!state.systemPagesRevealed || !allowsMandateNpiConfiguration(s) || !state.npiStageFieldsEnabled) return true;
  const auto stage3 = ParseMaskedDate(state.stage3Text);
  const auto stage4 = ParseMaskedDate(state.stage4Text);
  // Without two valid dates there is nothing to write, and that is no failure: the rules stay and
  // the dialog may close.
  if (!stage3 || !stage4) return true;
  return ApplyNpiStageDatesExclusively(access, state.system.npi[0], state.system.npi[1], *stage3, *stage4, today);
}

// ---- Copy back ----

ApplyResult ApplyPreferences(const PreferencesState& state, core::Settings& s, core::GlobalLists& lists,
                             ClaimListLayouts& claimLists) {
  // Does not validate; it expects ValidatePreferences to have passed. Number texts that are still
  // out of range leave their settings as they were.
  ApplyResult result;
  const auto& options = GeneralOptions();
  for (std::size_t i = 0; i < options.size(); ++i) s.*options[i].setting = state.general[i];

  s.ClaimImportUB92Method = state.claimImport[0].Method;
  s.ClaimImportUB92EmcVersion = state.claimImport[0].EmcVersion;
  s.ClaimImportUB92Preprocessor = state.claimImport[0].Preprocessor;
  s.ClaimImport1500Method = state.claimImport[1].Method;
  s.ClaimImport1500EmcVersion = state.claimImport[1].EmcVersion;
  s.ClaimImport1500Preprocessor = state.claimImport[1].Preprocessor;
  storePrinting(state.printing[0], true, s);
  storePrinting(state.printing[1], false, s);

  // Writes caption and path only. The usage and the configured flag of a slot are not edited here
  // and keep their values.
  for (std::size_t n = 0; n < static_cast<std::size_t>(core::kDataCommSlotCount); ++n) {
    s.DataCommSlots[n].Caption = state.dataCommCaption[n];
    s.DataCommSlots[n].Path = state.dataCommPath[n];
  }
  s.AnsiUB92Path = state.ansiUB92Path;
  s.Ansi1500Path = state.ansi1500Path;

  for (int r = 0; r < kPurgeRowCount; ++r) {
    const auto& row = state.misc.purge[static_cast<std::size_t>(r)];
    s.*kPurgeMembers[r].enabled = row.enabled;
    // The switch is stored in any case, but the days only when they are valid. inRange is true
    // only if parseInt found a number, so the dereference has a value.
    if (inRange(row.daysText, PurgeDaysRange(r))) s.*kPurgeMembers[r].days = *parseInt(row.daysText);
  }
  s.PackDatabaseBeforeBackup = state.misc.PackDatabaseBeforeBackup;
  // With the feature off the buffer holds placeholders from loading, and storing them would erase
  // the saved limit.
  if (s.LimitTransmitClaimsFeatureEnabled) {
    s.LimitTransmitClaimsDisplayed = state.misc.LimitTransmitClaimsDisplayed;
    if (inRange(state.misc.LimitTransmitMonthsText, kLimitTransmitMonthsRange)) {
      s.LimitTransmitClaimsDisplayMonths = *parseInt(state.misc.LimitTransmitMonthsText);
    }
  }
  s.AcrobatExePath = state.misc.AcrobatExePath;

  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t v = 0; v < static_cast<std::size_t>(kClaimListViewCount); ++v) {
      // The target list is emptied first, so columns removed in the dialog disappear instead of
      // staying beside the new ones.
      claimLists[k][v].clear();
      claimLists[k][v].reserve(state.claimLists[k][v].size());
      for (const auto& column : state.claimLists[k][v]) claimLists[k][v].push_back(column);
    }
  }

  // If the pages were never revealed, the rules and switches in the settings are left exactly as
  // they are and not rewritten from the buffer.
  if (state.systemPagesRevealed) ApplySystemPageValues(state.system, s, lists);

  // Has to follow the copying above, since s now holds the new Enter key value to compare with the
  // original. The postal code switches count only when the system pages were revealed. This result
  // is just a report; freeing the forms is left to the caller through FreeKeptFormsForNewSettings.
  result.freeKeptForms =
      s.EnterKeySavesClaim != state.originalEnterKeySavesClaim ||
      (state.systemPagesRevealed &&
       (state.system.site[kEnableUB92NonZipPostalCodes] != state.originalSite[kEnableUB92NonZipPostalCodes] ||
        state.system.site[kEnable1500NonZipPostalCodes] != state.originalSite[kEnable1500NonZipPostalCodes]));
  return result;
}

void FreeKeptFormsForNewSettings() {
  // Frees the entry forms of both claim kinds together with the attachment, eligibility and
  // patient update forms. ApplyPreferences does not call this itself but asks for it through
  // freeKeptForms.
  claims::institutional::ClaimEntry::FreeClaim();
  claims::professional::ClaimEntry::FreeClaim();
  attachments::FreePlanOfCareForm();
  attachments::FreeMedicalAttachmentForm();
  eligibility::FreeEligReqEntryForm();
  eligibility::FreeEligReqEntryLiteForm();
  reference::parties::FreePatientUpdateForm();
}

// ---- Restart notices ----

std::vector<std::string> RestartNotices(const PreferencesState& state, core::Settings& s) {
  // Texts are compared in their built form, so a text that the dialog merely
  // rewrote in the standard layout does not count as a change.
  const auto& orig = state.system.originalTexts;
  // Parses both texts and builds them again before comparing, so differences in notation alone
  // vanish. The second text comes from s, which is why this must run after ApplyPreferences:
  // earlier, s would still hold the old rules.
  auto npiChanged = [](const std::string& before, const std::string& now) {
    common::TMandatedNPIControlList a, b;
    common::ParseMandatedNPIControlSettings(before, a);
    common::ParseMandatedNPIControlSettings(now, b);
    return common::BuildMandatedNPIControlSettings(a) != common::BuildMandatedNPIControlSettings(b);
  };
  // The same comparison for the 5010 rules. Each rule family has its own list type, parser and
  // builder, hence one lambda for each.
  auto prepareChanged = [](const std::string& before, const std::string& now) {
    common::TPrepare5010ControlList a, b;
    common::ParsePrepare5010ControlSettings(before, a);
    common::ParsePrepare5010ControlSettings(now, b);
    return common::BuildPrepare5010ControlSettings(a) != common::BuildPrepare5010ControlSettings(b);
  };
  auto icdChanged = [](const std::string& before, const std::string& now) {
    common::TIcdVersionControlList a, b;
    common::ParseIcdVersionControlSettings(before, a);
    common::ParseIcdVersionControlSettings(now, b);
    return common::BuildIcdVersionControlSettings(a) != common::BuildIcdVersionControlSettings(b);
  };
  // Ends in a blank and an open sentence, which each notice completes.
  const std::string lead = "You must close and re-execute " + s.ProductName + " in order to correctly ";
  std::vector<std::string> notices;
  // A change in either claim kind is enough, and a change in both still gives a single notice.
  if (npiChanged(orig.npi[0], s.MasterUB92MandateNPIControlSettings) ||
      npiChanged(orig.npi[1], s.Master1500MandateNPIControlSettings)) {
    // The reason why s is not const. The flag is only set here and never cleared, so it survives a
    // later call that finds no change.
    s.MandateNPIRulesChanged = true;
    notices.push_back(lead + "register the National Provider ID (NPI) mandate control settings changes.");
  }
  bool switchesChanged = false;
  // These four switches belong to claim preparation although they are kept with the site switches.
  // They are compared with the values saved at load, and one difference is enough.
  for (int i : {kAnsi5010PrepareSeparateFileInst, kAnsi5010PrepareSeparateFileAddendaInst,
                kAnsi5010PrepareSeparateFileProf, kAnsi5010PrepareSeparateFileAddendaProf}) {
    switchesChanged = switchesChanged || SiteSwitchSetting(s, i) != state.originalSite[static_cast<std::size_t>(i)];
  }
  // Switches and rules share one notice, so changing both does not ask for the restart twice.
  if (switchesChanged || prepareChanged(orig.prepare5010[0], s.MasterUB92Prepare5010ControlSettings) ||
      prepareChanged(orig.prepare5010[1], s.Master1500Prepare5010ControlSettings)) {
    notices.push_back(lead + "register the ANSI version 005010 claim prepare control settings changes.");
  }
  // The last of the three groups. The notices come in the order NPI, claim preparation, ICD, and
  // an empty result means that none of these changes needs a restart.
  if (icdChanged(orig.icd[0], s.MasterUB92IcdVersionControlSettings) ||
      icdChanged(orig.icd[1], s.Master1500IcdVersionControlSettings)) {
    notices.push_back(lead + "register the ICD version control settings changes.");
  }
  return notices;
}

}  // namespace shell::configuration
