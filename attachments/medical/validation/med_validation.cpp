/*
 * Ties the medical attachment form to the shared validation code: it maps controls to table
 * fields, gives errors a screen order and checks payer and provider. The constructor installs the
 * hooks through which the form reports entry, change, exit, saving and lookups, and the destructor
 * removes them. The ESRD grids show a window onto longer line lists, so LabTop and MedTop are
 * needed to turn a control into a line index and back. Moving a window therefore changes which
 * line a control stands for. The retrieve functions are replaceable members and are tested for
 * presence before use.
 */
#include "attachments/medical/validation/med_validation.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "attachments/medical/esrd_grid_controls.h"
#include "attachments/medical/forms/med_form_controls.h"
#include "attachments/medical/med_attachment.h"
#include "claims/framework/linked_field.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/validation_list.h"
#include "platform/interaction/interaction.h"
#include "reference/parties/lookups/party_lookups.h"

namespace attachments::medical::validation {

namespace fw = claims::framework;
using fw::ControlEvent;
using fw::ControlSpec;

namespace {

constexpr std::int64_t M = 1'000'000;
constexpr const char* kLabGroup = "grpEsrdLabTests";
constexpr const char* kMedBox = "ScrollBoxEsrdMedicalDocs";

// The code is the base of a control's position key, to which tab order or line offsets are added.
// Counterparts of the three attachment types can share a code, because Collected admits only the
// groups of the current type. The narrative tabs lie 100,000 apart, so the offsets must stay below
// that.
const std::pair<std::string_view, std::int64_t> kContainers[] = {
    {"ScrollBoxTherapyGeneral", 10 * M},   {"ScrollBoxAmbulanceGeneral", 10 * M}, {"ScrollBoxEsrdGeneral", 10 * M},
    {"grpTherapyClaim", 11 * M},           {"grpAmbulanceClaim", 11 * M},         {"grpEsrdClaim", 11 * M},
    {"grpTherapyPatient", 12 * M},         {"grpAmbulancePatient", 12 * M},       {"grpEsrdPatient", 12 * M},
    {"grpTherapyTherapist", 13 * M},       {"grpAmbulanceGeneral", 13 * M},       {"grpEsrdLabTests", 13 * M},
    {"grpTherapyPhysician", 14 * M},       {"ScrollBoxTherapyTreatment", 20 * M}, {"ScrollBoxEsrdMedicalDocs", 20 * M},
    {kEsrdMedicalDocsPage, 20 * M},        {"grpTherapyTreatment", 21 * M},       {"grpAmbulancePickup", 21 * M},
    {"grpAmbulanceDestination", 22 * M},   {"ScrollBoxAmbulancePickup", 23 * M},  {"ScrollBoxTherapyNarratives", 30 * M},
    {"grpTherapyNarratives", 31 * M},      {"tabMedicalHistory", 31'100'000},     {"tabInitialAssessment", 31'200'000},
    {"tabFunctionalGoals", 31'300'000},    {"tabPlanOfTreatment", 31'400'000},    {"tabProgressReport", 31'500'000},
    {"tabContinuedTreatment", 31'600'000}, {"tabJustification", 31'700'000},      {"tabSymptoms", 31'800'000},
    {"tabDrugsAdministered", 31'900'000},
};
// Higher than every listed code, so controls in an unlisted container sort last.
constexpr std::int64_t kOtherContainer = 90 * M;

int TabOf(std::string_view control) {
  const ControlSpec* c = MedicalAttachmentControls().find(control);
  return c ? c->tabOrder : 0;
}

}  // namespace

std::int64_t MedicalAttachmentContainerCode(std::string_view parent) {
  for (const auto& [name, code] : kContainers)
    if (name == parent) return code;
  return kOtherContainer;
}

MedField ResolveMedicalAttachmentField(const ControlSpec& c, int labTop, int medTop) {
  MedField f;
  // The linked field wins over the plain field name; with neither, the control has no place and an
  // empty result is returned.
  const std::string text = c.linkedField.empty() ? c.fieldName : c.linkedField;
  if (text.empty()) return f;
  const bool lab = c.parent == kLabGroup;
  fw::LinkedBinding b;
  // The callback hands the resolver the first visible line of the grid concerned, so that the row
  // index takes account of scrolling.
  fw::ResolveLinkedField(MedicalAttachmentPrefixes(), c.name, text,
                         [&](fw::LinkedBinding&) { return lab ? labTop : medTop; }, b);
  f.place.file = b.table;
  f.place.field = b.fieldName;
  f.place.line = b.tableCode == 2;
  if (!f.place.line) {
    f.place.reference = text;
    return f;
  }
  f.place.kind = static_cast<int>(lab ? EsrdLineKind::LabTest : EsrdLineKind::MedDoc);
  // Every row of a column gets the same reference, ending in (1), and the line index is kept
  // apart. EntryControl searches for exactly this text.
  f.place.reference = b.fieldName + "(1)";
  f.line = b.rowIndex;
  return f;
}

MedValidation::MedValidation(MedicalAttachmentForm& form, DialogsGetter dialogs)
    : AttachmentValidation({form.view(), form.controls(), form.session().errors, form.core(), form.interaction(),
                            "M_PTDOB", "M_PCN", kValidatingText}),
      form_(form),
      dialogs_(std::move(dialogs)) {
  presenter_->ErrorListForInfo = false;
  presenter_->ShowingControl = [this](const edits::TEditValidationRecord& e, std::string_view control) -> std::string {
    const GridField g = form_.grids().FieldOf(control);
    if (g.row <= 0) return std::string(control);
    const bool lab = g.kind == EsrdLineKind::LabTest;
    const int top = lab ? form_.grids().LabTop : form_.grids().MedTop;
    const int rows = lab ? kLabRows : kMedColumns;
    if (e.RowKeyA < top || e.RowKeyA >= top + rows) return {};
    return RowControl(control, e.RowKeyA - top + 1);
  };
  retrievePatient = [](const std::string& pcn, reference::parties::TPatientSelection& p) {
    // Only a found patient counts as success here. The other three retrievers pass their result on
    // unchanged, because the exits treat true without Found as a case of its own.
    return reference::parties::RetrievePatient(true, pcn, p) && p.Found;
  };
  retrievePayer = [](const std::string& id, const std::string& lob, reference::parties::TPayerSelection& p) {
    return reference::parties::RetrievePayer(id, lob, true, false, p);
  };
  retrieveProvider = [](std::int32_t recSeq, const std::string& id, const std::string& lob, const std::string& payer,
                        reference::parties::TProviderSelection& p) {
    return reference::parties::RetrieveProviderUB92(recSeq, id, lob, payer, false, p);
  };
  retrievePhysician = [](const std::string& upin, reference::parties::TUPINSelection& p) {
    return reference::parties::RetrievePhysician(upin, p);
  };

  MedFormHooks& h = form_.hooks();
  h.fieldExit = [this](std::string_view control) { FieldExit(control); };
  h.controlChanged = [this](std::string_view control) { ControlChanged(control); };
  h.controlEnter = [this](std::string_view control) { ControlEnter(control); };
  h.rememberLookedUpValues = [this] { RememberLookedUpValues(); };
  h.clearErrorState = [this] {
    presenter_->LastErrorControl.clear();
    presenter_->EndValidationRun();
  };
  h.saveButtonClick = [this](bool withErrors) {
    if (!withErrors) return SaveButtonClick();
    // Saving with errors runs the same SaveButtonClick, wrapped by the presenter.
    return presenter_->BtnSaveWithErrorsClick(form_.context().load(), [this] { return SaveButtonClick(); });
  };
  h.navigate = [this](fw::FormKey key) {
    // Combinations with Alt or Ctrl are declined. Otherwise the key goes to the next error, or to
    // the previous one with Shift.
    if ((key.shift & (fw::ssAlt | fw::ssCtrl)) != 0) return false;
    return TabToError((key.shift & fw::ssShift) == 0);
  };
  h.showErrorList = [this] { BtnErrorListClick(); };
  h.flashErrors = [this] { presenter_->FlashErrorTimerTimer(); };
  h.stopErrorFlash = [this] { presenter_->StopErrorFlash(); };
  h.runLookup = [this](std::string_view control) { PopupEventHookPopup(control); };
  h.lookupFlash = [this](bool on) { FlashPopupTimerTimer(on); };
}

// The hooks capture this object, so they must be gone before the form, which outlives the
// reference held here, can call them again.
MedValidation::~MedValidation() { form_.hooks() = MedFormHooks{}; }

// Where things are.
FieldPlace MedValidation::PlaceOf(std::string_view control) const {
  const ControlSpec* c = form_.controls().find(control);
  // Unknown controls and those that hold no data have an empty place.
  if (!c || !fw::IsDataClass(c->cls)) return {};
  return ResolveMedicalAttachmentField(*c, form_.grids().LabTop, form_.grids().MedTop).place;
}

int MedValidation::LineIndexOf(std::string_view control) const { return form_.grids().LineIndexOf(control); }

std::int64_t MedValidation::ScreenPositionKey(std::string_view control, int line) const {
  const ControlSpec* c = form_.controls().find(control);
  if (!c) return kOtherContainer;
  const std::int64_t code = MedicalAttachmentContainerCode(c->parent);
  const int group = core::forms::GetControlTagValue(c->tag, core::forms::tsGroup);
  if (c->parent == kLabGroup) {
    if (group < kLabRowCode || group >= kLabRowCode + kLabRows) return code;
    return code + 100LL * line + (c->tabOrder - TabOf("LabHcpcs1")) % 7;
  }
  if (c->parent == kMedBox && group >= kMedRowCode && group < kMedRowCode + kMedColumns)
    return code + 100LL * line + (c->tabOrder - TabOf("MedDocNDC1")) % 10;
  if (c->parent == kMedBox || c->parent == kEsrdMedicalDocsPage) return code + 10'000 + c->tabOrder;
  return code + c->tabOrder;
}

std::string MedValidation::EntryControl(const FieldPlace& place) const {
  const std::string first = place.field + "(1)";
  for (const ControlSpec& c : form_.controls().controls())
    if (c.linkedField == first) return c.name;
  return {};
}

std::string MedValidation::RowControl(std::string_view control, int row) const {
  if (control.empty() || row < 1) return {};
  // Replaces the last character, so LabHcpcs1 and row 3 give LabHcpcs3. The name passed in must
  // end in a one-digit row; a row without a control gives an empty name.
  std::string name(control.substr(0, control.size() - 1));
  name += std::to_string(row);
  return form_.controls().find(name) ? name : std::string();
}

DATA4 MedValidation::HeaderRecord() const {
  // 0 stands for no open header table, and CanValidate refuses to run on it.
  return form_.header() && form_.header()->IsOpen() ? form_.header()->DataHandle() : 0;
}

DATA4 MedValidation::StoreForCheck(std::string_view control, const FieldPlace& p, bool create) {
  // A header field is stored through its control, a line field through the document under its list
  // index. Either way 0 tells the caller that there is no record to check.
  if (!p.line) return form_.StoreControl(control) ? HeaderRecord() : 0;
  const int line = LineIndexOf(control);
  if (line < 0) return 0;
  if (!form_.document().StoreLineField(static_cast<EsrdLineKind>(p.kind), line, p.field, create)) return 0;
  return form_.linesTable().DataHandle();
}

bool MedValidation::Activated() const { return form_.activated(); }
bool MedValidation::Busy() const {
  return form_.closing() || form_.context().loading() || form_.forceCloseRequested();
}
bool MedValidation::ChangingPages() const { return form_.pageChanging(); }
bool& MedValidation::ChangingPagesFlag() { return form_.guards().switchingPage; }
bool& MedValidation::BusyGuard() { return form_.guards().busy; }
bool MedValidation::ReadOnly() const { return form_.session().readOnly; }
bool MedValidation::Loading() const { return form_.context().loading(); }
void MedValidation::MoveToNextControl(std::string_view control) { form_.MoveToNextControl(control); }
void MedValidation::StartEdit() { form_.StartEdit(); }

bool MedValidation::SkipWhenEmpty(std::string_view control) const {
  const ControlSpec* c = form_.controls().find(control);
  return c && core::forms::ControlTagHas(c->tag, core::forms::tsEditOnlyWhenFilled);
}

// The save's parts.
bool MedValidation::CanValidate() const { return HeaderRecord() != 0; }

void MedValidation::BeforePasses() {
  if (form_.session().attachType == AttachType::Esrd) form_.grids().UpdateLineCounts();
}

bool MedValidation::Collected(const ControlSpec& c) const {
  const AttachType type = form_.session().attachType;
  // The medical documents page is admitted by name, in addition to the containers listed for the
  // type.
  if (type == AttachType::Esrd && c.parent == kEsrdMedicalDocsPage) return true;
  for (const AttachmentGroup& g : AttachmentTypeGroups(type))
    if (g.container == c.parent) return true;
  return false;
}

void MedValidation::EachLineField(const std::function<void(const FieldPlace&, DATA4, int)>& check) {
  if (form_.session().attachType != AttachType::Esrd) return;
  MedicalAttachmentDocument& doc = form_.document();
  // One handle serves all lines: PositionLineRow moves the table to a line's row, and the check
  // then reads that row through the handle.
  const DATA4 record = form_.linesTable().DataHandle();
  auto pass = [&](EsrdLineKind kind, const auto& lines, const auto& fields) {
    FieldPlace p;
    p.file = "BCMEDATL";
    p.line = true;
    p.kind = static_cast<int>(kind);
    for (int i = 0; i < lines.size(); ++i) {
      // Lines without a record number or without data are passed over, so blank grid rows raise no
      // errors.
      if (lines[i].RecNo == 0 || !lines[i].HoldsData()) continue;
      // Skipping matters here, since the handle would otherwise still stand on the row of an
      // earlier line.
      if (!doc.PositionLineRow(kind, i, false)) continue;
      for (std::string_view f : fields) {
        p.field = std::string(f);
        p.reference = p.field + "(1)";
        check(p, record, i);
      }
    }
  };
  pass(EsrdLineKind::LabTest, doc.LabLines, kLabFieldOrder);
  pass(EsrdLineKind::MedDoc, doc.MedLines, kMedFieldOrder);
}

DATA4 MedValidation::PositionFirstLine(const FieldPlace& place) {
  MedicalAttachmentDocument& doc = form_.document();
  const auto kind = static_cast<EsrdLineKind>(place.kind);
  if (kind == EsrdLineKind::LabTest) doc.LabLines.Cover(0);
  else doc.MedLines.Cover(0);
  return doc.PositionLineRow(kind, 0, true) ? form_.linesTable().DataHandle() : 0;
}

FieldPlace MedValidation::OnceOnlyPlace(std::string_view control) const {
  FieldPlace p = PlaceOf(control);
  // Drops the row suffix, so that the reference names the field as a whole and not a grid column.
  p.reference = p.field;
  return p;
}

edits::TEditValidationList* MedValidation::ErrorListOut() { return form_.session().errorListOut; }

void MedValidation::RunErrorTimer(bool on) {
  if (form_.ports().runErrorTimer) form_.ports().runErrorTimer(on);
}

int MedValidation::ShowErrorList(edits::TEditValidationList& list) {
  // -1 is the answer when the form has no error list to show.
  return form_.ports().showEditErrorList ? form_.ports().showEditErrorList(list) : -1;
}

// Payer and provider.
void MedValidation::EnterPayerCheck(std::string_view control, const char* message) {
  const ControlSpec* c = form_.controls().find(control);
  edits::SetEditValidationEntry(parts_.errors, presenter_->Ref(control), ScreenPositionKey(control, 0),
                                c ? c->fieldName : std::string(), 3, false, true, message, kPayerCheckFatalList, 0, 0,
                                0);
}

// Returns 0 if both are valid and 3 otherwise. A bad payer ends the check, because the provider is
// compared with the payer's line of business.
int MedValidation::CheckPayerAndProvider() {
  const bool medicare = form_.core().settings.RestrictUB92MedAttToMedicare;
  const std::string payerId = Trimmed(Copy("PayerID")), lob = Trimmed(Copy("PayerLOB"));
  reference::parties::TPayerSelection payer;
  // Found is required as well, so an ID that does not lead to a single payer fails.
  bool payerOk = retrievePayer && retrievePayer(payerId, lob, payer) && payer.Found;
  if (medicare) payerOk = payerOk && (lob == "MCA" || lob == "MEA");
  if (!payerOk) {
    EnterPayerCheck(Copy("PayerID"), medicare ? kMedicarePayerRequired : kPayerRequired);
    return 3;
  }
  const std::int32_t recSeq = std::atoi(Trimmed(Copy("ProvRecSeq")).c_str());
  reference::parties::TProviderSelection provider;
  // The provider is fetched by record sequence alone, and its number and line of business must
  // then equal the screen's. This catches a field edited after the provider was picked.
  const bool providerOk = recSeq != 0 && retrieveProvider && retrieveProvider(recSeq, "", "", "", provider) &&
                          provider.Found && common::Trim(provider.ProviderID) == Trimmed(Copy("ProvID")) &&
                          common::Trim(provider.LOB) == lob;
  if (providerOk) return 0;
  EnterPayerCheck(Copy("ProvID"), medicare ? kMedicareProviderInvalid : kProviderInvalid);
  return 3;
}

// The error display.
std::vector<std::string> MedValidation::PagesOf(std::string_view control) const {
  std::vector<std::string> pages;
  // Climbs from the control through its parents and puts each page in front, so the outermost page
  // comes first and can be opened first.
  for (const ControlSpec* c = form_.controls().find(control); c;
       c = c->parent.empty() ? nullptr : form_.controls().find(c->parent))
    if (c->cls == fw::ControlClass::Page) pages.insert(pages.begin(), c->name);
  return pages;
}

std::string MedValidation::ShowLine(const edits::TEditValidationRecord& e, std::string_view control) {
  EsrdLineGrids& grids = form_.grids();
  const GridField g = grids.FieldOf(control);
  if (g.row <= 0) return std::string(control);
  const bool lab = g.kind == EsrdLineKind::LabTest;
  const int rows = lab ? kLabRows : kMedColumns;
  const int top = lab ? grids.LabTop : grids.MedTop;
  if (e.RowKeyA < top || e.RowKeyA >= top + rows) {
    const int from = e.RowKeyA / rows * rows;
    lab ? grids.ShowLabTestLines(from) : grids.ShowMedDocLines(from);
  }
  const int now = lab ? grids.LabTop : grids.MedTop;
  return RowControl(control, e.RowKeyA - now + 1);
}

void MedValidation::LineExitQuietly(std::string_view control) {
  // The exit event is raised between the two page-change handlers, so it runs as part of a page
  // change. The second call must follow to end that state.
  form_.PageControl1Changing();
  form_.ControlEvent(control, ControlEvent::Exit);
  form_.PageControl1Change();
}

void MedValidation::EnterAgain(std::string_view control) { form_.ControlEvent(control, ControlEvent::Enter); }

// Helpers of the fills.
std::string MedValidation::Copy(std::string_view stem) const {
  // Puts the prefix of the current attachment type before the stem: PayerID becomes EsrdPayerID
  // for ESRD.
  return std::string(kGroupCopies[GroupCopyOf(form_.session().attachType)].prefix) + std::string(stem);
}

std::string MedValidation::Trimmed(std::string_view control) const {
  return common::Trim(form_.view().value(control));
}

void MedValidation::SetAndStore(std::string_view control, std::string_view text) {
  // The load scope keeps ControlChanged from treating the value as typed, so it has to be stored
  // explicitly here.
  fw::LoadScope loading(form_.context().load());
  form_.view().setValue(control, text);
  form_.StoreControlValue(control);
}

}  // namespace attachments::medical::validation
