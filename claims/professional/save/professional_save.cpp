/*
 * Checks a professional claim and writes it to its tables. Save drives it: SaveButtonClick hands
 * RunClaimSave the steps, which choose the submission payer, collect the controls to check and run
 * the edit passes; if the save may go ahead, Gather writes status, payer and totals and the header
 * is flushed. Resolve sets doc_.binding and places the bound table, and Check reads both, so a
 * check has to follow the positioning of its own control. payer_ is filled by
 * PrepareClaimForValidation and read again by the edit session and Gather.
 */
#include "claims/professional/save/professional_save.h"

#include <algorithm>
#include <memory>

#include "claims/framework/error_presenter.h"
#include "claims/framework/screen_position.h"
#include "claims/framework/typed_store.h"
#include "claims/payer_select/sub_payer_select.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/form/claim_form_1500.h"
#include "claims/save/claim_checks.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/reference_tables.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::save {

namespace cs = ::claims::save;
using framework::ControlClass;
using framework::ControlSpec;
using document::CasRow;
using document::MoaRow;
using document::RefIdRow;
using document::RowType;

namespace {

using namespace document::row_kind;

constexpr int kExtendedLineGroup = 31;
constexpr std::string_view kDiagVersionsControl = "DiagVS";
constexpr int kAttachmentGroup = 32;

// Slots count from 0 and control names from 1: slot 0 gives "1", as in PayerID1 or InsID1.
std::string Digit(int slot) { return std::to_string(slot + 1); }
// Limits a text to the length its edit accepts. A control that isn't found, or one with length 0,
// sets no limit.
void CutTo(std::string& text, const ControlSpec* control) {
  if (control && control->length > 0 && text.size() > static_cast<std::size_t>(control->length))
    text.resize(static_cast<std::size_t>(control->length));
}

// The 51 line fields of the service line pass and the row-1 control of each
// (empty: the control bound to the field).
struct LineField {
  std::string_view field, control;
};
// ValidateServiceLines checks a line's fields in this order. An empty control name leaves it to
// LinePassControls to find the control by its field, and a field for which none is found drops out
// of the pass.
const std::vector<LineField>& LinePassFields() {
  static const std::vector<LineField> fields = {{"L_FROM", "ServDateFrom1"},
                                                {"L_TO", "ServDateThru1"},
                                                {"L_POS", "PosCode1"},
                                                {"L_HCPCS", "ProcCode1"},
                                                {"L_MOD1", "Mod11"},
                                                {"L_MOD2", "Mod21"},
                                                {"L_DIAG", "Diagnosis1"},
                                                {"L_CHARGES", "Charges1"},
                                                {"L_UNITS", "Units1"},
                                                {"L_EPSDT", "LineEP1"},
                                                {"L_FAMILY", "LineFP1"},
                                                {"L_EMER", "LineEM1"},
                                                {"L_ATT_NAR", "LineAT1"},
                                                {"L_RENDER", "RendPhys1"},
                                                {"L_MOD3", "Mod3"},
                                                {"L_MOD4", "Mod4"},
                                                {"L_MINUTES", "AnesthesiaMinutes"},
                                                {"L_PROCTYP", "ProcType"},
                                                {"L_UNITSTYP", "UnitsType"},
                                                {"L_COPAYSTA", "CopayStatus"},
                                                {"L_PURSVC", "PurSvc"},
                                                {"L_PURSVCCH", "PurSvcCharges"},
                                                {"L_PSSLNS", ""},
                                                {"L_SUPLNS", ""},
                                                {"L_ORDLNS", ""},
                                                {"L_REFLNS", ""},
                                                {"L_RF2LNS", ""},
                                                {"L_ASTLNS", ""},
                                                {"L_RNDLSZ", ""},
                                                {"L_RNDLSN", ""},
                                                {"L_PSSLSZ", ""},
                                                {"L_PSSLSN", ""},
                                                {"L_SUPLSZ", ""},
                                                {"L_SUPLSN", ""},
                                                {"L_ORDLSZ", ""},
                                                {"L_ORDLSN", ""},
                                                {"L_REFLSZ", ""},
                                                {"L_REFLSN", ""},
                                                {"L_RF2LSZ", ""},
                                                {"L_RF2LSN", ""},
                                                {"L_ASTLSZ", ""},
                                                {"L_ASTLSN", ""},
                                                {"L_MSCLSZ", ""},
                                                {"L_MSCLSN", ""},
                                                {"L_PWKLSZ", ""},
                                                {"L_PWKLSN", ""},
                                                {"L_NTELSZ", ""},
                                                {"L_NTELSN", ""},
                                                {"L_LOCAL1", ""},
                                                {"L_LOCAL2", ""},
                                                {"L_LOCAL3", ""}};
  return fields;
}

// The recurring-row passes: type, rows, line level, controls.
struct RecurringPass {
  std::string_view type;
  int rows;
  bool lineLevel;
  std::vector<std::string_view> controls;
};
// The index in this list is what RunPasses hands to ValidateRecurringRows. rows must not exceed
// the size of the array that RecurringRowHasData reads for the type, as the index is used there as
// it comes. A further type needs its own branch in that function too, because whatever it doesn't
// recognise is read as a tooth row.
const std::vector<RecurringPass>& RecurringPasses() {
  static const std::vector<RecurringPass> passes = {
      {"PWC", document::kClaimPaperworkRows, false, {"ClmPwkType", "ClmPwkCode", "ClmPwkACN"}},
      {"PWL", document::kLinePaperworkRows, true, {"LinePwkType", "LinePwkCode", "LinePwkACN"}},
      {"NKC", document::kClaimNoteRows, false, {"ClmNoteType", "ClmNoteNarrative"}},
      {"NKL", document::kLineNoteRows, true, {"LineNoteType", "LineNoteNarrative"}},
      {"TSC", document::kToothStatusRows, false, {"ClmToothStatusToothNo1", "ClmToothStatusCode1"}},
  };
  return passes;
}

bool Blank(const std::string& s) { return cs::Trim(s).empty(); }

// The reference-ID row types of the claim or of a line, each with its slot,
// in table order: the same for every claim.
const std::vector<std::pair<const RowType*, int>>& RefIdTypeSlots(document::RowOwner owner) {
  const auto of = [](document::RowOwner o) {
    std::vector<std::pair<const RowType*, int>> slots;
    for (const RowType& t : document::RowTypes())
      if (t.table == document::kRefIdTable && t.owner == o) slots.emplace_back(&t, document::TypeSlot(t));
    return slots;
  };
  // Both lists are made on the first call and kept, so the slots aren't worked out again for the
  // next claim. They hold pointers into RowTypes(), whose entries have to stay where they are.
  static const auto claim = of(document::RowOwner::Claim), line = of(document::RowOwner::Line);
  return owner == document::RowOwner::Claim ? claim : line;
}

// The name types with their slots in the working copy (-1 for a type the
// row types lack), worked out once.
const std::vector<std::pair<const document::NameType*, int>>& NameTypeSlots() {
  static const auto slots = [] {
    std::vector<std::pair<const document::NameType*, int>> all;
    for (const document::NameType& t : document::NameTypes()) {
      const RowType* rowType = document::FindRowType(document::kNameTable, t.code);
      all.emplace_back(&t, rowType ? document::TypeSlot(*rowType) : -1);
    }
    return all;
  }();
  return slots;
}

// Whether recurring row j of a pass has a stored row holding data.
bool RecurringRowHasData(const document::WorkingCopy& copy, std::string_view type, int line, int j) {
  const auto at = [j](const auto& rows) -> const auto& { return rows[static_cast<std::size_t>(j)]; };
  if (type == "PWC" || type == "PWL") {
    const document::PaperworkRow& r =
        type == "PWC" ? at(copy.claimPaperwork) : at(copy.lines[static_cast<std::size_t>(line)].paperwork);
    // A record number above 0 means the row is stored. Text in a row without a record doesn't
    // count, since the checks work on the table's record.
    return r.recNo > 0 && (!Blank(r.reportType) || !Blank(r.transmission) || !Blank(r.controlNo));
  }
  if (type == "NKC" || type == "NKL") {
    const document::NoteRow& r = type == "NKC" ? at(copy.notes) : at(copy.lines[static_cast<std::size_t>(line)].notes);
    return r.recNo > 0 && (!Blank(r.noteType) || !Blank(r.text));
  }
  const document::ToothRow& r = at(copy.tooth);
  return r.recNo > 0 && (!Blank(r.tooth) || !Blank(r.status));
}

// Keyed by the form code in a line's D_CMNTYPE. A form spread over two pages lists both, so that
// the controls of both are checked.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>& CmnPages() {
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> pages = {
      {"01.02A", {"ScrollBoxCmnHospBeds1"}},
      {"01.02B", {"ScrollBoxCmnSupSurf1", "ScrollBoxCmnSupSurf2"}},
      {"02.03A", {"ScrollBoxCmnMotorWheel1"}},
      {"02.03B", {"ScrollBoxCmnManualWheel1"}},
      {"03.02", {"ScrollBoxCmnCPAP1"}},
      {"04.03B", {"ScrollBoxCmnLympPump1"}},
      {"04.04B", {"ScrollBoxCmnLympPumpA1"}},
      {"04.03C", {"ScrollBoxCmnOsteoStim1", "ScrollBoxCmnOsteoStim2"}},
      {"04.04C", {"ScrollBoxCmnOsteoStimA1", "ScrollBoxCmnOsteoStimA2"}},
      {"06.02B", {"ScrollBoxCmnTENS1", "ScrollBoxCmnTENS2"}},
      {"06.03B", {"ScrollBoxCmnTENSA1"}},
      {"07.02A", {"ScrollBoxCmnSeatLift1"}},
      {"07.03A", {"ScrollBoxCmnSeatLiftA1"}},
      {"07.02B", {"ScrollBoxCmnPOV1"}},
      {"08.02", {"ScrollBoxCmnImmDrugs1"}},
      {"09.02", {"ScrollBoxCmnExtInfPump1"}},
      {"09.03", {"ScrollBoxCmnExtInfPumpA1"}},
      {"10.02A", {"ScrollBoxCmnParNut1"}},
      {"10.02B", {"ScrollBoxCmnEntNut1"}},
      {"10.03", {"ScrollBoxCmnEntParNutA1", "ScrollBoxCmnEntParNutA2"}},
      {"484.2", {"ScrollBoxCmnOxygen1", "ScrollBoxCmnOxygen2"}},
      {"484.03", {"ScrollBoxCmnOxygenA1", "ScrollBoxCmnOxygenA2"}},
  };
  return pages;
}
}  // namespace

