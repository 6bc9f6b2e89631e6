/*
 * Builds the description of a code table and runs a code list over it, on either the global or the
 * local table. The table in use is kept in the member's FileAlias, which the list holds by
 * reference, so repointing the member comes first and the controller is then told to switch.
 * Attach has to come before the opening, choosing and selecting calls, because the controller
 * pointer starts out null. A pick goes through PrepareSelect, OpenList and SelectResult in that
 * order.
 */
#include "reference/codes/procedures/procedure_codes.h"

#include "core/core_state.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"

namespace reference::codes {

using frame::CodeMember;
using frame::DialogField;
using frame::FieldKind;
using frame::MakeDialogField;

CodeMember MakeHCPCSMember() {
  CodeMember m;
  m.Prefix = "HCPCS";
  m.GridName = "HCPCSGrid";
  m.ListClass = "TfrmBCHCPCS";
  m.DialogClass = "TfrmBCHCPCSEdit";
  m.CodeField = "HCPCS_CODE";
  m.CodeWidth = 5;
  m.CodeTag = "BY_CODE";
  m.OrderTag = "BY_CODE";
  m.DescTag = "BY_DEF5";
  m.Panel = frame::FilterPanel::FourOptions;
  m.ContainingByQuery = true;
  m.QuerySortExpr = "HCPCS_CODE";
  m.CodeFilterMaxLength = 0;
  m.DescFilterMaxLength = 5;
  m.RowHeightPercent = 120;
  m.Columns = {{"HCPCS_CODE", "Code", 12, false}, {"HCPCS_DESC", "Description", 200, false}};
  // The description may stay empty.
  m.DialogFields = {
      MakeDialogField("CBAddEditCode", "Code", FieldKind::Code, "HCPCS_CODE", 5, "You must specify a code."),
      MakeDialogField("CBAddEditDef", "Description", FieldKind::Text, "HCPCS_DESC", 28),
      MakeDialogField("CBEffDate", "Effective Date Range", FieldKind::Date, "EFF_DATE", 0, "",
                      "You must specify a valid Effective Date (or leave it blank)."),
      MakeDialogField("CBTerDate", "thru", FieldKind::Date, "TER_DATE", 0, "",
                      "You must specify a valid Termination Date (or leave it blank).")};
  m.Texts.ListCaption = "CPT\xAE / HCPCS Codes";
  m.Texts.DialogCaption = "CPT\xAE / HCPCS Code Information";
  m.Texts.CodeExists =
      "The specified code already exists. Please specify a unique code or cancel the operation. Use the "
      "'View/Update' option to modify an existing code.";
  m.Texts.DeleteConfirm = "Ready to delete the selected code?";
  m.Texts.LockLabel = "HCPCS Codes";
  m.HelpContext = 64;
  m.ListMinHeight = 360;
  m.ListMinWidth = 450;
  // Fills FileAlias and ContainingExpr, which are not set above, so a new member starts on the
  // global table.
  SetHCPCSTable(m, true);
  return m;
}

// The two fields must change together because the search expression names its table: the local one
// gives HCPCSL->HCPCS_DESC.
void SetHCPCSTable(CodeMember& member, bool global) {
  member.FileAlias = global ? kGlobalHCPCSTable : kLocalHCPCSTable;
  member.ContainingExpr = member.FileAlias + "->HCPCS_DESC";
}

HCPCSList::HCPCSList(CodeMember& member, const core::Core& core) : member_(member) {
  Notice = core.settings.CopyrightAMA_CPT;
}

bool HCPCSList::Global() const { return member_.FileAlias == kGlobalHCPCSTable; }

void HCPCSList::PrepareSelect(const THCPCSSelectionOptions& Options) {
  PanelGlobalLocalVisible = Options.ShowGlobalLocal;
  // Zero selects the local table and a nonzero List the global one, so 7 acts like 1.
  SetHCPCSTable(member_, Options.List != 0);
  controller_->StartCode = Options.StartCode;
  controller_->AllowMaintenance = false;
  controller_->SelectMode = true;
  CloseCaption = "&Cancel";
}

void HCPCSList::OpenList() {
  // PrepareSelect may have repointed the member, and a table set that is already open has to be
  // switched too; a closed one on the right alias is opened directly.
  if (controller_->TableSet().FileAlias() != member_.FileAlias || controller_->TableSet().Active())
    controller_->SwitchTable();
  controller_->OpenList();
}

void HCPCSList::ChooseTable(bool global) {
  SetHCPCSTable(member_, global);
  controller_->StartCode.clear();  // the other table opens at its first row
  controller_->SwitchTable();
  controller_->OpenList();
  if (controller_->Filter().Option != frame::FilterOption::ShowAllCodes)
    controller_->ChangeFilter(frame::FilterOption::ShowAllCodes);
}

bool HCPCSList::SelectResult(bool ok, THCPCSSelection& HCPCS) {
  // A cancel or an empty list leaves HCPCS untouched, so the caller must clear Found beforehand.
  if (!ok || !controller_->HasRow()) return false;
  dbaccess::TCBDataSet& row = controller_->DataSet();
  HCPCS.Code = dbaccess::TrimBlanks(row.FieldAsString("HCPCS_CODE"));
  HCPCS.Description = dbaccess::TrimTrailingBlanks(row.FieldAsString("HCPCS_DESC"));
  HCPCS.Found = true;
  return true;
}

}  // namespace reference::codes
