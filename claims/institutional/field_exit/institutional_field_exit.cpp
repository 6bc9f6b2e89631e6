/*
 * Supplies what is needed when the user leaves a field: which document row the control stands for,
 * storing its text, running its edits and recording the result. Identify turns a control into a
 * linked name, row keys and position rows, which LocalChecks, PositionKey and Record then use.
 * StoreControl leaves the parsed binding in stored_, and FieldEdits reads it, so the store must
 * come first. Optional hooks let the form replace or add steps; without them defaults apply.
 */
#include "claims/institutional/field_exit/institutional_field_exit.h"

#include "claims/framework/error_presenter.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/screen_position.h"
#include "claims/framework/typed_store.h"
#include "core/forms/control_tag.h"
#include "edits/edit_runs.h"
#include "edits/validation_list.h"

namespace claims::institutional::field_exit {

namespace {

using namespace document::row_kind;

// These codes mark the rows of the SVD grid itself; other SVD controls belong to whichever SVD row
// is current.
bool IsSvdRowGroup(int group) { return group >= 300 && group <= 302; }

// A memo's own field when it has no LinkedField.
std::string BindingOf(const framework::ControlSpec& spec) { return framework::BindingText(spec); }

}  // namespace

InstitutionalFieldExit::InstitutionalFieldExit(form::InstitutionalFormContext& form,
                                               const framework::ControlTable& table,
                                               edits::TEditValidationList& list, framework::ControlRefs& refs,
                                               platform::UserInteraction* interaction)
    : form_(form),
      table_(table),
      list_(list),
      refs_(refs),
      positions_(framework::InstitutionalScreenPositions(), table),
      processor_(form, table, *this, interaction) {}

// With no current line (-1) the first line, 0, stands in, so row keys never go negative.
int InstitutionalFieldExit::CurrentLine() const {
  const int line = form_.document.copy.currentLine;
  return line < 0 ? 0 : line;
}

int InstitutionalFieldExit::CurrentSvd() const {
  const document::WorkingCopy& copy = form_.document.copy;
  const int line = copy.currentLine;
  // The line is checked before it is used as an index; with no valid line or no current SVD row
  // the answer is 0.
  if (line < 0 || line >= copy.lines.size()) return 0;
  const int svd = copy.lines[line].svd.current();
  return svd < 0 ? 0 : svd;
}

// True while a claim is being loaded or its values spread to the controls, or when the form's own
// hook says so. An unset hook counts as not suspended.
bool InstitutionalFieldExit::Suspended() const {
  return (formSuspended && formSuspended()) || form_.document.loading || form_.document.scattering ||
         form_.loading();
}

bool InstitutionalFieldExit::FormMovesFocus() const { return commandMovesFocus && commandMovesFocus(); }

bool InstitutionalFieldExit::ChecksSuppressed() const { return beforeFirstActivation && beforeFirstActivation(); }

// Row keys say which document row an entry belongs to; the position rows only feed its sort key. A
// control not in the table gives a default identity. Parsing overwrites the document's shared
// binding, so a binding still needed must be copied first.
ExitIdentity InstitutionalFieldExit::Identify(std::string_view control) {
  ExitIdentity id;
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return id;
  const std::string text = BindingOf(*spec);
  if (text.empty()) {  // a header field of the master panel
    id.linkedName = spec->fieldName;
    return id;
  }
  document::InstitutionalDocument& doc = form_.document;
  doc.ParseLinkedField(control, text);
  const framework::LinkedBinding& b = doc.binding;
  const int group = core::forms::GetControlTagValue(spec->tag, core::forms::tsGroup);
  id.linkedName = text;
  switch (b.tableCode) {
    case kLine: {
      // A grid row stands for the line shown in it; the extended fields for the current line.
      const int line = b.hasRow ? b.rowIndex : CurrentLine();
      if (b.hasRow) id.linkedName = b.fieldName + "(1)";
      id.rowKeyA = line;
      id.positionSubRow = line;
      break;
    }
    case kCob: {
      id.linkedName = b.fieldName + "(1)," + b.cobType;
      if (b.cobType == document::cob::kLineCas) {
        const int line = CurrentLine(), svd = CurrentSvd();
        id.rowKeyA = line;
        id.rowKeyB = svd;
        id.rowKeyC = b.rowIndex;
        id.positionRow = line * 1000 + svd;
        id.positionSubRow = b.rowIndex;
      } else {
        // A COB payer's rows: the row is the entry's first row, as the display reads it.
        id.rowKeyA = b.rowIndex;
        id.rowKeyC = b.rowIndex;
        id.positionSubRow = b.rowIndex;
      }
      break;
    }
    case kSvd: {
      const int line = CurrentLine();
      int svd = CurrentSvd();
      // A grid control uses the row it shows and the (1) form of the name; any other keeps its
      // binding text and the current SVD row.
      if (IsSvdRowGroup(group)) {
        svd = b.rowIndex;
        id.linkedName = b.fieldName + "(1)";
      }
      id.rowKeyA = line;
      id.rowKeyB = svd;
      id.positionRow = line;
      id.positionSubRow = svd;
      break;
    }
    case kRecurring: {
      const bool lineRows = b.recurringType == document::recurring::kLinePaperwork;
      const int line = lineRows ? CurrentLine() : 0;
      id.linkedName = b.fieldName + "(1)," + b.recurringType;
      // A line's rows are the line's and then the row; the claim's the row alone.
      id.rowKeyA = lineRows ? line : b.rowIndex;
      id.rowKeyB = lineRows ? b.rowIndex : 0;
      id.positionRow = line;
      id.positionSubRow = b.rowIndex;
      break;
    }
    case kName: {
      const document::NameRole* role = document::FindNameRole(b.nameType);
      // Only a line-level role follows the current line; a claim-level or unknown one stays at row
      // 0.
      const int line = role && role->level == document::RoleLevel::Line ? CurrentLine() : 0;
      id.rowKeyA = line;
      id.positionSubRow = line;
      break;
    }
    case kRefId: {
      const document::RefIdRole* role = document::FindRefIdRole(b.refIdType);
      const bool lineRole = role && role->level == document::RoleLevel::Line;
      const int line = lineRole ? CurrentLine() : 0;
      id.linkedName = b.fieldName + "(1)," + b.refIdType;
      // Keyed like the recurring rows: line and then row for a line role, the row alone otherwise.
      id.rowKeyA = lineRole ? line : b.rowIndex;
      id.rowKeyB = lineRole ? b.rowIndex : 0;
      id.positionRow = line;
      id.positionSubRow = b.rowIndex;
      break;
    }
    default:
      break;
  }
  return id;
}

bool InstitutionalFieldExit::StoreControl(std::string_view control, bool allowAppend) {
  // Cleared first, so that a problem from the previous field is not reported for this one.
  storeProblem_.clear();
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return false;
  document::InstitutionalDocument& doc = form_.document;
  const std::string binding = BindingOf(*spec);
  if (binding.empty()) return StoreHeaderField(*spec);
  const bool stored = doc.StoreControlToRow(control, binding, form_.view.value(control), allowAppend, &storeProblem_);
  // Copied even when the store fails, because the field edits look up their table and field here.
  stored_ = doc.binding;
  return stored;
}

bool InstitutionalFieldExit::StoreHeaderField(const framework::ControlSpec& spec) {
  // Filled in before any check can return, so the edits know the header field even if nothing is
  // written.
  stored_ = framework::LinkedBinding{};
  stored_.tableCode = kHeader;
  stored_.table = std::string(document::kHeaderTable);
  stored_.fieldName = spec.fieldName;
  dbaccess::TCBTable* header = form_.document.header;
  if (spec.fieldName.empty() || !header || !header->IsOpen()) return false;
  // The form's write gate has the last word before the header record is touched.
  if (!form_.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  try {
    framework::StoreTextToField(header->DataHandle(), spec.fieldName, form_.view.value(spec.name));
  } catch (const std::exception& e) {
    storeProblem_ = e.what();  // the field keeps its value
    return false;
  }
  return true;
}

bool InstitutionalFieldExit::Store(std::string_view control, bool allowAppend) {
  return StoreControl(control, allowAppend);
}

// Without a hook there are no local checks: the result is 0 and both texts come back empty.
int InstitutionalFieldExit::LocalChecks(std::string_view control, const ExitIdentity& identity,
                                        std::string& messages, std::string& fatalList) {
  messages.clear();
  fatalList.clear();
  if (!runLocalFieldChecks) return 0;
  return runLocalFieldChecks(control, identity.rowKeyA, identity.rowKeyB, messages, fatalList);
}

dbaccess::TCBTable* InstitutionalFieldExit::TableOf(int kind) { return form_.document.TableOfKind(kind); }

// Works on the field of the last StoreControl call, not on the control passed in. A table that is
// missing or closed counts as a failed edit, while a closed header only passes 0 as its handle.
std::uint8_t InstitutionalFieldExit::FieldEdits(std::string_view, int count, std::string& messages,
                                                std::string& fatalList) {
  dbaccess::TCBTable* table = TableOf(stored_.tableCode);
  dbaccess::TCBTable* header = form_.document.header;
  if (!table || !table->IsOpen()) return edits::kEditResultFailure;
  return edits::RunFieldEdits(table->DataHandle(), header && header->IsOpen() ? header->DataHandle() : 0,
                              stored_.table, stored_.fieldName, count, messages, fatalList);
}

// The form's hook takes precedence; otherwise the key comes from the institutional screen
// positions held here.
std::int64_t InstitutionalFieldExit::PositionKey(std::string_view control, const ExitIdentity& identity) {
  if (positionKey) return positionKey(control, identity.positionRow, identity.positionSubRow);
  return positions_.Key(control, identity.positionRow, identity.positionSubRow);
}

void InstitutionalFieldExit::Record(std::string_view control, const ExitIdentity& identity, std::int64_t position,
                                    std::uint8_t result, const std::string& messages,
                                    const std::string& fatalList) {
  // A recordEntry hook takes over completely, and nothing is then added to the list here.
  if (recordEntry) {
    recordEntry(control, identity, position, result, messages, fatalList);
    return;
  }
  // The presenter's references, so that the entry and the control showing it compare equal.
  const edits::ControlRef ref = form_.errors ? form_.errors->Ref(control) : refs_.Ref(control);
  edits::SetEditValidationEntry(list_, ref, position, identity.linkedName, result, true, false,
                                messages, fatalList, identity.rowKeyA, identity.rowKeyB, identity.rowKeyC);
}

void InstitutionalFieldExit::MakeVisible(std::string_view control) {
  if (makeVisible) makeVisible(control);
}


}  // namespace claims::institutional::field_exit