// The code is trimmed and then has to match exactly. An unknown or empty code gives no pages,
// which leaves MarkLineCmnControls with the general page alone.
std::vector<std::string_view> CmnFormPages(std::string_view formCode) {
  const std::string code = cs::Trim(formCode);
  for (const auto& [form, pages] : CmnPages())
    if (form == code) return pages;
  return {};
}

// The position in this array is the page number that indexes kAttachPageFlag and the flags in
// MarkLineAttachmentControls, so the order here has to stay in step with that table.
// ScrollBoxAttachPOD, for one, is page 2. Another parent gives -1.
int AttachmentPageOf(std::string_view parent) {
  static const std::array<std::string_view, document::kAttachPages> pages = {
      "ScrollBoxAttachAMB", "ScrollBoxAttachCLI", "ScrollBoxAttachPOD", "ScrollBoxAttachCHI",
      "ScrollBoxAttachMAM", "ScrollBoxAttachEPO", "ScrollBoxAttachLPT", "ScrollBoxAttachDEN"};
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i] == parent) return static_cast<int>(i);
  return -1;
}

// The error target callback captures the context by reference and withdrawStopRequest captures
// this, so the context has to outlive the object and the object has to stay where it was built.
// Without an errorTarget hook the callback answers with an empty string.
ProfessionalClaimSave::ProfessionalClaimSave(form::ProfessionalFormContext& context,
                                             const framework::ControlTable& table, edits::TEditValidationList& list,
                                             framework::ControlRefs& refs)
    : FormSave(context, table, list, refs, framework::ProfessionalScreenPositions(),
               [&context](std::string_view control) {
                 return context.hooks.errorTarget ? context.hooks.errorTarget(control) : std::string();
               }),
      context_(context),
      doc_(context.document) {
  // A cancel answered No keeps the claim open: a stop of the run asked on the way (Alt+Q) goes.
  withdrawStopRequest = [this] { doc_.core().ProcessingRunCancelled = false; };
}

// Drops what was settled for the claim before: the payer choice, the payer values, the gem count
// and the outcome flags. Save calls it when it finds another claim in the form; a second save of
// the same claim keeps the user's payer choice.
void ProfessionalClaimSave::ClaimLoaded() {
  submissionPayerChosen = false;
  payer_ = {};
  gemCount = 0;
  saved = cancelled = false;
}

// A storeControlValue hook replaces the whole routine. Its refusal isn't reported here but kept in
// storeRefused_; SaveButtonClick reads that after the run and then holds the save back.
void ProfessionalClaimSave::Store(std::string_view control, bool append) {
  if (context_.hooks.storeControlValue) {
    if (!context_.hooks.storeControlValue(control, append)) storeRefused_ = true;
    return;
  }
  const ControlSpec* c = Find(control);
  if (!c || !doc_.gate.Allows(framework::ClaimWrite::ClaimData)) return;
  // A bound control goes straight to its field of the header. The others go through their linked
  // binding to a row, and append is handed on for that step.
  if (cs::ControlIsBound(*c)) {
    if (!doc_.header) return;
    try {
      framework::StoreTextToField(doc_.header->DataHandle(), c->fieldName, framework::StoredControlText(*c, Value(control)));
    } catch (const std::exception&) {
      // Refused at the field's exit already; the field keeps its value.
    }
    return;
  }
  doc_.StoreControlToRow(control, framework::BindingText(*c), framework::StoredControlText(*c, Value(control)), append);
}

// The table of the binding parsed last, so the answer changes with the next Resolve or
// ParseBinding. It can be null, which the callers test before use.
dbaccess::TCBTable* ProfessionalClaimSave::BoundTable() const { return doc_.TableOfKind(doc_.binding.tableCode); }

// Sets doc_.binding for the control and places its table on the record. False means there is no
// record to work on, and the callers then skip the control. create lets a missing linked record be
// added; the validation passes don't ask for that, while the once-only templates do for payers and
// lines.
bool ProfessionalClaimSave::Resolve(const ControlSpec& control, std::optional<int> row, bool create) {
  return BindControlRow(doc_, control, row, kHeader, document::kHeaderTable,
                        [&] { return doc_.PositionLinkedRecord(create); });
}

// The form's control table is walked once and the result kept in tableLists_. Each run starts from
// a fresh copy of it, so the frame and certificate controls of the run before aren't added a
// second time and a change of COB mode is picked up.
void ProfessionalClaimSave::BuildControlLists() {
  if (!tableLists_) {
    lists_ = {};
    BuildTableLists();
    tableLists_ = lists_;
  }
  lists_ = *tableLists_;
  AddFrameAndCertificateLists();
}

// Whether a control of the form's table lies on one of the COB frames' pages:
// those are listed from the frames themselves, in COB mode only.
bool ProfessionalClaimSave::OnCobFrame(const ControlSpec& c) const {
  const ControlSpec* at = &c;
  // Climbs from the control through its parents by name. The walk ends at a parent the table
  // doesn't know, and the bound of 16 steps ends it even if the parents formed a ring.
  for (int depth = 0; at && !at->parent.empty() && depth < 16; ++depth) {
    const std::string_view parent = at->parent;
    if (parent == cobframes::kPrimaryCobPage || parent == cobframes::kSecondaryCobPage ||
        parent == cobframes::kLineCobPage)
      return true;
    at = table_.find(parent);
  }
  return false;
}

void ProfessionalClaimSave::BuildTableLists() {
  for (const ControlSpec& c : table_.controls()) {
    if (!cs::ControlIsEditOrMemo(c.cls)) continue;
    if (OnCobFrame(c)) continue;
    if (cs::ControlIsBound(c)) {
      // LOB goes to the front, so it is stored and checked ahead of the other header fields
      // wherever the table lists it.
      if (c.name == "LOB")
        lists_.header.insert(lists_.header.begin(), &c);
      else
        lists_.header.push_back(&c);
      continue;
    }
    const std::string lf = framework::BindingText(c);
    if (lf.empty()) continue;
    // A CP binding with row 2 goes to payers[1]; a row number outside 1 to 3 goes to no payer. The
    // tests that follow are independent of this one, so a control can end up in several lists,
    // such as a payer's and the templates.
    if (cs::LinkedPrefix(lf) == "CP") {
      const int n = cs::LinkedRowNumber(lf);
      if (n >= 1 && n <= 3) lists_.payers[static_cast<std::size_t>(n - 1)].push_back(&c);
    }
    if (cs::ControlGroup(c) == kExtendedLineGroup) lists_.extended.push_back(&c);
    if (cs::ControlGroup(c) == kAttachmentGroup) lists_.attachments.push_back({&c});
    if (core::forms::ControlTagHas(c.tag, core::forms::tsFirstRowOfGroup)) lists_.templates.push_back(&c);
  }
}

