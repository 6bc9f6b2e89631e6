/*
 * Describes the facility table to the code-table frame and works out where its list opens.
 * MakeFacility gathers columns, dialog fields, texts and rules into one member, which
 * FacilityMember builds once and shares. CrossCheck judges the dialog's values by position, so the
 * field list and the Field enum must stay in step. PrepareFacilityList gives a list its order and
 * a start row function, which searches through StartRowOn and yields 0 when there is nothing to
 * start on.
 */
#include "reference/codes/facilities/facility_member.h"

#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/codes/frame/code_list_controller.h"
#include "reference/lookups/lookup_support.h"

namespace reference::codes::facilities {

using dbaccess::TrimBlanks;
using frame::CodeMember;
using frame::DialogField;
using frame::EntryProblem;
using frame::FieldKind;
using frame::FieldValue;

namespace {

// The dialog's fields, in the order of the close query and the layout.
enum Field : int { kName, kID, kIDType, kAddress1, kAddress2, kCity, kState, kZip, kType, kTaxID, kTaxType, kNPI };

// Fills in what the facility edits share: text, upper case, not trimmed. A linked edit also names
// its own column as LinkedField.
DialogField Edit(const char* name, const char* label, const char* field, int maxLength, bool sameRow = false,
                 bool linked = false) {
  DialogField f;
  f.Name = name;
  f.Label = label;
  f.Kind = FieldKind::Text;
  f.Field = field;
  f.MaxLength = maxLength;
  f.UpperCase = true;
  f.Trim = false;  // stored as typed
  f.SameRow = sameRow;
  if (linked) f.LinkedField = field;
  return f;
}

// Blanks alone count as not given, which matters because the edits keep their text untrimmed.
bool Given(const std::vector<FieldValue>& values, int field) {
  return !TrimBlanks(values[static_cast<std::size_t>(field)].Text).empty();
}

std::optional<EntryProblem> CrossCheck(const std::vector<FieldValue>& v) {
  // kNPI is the last position, 11, so the checks need 12 values; a shorter list is passed over
  // instead of being read past its end.
  if (v.size() <= kNPI) return std::nullopt;
  if (Given(v, kIDType) && !Given(v, kID))
    return EntryProblem{kIDType, "Facility ID Type is not allowed without Facility ID."};
  // The position returned names the field at fault. With Tax ID 741234567 and no type, that is the
  // type edit, where the entry has to be completed.
  if (Given(v, kTaxID) && !Given(v, kTaxType)) return EntryProblem{kTaxType, "Facility Tax ID requires Facility Tax Type."};
  if (Given(v, kTaxType) && !Given(v, kTaxID))
    return EntryProblem{kTaxType, "Facility Tax Type is not allowed without Facility Tax ID."};
  return std::nullopt;
}

CodeMember MakeFacility() {
  CodeMember m;
  m.Prefix = "Facility";
  m.GridName = "FacilityGrid";
  m.ListClass = "TfrmFacilityList";
  m.DialogClass = "TfrmFacilityUp";
  m.FileAlias = "Facility";
  m.CodeField = "FAC_ID";
  m.CodeWidth = 50;
  m.CodeTag = "BY_ID";
  m.OrderTag = "BY_ID";
  m.DescTag = "BY_NAME";  // F3 and the sort choice
  m.Panel = frame::FilterPanel::None;
  m.SortLabel = "&Sort By:";
  // These tags are the same strings that FacilitySortTag returns and FindStartRow compares; a
  // change in one place has to be made in the others.
  m.Sorts = {{"rbSortByID", "Facility ID", "BY_ID"}, {"rbSortByName", "Facility Name", "BY_NAME"}};
  m.TypingSearches = false;
  m.DialogCharFilter = false;
  m.Columns = {{"FAC_ID", "Facility ID", 17, false}, {"FAC_IDTP", "Type", 5, true},
               {"FAC_NPI", "Facility NPI", 12, false}, {"FAC_NAME", "Facility Name", 200, false},
               {"FAC_TAXID", "Tax ID", 15, false},     {"FAC_TAXTP", "E/S", 4, true}};
  m.RowHeightPercent = 120;
  DialogField name = Edit("cbeFacilityName", "Facility Name", "FAC_NAME", 60);
  name.MissingText = "You must specify a Facility Name.";
  // The dash belongs to the mask and is not stored: 12345-6789 is kept as 123456789.
  DialogField zip = Edit("cbeFacilityZip", "", "FAC_ZIP", 0, true);
  zip.EditMask = "99999\\-9999;0;_";
  // The order here must follow the Field enum, since CrossCheck picks values by those numbers. A
  // field inserted in one place alone would make it test the wrong values.
  m.DialogFields = {name,
                    Edit("cbeFacilityID", "Facility ID/Type", "FAC_ID", 50),
                    Edit("cbeFacilityIDType", "", "FAC_IDTP", 3, true, true),
                    Edit("cbeFacilityAddress1", "Address", "FAC_ADDR1", 55),
                    Edit("cbeFacilityAddress2", "", "FAC_ADDR2", 55),
                    Edit("cbeFacilityCity", "City/St/Zip", "FAC_CITY", 30),
                    Edit("cbeFacilityState", "", "FAC_STATE", 2, true),
                    zip,
                    Edit("cbeFacilityType", "Facility Type", "FAC_FACTP", 3, false, true),
                    Edit("cbeFacilityTaxID", "Tax ID/Type", "FAC_TAXID", 15, false, true),
                    Edit("cbeFacilityTaxIDType", "", "FAC_TAXTP", 1, true, true),
                    Edit("cbeFacilityNPI", "NPI", "FAC_NPI", 10, false, true)};
  m.CrossCheck = CrossCheck;
  m.Texts.ListCaption = "Facility Setup";
  m.Texts.DialogCaption = "Facility Information";
  m.Texts.DeleteConfirm = "Ready to delete the selected Facility record?";
  m.Texts.LockLabel = "Facility";
  m.Texts.OkName = "BtnSave";
  m.Texts.OkCaption = "&Save";
  m.Texts.CancelCaption = "&Cancel";
  m.Texts.CloseCaption = "&Close";
  m.HelpContext = 59;
  m.ListMinHeight = 220;
  m.ListMinWidth = 450;
  m.AuditFields = true;
  m.UserField = "FAC_USER";
  m.AddDateField = "FAC_ADDDT";
  m.ChangeDateField = "FAC_CHGDT";
  m.CheckUniqueness = false;  // several rows may share an ID
  m.SelectIsDefault = true;
  m.EmptyEnterCancels = false;
  m.AutoTabAllEdits = true;
  return m;
}

// The row found on the key tag, or the first following row of the same key
// whose two other values equal the start values.
std::int32_t StartRowOn(dbaccess::TwwCBTSet& t, const char* tag, const char* keyField, const std::string& key,
                        const char* field1, const std::string& value1, const char* field2, const std::string& value2) {
  // The walk below relies on this tag keeping rows of the same key next to each other.
  t.SetTag(tag);
  t.GoTop();
  // The key is fitted to the column's width, so a short start value still compares with the
  // stored, padded one.
  const int width = t.DataSource()->FieldLength(keyField);
  if (!t.Seek(lookups::PadCutKey(key, width)) || !t.IsValidRecord()) return 0;
  // Kept now because the loop moves the table; it is the answer when no row matches in full.
  const std::int32_t found = t.GetActiveRecNo();
  const std::string stored = t.FieldAsStringRaw(keyField);
  // Ends at the first row with another key. With FAC001 stored as G2 and as LU, a start type of LU
  // and its name skip the first row and return the second, while an unknown type falls back to the
  // G2 row.
  for (; !t.Eof() && t.FieldAsStringRaw(keyField) == stored; t.Next()) {
    const lookups::RowFields row(t);
    if (row.TrimmedRight(field1) == TrimBlanks(value1) && row.TrimmedRight(field2) == TrimBlanks(value2))
      return t.GetActiveRecNo();
  }
  return found;
}

}  // namespace

// Built on the first call and kept for the program's life, so references to it stay valid.
const CodeMember& FacilityMember() {
  static const CodeMember m = MakeFacility();
  return m;
}

std::string FacilitySortTag(std::uint8_t SortOrder) { return SortOrder == 1 ? "BY_NAME" : "BY_ID"; }

void PrepareFacilityList(frame::CodeListController& list, const TFacilitySelectionOptions& Options) {
  list.Order = FacilitySortTag(Options.SortOrder);
  // The lambda holds copies, because it may run after the options are gone; the list's constructor
  // passes a temporary.
  list.FindStartRow = [order = list.Order, id = Options.StartID, type = Options.StartIDType,
                       name = Options.StartName](dbaccess::TwwCBTSet& t) -> std::int32_t {
    // Only the start value of the current order counts: sorted by ID with an empty start ID, a
    // start name is ignored and the result is 0.
    if (order == "BY_ID" && !id.empty()) return StartRowOn(t, "BY_ID", "FAC_ID", id, "FAC_IDTP", type, "FAC_NAME", name);
    if (order == "BY_NAME" && !name.empty())
      return StartRowOn(t, "BY_NAME", "FAC_NAME", name, "FAC_ID", id, "FAC_IDTP", type);
    return 0;
  };
}

}  // namespace reference::codes::facilities
