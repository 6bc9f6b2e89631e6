// The Preferences dialog without its widgets: which pages show, the working
// buffers the dialog edits (copied in from the settings when it opens and
// back on OK only), the enabling rules and texts of the user pages, the
// validation on OK and the notices after it closes.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/control_file_options.h"
#include "core/settings.h"
#include "shell/configuration/claim_list_columns.h"
#include "shell/configuration/system_pages.h"

namespace core {
class Core;
class UserAccessControl;
struct GlobalLists;
}  // namespace core

namespace shell::configuration {

// ---- Pages ----

enum PreferencesPage : int {
  kPageGeneral = 0,
  kPageClaimList = 1,
  kPageClaimImport = 2,
  kPagePrinting = 3,
  kPageDataComm = 4,
  kPageAnsi835 = 5,
  kPageMisc = 6,
  kPageSystem = 7,
  kPageSystem2 = 8,
  kPageSystem3 = 9,
  kPageSuperUser = 10,
  kPreferencesPageCount = 11,
};

bool PreferencesPageShown(int page, const core::Settings& settings, bool systemPagesRevealed);
int PreferencesHelpContext(int page);

// Data Comm option tab n (1..12) and its edits.
bool DataCommSheetShown(const core::Settings& settings, int slot);
bool DataCommCaptionEditable(const core::Settings& settings, int slot);
bool DataCommPathEditable(const core::Settings& settings, int slot);

// ---- General page ----

inline constexpr int kGeneralOptionCount = 19;

struct GeneralOption {
  const char* control;
  const char* caption;
  bool core::Settings::*setting;
};
const std::array<GeneralOption, kGeneralOptionCount>& GeneralOptions();
// Only the 277CA box depends on a site setting.
bool GeneralOptionEnabled(const core::Settings& settings, int index);

// ---- Claim import page ----

struct ClaimImportBuffer {
  int Method = 0;  // 0 print-image mapping, 1 delimited file, 2 EMC (any other stored value shows as EMC)
  std::string EmcVersion;
  std::string Preprocessor;
  friend bool operator==(const ClaimImportBuffer&, const ClaimImportBuffer&) = default;
};

bool ClaimImportMethodEnabled(const core::Settings& settings, bool institutional);
bool ClaimImportPreprocessorEnabled(const core::Settings& settings, bool institutional);

// ---- Printing page ----

struct PrintingBuffer {
  // Import
  bool AutoPrintImportReport = false;
  bool PrintImportErrorReport = false;
  std::string ImportReportPrinter;
  bool ImportSortByLobPayer = false;
  bool ImportForceLobPayerPageBreak = false;
  // Process
  bool AutoPrintProcessReport = false;
  bool PrintProcessErrorReport = false;
  std::string ProcessReportPrinter;
  std::string MaxProcessErrorsText;  // as the edit holds it; checked on OK
  bool IncludeProcessErrorReportDetails = false;
  // Prepare
  bool AutoPrintPrepareReport = false;
  bool PrintPrepareErrorReport = false;
  std::string PrepareReportPrinter;
  bool PrepareForceLobPayerPageBreak = false;
  // Claim form
  std::string ClaimPrintPrinter;
  bool PreprintedMethod = true;
  int MarginTop = 0;
  int MarginLeft = 0;
  int FontSize = 12;
  bool SignatureDate = false;
  bool ShowDecimal = false;
  bool EnableDoubleLineCount = false;
  bool IncludePayerSource = false;
  bool IncludePayerID = false;
  bool IncludeAttachments = false;
  bool GroupAttachmentsAtEnd = false;
  int FormVersion = 1;
  friend bool operator==(const PrintingBuffer&, const PrintingBuffer&) = default;
};

inline constexpr std::string_view kDefaultPrinterEntry = "<< Use System Default Printer >>";
// The default-printer line, then the installed printers.
std::vector<std::string> PrinterChoices(const std::vector<std::string>& installed);
// The line of a stored name, or 0; and the name stored for a line ("" for line 0).
int PrinterChoiceIndex(const std::vector<std::string>& choices, std::string_view stored);
std::string PrinterChoiceToStore(const std::vector<std::string>& choices, int index);

struct FormVersionEntry {
  int number;
  const char* text;
};
const std::vector<FormVersionEntry>& FormVersionEntries(bool institutional);
int FormVersionIndex(bool institutional, int stored);   // 0 when not offered
int FormVersionToStore(bool institutional, int index);  // 1 / 3 when none matches
std::string_view SignatureDateCaption(bool institutional, int formVersion);
bool FormVersionListEnabled(const core::Settings& settings, bool institutional);

// The Acrobat Reader version the overlay method needs ("3.01" or "4.0").
std::string_view RequiredAcrobatVersion(const core::Settings& settings);
std::string AcrobatReaderLabel(const core::Settings& settings);
// Choosing "Image Overlay" with no reader path (the choice goes back to
// pre-printed), and with a reader that is too old (the choice stays).
std::string OverlayWithoutReaderWarning(const core::Settings& settings);
std::string OverlayOldReaderWarning(const core::Settings& settings);
// After a reader was picked in the Misc page and failed the version check.
std::string PickedReaderTooOldWarning(const core::Settings& settings);

// ---- Misc page ----

struct PurgeRow {
  bool enabled = false;  // the check box
  std::string daysText;  // the edit
  friend bool operator==(const PurgeRow&, const PurgeRow&) = default;
};

enum MiscPurge : int { kPurgeXmit = 0, kPurge997, kPurge824, kPurge277, kPurge271, kPurgeActivityLog, kPurgeRowCount };

struct MiscBuffer {
  std::array<PurgeRow, kPurgeRowCount> purge{};
  bool PackDatabaseBeforeBackup = false;
  bool LimitTransmitClaimsDisplayed = false;
  std::string LimitTransmitMonthsText;  // empty while the feature is off
  std::string AcrobatExePath;
  friend bool operator==(const MiscBuffer&, const MiscBuffer&) = default;
};

struct NumberRange {
  int low, high;
};
NumberRange PurgeDaysRange(int row);
inline constexpr NumberRange kLimitTransmitMonthsRange{1, 24};
inline constexpr NumberRange kMaxProcessErrorsRange{1, 999};
bool PurgeRowEnabled(const core::Settings& settings, int row);

// ---- "..." buttons ----

struct PickerStart {
  std::string folder;
  std::string fileName;
};
// The program of a command text: the quoted part when it starts with '"',
// else the whole text, split into folder and name ("" and "" on failure).
PickerStart PickerStartForCommand(std::string_view command);
// A picked program as a command: quoted when it holds a blank.
std::string CommandForPickedFile(std::string_view path);
// The Acrobat picker: "AcroRd32.exe" and no folder when the path cannot be split.
PickerStart PickerStartForAcrobat(std::string_view path);

// ---- The whole dialog ----

struct PreferencesState {
  std::array<bool, kGeneralOptionCount> general{};
  std::array<ClaimImportBuffer, 2> claimImport{};  // [0] institutional, [1] professional
  std::array<PrintingBuffer, 2> printing{};
  std::array<std::string, core::kDataCommSlotCount> dataCommCaption{};
  std::array<std::string, core::kDataCommSlotCount> dataCommPath{};
  std::string ansiUB92Path, ansi1500Path;
  MiscBuffer misc;
  ClaimListLayouts claimLists;
  SystemPageValues system;
  std::array<bool, kSystemSiteSwitchCount> originalSite{};
  bool originalEnterKeySavesClaim = false;
  // System (2): the stage-date fields.
  bool npiStageFieldsEnabled = false;
  std::string stage3Text, stage4Text;
  bool systemPagesRevealed = false;
};

// Step 3 of opening: every value the dialog edits, copies of the claim list
// layouts, the rule lists and texts, and the stage dates detected.
void LoadPreferencesState(const core::Settings& settings, const core::ControlFileFlags& controlFlags,
                          const ClaimListLayouts& claimLists, PreferencesState& state);

// After an accepted NPI rule edit: the stage-date fields again from the lists.
void RefreshNpiStageFields(PreferencesState& state);

// The six layouts from the per-user store (the site default or the built-in
// one where the user has none), and back; False when a layout could not be
// written.
void LoadClaimListLayouts(core::Core& core, ClaimListLayouts& layouts);
bool SaveClaimListLayouts(core::Core& core, const ClaimListLayouts& layouts);

struct ValidationProblem {
  int page;             // the page to switch to
  std::string control;  // the control to focus
  std::string message;
  bool professional = false;  // Printing: the claim kind whose value failed
  std::string subPage;        // Printing: "tabReportsProcess"
};

// The checks on OK, in order; the first failure. The dialog saves the shown
// claim import and printing pages into their buffers first. `today` (0: the
// date now) is the one the stage dates would be applied with.
std::optional<ValidationProblem> ValidatePreferences(const PreferencesState& state, const core::Settings& settings,
                                                     const std::function<bool(const std::string&)>& fileExists = {},
                                                     double today = 0);

// The stage dates go into both NPI lists when the dialog closes with OK, the
// pages were revealed, the NPI group is shown and the fields are enabled
// (under exclusive access, see ApplyNpiStageDatesExclusively). True when
// nothing had to be done or the dates were applied.
bool ApplyStageDatesOnClose(PreferencesState& state, const core::Settings& settings, core::UserAccessControl& access,
                            double today);

struct ApplyResult {
  bool freeKeptForms = false;  // step 7: the seven kept forms must be built again
};

// Step 6 on OK: every buffer back into the settings and the claim list
// layouts; with the pages revealed also the system values (and the
// program's rule lists). Control files are written by SaveSystemControlFlags.
ApplyResult ApplyPreferences(const PreferencesState& state, core::Settings& settings, core::GlobalLists& lists,
                             ClaimListLayouts& claimLists);

// Step 7: frees the kept claim, plan of care, medical attachment,
// eligibility request and patient update forms, in that order.
void FreeKeptFormsForNewSettings();

// Step 9 (after OK or Cancel): the restart notices to show, in order. Sets
// settings.MandateNPIRulesChanged when the NPI rule texts changed.
std::vector<std::string> RestartNotices(const PreferencesState& state, core::Settings& settings);

}  // namespace shell::configuration