// Frames 1 and 2 belong to the first two payers and frame 3 to the service line, kept at index
// frame - 1. Outside COB mode the frame lists stay empty and the COB passes return at once.
void ProfessionalClaimSave::AddFrameAndCertificateLists() {
  if (CobMode()) {
    for (int f = 1; f <= 3; ++f) lists_.frames[static_cast<std::size_t>(f - 1)] = hooks.cobFrameControls(f);
    for (int payer = 0; payer < 2; ++payer) {
      const std::vector<ControlSpec>* frame = lists_.frames[static_cast<std::size_t>(payer)];
      if (!frame) continue;
      for (const ControlSpec& c : *frame) {
        if (!cs::ControlIsEditOrMemo(c.cls) || c.cls == ControlClass::Memo) continue;
        const std::string prefix = cs::LinkedPrefix(framework::BindingText(c));
        const bool first = core::forms::ControlTagHas(c.tag, core::forms::tsFirstRowOfGroup);
        if (prefix == "CP") {
          lists_.payers[static_cast<std::size_t>(payer)].push_back(&c);
          if (first) lists_.templates.push_back(&c);
        } else if (prefix == "CO" && first) {
          // The prefix CO is used on payer and line frames alike. The frame it was found on
          // decides whether the control is a payer's adjustment template or, further down, a
          // line's.
          lists_.payerAdjustmentTemplates[static_cast<std::size_t>(payer)].push_back(&c);
        }
      }
    }
    if (const std::vector<ControlSpec>* line = lists_.frames[2])
      for (const ControlSpec& c : *line) {
        if (!cs::ControlIsEditOrMemo(c.cls) || c.cls == ControlClass::Memo) continue;
        const std::string prefix = cs::LinkedPrefix(framework::BindingText(c));
        const bool first = core::forms::ControlTagHas(c.tag, core::forms::tsFirstRowOfGroup);
        if (prefix == "LA") lists_.extended.push_back(&c);
        if (prefix == "LC" && first) lists_.lineAdjudicationTemplates.push_back(&c);
        if (prefix == "CO" && first) lists_.lineAdjustmentTemplates.push_back(&c);
      }
  }
  if (hooks.certificateControls) {
    // certificates points into certificateSpecs, so the specs are stored in full before the
    // pointers are taken; a later change to that vector would leave them dangling.
    lists_.certificateSpecs = hooks.certificateControls();
    for (const ControlSpec& c : lists_.certificateSpecs) lists_.certificates.push_back({&c});
  }
}

// Sets the include mark of the attachment controls from the line's page flags. On false nothing
// was marked and the marks are still those of an earlier line, so the caller must not use them
// then.
bool ProfessionalClaimSave::MarkLineAttachmentControls(int line) {
  if (line < 0 || line >= static_cast<int>(doc_.copy.lines.size())) return false;
  const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(line)];
  std::array<bool, document::kAttachPages> flags{};
  bool any = false;
  for (int page = 0; page < document::kAttachPages; ++page) {
    flags[static_cast<std::size_t>(page)] =
        !Blank(l.pageFlags[static_cast<std::size_t>(document::kAttachPageFlag[static_cast<std::size_t>(page)])]);
    any = any || flags[static_cast<std::size_t>(page)];
  }
  if (!any) return false;
  for (Included& a : lists_.attachments) {
    const int page = AttachmentPageOf(a.control->parent);
    a.include = page >= 0 && flags[static_cast<std::size_t>(page)];
  }
  return true;
}

// Works like MarkLineAttachmentControls, with one flag for the certificate as a whole. Form
// 04.03C, for example, marks the controls on ScrollBoxCmnGeneral, ScrollBoxCmnOsteoStim1 and
// ScrollBoxCmnOsteoStim2. False leaves the earlier marks as they were.
bool ProfessionalClaimSave::MarkLineCmnControls(int line) {
  if (line < 0 || line >= static_cast<int>(doc_.copy.lines.size())) return false;
  const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(line)];
  if (Blank(l.pageFlags[document::kCmnFlag])) return false;
  // The pages follow the line's form code (the certificate form is shared by forms).
  const std::vector<std::string_view> pages = CmnFormPages(l.cmn.Get("D_CMNTYPE"));
  for (Included& c : lists_.certificates)
    c.include = c.control->parent == "ScrollBoxCmnGeneral" ||
                std::find(pages.begin(), pages.end(), c.control->parent) != pages.end();
  return true;
}

// True means go on with the pass, also when there was nothing to check for want of a table or
// header; on false the callers end theirs. The row under check is the one that doc_.binding and
// its table stand on, while linkedName and the numbers tell the checks which place is meant.
bool ProfessionalClaimSave::Check(cs::SaveRun& run, const ControlSpec& control, bool fieldLevel, bool skipEmpty,
                                  std::string_view linkedName, int group, int subRow, int row, int r, int s,
                                  int frame) {
  dbaccess::TCBTable* table = BoundTable();
  if (!table || !doc_.header) return true;
  const framework::BindingName& alias =
      doc_.binding.tableCode == kHeader ? HeaderTable(document::kHeaderTable) : doc_.binding.table;
  const CheckPlace place{table->DataHandle(), doc_.header->DataHandle(), alias, doc_.binding.fieldName, linkedName,
                         frame, r, s, group, subRow, row};
  const std::string_view name = control.name;
  // Runs the form's own checks beside the edits: the field-level hook in the first round, the
  // claim-level hook in the second, which also gets row. A hook that isn't set contributes 0.
  return CheckAt(run, control, fieldLevel, skipEmpty, place,
                 [&, fieldLevel, group, subRow, row](std::string& messages, std::string& fatalList) {
                   if (fieldLevel)
                     return hooks.localFieldChecks ? hooks.localFieldChecks(name, messages, fatalList, group, subRow)
                                                   : 0;
                   return hooks.claimFieldChecks
                              ? hooks.claimFieldChecks(name, messages, fatalList, group, subRow, row)
                              : 0;
                 });
}

void ProfessionalClaimSave::ValidateHeaderFields(cs::SaveRun& run, bool fieldLevel) {
  // Controls are written to the table in the field-level round alone, and not in a processing run
  // or when the gate refuses claim data. The claim-level round then finds the values already
  // stored.
  const bool store = fieldLevel && !Processing() && doc_.gate.Allows(framework::ClaimWrite::ClaimData);
  for (const ControlSpec* c : lists_.header) {
    if (!Resolve(*c, std::nullopt, false)) continue;
    // Stored before the check, because Check works on the record and not on the text in the
    // control.
    if (store) Store(c->name, false);
    if (!Check(run, *c, fieldLevel, true, c->fieldName, 0, 0, 0, 0, 0)) return;
  }
}

void ProfessionalClaimSave::ValidatePayers(cs::SaveRun& run, bool fieldLevel) {
  const bool store = fieldLevel && !Processing() && doc_.gate.Allows(framework::ClaimWrite::ClaimData);
  for (int slot = 0; slot < 3; ++slot) {
    // A payer without controls, without a stored row or without data is skipped, so it raises no
    // findings here. CheckPayerPresence looks at the three slots later.
    const auto& list = lists_.payers[static_cast<std::size_t>(slot)];
    if (list.empty() || doc_.copy.payers[static_cast<std::size_t>(slot)].recNo <= 0 || !doc_.PayerHasData(slot))
      continue;
    if (!Resolve(*list.front(), std::nullopt, false)) continue;
    for (const ControlSpec* c : list) {
      if (!Resolve(*c, std::nullopt, false)) continue;
      const std::string& lf = framework::BindingText(*c);
      // In COB mode this list also holds controls from the frames. One that the view doesn't have
      // is checked on its stored value and not written.
      if (store && form_.view.hasControl(c->name)) {
        try {
          framework::StoreTextToField(doc_.tables.payers.DataHandle(), doc_.binding.fieldName,
                                      framework::StoredControlText(*c, Value(*c)));
          doc_.tables.payers.FlushRecord();
        } catch (const std::exception&) {
          // Refused at the field's exit already; the field keeps its value.
        }
      }
      if (!Check(run, *c, fieldLevel, true, lf, 0, 0, 0, 0, 0)) return;
    }
  }
}

// The search is done once and kept, since it goes through the form's table for the fields without
// a control of their own. An L_FROM control on ScrollBoxLines is entered as L_FROM(1), one placed
// elsewhere as plain L_FROM. The entries point into table_.
const std::vector<std::pair<std::string, const ControlSpec*>>& ProfessionalClaimSave::LinePassControls() {
  if (linePassControls_) return *linePassControls_;
  std::vector<std::pair<std::string, const ControlSpec*>> controls;
  for (const LineField& f : LinePassFields()) {
    const ControlSpec* c = f.control.empty() ? nullptr : Find(f.control);
    // Falls back to the first control, not bound itself, whose linked field is this one. That also
    // covers a named control the form doesn't have.
    if (!c)
      for (const ControlSpec& s : table_.controls())
        if (!cs::ControlIsBound(s) && cs::LinkedFieldName(framework::BindingText(s)) == f.field) {
          c = &s;
          break;
        }
    // The name the line's entries take: a grid column's is its first row's.
    if (c && !framework::BindingText(*c).empty())
      controls.emplace_back(std::string(f.field) + (c->parent == "ScrollBoxLines" ? "(1)" : ""), c);
  }
  return linePassControls_.emplace(std::move(controls));
}

