/*
 * Describes four code tables as data for the code-table frame: file, key, sort order, search, grid
 * columns, dialog fields and texts. A Make function fills one CodeMember, with the two helpers
 * building the code and description fields, and a public accessor keeps the finished object for
 * the whole program. The list window and edit dialog of a table read the same object, so a change
 * here reaches both.
 */
#include "reference/codes/ansi/ansi_code_members.h"

#include "reference/codes/lookups/code_sort_key.h"

namespace reference::codes::ansi {

using frame::CodeMember;
using frame::DialogField;
using frame::FieldKind;

namespace {

// Builds the code field of a dialog. Input is set to upper case, and missing is the message for an
// empty code.
DialogField CodeEdit(std::string name, std::string field, int maxLength, std::string missing) {
  DialogField f;
  f.Name = std::move(name);
  f.Label = "Code";
  f.Kind = FieldKind::Code;
  f.Field = std::move(field);
  f.MaxLength = maxLength;
  f.UpperCase = true;
  f.MissingText = std::move(missing);
  return f;
}

// Builds the description field; the kind is a parameter because one table uses a single text line
// and the others a memo. Case is left as typed, unlike the code.
DialogField Description(std::string name, FieldKind kind, std::string field, int maxLength, std::string missing) {
  DialogField f;
  f.Name = std::move(name);
  f.Label = "Description";
  f.Kind = kind;
  f.Field = std::move(field);
  f.MaxLength = maxLength;
  f.MissingText = std::move(missing);
  return f;
}

CodeMember MakeCasReason() {
  CodeMember m;
  m.Prefix = "CasReason";
  m.GridName = "CasReasonGrid";
  m.ListClass = "TfrmCasReasonSelect";
  m.DialogClass = "TfrmCasReasonUp";
  m.FileAlias = "Careason";
  m.CodeField = "CARC_CODE";
  m.CodeWidth = 5;
  // Order comes from a separate key field that CodeSortKey fills, not from the code itself. The
  // width must match the key that function makes, hence the shared constant.
  m.SortField = "CARC_SORT";
  m.SortKeyWidth = kReasonSortKeyWidth;
  m.SortKey = CodeSortKey;
  // The search runs on upper-cased text, so the text looked for must be in upper case as well.
  m.ContainingExpr = "UPPER(CARC_DESC)";
  m.Columns = {{"CARC_CODE", "Code", 7, true}, {"CARC_DESC", "Description", 100, false}};
  m.DialogFields = {CodeEdit("cbeCasReasonCode", "CARC_CODE", 5, "You must specify a Claim Adjustment Reason Code."),
                    Description("cbmCasReasonDesc", FieldKind::Memo, "CARC_DESC", 254,
                                "You must specify a Claim Adjustment Reason Code description.")};
  // Called after DialogFields is assigned, because that assignment replaces the whole list and
  // would drop anything added earlier.
  frame::AddDateRange(m, "CasReason", "CARC_");
  m.Texts.ListCaption = "Claim Adjustment Reason Codes";
  m.Texts.DialogCaption = "Claim Adjustment Reason Code Information";
  m.Texts.CodeExists =
      "The specified Claim Adjustment Reason Code already exists. Please specify a unique code or cancel the "
      "operation. Use the 'View/Update' option to modify an existing Claim Adjustment Reason Code record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Claim Adjustment Reason Code record?";
  m.Texts.LockLabel = "Claim Adjustment Reason Code";
  m.HelpContext = 21;
  return m;
}

CodeMember MakeRemitRemark() {
  CodeMember m;
  m.Prefix = "RemitRemark";
  m.GridName = "RemitRemarkGrid";
  m.ListClass = "TfrmRemitRemarkSelect";
  m.DialogClass = "TfrmRemitRemarkUp";
  m.FileAlias = "Remitrem";
  m.CodeField = "RARC_CODE";
  m.CodeWidth = 5;
  m.SortField = "RARC_SORT";
  m.SortKeyWidth = kReasonSortKeyWidth;
  m.SortKey = CodeSortKey;
  // The search covers the full text, so it also finds words that the shortened description in the
  // grid no longer shows.
  m.ContainingExpr = "UPPER(RARC_FULL)";
  m.Columns = {{"RARC_CODE", "Code", 7, true}, {"RARC_DESC", "Description", 100, false}};
  // The dialog edits RARC_FULL, while RARC_DESC holds a short form of it for the grid. The two
  // have to be written together, or the list would show an old text.
  DialogField text = Description("cbmRemitRemarkDesc", FieldKind::Memo, "RARC_FULL", 0,
                                 "You must specify a Remittance Remark Code description.");
  text.EnterNewLine = true;
  text.ShortField = "RARC_DESC";
  // A text of up to 128 characters fits as it is. A longer one keeps 96 characters and gets the
  // suffix, which has 32, so the result is again 128 long: a text of 200 characters loses its last
  // 104. Changing the suffix means adjusting ShortKeep.
  text.ShortAbove = 128;
  text.ShortKeep = 96;
  text.ShortSuffix = " ... (right-click for full text)";
  m.DialogFields = {CodeEdit("cbeRemitRemarkCode", "RARC_CODE", 5, "You must specify a Remittance Remark Code."), text};
  frame::AddDateRange(m, "RemitRemark", "RARC_");
  m.Texts.ListCaption = "Remittance Remark Codes";
  m.Texts.DialogCaption = "Remittance Remark Code Information";
  m.Texts.CodeExists =
      "The specified Remittance Remark Code already exists. Please specify a unique code or cancel the operation. "
      "Use the 'View/Update' option to modify an existing Remittance Remark Code record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Remittance Remark Code record?";
  m.Texts.LockLabel = "Remittance Remark Code";
  m.Texts.FullTextCaption = "Remittance Remark Code ";
  // Names the field behind the full text that the suffix above promises on a right-click.
  m.FullTextField = "RARC_FULL";
  m.HelpContext = 43;
  return m;
}

CodeMember MakeEligServType() {
  CodeMember m;
  m.Prefix = "EligServType";
  m.GridName = "EligReqServTypeGrid";
  m.ListClass = "TfrmEligServTypeSelect";
  m.DialogClass = "TfrmEligServTypeUp";
  m.FileAlias = "Elsrvtp";
  m.CodeField = "ELSV_CODE";
  m.CodeWidth = 2;
  // A one-character code is stored with a blank in front, so plain character order works without a
  // sort field: " 9" comes before "10", whereas "9 " would come after it.
  m.RightAlignOneCharCode = true;
  m.OrderTag = "BY_CODE";
  // This table alone asks for an exact seek; the other three leave Seek at its default.
  m.Seek = frame::StartSeek::Exact;
  m.ContainingExpr = "UPPER(ELSV_DESC)";
  m.Columns = {{"ELSV_CODE", "Code", 5, false}, {"ELSV_DESC", "Description", 200, false}};
  m.RowHeightPercent = 120;
  m.DialogFields = {CodeEdit("cbeServiceTypeCode", "ELSV_CODE", 2, "You must specify a Service Type Code."),
                    Description("cbeServiceTypeDesc", FieldKind::Text, "ELSV_DESC", 60,
                                "You must specify a Service Type Code description.")};
  m.AutoTabAllEdits = true;
  m.Texts.ListCaption = "Eligibility Request Service Type Codes";
  m.Texts.DialogCaption = "Eligibility Request Service Type Code Information";
  m.Texts.CodeExists =
      "The specified Service Type Code already exists. Please specify a unique code or cancel the operation. Use "
      "the 'View/Update' option to modify an existing Service Type Code record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Service Type Code record?";
  m.Texts.LockLabel = "Eligibility Request Service Type Code";
  m.HelpContext = 75;
  m.ListMinHeight = 250;
  m.ListMinWidth = 460;
  m.ListFixedBorder = true;
  return m;
}

// The one table here whose codes are divided by type. Its tags, its type list and the extra dialog
// field belong together and must be changed together.
CodeMember MakeStatusResponse() {
  CodeMember m;
  m.Prefix = "StatusResponse";
  m.GridName = "StatusResponseGrid";
  m.ListClass = "TfrmStatusResponseSelect";
  m.DialogClass = "TfrmStatusResponseUp";
  m.FileAlias = "Respcode";
  m.CodeField = "SRC_CODE";
  // The stored code is 8 wide although the dialog below accepts only 5 characters, so the rest of
  // the field stays blank for codes entered there.
  m.CodeWidth = 8;
  // Two tags are named: one for finding a code and one for the list order, which goes with the
  // sort field.
  m.CodeTag = "BY_TYPECD";
  m.OrderTag = "BY_TYPSRT";
  m.SortField = "SRC_SORT";
  m.SortKeyWidth = kResponseSortKeyWidth;
  m.SortKey = CodeSortKey;
  m.TypeField = "SRC_TYPE";
  m.TypeRangeWidth = 16;
  // Each row gives the letter kept in SRC_TYPE, the name and caption of its choice, and the word
  // for the type, as in C for Category.
  m.Types = {{'C', "rbCategoryCodes", "Category codes", "Category"},
             {'S', "rbStatusCodes", "Status codes", "Status"},
             {'E', "rbEntityCodes", "Entity codes", "Entity"}};
  // No filter panel and no search by typing, and accordingly no ContainingExpr is set for this
  // table.
  m.Panel = frame::FilterPanel::None;
  m.TypingSearches = false;
  m.Columns = {{"SRC_CODE", "Code", 7, true}, {"SRC_DESC", "Description", 100, false}};
  // Shows the type as a word. It names no field of its own, since TypeField above already tells
  // where the type is kept.
  DialogField type;
  type.Name = "cbeStatusResponseType";
  type.Label = "Type";
  type.Kind = FieldKind::TypeWord;
  m.DialogFields = {CodeEdit("cbeStatusResponseCode", "SRC_CODE", 5, "You must specify a Claim Status Response Code."),
                    Description("cbmStatusResponseDesc", FieldKind::Memo, "SRC_DESC", 254,
                                "You must specify a Claim Status Response Code description."),
                    type};
  frame::AddDateRange(m, "StatusResponse", "SRC_");
  m.Texts.ListCaption = "Claim Status Response Codes";
  m.Texts.DialogCaption = "Claim Status Response Code Information";
  m.Texts.CodeExists =
      "The specified Claim Status Response Code already exists. Please specify a unique code or cancel the "
      "operation. Use the 'View/Update' option to modify an existing Claim Status Response Code record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Claim Status Response Code record?";
  m.Texts.LockLabel = "Claim Status Response Code";
  m.SelectIsDefault = true;
  // Matches the forms, which offer no routine for picking a status response code.
  m.HasSelectRoutine = false;
  m.HelpContext = 76;
  return m;
}

}  // namespace

const CodeMember& CasReasonMember() {
  // Built on the first call and then kept until the program ends, so callers may hold the
  // reference. The other three accessors work the same way.
  static const CodeMember m = MakeCasReason();
  return m;
}
const CodeMember& RemitRemarkMember() {
  static const CodeMember m = MakeRemitRemark();
  return m;
}
const CodeMember& EligServTypeMember() {
  static const CodeMember m = MakeEligServType();
  return m;
}
const CodeMember& StatusResponseMember() {
  static const CodeMember m = MakeStatusResponse();
  return m;
}

}  // namespace reference::codes::ansi
