/*
 * Connects the shared field exit processor to the professional form: it works out the linked name
 * and rows under which a control's errors are listed, stores the control's text, runs the checks
 * and edits, and records the result. Store leaves the binding it used in stored_ and FieldEdits
 * reads it there, so the edits must follow the store of the same control. Identities are parsed
 * into the document's shared binding, which the next parse overwrites. The free functions at the
 * end find the tab page of an attachment or CMN control.
 */
#include "claims/professional/field_exit/professional_field_exit.h"

#include <algorithm>

#include "claims/framework/error_presenter.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/screen_position.h"
#include "claims/framework/typed_store.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "edits/edit_runs.h"
#include "edits/validation_list.h"

namespace claims::professional::field_exit {

namespace {

using namespace document::row_kind;

// A null type, as from a lookup that found nothing, is not line level.
bool LineLevel(const document::RowType* type) {
  return type && (type->owner == document::RowOwner::Line || type->owner == document::RowOwner::Svd);
}

}  // namespace

// processor_ receives *this before stored_, storeProblem_ and rows_ are constructed, since they
// are declared after it; its constructor may keep the reference but must not call back through it.
ProfessionalFieldExit::ProfessionalFieldExit(form::ProfessionalFormContext& form,
                                             const framework::ControlTable& table, edits::TEditValidationList& list,
                                             framework::ControlRefs& refs, platform::UserInteraction* interaction)
    : checks(form, table),
      form_(form),
      table_(table),
      list_(list),
      refs_(refs),
      positions_(framework::ProfessionalScreenPositions(), table),
      processor_(form, table, *this, interaction) {
  // The lambda holds this, so the object must stay at its address for as long as the checks are
  // used.
  checks.payerHasData = [this](int slot) { return PayerHasData(slot); };
}

// One true state is enough; an unset callback counts as false.
bool ProfessionalFieldExit::Suspended() const {
  return (formSuspended && formSuspended()) || form_.document.loading || (scattering && scattering()) ||
         form_.guards.switchingPage || form_.loading();
}

bool ProfessionalFieldExit::FormMovesFocus() const { return form_.guards.switchingPage; }

bool ProfessionalFieldExit::ChecksSuppressed() const { return beforeFirstActivation && beforeFirstActivation(); }

// Where the binding names a row, the linked name is written with row 1 and the real row goes into
// a row key, so the same field on two rows differs by key and not by name. Fields of line tables
// without a row of their own take the current line as key.
ExitIdentity ProfessionalFieldExit::IdentityOf(const framework::ControlSpec& spec) {
  ExitIdentity id;
  rows_ = {};
  const std::string text = framework::BindingText(spec);
  if (text.empty()) {  // a header field of the master panel
    id.linkedName = spec.fieldName;
    return id;
  }
  document::ProfessionalDocument& doc = form_.document;
  // The parse result lands in doc.binding and b only refers to it, so another parse before the
  // switch ends would change what the cases read.
  doc.ParseLinkedField(spec.name, text);
  const framework::LinkedBinding& b = doc.binding;
  // A negative current index counts as row 0, which keeps it out of the keys and positions.
  const int current = doc.currentLine < 0 ? 0 : doc.currentLine;
  const int currentSvd = doc.currentSvd < 0 ? 0 : doc.currentSvd;
  const int group = core::forms::GetControlTagValue(spec.tag, core::forms::tsGroup);
  ProfessionalRows r;
  int posRow = 0, posSub = 0;
  id.linkedName = text;
  switch (b.tableCode) {
    case kLine:
      if (b.hasRow) {
        id.linkedName = b.fieldName + "(1)";
        r.line = b.rowIndex;
      } else {
        r.line = current;
      }
      posSub = r.line;
      break;
    case kLineExt:
    case kAttach:
      r.line = current;
      posSub = r.line;
      break;
    case kCmn:
      id.linkedName = b.fieldName;
      r.line = current;
      posSub = r.line;
      break;
    case kCob:
      id.linkedName = b.fieldName + "(1)," + b.cobType;
      if (b.cobType == document::cob::kLineCas) {
        r.line = current;
        r.subRow = currentSvd;
        r.cas = b.rowIndex;
        posRow = r.line * 2500 + r.subRow;
        posSub = r.cas;
      } else {
        r.line = b.rowIndex;
        posSub = b.rowIndex;
      }
      break;
    case kSvd:
      r.line = current;
      r.subRow = currentSvd;
      // Controls of these three tag groups carry their SVD row in the binding; the others belong
      // to the current SVD row.
      if (group >= 300 && group <= 302) {
        id.linkedName = b.fieldName + "(1)";
        r.subRow = b.rowIndex;
      }
      posRow = r.line;
      posSub = r.subRow;
      break;
    case kRecurring:
      id.linkedName = b.fieldName + "(1)," + b.recurringType;
      // Paperwork and notes of a line need two keys, the current line and their own row under it.
      // The other recurring types have only their own row, which then takes the line's place in
      // the keys.
      if (b.recurringType == document::recurring::kLinePaperwork ||
          b.recurringType == document::recurring::kLineNote) {
        r.line = current;
        r.subRow = b.rowIndex;
        posRow = r.line;
        posSub = r.subRow;
      } else {
        r.line = b.rowIndex;
        posSub = b.rowIndex;
      }
      break;
    case kName: {
      const document::NameType* type = document::FindNameType(b.nameType);
      if (!type) {
        // An unknown name type leaves the linked name empty and the rows at 0.
        id.linkedName.clear();
      } else if (type->owner == document::RowOwner::Line) {
        r.line = current;
        posSub = r.line;
      }
      break;
    }
    case kRefId: {
      const document::RowType* type = document::FindRefIdType(b.refIdType);
      if (b.refIdType == document::refid::kPayerMisc) {
        // Here the row stands after the first comma, inside the parentheses, so the text is cut
        // there and row 1 put in: "A(B,2),T" becomes "A(B,1),T" for type T.
        id.linkedName = text.substr(0, text.find(',')) + ",1)," + b.refIdType;
        r.line = b.rowIndex;
        posSub = b.rowIndex;
      } else if (LineLevel(type) || b.refIdType == document::refid::kLineMisc) {
        id.linkedName = b.fieldName + "(1)," + b.refIdType;
        r.line = current;
        r.subRow = b.rowIndex;
        posRow = r.line;
        posSub = r.subRow;
      } else {
        id.linkedName = b.fieldName + "(1)," + b.refIdType;
        r.line = b.rowIndex;
        posSub = b.rowIndex;
      }
      break;
    }
    default:
      break;
  }
  rows_ = r;
  id.rowKeyA = r.line;
  id.rowKeyB = r.subRow;
  id.rowKeyC = r.cas;
  id.positionRow = posRow;
  id.positionSubRow = posSub;
  return id;
}

// An unknown control gives a default identity and leaves rows_ as the last known control set it.
ExitIdentity ProfessionalFieldExit::Identify(std::string_view control) {
  const framework::ControlSpec* spec = table_.find(control);
  return spec ? IdentityOf(*spec) : ExitIdentity{};
}

bool ProfessionalFieldExit::StoreHeaderField(const framework::ControlSpec& spec) {
  // Filled before the tests below, so that FieldEdits finds this header field even when the store
  // is refused.
  stored_ = framework::LinkedBinding{};
  stored_.tableCode = kHeader;
  stored_.table = std::string(document::kHeaderTable);
  stored_.fieldName = spec.fieldName;
  dbaccess::TCBTable* header = form_.document.header;
  if (spec.fieldName.empty() || !header || !header->IsOpen()) return false;
  // This refusal, like the one for a closed table, returns false with storeProblem_ empty; only a
  // failed conversion or write leaves a text there.
  if (!form_.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  try {
    framework::StoreTextToField(header->DataHandle(), spec.fieldName,
                                framework::StoredControlText(spec, form_.view.value(spec.name)));
  } catch (const std::exception& e) {
    storeProblem_ = e.what();  // the field keeps its value
    return false;
  }
  return true;
}

// The problem text is cleared first, so it speaks of this store alone. An unknown control returns
// before stored_ changes, which then still names the field of an earlier store.
bool ProfessionalFieldExit::Store(std::string_view control, bool allowAppend) {
  storeProblem_.clear();
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return false;
  const std::string binding = framework::BindingText(*spec);
  if (binding.empty()) return StoreHeaderField(*spec);
  document::ProfessionalDocument& doc = form_.document;
  const bool stored = doc.StoreControlToRow(control, binding,
                                            framework::StoredControlText(*spec, form_.view.value(control)), allowAppend,
                                            &storeProblem_);
  // Copied after a refused store too, because FieldEdits works from stored_ and a later identity
  // overwrites doc.binding.
  stored_ = doc.binding;
  return stored;
}

int ProfessionalFieldExit::LocalChecks(std::string_view control, const ExitIdentity& identity,
                                       std::string& messages, std::string& fatalList) {
  return checks.RunLocalFieldChecks(control, messages, fatalList, identity.rowKeyA, identity.rowKeyB);
}

dbaccess::TCBTable* ProfessionalFieldExit::TableOf(int kind) { return form_.document.TableOfKind(kind); }

// The control name is ignored: table and field come from stored_. A missing or closed table gives
// a failure result, while a missing or closed header only means that 0 is passed for its handle.
std::uint8_t ProfessionalFieldExit::FieldEdits(std::string_view, int count, std::string& messages,
                                               std::string& fatalList) {
  dbaccess::TCBTable* table = TableOf(stored_.tableCode);
  dbaccess::TCBTable* header = form_.document.header;
  if (!table || !table->IsOpen()) return edits::kEditResultFailure;
  return edits::RunFieldEdits(table->DataHandle(), header && header->IsOpen() ? header->DataHandle() : 0,
                              stored_.table, stored_.fieldName, count, messages, fatalList);
}

std::int64_t ProfessionalFieldExit::PositionKey(std::string_view control, const ExitIdentity& identity) {
  if (positionKey) return positionKey(control, identity.positionRow, identity.positionSubRow);
  return positions_.Key(control, identity.positionRow, identity.positionSubRow);
}

// The callback takes the rows in the reverse order of the list: CAS row, sub-row, line. When it is
// set, the list is not written here.
void ProfessionalFieldExit::AddEntry(std::string_view control, const ExitIdentity& identity, std::int64_t position,
                                     std::uint8_t result, const std::string& messages,
                                     const std::string& fatalList, bool fieldLevel) {
  if (addEditErrorEntry) {
    addEditErrorEntry(control, identity.rowKeyC, identity.rowKeyB, identity.rowKeyA, fatalList, messages, false,
                      fieldLevel, result, identity.linkedName, position);
    return;
  }
  // The presenter's references, so that the entry and the control showing it compare equal.
  edits::ControlRef ref;
  // The change handlers pass no control, which leaves the reference at its default.
  if (!control.empty()) ref = form_.errors ? form_.errors->Ref(control) : refs_.Ref(control);
  edits::SetEditValidationEntry(list_, ref, position,
                                identity.linkedName, result, fieldLevel, false, messages, fatalList,
                                identity.rowKeyA, identity.rowKeyB, identity.rowKeyC);
}

// Exit entries are field level; the change handlers withdraw with fieldLevel false, so the two
// kinds stay apart.
void ProfessionalFieldExit::Record(std::string_view control, const ExitIdentity& identity, std::int64_t position,
                                   std::uint8_t result, const std::string& messages,
                                   const std::string& fatalList) {
  AddEntry(control, identity, position, result, messages, fatalList, true);
}

void ProfessionalFieldExit::MakeVisible(std::string_view control) {
  if (makeVisible) makeVisible(control);
}

// The form's own callback goes before the document's. Nothing starts while the form loads or when
// the master panel is already editing.
void ProfessionalFieldExit::StartClaimEdit() {
  if (form_.loading()) return;
  if (masterEditing && masterEditing()) return;
  if (startMasterEdit)
    startMasterEdit();
  else if (form_.document.startClaimEdit)
    form_.document.startClaimEdit();
}

// Changes made by loading or scattering are not the user's typing, so they neither withdraw an
// entry nor start an edit. The entry is withdrawn by adding a clean result with empty texts under
// the same linked name and rows.
void ProfessionalFieldExit::ControlChanged(std::string_view control) {
  if (form_.loading() || (scattering && scattering())) return;
  form_.lastTypedControl = std::string(control);
  processor_.ForgetLastErrorControl();
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return;
  // The save's entry of the field goes; the field's own exit entry stays
  // until the field is left again.
  const ExitIdentity identity = IdentityOf(*spec);
  AddEntry({}, identity, 0, edits::kEditResultClean, {}, {}, false);
  if (form_.errors) form_.errors->UpdateErrorListButton();
  // Only a control without a field binding starts the claim edit here.
  if (spec->fieldName.empty()) StartClaimEdit();
  if (autoAdvance) autoAdvance(control);
}

// Builds its identity by hand from the full binding text and the current line, so doc.binding and
// rows_ stay untouched. Unlike ControlChanged, it starts the claim edit whatever kind of field the
// control has.
void ProfessionalFieldExit::LineExtAttNarrativeChange(std::string_view control) {
  if (form_.loading() || (scattering && scattering())) return;
  processor_.ForgetLastErrorControl();
  const framework::ControlSpec* spec = table_.find(control);
  if (!spec) return;
  ExitIdentity identity;
  identity.linkedName = framework::BindingText(*spec);
  identity.rowKeyA = form_.document.currentLine < 0 ? 0 : form_.document.currentLine;
  AddEntry({}, identity, 0, edits::kEditResultClean, {}, {}, false);
  if (form_.errors) form_.errors->UpdateErrorListButton();
  StartClaimEdit();
}

// The main groups of slots 0, 1 and 2 are tagged 21, 22 and 23. The search ends at the first
// control that is not empty.
bool ProfessionalFieldExit::PayerHasData(int slot) const {
  const int group = 21 + slot;
  for (const framework::ControlSpec& c : table_.controls())
    if (core::forms::GetControlTagValue(c.tag, core::forms::tsGroup) == group && !processor_.IsControlEmpty(c.name))
      return true;
  return false;
}

// Only the direct parent is compared, so a control inside a further panel of the scroll box does
// not count.
bool IsOnAttachmentPage(const framework::ControlTable& table, std::string_view control) {
  const framework::ControlSpec* spec = table.find(control);
  return spec && std::find(std::begin(kAttachmentScrollBoxes), std::end(kAttachmentScrollBoxes), spec->parent) !=
                     std::end(kAttachmentScrollBoxes);
}

// rfind with start 0 matches only at the beginning, which makes this a prefix test on the direct
// parent's name.
bool IsOnCmnPage(const framework::ControlTable* dmeFrame, std::string_view control) {
  if (!dmeFrame) return false;
  const framework::ControlSpec* spec = dmeFrame->find(control);
  return spec && spec->parent.rfind("ScrollBox", 0) == 0;
}

// Climbs from parent to parent until it meets a page. The limit of 8 steps ends the walk even if
// parents form a circle, and a parent missing from the table ends it with an empty name.
std::string CmnPageOfControl(const framework::ControlTable* dmeFrame, std::string_view control) {
  if (!dmeFrame) return {};
  const framework::ControlSpec* spec = dmeFrame->find(control);
  for (int depth = 0; spec && depth < 8; ++depth) {
    const framework::ControlSpec* parent = dmeFrame->find(spec->parent);
    if (parent && parent->cls == framework::ControlClass::Page) return parent->name;
    spec = parent;
  }
  return {};
}

// The two arrays are paired by index: "ScrollBoxAttachPOD" at index 2 gives "tabAttachPOD". A new
// page must be added to both at the same place. The form's own table is searched before the DME
// frame.
std::string AttachmentPageOfControl(const framework::ControlTable& table, const framework::ControlTable* dmeFrame,
                                    std::string_view control) {
  if (const framework::ControlSpec* spec = table.find(control)) {
    for (std::size_t i = 0; i < std::size(kAttachmentScrollBoxes); ++i)
      if (spec->parent == kAttachmentScrollBoxes[i]) return std::string(kAttachmentPages[i]);
  }
  return IsOnCmnPage(dmeFrame, control) ? std::string(kCmnPage) : std::string();
}

}  // namespace claims::professional::field_exit