// Walks the stored lines that hold data. For each it checks the line's own fields, then the
// extended row, the attachment pages and the certificate. A failed check ends the whole routine,
// not just the line.
void ProfessionalClaimSave::ValidateServiceLines(cs::SaveRun& run, bool fieldLevel) {
  const auto& controls = LinePassControls();
  // The loop moves doc_.currentLine and has several ways out, so a scope object looks after the
  // old value instead of each return.
  cs::CurrentRowScope keepLine(doc_.currentLine);
  for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
    const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.currentLine = i;
    // Flags changed since they were last stored are stored first.
    if (l.attachFlagsChanged && context_.hooks.showLineAttachmentFlags && !controls.empty()) {
      // Resolve on the first control puts the line table on line i; the hook runs only if that
      // works.
      if (Resolve(*controls.front().second, i, false)) context_.hooks.showLineAttachmentFlags(i, false);
    }
    for (const auto& [linked, c] : controls) {
      if (!Resolve(*c, i, false)) continue;
      if (!Check(run, *c, fieldLevel, false, linked, i, 0, 0, 0, i)) return;
    }
    // The extended line, the attachment pages and the certificate of the line.
    // A companion without a row is checked on the blank row it stands for.
    const auto companion = [&](const ControlSpec& c, int kind, bool cutRow) {
      // The binding is parsed before a record is sought, as a companion list is checked for one
      // kind of table: a control bound to another is passed over with true. The row is then set to
      // this line, whatever row the binding named.
      ParseBinding(doc_, c);
      if (doc_.binding.tableCode != kind) return true;
      doc_.binding.hasRow = true;
      doc_.binding.rowIndex = i;
      if (!doc_.PositionLinkedRecord(false)) return true;
      std::string_view linked = framework::BindingText(c);
      // Cuts the row from a certificate control's name: D_CMNTYPE(1) would become D_CMNTYPE. A
      // name without a bracket stays whole, since find then gives npos.
      if (cutRow) linked = linked.substr(0, linked.find('('));
      return Check(run, c, fieldLevel, false, linked, i, 0, 0, 0, i);
    };
    for (const ControlSpec* c : lists_.extended)
      if (!companion(*c, kLineExt, false)) return;
    // Attachment values waiting to be written reach the rows before their checks.
    const auto writePending = [&] {
      // The flag is read afresh at each call, so once a write has cleared it, the certificate's
      // turn writes nothing again.
      if (!doc_.copy.lines[static_cast<std::size_t>(i)].attachValuesChanged || !context_.hooks.showLineAttachments)
        return;
      if (!controls.empty() && Resolve(*controls.front().second, i, false)) context_.hooks.showLineAttachments(i, false);
    };
    // The first marking just tells whether the line has attachments, so a line without them writes
    // nothing here. The marks are taken again after the write, and the checks go by those.
    if (MarkLineAttachmentControls(i)) writePending();
    if (MarkLineAttachmentControls(i))
      for (const Included& a : lists_.attachments)
        if (a.include && !companion(*a.control, kAttach, false)) return;
    if (MarkLineCmnControls(i)) writePending();
    if (MarkLineCmnControls(i))
      for (const Included& c : lists_.certificates)
        if (c.include && !companion(*c.control, kCmn, true)) return;
  }
}

bool ProfessionalClaimSave::CobMode() const { return context_.cobActive && hooks.cobFrameControls != nullptr; }

// frame counts from 1, as in AddFrameAndCertificateLists, and the lists from 0; 0 itself is not a
// valid frame.
const ControlSpec* ProfessionalClaimSave::FrameControl(int frame, std::string_view name) const {
  return cs::FindFrameControl(lists_.frames[static_cast<std::size_t>(frame - 1)], name);
}

namespace {
// An amount or unit count of 0 is the same as an empty field here. A stored row with a reason and
// no amount does count as data.
bool CasHasData(const CasRow& r) { return r.recNo > 0 && (!Blank(r.group) || !Blank(r.reason) || r.amount != 0 || r.units != 0); }
bool MoaHasData(const MoaRow& r) { return r.recNo > 0 && (!Blank(r.qualifier) || r.amount != 0); }
bool SvdHasData(const document::SvdRow& r) {
  return r.recNo > 0 && (!Blank(r.paytp) || !Blank(r.proctp) || !Blank(r.proc) || !Blank(r.mod1) || !Blank(r.mod2) ||
                         !Blank(r.mod3) || !Blank(r.mod4) || r.paidamt != 0 || r.pdunits != 0 || !Blank(r.lnref) ||
                         !Blank(r.procdes) || r.paydt != 0 || r.patowed != 0);
}
}  // namespace

// Checks the cas rows and then the moa rows of the first two payers. The type at the end of the
// linked name joins row kind and payer: CP and MP for the first payer, CS and MS for the second.
void ProfessionalClaimSave::ValidateCobPayerAdjustments(cs::SaveRun& run, bool fieldLevel) {
  if (!CobMode()) return;
  static const std::vector<std::string_view> casControls = {"ExtMspCasGroup1", "ExtMspCasReason1",
                                                            "ExtMspCasAmount1", "ExtMspCasUnits1"};
  static const std::vector<std::string_view> moaControls = {"ExtMspMoaAmtCode1", "ExtMspMoaAmtAmount1"};
  for (int payer = 0; payer < 2; ++payer) {
    const document::PayerRecord& p = doc_.copy.payers[static_cast<std::size_t>(payer)];
    if (p.recNo <= 0 || !doc_.PayerHasData(payer)) continue;
    const int frame = payer == 0 ? framework::kCobPayerFrame1 : framework::kCobPayerFrame2;
    for (const bool moa : {false, true}) {
      const std::string type = moa ? (payer == 0 ? "MP" : "MS") : (payer == 0 ? "CP" : "CS");
      const int rows = static_cast<int>(moa ? p.moa.size() : p.cas.size());
      for (int j = 0; j < rows; ++j) {
        const bool data = moa ? MoaHasData(p.moa[static_cast<std::size_t>(j)]) : CasHasData(p.cas[static_cast<std::size_t>(j)]);
        if (!data) continue;
        for (std::string_view name : moa ? moaControls : casControls) {
          const ControlSpec* c = FrameControl(payer + 1, name);
          if (!c || !Resolve(*c, j, false)) continue;
          // The name carries (1) for each row, because the controls are those of the grid's first
          // row; j goes along as group and s to tell the rows apart. The first payer's third cas
          // row is thus named with (1),CP and passes 2.
          const std::string linked = doc_.binding.fieldName + "(1)," + type;
          if (!Check(run, *c, fieldLevel, false, linked, j, 0, 0, 0, j, frame)) return;
        }
      }
    }
  }
}

// Goes line by line through the svd rows and, below each, through its cas rows. Resolve gets just
// the innermost row number, so currentLine and currentSvd have to be set first to say whose row it
// is.
void ProfessionalClaimSave::ValidateLineCobRows(cs::SaveRun& run, bool fieldLevel) {
  if (!CobMode() || !lists_.frames[2]) return;
  static const std::vector<std::string_view> svdControls = {
      "LineSvdPayerType1", "LineSvdProcType1",  "LineSvdProcCode1",  "LineSvdMod11", "LineSvdMod21",
      "LineSvdMod31",      "LineSvdMod41",      "LineSvdPaidAmount1", "LineSvdPaidUnits1", "LineSvdLineRef1",
      "LineSvdProcDesc",   "LineSvdAdjDate",    "LineSvdAmountOwed"};
  static const std::vector<std::string_view> casControls = {"LineSvdCasGroup1", "LineSvdCasReason1",
                                                            "LineSvdCasAmount1", "LineSvdCasUnits1"};
  cs::CurrentRowScope keepLine(doc_.currentLine), keepSvd(doc_.currentSvd);
  for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
    const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.currentLine = i;
    for (int j = 0; j < static_cast<int>(l.svd.size()); ++j) {
      const document::SvdRow& svd = l.svd[static_cast<std::size_t>(j)];
      if (svd.recNo <= 0) continue;
      doc_.currentSvd = j;
      // Without data of its own the row's fields are skipped, but its cas rows are still looked at
      // below.
      if (SvdHasData(svd))
        for (std::string_view name : svdControls) {
          const ControlSpec* c = FrameControl(3, name);
          if (!c || !Resolve(*c, j, false)) continue;
          const std::string linked =
              c->parent == "grpLineMspInfoAnsi" ? doc_.binding.fieldName + "(1)" : doc_.binding.fieldName;
          if (!Check(run, *c, fieldLevel, false, linked, i, j, 0, i, j, framework::kCobLineFrame)) return;
        }
      for (int k = 0; k < static_cast<int>(svd.cas.size()); ++k) {
        if (!CasHasData(svd.cas[static_cast<std::size_t>(k)])) continue;
        for (std::string_view name : casControls) {
          const ControlSpec* c = FrameControl(3, name);
          if (!c || !Resolve(*c, k, false)) continue;
          const std::string linked = doc_.binding.fieldName + "(1),CL";
          // Line and svd row are folded into one number, i * kMaxLines + j: the second svd row of
          // line index 2 gives 2 * kMaxLines + 1. It stays unique as long as a line has no more
          // than kMaxLines such rows.
          if (!Check(run, *c, fieldLevel, false, linked, i, j, k, i * document::kMaxLines + j, k,
                     framework::kCobLineFrame))
            return;
        }
      }
    }
  }
}

