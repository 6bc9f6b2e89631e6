/*
 * Describes the provider taxonomy and specialty tables for the code-table frame: their fields,
 * columns, dialog entries, texts and behaviour switches. Each description is built once, on first
 * use, and then handed out as a constant reference shared by its windows. The two differ mostly in
 * searching: taxonomy has the filter panel and a computed description column, while specialties
 * have neither. Dialog entries go through one helper, so code fields and text fields are treated
 * alike in both tables.
 */
#include "reference/codes/providers/provider_code_members.h"

#include "dbaccess/cb_values.h"

namespace reference::codes::providers {

using frame::CodeMember;
using frame::DialogField;
using frame::FieldKind;

namespace {

// Leaving out the last argument gives an entry with no missing-value message, as for
// Specialization.
DialogField Edit(std::string name, std::string label, FieldKind kind, std::string field, int maxLength,
                 std::string missing = {}) {
  DialogField f;
  f.Name = std::move(name);
  f.Label = std::move(label);
  f.Kind = kind;
  f.Field = std::move(field);
  f.MaxLength = maxLength;
  // Upper case and trimming both hang on the kind, so a Code entry gets them and a Text entry does
  // not.
  f.UpperCase = kind == FieldKind::Code;
  f.Trim = kind == FieldKind::Code;  // texts are stored as typed
  f.MissingText = std::move(missing);
  return f;
}

CodeMember MakeTaxonomy() {
  CodeMember m;
  m.Prefix = "ProvTaxonomy";
  m.GridName = "ProvTaxonomyGrid";
  m.ListClass = "TfrmProvTaxonomyList";
  m.DialogClass = "TfrmProvTaxonomyUp";
  m.FileAlias = "Taxonomy";
  m.CodeField = "TX_CODE";
  m.CodeWidth = 10;
  m.StartSeekWidth = 3;
  m.OrderTag = "BY_SORT";  // an expression over the stored fields: nothing to fill at New
  m.DescTag = "BY_DESC";
  m.Panel = frame::FilterPanel::FourOptions;
  // The search sees the two fields joined directly and in upper case. The " - " of the displayed
  // description is not part of it.
  m.ContainingExpr = "UPPER(TX_CLASS+TX_SUBCLS)";
  m.CodeFilterMaxLength = 0;
  m.DescFilterMaxLength = 5;
  frame::GridColumn desc;
  desc.Field = "TX_DESC";
  desc.Label = "Description";
  desc.DisplayWidth = 500;
  // The order matters: Compute receives the values in this order, so s.at(0) is the classification
  // and s.at(1) the specialization. With fewer than two values, at would throw.
  desc.Sources = {"TX_CLASS", "TX_SUBCLS"};
  desc.Compute = [](const std::vector<std::string>& s) { return TaxonomyDescription(s.at(0), s.at(1)); };
  m.Columns = {{"TX_CODE", "Code", 14, false}, desc};
  m.RowHeightPercent = 120;
  m.DialogFields = {
      Edit("cbeProvTaxonomyCode", "Code", FieldKind::Code, "TX_CODE", 10, "You must specify a Provider Taxonomy code."),
      Edit("cbeProvTaxonomyClass", "Classification", FieldKind::Text, "TX_CLASS", 80,
           "You must specify a Provider Taxonomy Classification."),
      Edit("cbeProvTaxonomySubClass", "Specialization", FieldKind::Text, "TX_SUBCLS", 80)};
  // Has to follow the assignment of DialogFields, which would replace entries added earlier.
  frame::AddDateRange(m, "ProvTaxonomy", "TX_");
  m.Texts.ListCaption = "Provider Taxonomy Codes";
  m.Texts.DialogCaption = "Provider Taxonomy Information";
  m.Texts.CodeExists =
      "The specified Provider Taxonomy code already exists. Please specify a unique code or cancel the operation. "
      "Use the 'View/Update' option to modify an existing Provider Taxonomy record.";
  m.Texts.CodeModifiedExists =
      "The modified Provider Taxonomy code already exists. Please specify a unique code or cancel the operation.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Provider Taxonomy Code record?";
  m.Texts.LockLabel = "Provider Taxonomy";
  m.HelpContext = 80;
  m.ListMinHeight = 360;
  m.ListMinWidth = 540;
  // Because an existing code may be changed, the member carries CodeModifiedExists beside
  // CodeExists.
  m.ChangeableCode = true;
  m.EmptyEnterCancels = false;
  m.AutoTabAllEdits = true;
  return m;
}

CodeMember MakeSpecialty() {
  CodeMember m;
  m.Prefix = "ProvSpecialty";
  m.GridName = "ProvSpecialtyGrid";
  m.ListClass = "TfrmProvSpecialtyList";
  m.DialogClass = "TfrmProvSpecialtyUp";
  m.FileAlias = "Bsprspec";
  m.CodeField = "SP_CODE";
  m.CodeWidth = 3;
  m.OrderTag = "BY_CODE";
  // An exact seek does not settle for the next higher code: with rows 01 and 08, a start code of
  // 99 opens the list on 01.
  m.Seek = frame::StartSeek::Exact;
  // With no filter panel and no search by typing, the filter lengths and the search expression are
  // left unset.
  m.Panel = frame::FilterPanel::None;
  m.TypingSearches = false;
  m.TabMovesRows = false;
  m.DialogCharFilter = false;
  m.Columns = {{"SP_CODE", "Code", 5, false}, {"SP_DESC", "Specialty Description", 300, false}};
  m.RowHeightPercent = 120;
  m.DialogFields = {
      Edit("cbeProvSpecialtyCode", "Code", FieldKind::Code, "SP_CODE", 3, "You must specify a Provider Specialty code."),
      Edit("cbeProvSpecialtyDesc", "Description", FieldKind::Text, "SP_DESC", 50,
           "You must specify a Provider Specialty description.")};
  m.Texts.ListCaption = "Provider Specialties";
  m.Texts.DialogCaption = "Provider Specialty Information";
  m.Texts.CodeExists =
      "The specified Provider Specialty code already exists. Please specify a unique code or cancel the operation. "
      "Use the 'View/Update' option to modify an existing Provider Specialty record.";
  m.Texts.CodeModifiedExists =
      "The modified Provider Specialty code already exists. Please specify a unique code or cancel the operation.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Provider Specialty record?";
  m.Texts.LockLabel = "Provider Specialty";
  m.HelpContext = 61;
  m.ListMinHeight = 220;
  m.ListMinWidth = 450;
  m.ChangeableCode = true;
  // Goes with the three field names below, which say where the user, the adding date and the
  // change date are kept.
  m.AuditFields = true;
  m.UserField = "SP_USER";
  m.AddDateField = "SP_ADDDT";
  m.ChangeDateField = "SP_CHGDT";
  m.SelectIsDefault = true;
  m.EmptyEnterCancels = false;
  m.AutoTabAllEdits = true;
  return m;
}

}  // namespace

std::string TaxonomyDescription(const std::string& classification, const std::string& specialization) {
  // Both parts are trimmed before the test, so a specialization of blanks counts as none: "Family
  // Medicine" plus blanks stays "Family Medicine", with no dash.
  const std::string c = dbaccess::TrimBlanks(classification);
  const std::string s = dbaccess::TrimBlanks(specialization);
  return s.empty() ? c : c + " - " + s;
}

const CodeMember& ProvTaxonomyMember() {
  // A local static is set up on the first call and lives until the program ends, so references
  // held by windows stay valid. Being const, it cannot be pointed at another table.
  static const CodeMember m = MakeTaxonomy();
  return m;
}
const CodeMember& ProvSpecialtyMember() {
  // Shared in the same way as the taxonomy member, so a change in MakeSpecialty reaches the list
  // and its dialog together.
  static const CodeMember m = MakeSpecialty();
  return m;
}

}  // namespace reference::codes::providers
