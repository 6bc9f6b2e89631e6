/*
 * Holds the ICD list's rules apart from its widgets: it describes the code table to the shared
 * frame, switches that description between ICD-9 and ICD-10, and turns the caller's options and
 * the user's choice into a result. ICDList keeps the tab index, the GEM permissions and the
 * mapping result, and passes table, type and filter changes to the controller. Attach must come
 * first, because most methods use the controller unchecked; a selection then runs through
 * PrepareSelect, OpenList and SelectResult.
 */
#include "reference/codes/icd/icd_list.h"

#include "core/core_state.h"
#include "core/maintenance/client_sync.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"

namespace reference::codes {

using frame::CodeMember;
using frame::DialogField;
using frame::FieldKind;
using frame::MakeDialogField;

// Takes a snapshot: a setting changed later does not reach a list that already exists.
ICDSettings ICDSettingsOf(const core::Core& core) {
  ICDSettings s;
  s.Icd10Support = core.settings.EnableIcd10CodeSupport;
  s.GEMSelections = core.settings.EnableIcd10GEMSelections;
  s.LoadIcd10Local = core.settings.ClientLoadIcd10DatabaseLocal;
  s.ClientInstall = core::IsClientInstall(core);
  s.PrivateDir = core.folders.PrivateDir;
  return s;
}

CodeMember MakeICDMember() {
  CodeMember m;
  m.Prefix = "ICD";
  m.GridName = "ICDGrid";
  m.ListClass = "TfrmICD9";
  m.DialogClass = "TfrmICD9Edit";
  m.CodeField = "ICD_CODE";
  m.CodeWidth = 7;
  m.CodeTag = "BY_CODE";
  m.OrderTag = "BY_CODE";
  m.DescTag = "BY_DESC5";
  m.TypeField = "ICD_TYPE";
  m.TypeRangeWidth = 7;
  m.DescTypeRangeWidth = 5;
  m.Types = {{'1', "rbDiag", "Diagnosis codes", "DIAGNOSIS"}, {'2', "rbProc", "Procedure codes", "PROCEDURE"}};
  m.Panel = frame::FilterPanel::FourOptions;
  m.ContainingExpr = "ICD_DESC";
  m.ContainingByQuery = true;
  m.QuerySortExpr = "ICD_CODE";
  m.CodeFilterMaxLength = 0;
  // The codes are stored without the dot that the code sets print.
  m.CodeFilterKey = [](std::string_view typed) {
    std::string key;
    for (const char c : typed)
      if (c != '.') key += c;
    return key;
  };
  m.DescFilterMaxLength = 5;
  m.RowHeightPercent = 120;
  // The order must match ICDField, because SetIcdTable, CheckPoa and the dialog pick fields by
  // those indexes.
  m.DialogFields = {
      MakeDialogField("cbeCode", "Code", FieldKind::Code, "ICD_CODE", 7, "You must specify an ICD Code."),
      MakeDialogField("cbeDesc", "Description", FieldKind::Text, "ICD_DESC", 28,
                      "You must specify a description for the ICD code."),
      MakeDialogField("cbdEffDt", "Effective Date Range", FieldKind::Date, "ICD_EFF_DT", 0, "",
                      "You must specify a valid Effective Date (or leave it blank)."),
      MakeDialogField("cbdTermDt", "thru", FieldKind::Date, "ICD_TRM_DT", 0, "",
                      "You must specify a valid Termination Date (or leave it blank)."),
      MakeDialogField("cbeType", "Type", FieldKind::TypeWord, "", 0),
      MakeDialogField("cbeExemptPOA", "POA Exempt?", FieldKind::Text, "ICD_EX_POA", 1)};
  m.AutoTabAllEdits = true;  // the description and the POA edit too
  m.Texts.ListCaption = "ICD Codes";
  m.Texts.DialogCaption = "ICD Code Information";
  m.Texts.CodeExists =
      "The specified ICD code already exists. Please specify a unique code or cancel the operation. Use the "
      "'View/Update' option to modify an existing ICD code.";
  m.Texts.DeleteConfirm = "Ready to delete the selected ICD code?";
  m.Texts.LockLabel = "ICD Codes";
  m.HelpContext = 66;
  m.ListMinHeight = 360;
  m.ListMinWidth = 540;
  // Comes after DialogFields is filled, since SetIcdTable writes into the description entry.
  SetIcdTable(m, true);
  return m;
}

// Changes the member in place; a controller already working on it must be told through
// SwitchTable, as OpenList does. Fields not set here are shared by both tables.
void SetIcdTable(CodeMember& member, bool icd9) {
  member.FileAlias = icd9 ? "ICD" : "ICD10";
  const char* set = icd9 ? "ICD9" : "ICD10";
  member.Columns = {{"ICD_CODE", std::string(set) + " Code", 10, false},
                    {"ICD_DESC", std::string(set) + " Description", 200, false}};
  member.DialogFields[kIcdDesc].MaxLength = icd9 ? 28 : 60;
}

std::optional<frame::EntryProblem> CheckPoa(const std::vector<frame::FieldValue>& values, bool diagnosis) {
  // The size test protects the index below: kIcdPoa is 5, so at least six values are needed.
  // Procedure codes pass unchecked.
  if (!diagnosis || values.size() <= kIcdPoa) return std::nullopt;
  const std::string& poa = values[kIcdPoa].Text;
  // Blank is allowed; the comparison is exact, so a lower-case "y" is refused.
  if (poa.empty() || poa == "Y" || poa == "N") return std::nullopt;
  return frame::EntryProblem{kIcdPoa, kPoaMessage};
}

// These values are what the caller keeps after a cancel: no code, version 1 and no mapping found.
void ClearSelectOutputs(std::uint8_t& Version, TICDGEMSelectionResults& GEM, std::string& Code) {
  Code.clear();
  Version = 1;
  GEM.Found = false;
  for (std::string& c : GEM.Codes) c.clear();
}

ICDList::ICDList(CodeMember& member, const ICDSettings& settings) : member_(member), settings_(settings) {
  if (!settings_.Icd10Support) Caption = "ICD9 Codes";
}

void ICDList::Attach(frame::CodeListController& controller) {
  controller_ = &controller;
  // The callback holds this list's address, so it must be cleared before the list dies, as the
  // window's destructor does.
  controller.ContainingDataBase = [this] { return ContainingDataBase(); };
}

bool ICDList::DiagnosisType() const { return controller_->CodeTypeLetter() == '1'; }

// A CodeType other than 0 or 1 leaves both the preset type and the caption as they were.
void ICDList::PrepareSelect(const TICDSelectionOptions& Options) {
  const bool icd9Only = !settings_.Icd10Support;
  if (Options.CodeType == 0) {
    controller_->PresetCodeType('1');
    Caption = icd9Only ? "ICD9 Diagnosis Codes" : "ICD Diagnosis Codes";
  } else if (Options.CodeType == 1) {
    controller_->PresetCodeType('2');
    Caption = icd9Only ? "ICD9 Procedure Codes" : "ICD Procedure Codes";
  }
  controller_->StartCode = Options.StartCode;
  controller_->AllowMaintenance = false;
  controller_->SelectMode = true;
  // Both the setting and the caller must agree before the mapping button can appear.
  GEMAllowed = settings_.GEMSelections && Options.AllowGEM;
  CombinationAllowed = Options.AllowCombination;
  PanelCodeTypeVisible = false;
}

void ICDList::OpenList(bool icd9) {
  const bool useIcd9 = icd9 || !settings_.Icd10Support;
  const std::string table = useIcd9 ? "ICD" : "ICD10";
  // Also switches when the table set is already active, even for the same table. The first ICD-9
  // opening skips it, because MakeICDMember has already set that table. The member is changed
  // first so that the controller switches to the new description.
  if (member_.FileAlias != table || controller_->TableSet().Active()) {
    SetIcdTable(member_, useIcd9);
    controller_->SwitchTable();
  }
  controller_->OpenList();
  // Keeps the tab in step when the list starts on ICD-10 without a tab click; the way back to 0 is
  // through ChangeTab.
  if (!useIcd9) tabIndex_ = 1;
}

void ICDList::ChangeTab(int index) {
  // Set before the list opens, so that a view change raised meanwhile does not put the tab strip
  // back to the old tab.
  tabIndex_ = index;
  OpenList(index == 0);
  if (controller_->Filter().Option != frame::FilterOption::ShowAllCodes)
    controller_->ChangeFilter(frame::FilterOption::ShowAllCodes);
}

void ICDList::ChangeCodeType(char type) {
  controller_->SetCodeType(type);
  if (controller_->Filter().Option != frame::FilterOption::ShowAllCodes)
    controller_->ChangeFilter(frame::FilterOption::ShowAllCodes);
}

// The mapping starts from an ICD-9 code, so it needs the first tab and a current row.
bool ICDList::GEMButtonVisible() { return TabsVisible() && tabIndex_ == 0 && GEMAllowed && controller_->HasRow(); }

std::string ICDList::ContainingDataBase() const {
  const bool readOnlyList = controller_ && !controller_->AllowMaintenance;
  // The file test stands last, so the disk is asked only when all other conditions hold.
  // PrivateDir is joined as it is and must end with its separator.
  if (readOnlyList && Table() == "ICD10" && settings_.LoadIcd10Local && settings_.ClientInstall &&
      platform::fileExists(settings_.PrivateDir + "icd10.dbf"))
    return "cdbPrivate";
  return "cdbOrb";
}

TICDGEMSelectionOptions ICDList::MappingOptions() {
  TICDGEMSelectionOptions o;
  o.Diagnosis = DiagnosisType();
  o.Icd9Code = controller_->SelectedCode();
  o.AllowCombination = CombinationAllowed;
  return o;
}

bool ICDList::MappingChoice(const GEMChooser& chooser) {
  // The button rule is asked again here, so a call from elsewhere cannot start the chooser without
  // a row.
  if (!GEMButtonVisible()) return false;
  return chooser(MappingOptions(), Results);
}

// Shows the dialog until it is cancelled or its entries pass. The same request goes into each
// round, and the type is read once before the first.
bool ICDList::ExecuteEdit(const std::function<bool(frame::EditRequest&)>& show, frame::EditRequest& request) {
  const bool diagnosis = DiagnosisType();
  while (show(request)) {
    if (request.ReadOnly) return true;
    if (const auto problem = CheckPoa(request.Values, diagnosis)) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      continue;
    }
    // The POA edit is hidden for procedure codes, yet the request may still carry a text for it.
    if (!diagnosis && request.Values.size() > kIcdPoa) request.Values[kIcdPoa].Text.clear();
    return true;
  }
  return false;
}

void ICDList::SelectResult(bool ok, std::uint8_t& Version, TICDGEMSelectionResults& GEM, std::string& Code) {
  if (!ok) return;
  // A mapping choice wins over the selected row. One code also fills Code with version 2; with two
  // codes Code stays as cleared and the caller reads them from GEM.
  if (Results.Found) {
    GEM = Results;
    if (Results.Count == 1) {
      Code = Results.Codes[0];
      Version = 2;
    }
    return;
  }
  if (controller_->HasRow()) {
    Code = controller_->SelectedCode();
    // The version follows the table in use, not the one the caller asked for.
    Version = controller_->TableSet().FileAlias() == "ICD" ? 1 : 2;
  }
}

}  // namespace reference::codes