// Runs the edits that are due once per payer, line or svd row, on the first row of the group. The
// helper once returns true when there is nothing to run, so the loops go on, and false ends the
// routine.
void ProfessionalClaimSave::RunOnceOnlyCobEdits(cs::SaveRun& run) {
  if (!CobMode()) return;
  const auto once = [&](const ControlSpec& c, int frame, bool append, int keyRow, int rowA, int rowB,
                        const std::string& suffix) {
    ParseBinding(doc_, c);
    doc_.binding.hasRow = true;
    doc_.binding.rowIndex = 0;
    // The calls below pass true for append, so that the edits can have a row to stand on even if
    // the group has none yet.
    if (!doc_.PositionLinkedRecord(append)) return true;
    dbaccess::TCBTable* table = BoundTable();
    if (!table || !table->IsOpen()) return true;
    OnceOnlyPlace place{frame, keyRow, rowA, rowB, doc_.binding.fieldName + suffix};
    return RunOnceOnly(c, table->DataHandle(), doc_.header->DataHandle(), doc_.binding.table, doc_.binding.fieldName,
                       run, place);
  };
  for (int payer = 0; payer < 2; ++payer)
    for (const ControlSpec* c : lists_.payerAdjustmentTemplates[static_cast<std::size_t>(payer)]) {
      // Parsed ahead of once, which parses the control again, because the suffix needs cobType
      // from the binding.
      ParseBinding(doc_, *c);
      const std::string type = doc_.binding.cobType;
      if (!once(*c, payer == 0 ? framework::kCobPayerFrame1 : framework::kCobPayerFrame2, true, 0, 0, 0,
                "(1)," + type))
        return;
    }
  cs::CurrentRowScope keepLine(doc_.currentLine), keepSvd(doc_.currentSvd);
  for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
    const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.currentLine = i;
    // Run for each line with data, whether or not it has svd rows; the line itself is the key row.
    for (const ControlSpec* c : lists_.lineAdjudicationTemplates)
      if (!once(*c, framework::kCobLineFrame, true, i, i, 0, "(1)")) return;
    for (int j = 0; j < static_cast<int>(l.svd.size()); ++j) {
      if (!SvdHasData(l.svd[static_cast<std::size_t>(j)])) continue;
      doc_.currentSvd = j;
      // The key row follows the i * kMaxLines + j rule of ValidateLineCobRows, so both give the
      // same svd row the same number.
      for (const ControlSpec* c : lists_.lineAdjustmentTemplates)
        if (!once(*c, framework::kCobLineFrame, true, i * document::kMaxLines + j, i, j, "(1),CL")) return;
    }
  }
}

// index picks the pass from RecurringPasses. The rows are chosen by the working copy and checked
// on the tables, so the two have to agree on the record numbers.
void ProfessionalClaimSave::ValidateRecurringRows(cs::SaveRun& run, bool fieldLevel, int index) {
  const RecurringPass& pass = RecurringPasses()[static_cast<std::size_t>(index)];
  std::vector<const ControlSpec*> controls;
  // A control the form lacks, or one without a linked binding, drops out. If none is left the pass
  // does nothing.
  for (std::string_view name : pass.controls)
    if (const ControlSpec* c = Find(name); c && !framework::BindingText(*c).empty()) controls.push_back(c);
  if (controls.empty()) return;
  cs::CurrentRowScope keepLine(doc_.currentLine);
  // A claim-level type goes through the line loop once; line stays 0 and isn't used to read its
  // rows.
  const int lines = pass.lineLevel ? static_cast<int>(doc_.copy.lines.size()) : 1;
  for (int line = 0; line < lines; ++line) {
    if (pass.lineLevel) {
      const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(line)];
      if (l.recNo <= 0 || !document::LineHasData(l)) continue;
      doc_.currentLine = line;
    }
    for (int j = 0; j < pass.rows; ++j) {
      if (!RecurringRowHasData(doc_.copy, pass.type, line, j)) continue;
      for (const ControlSpec* c : controls) {
        if (!Resolve(*c, j, false)) continue;
        const std::string linked = doc_.binding.fieldName + "(1)," + std::string(pass.type);
        // The third row of the second line passes 1, 2, 0, 1, 2: line and row, once as group and
        // subRow and once as r and s. A claim-level third row passes 2, 0, 0, 0, 2, as it has no
        // line to name and the row itself becomes the group.
        const bool ok = pass.lineLevel ? Check(run, *c, fieldLevel, true, linked, line, j, 0, line, j)
                                       : Check(run, *c, fieldLevel, true, linked, j, 0, 0, 0, j);
        if (!ok) return;
      }
    }
  }
}

void ProfessionalClaimSave::ValidateRecurringNames(cs::SaveRun& run, bool fieldLevel) {
  cs::CurrentRowScope keepLine(doc_.currentLine);
  // Handles one name type of the claim or of a line. True also covers a type without a slot and a
  // name with nothing in it, so that the loops below go on.
  const auto group = [&](const document::NameType& type, int slot, int line) {
    if (slot < 0) return true;
    const bool claimLevel = type.owner == document::RowOwner::Claim;
    // row stays null when the slot lies beyond the array of its owner, and the type is then
    // skipped. A stored name counts if one of its four parts is filled.
    const document::NameRow* row = nullptr;
    if (claimLevel && slot >= 0 && slot < document::kClaimNameTypes)
      row = &doc_.copy.claimNames[static_cast<std::size_t>(slot)];
    if (!claimLevel && slot >= 0 && slot < document::kLineNameTypes)
      row = &doc_.copy.lines[static_cast<std::size_t>(line)].names[static_cast<std::size_t>(slot)];
    if (!row || row->recNo <= 0 ||
        (Blank(row->last) && Blank(row->first) && Blank(row->middle) && Blank(row->suffix)))
      return true;
    for (const ControlSpec* control : TypedControls("NM", type.code)) {
      const ControlSpec& c = *control;
      if (!Resolve(c, std::nullopt, false)) continue;
      const std::string linked = doc_.binding.fieldName + "," + std::string(type.code);
      const bool ok = claimLevel ? Check(run, c, fieldLevel, true, linked, 0, 0, 0, 0, 0)
                                 : Check(run, c, fieldLevel, true, linked, line, 0, 0, 0, line);
      if (!ok) return false;
    }
    return true;
  };
  // The claim's names come first, then those of each line. currentLine has to be set before a
  // line's group, since Resolve is called without a row for names.
  for (const auto& [t, slot] : NameTypeSlots())
    if (t->owner == document::RowOwner::Claim && !group(*t, slot, 0)) return;
  for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
    const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.currentLine = i;
    for (const auto& [t, slot] : NameTypeSlots())
      if (t->owner == document::RowOwner::Line && !group(*t, slot, i)) return;
  }
}

// Four rounds: the claim types, the line types, the payers' MSCP rows and the lines' MSCL rows.
// The last two have arrays of their own in the working copy, so they go through the same helper
// with another list.
void ProfessionalClaimSave::ValidateRecurringIds(cs::SaveRun& run, bool fieldLevel) {
  cs::CurrentRowScope keepLine(doc_.currentLine);
  // A qualifier or payer ID without its ID counts as data too, so a half-filled row is still
  // checked.
  const auto hasData = [](const RefIdRow& r) {
    return r.recNo > 0 && (!Blank(r.id) || !Blank(r.qualifier) || !Blank(r.payerId));
  };
  // One group's rows: each row with data checked through the group's controls.
  const auto rows = [&](const RowType& type, int payer, int line, const auto& list, bool lineLevel) {
    // The group's controls are looked up only for a group with data.
    const std::vector<const ControlSpec*>* controls = nullptr;
    for (int j = 0; j < static_cast<int>(list.size()); ++j) {
      if (!hasData(list[static_cast<std::size_t>(j)])) continue;
      if (!controls) controls = &TypedControls("ID", type.code);
      if (controls->empty()) break;
      for (const ControlSpec* c : *controls) {
        ParseBinding(doc_, *c);
        doc_.binding.hasRow = true;
        doc_.binding.rowIndex = j;
        // A payer's rows need the payer as a second index, which Resolve has no way to take; that
        // is why the binding is filled by hand here.
        if (payer >= 0) doc_.binding.groupIndex = payer;
        if (!doc_.PositionLinkedRecord(false) || !BoundTable()) continue;
        const std::string& f = doc_.binding.fieldName;
        // For the second payer the name ends in (2,1),MSCP: the payer's number, then row 1 of the
        // control. Without a payer it ends in (1) and the type.
        const std::string linked =
            payer >= 0 ? f + "(" + std::to_string(payer + 1) + ",1)," + std::string(type.code)
                       : f + "(1)," + std::string(type.code);
        const bool ok = lineLevel ? Check(run, *c, fieldLevel, true, linked, line, j, 0, line, j)
                                  : Check(run, *c, fieldLevel, true, linked, j, 0, 0, 0, j);
        if (!ok) return false;
      }
    }
    return true;
  };
  for (const auto& [t, slot] : RefIdTypeSlots(document::RowOwner::Claim))
    if (slot >= 0 && slot < document::kClaimRefIdTypes &&
        !rows(*t, -1, 0, doc_.copy.claimRefIds[static_cast<std::size_t>(slot)], false))
      return;
  for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
    const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.currentLine = i;
    // MSCL is left out here because its rows are held in miscRefIds; the last round takes them.
    for (const auto& [t, slot] : RefIdTypeSlots(document::RowOwner::Line))
      if (t->code != "MSCL" && slot >= 0 && slot < document::kLineRefIdTypes &&
          !rows(*t, -1, i, l.refIds[static_cast<std::size_t>(slot)], true))
        return;
  }
  if (const RowType* mscp = document::FindRowType(document::kRefIdTable, "MSCP"))
    for (int k = 0; k < 3; ++k)
      if (doc_.copy.payers[static_cast<std::size_t>(k)].recNo > 0 &&
          !rows(*mscp, k, 0, doc_.copy.payers[static_cast<std::size_t>(k)].refIds, false))
        return;
  if (const RowType* mscl = document::FindRowType(document::kRefIdTable, "MSCL"))
    for (int i = 0; i < static_cast<int>(doc_.copy.lines.size()); ++i) {
      const document::LineRecord& l = doc_.copy.lines[static_cast<std::size_t>(i)];
      if (l.recNo <= 0 || !document::LineHasData(l)) continue;
      doc_.currentLine = i;
      if (!rows(*mscl, -1, i, l.miscRefIds, true)) return;
    }
}

// Each template is the first-row control of its group and stands for the group as a whole, so it
// is run against row 0.
void ProfessionalClaimSave::RunOnceOnlyTemplateEdits(cs::SaveRun& run) {
  for (const ControlSpec* c : lists_.templates) {
    ParseBinding(doc_, *c);
    const int kind = doc_.binding.tableCode;
    cs::CurrentRowScope keepLine(doc_.currentLine);
    // Except for payer templates the first line is made current, so a template that depends on the
    // line runs against that one. The scope object sits inside the loop and ends with each
    // control.
    if (kind != kPayer) doc_.currentLine = 0;
    // A missing record may be created for the payer and line tables. For another table the
    // template is skipped if there is no row.
    if (!Resolve(*c, 0, kind == kPayer || kind == kLine)) continue;
    dbaccess::TCBTable* table = BoundTable();
    if (!table) continue;
    if (!RunOnceOnly(*c, table->DataHandle(), doc_.header->DataHandle(), doc_.binding.table, doc_.binding.fieldName,
                     run, {}))
      return;
  }
}

// Presence comes from the working copy, the empty ID from what the control holds now.
// RecordPayerFindings gets the three slots together and so can compare them.
void ProfessionalClaimSave::CheckPayerPresence(cs::SaveRun& run) {
  std::array<cs::PayerPresence, 3> payers;
  for (int slot = 0; slot < 3; ++slot) {
    cs::PayerPresence& p = payers[static_cast<std::size_t>(slot)];
    p.hasRow = doc_.copy.payers[static_cast<std::size_t>(slot)].recNo > 0;
    p.present = p.hasRow && doc_.PayerHasData(slot);
    p.idEmpty = Blank(Value("PayerID" + Digit(slot)));
  }
  RecordPayerFindings(payers, run);
}

// The whole claim goes through the field-level round before the claim-level round starts, so the
// second sees what the first stored. The once-only edits follow both. MayRunPass is asked again
// before each pass, because the pass before can change the answer. CheckPayerPresence isn't tied
// to it and runs whatever it says.
void ProfessionalClaimSave::RunPasses(cs::SaveRun& run) {
  for (const bool fieldLevel : {true, false}) {
    if (run.MayRunPass()) ValidateHeaderFields(run, fieldLevel);
    if (run.MayRunPass()) ValidatePayers(run, fieldLevel);
    if (run.MayRunPass()) ValidateCobPayerAdjustments(run, fieldLevel);
    if (run.MayRunPass()) ValidateServiceLines(run, fieldLevel);
    if (run.MayRunPass()) ValidateLineCobRows(run, fieldLevel);
    for (int pass = 0; pass < static_cast<int>(RecurringPasses().size()); ++pass)
      if (run.MayRunPass()) ValidateRecurringRows(run, fieldLevel, pass);
    if (run.MayRunPass()) ValidateRecurringNames(run, fieldLevel);
    if (run.MayRunPass()) ValidateRecurringIds(run, fieldLevel);
  }
  if (run.MayRunPass()) RunOnceOnlyTemplateEdits(run);
  if (run.MayRunPass()) RunOnceOnlyCobEdits(run);
  CheckPayerPresence(run);
}

// The version indicators are the characters of the diagnosis versions edit,
// one per diagnosis, unless the diagnosis checks keep them.
std::string ProfessionalClaimSave::DiagIndicator(int slot) const {
  if (hooks.diagVersionIndicator) return hooks.diagVersionIndicator(slot);
  const std::string vs = Value(kDiagVersionsControl);
  // SetDiagIndicator drops trailing blanks from the text, so a slot past its end means an empty
  // indicator and not an error.
  return slot < static_cast<int>(vs.size()) ? cs::Trim(vs.substr(static_cast<std::size_t>(slot), 1)) : std::string();
}

void ProfessionalClaimSave::SetDiagIndicator(int slot, const std::string& indicator) {
  if (hooks.setDiagVersionIndicator) return hooks.setDiagVersionIndicator(slot, indicator);
  if (!form_.view.hasControl(kDiagVersionsControl)) return;
  std::string vs = Value(kDiagVersionsControl);
  // Padded to twelve so that the last slot exists too; the trailing blanks go again afterwards.
  // Setting slot 2 of "9" to "0" gives "9 0". Of a longer indicator the first character is used.
  if (vs.size() < 12) vs.resize(12, ' ');
  vs[static_cast<std::size_t>(slot)] = indicator.empty() ? ' ' : indicator[0];
  while (!vs.empty() && vs.back() == ' ') vs.pop_back();
  form_.view.setValue(kDiagVersionsControl, vs);
}

// Closes the gaps in a numbered row of codes and keeps their order. With A, blank, B the second
// slot becomes B and the third blank, while the first isn't touched. An indicator moves with its
// code, and that of a blank code is dropped.
void ProfessionalClaimSave::CompactCodes(std::string_view stem, int count, bool indicators) {
  struct Slot {
    std::string code, indicator;
  };
  std::vector<Slot> now, packed;
  for (int i = 0; i < count; ++i) {
    const std::string name = std::string(stem) + std::to_string(i + 1);
    Slot s{Value(name), indicators ? DiagIndicator(i) : std::string()};
    now.push_back(s);
    if (!Blank(s.code)) packed.push_back(s);
  }
  // Filled up with empty slots, so that the positions freed at the end are cleared.
  packed.resize(static_cast<std::size_t>(count));
  framework::LoadScope load(context_.load());
  for (int i = 0; i < count; ++i) {
    const Slot& want = packed[static_cast<std::size_t>(i)];
    const Slot& have = now[static_cast<std::size_t>(i)];
    // Slots that keep their value are passed over, so a row already packed causes no stores.
    if (want.code == have.code && want.indicator == have.indicator) continue;
    const std::string name = std::string(stem) + std::to_string(i + 1);
    if (!form_.view.hasControl(name)) continue;
    form_.view.setValue(name, want.code);
    Store(name, true);
    if (indicators) SetDiagIndicator(i, want.indicator);
  }
}

// The shared payer fields are written first; if that is refused, the insured ID and media stay as
// they are too.
void ProfessionalClaimSave::WriteSubmissionPayer() {
  if (!WriteSubmissionPayerHeader(payer_, doc_.header, doc_.gate)) return;
  dbaccess::TCBTable& h = *doc_.header;
  h.ReplaceString("C_INSID", payer_.insuredId);
  h.ReplaceString("MEDIA", payer_.media);
}

// Brings dates and codes into order for the edits and picks the payer the claim goes to. False
// means the choice was cancelled; a claim without a LOB, or one for which no payer is chosen,
// still returns true.
bool ProfessionalClaimSave::PrepareClaimForValidation(bool interactive) {
  const bool writable = doc_.header && doc_.gate.Allows(framework::ClaimWrite::ClaimData);
  // 1. The service dates of the present lines.
  double from = kLateDateSentinel, thru = kEarlyDateSentinel;
  // The first date found replaces a sentinel. Lines from the 1st to the 3rd and from the 5th with
  // no end date give from the 1st and thru the 3rd; an empty date counts as 0 and is passed over.
  for (const document::LineRecord& l : doc_.copy.lines) {
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    const double f = Blank(l.values.Get("L_FROM")) ? 0 : dbaccess::DateFromYYYYMMDD(l.values.Get("L_FROM"));
    const double t = Blank(l.values.Get("L_TO")) ? 0 : dbaccess::DateFromYYYYMMDD(l.values.Get("L_TO"));
    if (f != 0 && f < from) from = f;
    if (t != 0 && t > thru) thru = t;
  }
  const bool haveFrom = from != kLateDateSentinel, haveThru = thru != kEarlyDateSentinel;
  // If one kind of date is missing it takes the value of the other, and with neither the entry
  // date serves for both.
  if (haveFrom && !haveThru) thru = from;
  if (haveThru && !haveFrom) from = thru;
  if (!haveFrom && !haveThru) from = thru = doc_.header ? doc_.header->FieldAsDate("DT_ENTERED") : 0;
  payer_.serviceFrom = from;
  payer_.serviceThru = thru;
  if (writable) {
    doc_.header->ReplaceDate("C_SERVFROM", from);
    doc_.header->ReplaceDate("C_SERVTHRU", thru);
  }
  // 2-4. The diagnosis, anesthesia and condition codes packed to the front.
  CompactCodes("DiagCode", 12, true);
  // With two codes one move is enough: the second goes to the first edit if that is empty.
  if (Blank(Value("AnesthesiaProc1")) && !Blank(Value("AnesthesiaProc2"))) {
    framework::LoadScope load(context_.load());
    form_.view.setValue("AnesthesiaProc1", Value("AnesthesiaProc2"));
    form_.view.setValue("AnesthesiaProc2", "");
    Store("AnesthesiaProc1", true);
    Store("AnesthesiaProc2", true);
  }
  CompactCodes("CondCode", 12, false);
  // 5. Other insurance when two payers hold data.
  int withData = 0;
  for (int slot = 0; slot < 3; ++slot)
    if (doc_.copy.payers[static_cast<std::size_t>(slot)].recNo > 0 && doc_.PayerHasData(slot)) ++withData;
  // Sets the mark and doesn't take it back: with fewer than two payers holding data an existing 1
  // stays.
  if (form_.view.hasControl("OtherIns") && Value("OtherIns") != "1" && withData >= 2) {
    framework::LoadScope load(context_.load());
    form_.view.setValue("OtherIns", "1");
    Store("OtherIns", false);
  }
  // 6. The submission payer and media.
  cs::SubmissionPayerRequest r = ClaimPayerRequest(payer_, doc_.remembered, doc_.copy.payers, submissionPayerChosen,
                                                   interactive, [this](int slot) { return doc_.PayerHasData(slot); });
  r.paperSupport = doc_.core().settings.Enable1500PaperClaimSupport;
  const std::string lob = cs::Trim(r.claimLob);
  r.lobListed = hooks.lobActive ? hooks.lobActive(lob) : common::IsActiveLob(lob, false);
  r.retrieve = hooks.retrievePayer ? hooks.retrievePayer : cs::PayerFileRetrieval(false);
  r.select = hooks.selectSubmissionPayer ? hooks.selectSubmissionPayer : payer_select::SelectSubmissionPayer;

  const double serviceFrom = payer_.serviceFrom, serviceThru = payer_.serviceThru;
  // Cleared after ClaimPayerRequest has read it and before the new choice is filled in, so that
  // nothing of an earlier payer is left. The service dates were worked out above and are put back.
  payer_ = {};
  payer_.serviceFrom = serviceFrom;
  payer_.serviceThru = serviceThru;
  payer_.media = cs::StartingMedia(r);
  // Written already at this point, because the returns below would otherwise leave an earlier
  // payer in the header.
  WriteSubmissionPayer();
  if (lob.empty()) return true;
  const cs::SubmissionPayerChoice choice = cs::ChooseSubmissionPayer(r);
  if (choice.cancelled) return false;
  // A payer found without asking leaves the flag alone, so an earlier choice by the user still
  // holds.
  if (choice.asked) submissionPayerChosen = choice.userChose;
  payer_.payerCount = choice.count;
  // No slot was chosen: the count is kept and the payer fields stay empty.
  if (choice.slot < 0) return true;
  const std::string d = Digit(choice.slot);
  payer_.slot = choice.slot;
  payer_.payerId = r.slots[static_cast<std::size_t>(choice.slot)].payerId;
  payer_.payerLob = r.slots[static_cast<std::size_t>(choice.slot)].payerLob;
  payer_.payerName = choice.name;
  // The first row's control gives the length, whichever slot was chosen; source and insured ID
  // below do the same.
  CutTo(payer_.payerName, Find("PayerName1"));
  payer_.payerSeq = cs::PayerSeqOf(choice.slot);
  payer_.payerSource = cs::Trim(Value("ExtPayerSource" + d));
  CutTo(payer_.payerSource, Find("ExtPayerSource1"));
  payer_.insuredId = cs::Trim(Value("InsID" + d));
  CutTo(payer_.insuredId, Find("InsID1"));
  payer_.media = choice.media;
  WriteSubmissionPayer();
  return true;
}

// Turns the request and the settings into a cs::SaveRequest, supplies the steps as callbacks and
// leaves running them to RunClaimSave. The answer comes back in shouldSave, and errorText_ is kept
// for Gather.
void ProfessionalClaimSave::SaveButtonClick(const form::SaveRequest& request, bool& shouldSave) {
  request_ = request;
  const core::Settings& settings = doc_.core().settings;
  cs::SaveRequest r = BaseRequest(request.silent, request.interactive, request.saveWithErrors, request.runList,
                                  settings.EnableEditPreClaimSaveOptimization, settings.BeepOnEditError);
  r.modifyTransmitted = doc_.gate.ModifyTransmittedGranted() || context_.modifyTransmittedGranted;
  r.saveErrorsWithClaim = settings.Save1500EditErrorsWithClaim;
  r.gemCount = context_.hooks.gemLookupCount ? context_.hooks.gemLookupCount() : gemCount;
  r.claimType = 'P';
  r.today = hooks.today ? hooks.today() : platform::delphi::Date();

  cs::SaveSteps steps;
  steps.chooseSubmissionPayer = [this](bool interactive) { return PrepareClaimForValidation(interactive); };
  steps.buildControlLists = [this] { BuildControlLists(); };
  // The session is opened with payer_'s ID and service dates, so the submission payer has to be
  // settled before this step runs.
  steps.beginEditContext = [this] {
    edits::ResetClaimIcdVersionCache();
    edits::OpenEditReferenceTables();
    edits::BeginClaimEditSession(false, doc_.claim, Value("LOB"), "", payer_.payerId, Value("CobInd"),
                                 Value("NPIExempt"), payer_.serviceFrom, payer_.serviceThru, 0);
  };
  steps.endEditContext = EndEditContext;
  steps.resetRowMemories = [this] { doc_.InvalidateRowMemories(); };
  steps.runPasses = [this](cs::SaveRun& run) { RunPasses(run); };
  // Frees the lists of this run; tableLists_ stays for the next.
  steps.freeControlLists = [this] { lists_ = {}; };

  // Cleared here because Store sets the flag but doesn't reset it; a refusal from an earlier run
  // would otherwise block this one.
  storeRefused_ = false;
  outcome_ = cs::RunClaimSave(r, steps, hooks.screen);
  errorText_ = outcome_.errorText;
  // One refused control is enough to hold back a save that the checks would let through.
  shouldSave = outcome_.shouldSave && !storeRefused_;
  saved = outcome_.saved && !storeRefused_;
  noRedisplayAfterGather = outcome_.keepAfterWrite;
}

// Writes what the save works out itself. A processing run with errors just cleans up the tables;
// otherwise the header's status, payer, dates and totals are set as well.
void ProfessionalClaimSave::Gather() {
  if (!doc_.header || !doc_.gate.Allows(framework::ClaimWrite::ClaimData)) return;
  dbaccess::TCBTable& h = *doc_.header;
  const bool modifying = doc_.gate.ModifyTransmittedGranted() || context_.modifyTransmittedGranted;
  // Remembered because the table may stand on another record after the clean-up, and the writes
  // below have to land on this claim.
  const long headerRec = h.RecNo();
  // The chosen payer row by record: the clean-up may renumber it.
  const std::int32_t chosenRow = payer_.slot >= 0 ? doc_.copy.payers[static_cast<std::size_t>(payer_.slot)].recNo : 0;
  if (Processing() && edits::EditValidationListHasErrors(list_)) {
    doc_.CleanUpClaimTables(true);
  } else {
    doc_.CleanUpClaimTables(false);
    // COB has been on and is now switched off, so these fields are emptied in the first two
    // payers' rows and set to 0 in the lines' extended rows.
    if (!context_.cobActive && context_.cobEverActive) {
      static const char* const payerFields[] = {"CP_OTAF",   "CP_ZROPAY", "CP_REMRK1", "CP_REMRK2",
                                                "CP_REMRK3", "CP_REMRK4", "CP_REMRK5", "CP_ADJDT"};
      for (int slot = 0; slot < 2; ++slot) {
        const std::int32_t rec = doc_.copy.payers[static_cast<std::size_t>(slot)].recNo;
        if (rec <= 0) continue;
        doc_.tables.payers.Go(rec);
        if (!doc_.tables.payers.ValidRecord()) continue;
        // FieldNo is asked first, so a table without one of these fields is passed over for it.
        for (const char* f : payerFields)
          if (doc_.tables.payers.FieldNo(f) > 0) doc_.tables.payers.ReplaceBlank(f);
        doc_.tables.payers.FlushRecord();
      }
      for (const document::LineRecord& l : doc_.copy.lines) {
        if (l.extRecNo <= 0) continue;
        doc_.tables.lineExt.Go(l.extRecNo);
        if (!doc_.tables.lineExt.ValidRecord()) continue;
        for (const char* f : {"LA_OBLIGAC", "LA_APPROV"})
          if (doc_.tables.lineExt.FieldNo(f) > 0) doc_.tables.lineExt.ReplaceFloat(f, 0);
        doc_.tables.lineExt.FlushRecord();
      }
      // The writes above went straight to the tables, so what the document remembers of the rows
      // no longer holds.
      doc_.InvalidateRowMemories();
    }
    if (h.RecNo() != headerRec) h.Go(static_cast<std::int32_t>(headerRec));
    if (!context_.newClaim) {
      h.ReplaceString("CLERK", doc_.core().SessionUserID);
      h.ReplaceDate("DT_UPDATED", hooks.today ? hooks.today() : platform::delphi::Date());
    }
    // With changes to a transmitted claim granted, the status, payer and dates stay as they were
    // stored.
    if (!modifying) {
      // Fatal is asked first, since a list with fatal findings may hold errors as well: it gives
      // ERF, other errors give ERR and none CLN.
      h.ReplaceString("STATUS", edits::EditValidationListHasFatal(list_)    ? "ERF"
                                : edits::EditValidationListHasErrors(list_) ? "ERR"
                                                                            : "CLN");
      std::string seq = payer_.payerSeq;
      // payerSeq was worked out from the slot before the clean-up. The row is read again by its
      // record number, and its CP_PAYSEQ wins if the record is still valid.
      if (chosenRow > 0) {
        doc_.tables.payers.Go(chosenRow);
        if (doc_.tables.payers.ValidRecord()) seq = cs::Trim(doc_.tables.payers.FieldAsString("CP_PAYSEQ"));
      }
      h.ReplaceString("C_PAYER_I", payer_.payerId);
      h.ReplaceString("C_PAYER_D", payer_.payerName);
      h.ReplaceString("C_PAYER_S", seq);
      h.ReplaceString("C_PAYER_C", payer_.payerCount);
      h.ReplaceString("C_INSID", payer_.insuredId);
      h.ReplaceString("MEDIA", payer_.media);
      h.ReplaceDate("C_SERVFROM", payer_.serviceFrom);
      h.ReplaceDate("C_SERVTHRU", payer_.serviceThru);
    }
    // A total edit bound to its field was stored with the other bound
    // controls, through the typed store that refuses what cannot be read or
    // does not fit (and the line totals write theirs as they change); only
    // an unbound one is written here.
    for (const auto& [field, control] : {std::pair{"C_TOTUNITS", "TotalUnitsDays"}, std::pair{"C_TOTCHGS", "TotalTotChgs"},
                                         std::pair{"C_AMTPAID", "TotalAmountPaid"},
                                         std::pair{"C_BALDUE", "TotalBalanceDue"}}) {
      const ControlSpec* c = Find(control);
      if (c && cs::ControlIsBound(*c)) continue;
      try {
        framework::StoreTextToField(h.DataHandle(), field, Value(control));
      } catch (const std::exception&) {
        // The total keeps its stored value.
      }
    }
    if (Blank(h.FieldAsString("C_COBIND"))) h.ReplaceString("C_COBIND", "N");
  }
  // Tested again because the branch for a run with errors doesn't go back to the record itself,
  // and the memo below must not go to another claim.
  if (h.RecNo() != headerRec) h.Go(static_cast<std::int32_t>(headerRec));
  if (saved && !modifying && doc_.core().settings.Save1500EditErrorsWithClaim) h.ReplaceMemo("ERROR_CD", errorText_);
}

// Returns true once the claim is written, and false if the form is still loading, the checks hold
// it back, there is no header or the gate refuses claim data.
bool ProfessionalClaimSave::Save(const form::SaveRequest& request) {
  if (context_.loading()) return false;
  // Another claim in the form: its own submission payer choice.
  if (AnotherClaimLoaded(loadedClaim_, doc_)) ClaimLoaded();
  bool shouldSave = true;
  SaveButtonClick(request, shouldSave);
  if (!shouldSave || !doc_.header || !doc_.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  // A processing run stores nothing from the controls.
  if (!request.silent) StoreBoundControls(doc_.header->DataHandle());
  // Gather comes after the bound controls, so the values it derives stand over what the edits
  // held. The flush follows BeforeHeaderWrite, and SaveAccepted comes last, once the record is
  // written.
  Gather();
  BeforeHeaderWrite();
  doc_.header->FlushRecord();
  SaveAccepted(request.silent);
  return true;
}

// Collects the state the buttons depend on and leaves the decision to ApplyEditStatus. The
// noRedisplayAfterGather flag set by a save ends here.
cs::EditStatusButtons ProfessionalClaimSave::EditStatusChange(bool editing) {
  noRedisplayAfterGather = false;
  cs::EditStatusInput in;
  in.editing = editing;
  in.saveButtonAlways = doc_.core().settings.EnableSaveButtonAlways;
  in.readOnly = context_.readOnly;
  in.modifyGranted = doc_.gate.ModifyTransmittedGranted() || context_.modifyTransmittedGranted;
  in.headerOpen = doc_.header && doc_.header->IsOpen();
  in.silent = context_.silent;
  return ApplyEditStatus(in);
}

// For a caller that owns the save: the hooks hold it and the context by reference, so both have to
// live as long as the hooks can be called.
void RegisterProfessionalSave(form::ProfessionalFormContext& context, ProfessionalClaimSave& save) {
  context.hooks.save = [&save](const form::SaveRequest& request) { return save.Save(request); };
  context.hooks.saveWith = [&save, &context](std::string_view) {
    // With an error presenter the request inside is a plain one, as the presenter's own click
    // routine wraps the save; without it the request carries saveWithErrors itself.
    if (context.errors) return context.errors->BtnSaveWithErrorsClick(context.load(), [&save] { return save.Save({}); });
    return save.Save({.saveWithErrors = true});
  };
  context.hooks.cancel = [&save, &context] { return save.CancelButtonClick(context.forceClose); };
}

std::shared_ptr<ProfessionalClaimSave> RegisterProfessionalSave(form::ProfessionalFormContext& context,
                                                                const framework::ControlTable& table,
                                                                edits::TEditValidationList* list) {
  // Members are destroyed in reverse order, so save goes before the list and the refs it was
  // given.
  struct Owned {
    framework::ControlRefs refs;
    edits::TEditValidationList list;
    std::unique_ptr<ProfessionalClaimSave> save;
  };
  auto owned = std::make_shared<Owned>();
  owned->save = std::make_unique<ProfessionalClaimSave>(context, table, list ? *list : owned->list, owned->refs);
  ProfessionalClaimSave& save = *owned->save;
  save.hooks.screen = save.FormScreen();
  save.hooks.screen.showErrorList = [&context] {
    if (context.hooks.showErrorList) context.hooks.showErrorList(false);
  };
  // Looks the frames up at each call, so frames made later are found. Null means the frame doesn't
  // exist, and a number other than 1 or 2 is taken as the line's.
  save.hooks.cobFrameControls = [&context](int frame) -> const std::vector<ControlSpec>* {
    const form::CobFrames* frames = context.cobFrames;
    if (!frames || !frames->exist()) return nullptr;
    if (frame == 1) return frames->payer1 ? &frames->payer1->controls() : nullptr;
    if (frame == 2) return frames->payer2 ? &frames->payer2->controls() : nullptr;
    return frames->line ? &frames->line->controls() : nullptr;
  };
  // Each hook keeps the save alive.
  context.hooks.save = [owned](const form::SaveRequest& request) { return owned->save->Save(request); };
  context.hooks.saveWith = [owned, &context](std::string_view) {
    ProfessionalClaimSave& s = *owned->save;
    if (context.errors) return context.errors->BtnSaveWithErrorsClick(context.load(), [&s] { return s.Save({}); });
    return s.Save({.saveWithErrors = true});
  };
  // Closing an edited claim asks before its changes go (a forced close does not).
  context.hooks.cancel = [owned, &context] { return owned->save->CancelButtonClick(context.forceClose); };
  context.hooks.editStatusChanged = [owned, &context](bool editing) {
    const ::claims::save::EditStatusButtons buttons = owned->save->EditStatusChange(editing);
    if (context.view.hasControl("BtnClose")) context.view.setValue("BtnClose", buttons.closeCaption);
  };
  // Shares ownership of the whole Owned object while pointing at the save, so the list and refs
  // live as long as the caller or a hook holds on to it.
  return {owned, owned->save.get()};
}

}  // namespace claims::professional::save
