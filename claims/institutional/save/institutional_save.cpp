/*
 * Checks an institutional claim held in the form and, if the run lets it through, writes its
 * header. Save hands RunClaimSave a set of steps that choose the submission payer, build the
 * control lists and run the passes, first at field level and then at record level. A pass walks
 * one part of the working copy, binds each control with PositionRow and hands it to Check. The
 * binding in doc_.binding is shared and changes with each control, so it must be used before the
 * next one is bound. RegisterInstitutionalSave connects all this to the form's hooks.
 */
#include "claims/institutional/save/institutional_save.h"

#include <algorithm>
#include <memory>
#include <cstdlib>

#include "claims/framework/error_presenter.h"
#include "claims/framework/screen_position.h"
#include "claims/framework/typed_store.h"
#include "claims/institutional/document/row_tests.h"
#include "claims/payer_select/sub_payer_select.h"
#include "claims/save/claim_checks.h"
#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "edits/edit_runs.h"
#include "edits/edit_session.h"
#include "edits/reference_tables.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::save {

namespace cs = ::claims::save;
using framework::ControlClass;
using framework::ControlSpec;

namespace {

// Binding kinds of the institutional prefix table.
using namespace document::row_kind;

// Bound controls of this group get a list of their own, which is checked only while the home
// health tab is visible.
constexpr int kHomeHealthGroup = 31;
// A control's group less this number is its payer slot, so group 22 belongs to slot 1.
constexpr int kPayerGroup = 21;  // 21-23

bool HasFlag(const ControlSpec& c, core::forms::TControlTagSelector flag) {
  return core::forms::ControlTagHas(c.tag, flag);
}
// Slots count from 0 and control names from 1: slot 0 reads PayerID1.
std::string SlotDigit(int slot) { return std::to_string(slot + 1); }

// The 40 controls of the service line pass, in their order.
const std::vector<std::string_view>& LinePassControls() {
  static const std::vector<std::string_view> names = {"Revcd1",
                                                      "HCPCS1",
                                                      "Mod11",
                                                      "Mod21",
                                                      "Mod31",
                                                      "Mod41",
                                                      "Rate1",
                                                      "ServDate1",
                                                      "ServDateThru1",
                                                      "Units1",
                                                      "TotChgs1",
                                                      "NonCovChgs1",
                                                      "FL49",
                                                      "ProcType",
                                                      "UnitsType",
                                                      "LineRef",
                                                      "AssessmentDate",
                                                      "ProcDesc",
                                                      "NationalDrugCode",
                                                      "NationalDrugUnitPrice",
                                                      "NationalDrugUnits",
                                                      "NationalDrugUnitsType",
                                                      "DrugPrescriptionNo",
                                                      "DrugPrescriptionType",
                                                      "ServiceTaxAmount",
                                                      "FacilityTaxAmount",
                                                      "L_OPRLNS",
                                                      "L_OPRLSZ",
                                                      "L_OPRLSN",
                                                      "L_OOPLNS",
                                                      "L_OOPLSZ",
                                                      "L_OOPLSN",
                                                      "L_RNDLNS",
                                                      "L_RNDLSZ",
                                                      "L_RNDLSN",
                                                      "L_REFLNS",
                                                      "L_REFLSZ",
                                                      "L_REFLSN",
                                                      "L_PWKLSZ",
                                                      "L_PWKLSN"};
  return names;
}

// The code rows whose later codes need the first: the controls' stem, the
// word of the message and the last row.
struct CodeGroup {
  std::string_view stem, word;
  int last;
};
constexpr CodeGroup kCodeGroups[] = {
    {"CondCode", "Condition", 16}, {"OccCode", "Occurrence", 16}, {"SpanCode", "Span", 10}, {"ValueCode", "Value", 16}};

// What ValidateRecurringRows needs to know about one kind of row: its type code, how many rows
// there are, whether they repeat under each service line, and the controls to check, in order.
struct RecurringPass {
  std::string_view type;
  int rows;
  bool lineLevel;
  std::vector<std::string_view> controls;
};
// Null for any type not listed here. The table is static, so the pointer stays valid.
const RecurringPass* FindRecurringPass(std::string_view type) {
  static const std::vector<RecurringPass> passes = {
      {document::recurring::kClaimPaperwork,
       document::kPaperworkRows,
       false,
       {"ClmPwkType", "ClmPwkCode", "ClmPwkACN", "ClmPwkDesc"}},
      {document::recurring::kLinePaperwork,
       document::kPaperworkRows,
       true,
       {"LinePwkType1", "LinePwkCode1", "LinePwkACN1"}},
      {document::recurring::kClaimNote, document::kNoteRows, false, {"ClmNoteType", "ClmNoteNarrative"}},
  };
  for (const RecurringPass& p : passes)
    if (p.type == type) return &p;
  return nullptr;
}
}  // namespace

// The error target callback captures the context by reference, so the context must outlive this
// object. Without an errorTarget hook it answers with an empty name.
InstitutionalClaimSave::InstitutionalClaimSave(form::InstitutionalFormContext& context,
                                               const framework::ControlTable& table, edits::TEditValidationList& list,
                                               framework::ControlRefs& refs)
    : FormSave(context, table, list, refs, framework::InstitutionalScreenPositions(),
               [&context](std::string_view control) {
                 return context.hooks.errorTarget ? context.hooks.errorTarget(control) : std::string();
               }),
      context_(context),
      doc_(context.document) {
  // A cancel answered No keeps the claim open: a stop of the run asked on the way (Alt+Q) goes.
  withdrawStopRequest = [this] { doc_.core().CancelProcessRunRequested = false; };
}

// Forgets what belonged to the claim before. Save calls it when it finds another claim in the
// form, ahead of the run, so that a payer the user chose for one claim is not taken over by the
// next.
void InstitutionalClaimSave::ClaimLoaded() {
  submissionPayerChosen = false;
  payer_ = {};
  gemCount = 0;
  saved = false;
}

// A slot is present when any edit or memo control of its panel is filled. Whether the slot has a
// stored row is a separate question, which callers answer by testing recNo. A slot out of range is
// not present.
bool InstitutionalClaimSave::IsPayerPresent(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(kPayerSlots)) return false;
  // The panels are sorted out on the first call and then kept. They hold pointers into the control
  // table, whose entries must therefore stay where they are.
  if (!payerPanels_) {
    auto& panels = payerPanels_.emplace();
    for (const ControlSpec& c : table_.controls()) {
      const int group = cs::ControlGroup(c) - kPayerGroup;
      if (group >= 0 && group < static_cast<int>(kPayerSlots) && cs::ControlIsEditOrMemo(c.cls))
        panels[static_cast<std::size_t>(group)].push_back(&c);
    }
  }
  for (const ControlSpec* c : (*payerPanels_)[static_cast<std::size_t>(slot)])
    if (!cs::IsControlEmpty(c->cls, Value(*c))) return true;
  return false;
}

// Finds the controls that make up one code row from the binding of any of them. CD_CODE(3),C gives
// CondCode3 alone, while type O in row 3 gives OccCode3 and OccDate3. The list is empty when the
// binding has no comma, the type is none of the four or one of the controls is not found.
std::vector<const ControlSpec*> InstitutionalClaimSave::CodeRowControls(const ControlSpec& control) const {
  const std::string lf = framework::BindingText(control);
  const std::size_t comma = lf.rfind(',');
  if (comma == std::string::npos) return {};
  const std::string type = cs::Trim(std::string_view(lf).substr(comma + 1));
  const std::string row = std::to_string(cs::LinkedRowNumber(lf));
  std::vector<std::string> names;
  if (type == "C")
    names = {"CondCode" + row};
  else if (type == "O")
    names = {"OccCode" + row, "OccDate" + row};
  else if (type == "S")
    names = {"SpanCode" + row, "SpanFrom" + row, "SpanThru" + row};
  else if (type == "V")
    names = {"ValueCode" + row, "ValueAmt" + row};
  std::vector<const ControlSpec*> controls;
  for (const std::string& n : names) {
    const ControlSpec* c = Find(n);
    if (!c) return {};
    controls.push_back(c);
  }
  return controls;
}

// An empty list counts as not filled, so a code whose row could not be worked out drops out of the
// save's code list.
bool InstitutionalClaimSave::AnyFilled(const std::vector<const ControlSpec*>& controls) const {
  for (const ControlSpec* c : controls)
    if (!cs::IsControlEmpty(c->cls, Value(*c))) return true;
  return false;
}

bool InstitutionalClaimSave::IsCodeRowFilled(const ControlSpec& control) const {
  return AnyFilled(CodeRowControls(control));
}

// The lists that depend only on the control table are built once and kept in tableLists_. Each
// save starts from a copy, because the filled codes and the COB frames can differ from one save to
// the next.
void InstitutionalClaimSave::BuildControlLists() {
  if (!tableLists_) {
    lists_ = {};
    codeRows_.clear();
    BuildTableLists();
    tableLists_ = lists_;
  }
  lists_ = *tableLists_;
  lists_.codes.clear();
  // codes and codeRows_ run in parallel by index. A code control stays if anything in its row is
  // filled, so ValueCode2 is still checked when only ValueAmt2 holds something.
  for (std::size_t i = 0; i < tableLists_->codes.size(); ++i)
    if (AnyFilled(codeRows_[i])) lists_.codes.push_back(tableLists_->codes[i]);
  if (!CobMode()) return;
  // Frames are numbered from 1 in the hook and from 0 in the list. A frame may be null and is then
  // passed over.
  for (int f = 1; f <= 3; ++f) lists_.frames[static_cast<std::size_t>(f - 1)] = hooks.cobFrameControls(f);
  for (int f = 0; f < 3; ++f) {
    const std::vector<ControlSpec>* frame = lists_.frames[static_cast<std::size_t>(f)];
    if (!frame) continue;
    for (const ControlSpec& c : *frame) {
      if (!cs::ControlIsEditOrMemo(c.cls)) continue;
      const std::string prefix = cs::LinkedPrefix(framework::BindingText(c));
      const bool once = HasFlag(c, core::forms::tsFirstRowOfGroup);
      // CP controls of the first two frames join the payer slot's list and are checked by the
      // payer pass. The CO and LC controls are collected only for their once-only edits, since the
      // COB passes look up their controls by name.
      if (f < 2 && prefix == "CP") {
        lists_.payers[static_cast<std::size_t>(f)].push_back(&c);
        if (once) lists_.onceOnly.push_back(&c);
      } else if (f < 2 && prefix == "CO" && once) {
        lists_.cobPayerOnceOnly.push_back(&c);
      } else if (f == 2 && prefix == "LC" && once) {
        lists_.svdOnceOnly.push_back(&c);
      } else if (f == 2 && prefix == "CO" && once) {
        lists_.lineCasOnceOnly.push_back(&c);
      }
    }
  }
}

// Sorts the table's controls into the lists the passes walk, keeping table order except for the
// LOB. codeRows_ must be empty beforehand, as its entries are matched to the codes by index.
void InstitutionalClaimSave::BuildTableLists() {
  for (const ControlSpec& c : table_.controls()) {
    if (!cs::ControlIsEditOrMemo(c.cls) && c.cls != ControlClass::Anchor) continue;
    if (cs::ControlIsBound(c)) {
      // A bound anchor is left out, but an unbound one goes on and can still join the payer, code
      // or once-only lists.
      if (c.cls == ControlClass::Anchor) continue;
      // The LOB is put at the front, so it is checked before the other claim controls.
      if (cs::ControlGroup(c) == kHomeHealthGroup)
        lists_.homeHealth.push_back(&c);
      else if (c.name == "LOB")
        lists_.claim.insert(lists_.claim.begin(), &c);
      else
        lists_.claim.push_back(&c);
      continue;
    }
    const std::string lf = framework::BindingText(c);
    if (lf.empty()) continue;
    const std::string prefix = cs::LinkedPrefix(lf);
    if (prefix == "CP") {
      // In a payer binding the row number is the payer, 1 to 3.
      const int n = cs::LinkedRowNumber(lf);
      if (n >= 1 && n <= 3) lists_.payers[static_cast<std::size_t>(n - 1)].push_back(&c);
    } else if (prefix == "CD") {
      // Both lists grow together; adding to one alone would pair codes with the wrong rows in
      // BuildControlLists.
      lists_.codes.push_back(&c);
      codeRows_.push_back(CodeRowControls(c));
    }
    // This comes in addition to the lists above: a payer or code control with the flag is in both.
    if (HasFlag(c, core::forms::tsFirstRowOfGroup)) lists_.onceOnly.push_back(&c);
  }
}

dbaccess::TCBTable* InstitutionalClaimSave::BoundTable() const { return doc_.TableOfKind(doc_.binding.tableCode); }

// Binds the control to its table row and leaves the result in doc_.binding, which callers read
// next. On false they skip the control. Only the once-only edits ever pass append as true.
bool InstitutionalClaimSave::PositionRow(const ControlSpec& control, std::optional<int> row, bool append) {
  return BindControlRow(doc_, control, row, kHeader, document::kHeaderTable,
                        [&] { return doc_.PositionChildRow(append); });
}

// This form's own checks of a single value: the LOB and the date controls. Returns the number of
// findings and leaves the text in messages. A LOB finding sets fatalList, a date finding empties
// it. line and svd count from 0, with -1 for none.
int InstitutionalClaimSave::RunLocalFieldChecks(const ControlSpec& control, std::string& messages,
                                                std::string& fatalList, int line, int svd) const {
  const core::Settings& settings = doc_.core().settings;
  int count = 0;
  if (control.name == "LOB") {
    const std::string lob = cs::Trim(Value("LOB"));
    // A hook, when set, answers in place of the LOB lists.
    const auto active = [this](std::string_view l) {
      return hooks.lobActive ? hooks.lobActive(l) : common::IsActiveLob(l, true);
    };
    const auto defined = [this](std::string_view l) {
      return hooks.lobDefined ? hooks.lobDefined(l) : common::IsDefinedLob(l, true);
    };
    // With paper claim support a LOB need only be defined; without it the LOB must be active.
    if (lob.empty()) {
      messages = kLobRequired;
    } else if (settings.EnableUB92PaperClaimSupport ? !defined(lob) : !active(lob)) {
      messages = kInvalidLob;
    } else {
      return 0;
    }
    fatalList = "|0|";
    return 1;
  }
  if (control.cls != ControlClass::DateEdit) return 0;
  const std::string_view n = control.name;
  // Null when the line is out of range; the line dates below then count as 0.
  const document::LineRow* lineRow = line >= 0 && line < doc_.copy.lines.size() ? &doc_.copy.lines[line] : nullptr;
  const auto lineNo = [line] { return "Line " + std::to_string(line + 1); };
  const bool from = cs::NumberedName(n, "ServDate", 1, 8), thru = cs::NumberedName(n, "ServDateThru", 1, 8);
  double date = 0;
  if (from)
    date = lineRow ? lineRow->servdate : 0;
  else if (thru)
    date = lineRow ? lineRow->servthru : 0;
  else if (n == "AssessmentDate")
    date = lineRow ? lineRow->assessdt : 0;
  else if (n == "LineSvdAdjDate") {
    date = lineRow && svd >= 0 && svd < lineRow->svd.size() ? lineRow->svd[svd].paydt : 0;
  } else {
    date = cs::ControlDate(Value(control));
  }
  // A blank date is never in the future: the clock is read only for a date
  // (a save reads it once).
  if (date != 0 && !settings.SkipDateVersusTodayCheck && !HasFlag(control, core::forms::tsFutureDateAllowed) &&
      cs::IsFutureDate(date, saveToday_ ? *saveToday_ : hooks.today ? hooks.today() : platform::delphi::Date())) {
    if (from || thru)
      messages = lineNo() + " - Future Service Date Not Allowed";
    else if (n == "AssessmentDate")
      messages = lineNo() + " - Future Assessment Date Not Allowed";
    else if (n == "LineSvdAdjDate")
      messages = "Service/SVD Line " + std::to_string(line + 1) + "/" + std::to_string(svd + 1) +
                 " - Future Line Adjudication Date Not Allowed";
    else
      messages = "Future Dates Not Allowed";
    fatalList.clear();
    count = 1;
  }
  // This check has its own setting, so it runs even when the comparison with today is switched
  // off. For ExtInsDOB2 the text begins with Payer 02, the digit being what follows the nine
  // letters of the name.
  if (!settings.SkipAncientDateCheck && cs::IsAncientDate(date)) {
    if (n == "PatDOB")
      messages = "Patient Birth Date Prior To 1/1/1880 Not Allowed";
    else if (cs::NumberedName(n, "ExtInsDOB", 1, 3))
      messages = "Payer 0" + std::string(n.substr(9)) + " - Insured Birth Date Prior To 1/1/1880 Not Allowed";
    else if (from || thru)
      messages = lineNo() + " - Service Dates Prior To 1/1/1880 Not Allowed";
    else if (n == "AssessmentDate")
      messages = lineNo() + " - Assessment Dates Prior To 1/1/1880 Not Allowed";
    else
      messages = "Dates Prior To 1/1/1880 Not Allowed";
    fatalList.clear();
    ++count;
  }
  return count;
}

// Checks that weigh a control against other data of the claim, chosen by the control's name.
// Returns 1 with a message or 0, never more. The message about a missing first code is the only
// one not marked fatal. A control handled here must also be known to HasLocalChecks.
int InstitutionalClaimSave::RunLocalRecordChecks(const ControlSpec& control, std::string& messages,
                                                 std::string& fatalList, int line, int svd, int cas) const {
  const core::Settings& settings = doc_.core().settings;
  const std::string_view n = control.name;
  // Only the LOB and the first payer ID read the claim's LOB.
  const std::string lob = n == "LOB" || n == "PayerID1" ? cs::Trim(Value("LOB")) : std::string();
  // Leaves the message, marks it fatal and returns the count of 1, so a check can end with it.
  auto fatal = [&](std::string text) {
    messages = std::move(text);
    fatalList = "|0|";
    return 1;
  };
  if (n == "LOB") {
    if (lob.empty() || !settings.EnforceUB92MaxClaimLineLimit) return 0;
    // A limit of 0 means none is known, and the count is then not checked. A maximum from the LOB
    // list is raised to kMinLineLimit if it is lower; a hook's answer is taken as it is.
    int limit = 0;
    if (hooks.lobLineLimit) {
      limit = hooks.lobLineLimit(lob);
    } else {
      // The LOB's maximum, as the form bounds the line grid by it.
      common::TSystemLOBInfoList lobs;
      common::LoadInstitutionalLobInfoList(lobs);
      for (const common::TSystemLOBInfo& l : lobs)
        if (cs::Trim(l.Code) == lob && l.MaxClaimLines > 0) limit = std::max(l.MaxClaimLines, document::kMinLineLimit);
    }
    if (limit <= 0) return 0;
    // Only lines with a stored row and some data count. With a limit of 50, 50 such lines pass and
    // 51 are refused.
    int lines = 0;
    for (int i = 0; i < doc_.copy.lines.size(); ++i)
      if (doc_.copy.lines[i].recNo > 0 && document::LineHasData(doc_.copy.lines[i])) ++lines;
    if (lines > limit) return fatal("Line Count Exceeds Maximum For LOB (Max = " + std::to_string(limit) + ")");
    return 0;
  }
  for (const CodeGroup& g : kCodeGroups) {
    // The four stems start with different letters, so the first character rules out the other
    // groups before the name is taken apart. Numbering from 2 leaves the first code itself out.
    if (n.empty() || n[0] != g.stem[0] || !cs::NumberedName(n, g.stem, 2, g.last)) continue;
    if (!Empty(std::string(g.stem) + "1")) return 0;
    const std::string text = "First " + std::string(g.word) + " Code Must Be Present (Unless All Are Empty)";
    // One message for each group is enough: with CondCode1 empty and both CondCode2 and CondCode3
    // filled, the second control finds the text already in the list.
    if (edits::FindEditValidationEntryByMessage(list_, text) >= 0) return 0;
    messages = text;
    fatalList.clear();
    return 1;
  }
  if (n == "PayerID1") {
    if (lob.empty()) return 0;
    // One present payer with the claim's LOB that is found on file is enough. With no payer
    // present at all there is no finding here.
    bool anyPresent = false, found = false;
    for (int slot = 0; slot < 3; ++slot) {
      if (doc_.copy.payers[static_cast<std::size_t>(slot)].recNo <= 0 || !IsPayerPresent(slot)) continue;
      anyPresent = true;
      const std::string id = Value("PayerID" + SlotDigit(slot)),
                        payerLob = cs::Trim(Value("PayerLOB" + SlotDigit(slot)));
      if (payerLob != lob) continue;
      // Once one payer is found the file is not asked about the later slots.
      found = found || FindPayer(id, payerLob).has_value();
    }
    return anyPresent && !found ? fatal(kNoOnFilePayer) : 0;
  }
  // Adjustments without SVD detail are reported once for each SVD row, on the first adjustment row
  // that holds data. If rows 1 and 2 hold data, the call for row 1 reports and the call for row 2
  // does not.
  if (n == "LineSvdCasGroup1" && CobMode() && line >= 0 && svd >= 0 && cas >= 0 &&
      !document::SvdRowHasData(doc_.copy, line, svd)) {
    int first = -1;
    const document::LineRow& l = doc_.copy.lines[line];
    for (int k = 0; k < l.svd[svd].cas.size() && first < 0; ++k)
      if (document::LineCasRowHasData(doc_.copy, line, svd, k)) first = k;
    if (first == cas)
      return fatal("Service/SVD Line " + std::to_string(line + 1) + "/" + std::to_string(svd + 1) +
                   " - Line-level Adjustment (CAS) Data Requires Corresponding SVD Line Detail");
    return 0;
  }
  // Compares the total on the screen with the sum over the same lines that the line pass checks.
  // An empty text from LineSumMismatch means the two agree.
  if (n == "TotalTotChgs" || n == "TotalNonCovChgs") {
    const bool charges = n == "TotalTotChgs";
    double sum = 0;
    for (int i = 0; i < doc_.copy.lines.size(); ++i) {
      const document::LineRow& l = doc_.copy.lines[i];
      if (l.recNo > 0 && document::LineHasData(l)) sum += charges ? l.totchgs : l.ncovchgs;
    }
    const std::string m =
        cs::LineSumMismatch(sum, cs::ControlNumber(Value(n)), charges ? "Total Charges" : "Non-Cov. Charges");
    return m.empty() ? 0 : fatal(m);
  }
  return 0;
}

// Checks the control last bound by PositionRow, so nothing else may be bound in between. A false
// result tells the pass to stop. Without a bound table or a header nothing is checked and the pass
// goes on. The key and row numbers travel with the finding, while line, svd and cas, counted from
// 0 with -1 for none, serve only the local checks.
bool InstitutionalClaimSave::Check(cs::SaveRun& run, const ControlSpec& control, bool fieldLevel,
                                   std::string_view linkedName, int keyRow, int keySub, int rowA, int rowB, int rowC,
                                   int line, int svd, int cas, int frame) {
  dbaccess::TCBTable* table = BoundTable();
  if (!table || !doc_.header) return true;
  // A header binding uses the fixed name of the header table instead of the one in the binding.
  const framework::BindingName& alias =
      doc_.binding.tableCode == kHeader ? HeaderTable(document::kHeaderTable) : doc_.binding.table;
  const CheckPlace place{table->DataHandle(), doc_.header->DataHandle(), alias, doc_.binding.fieldName, linkedName,
                         frame, keyRow, keySub, rowA, rowB, rowC};
  const auto local = [&, fieldLevel](std::string& messages, std::string& fatalList) {
    return fieldLevel ? RunLocalFieldChecks(control, messages, fatalList, line, svd)
                      : RunLocalRecordChecks(control, messages, fatalList, line, svd, cas);
  };
  return CheckAt(run, control, fieldLevel, true, place,
                 HasLocalChecks(control, fieldLevel) ? cs::LocalChecks(local) : cs::LocalChecks());
}

// Tells whether the local checks have anything for a control at this level. It must agree with
// RunLocalFieldChecks and RunLocalRecordChecks: a check added there for a control not listed here
// is never called.
bool InstitutionalClaimSave::HasLocalChecks(const ControlSpec& control, bool fieldLevel) const {
  // kKnown sets a control found to have no local checks (1) apart from one not looked at yet (0).
  enum : std::uint8_t { kKnown = 1, kField = 2, kRecord = 4 };
  const auto flags = [&control] {
    const std::string_view n = control.name;
    if (n == "LOB") return kKnown | kField | kRecord;
    const bool record = std::any_of(std::begin(kCodeGroups), std::end(kCodeGroups),
                                    [n](const CodeGroup& g) { return cs::NumberedName(n, g.stem, 2, g.last); }) ||
                        n == "PayerID1" || n == "LineSvdCasGroup1" || n == "TotalTotChgs" || n == "TotalNonCovChgs";
    return kKnown | (control.cls == ControlClass::DateEdit ? kField : 0) | (record ? kRecord : 0);
  };
  // Worked out once for each control of the table; a frame's control each time.
  std::uint8_t known;
  if (const std::optional<std::size_t> place = PlaceInTable(control)) {
    // The first call makes one zeroed entry for each control; later calls leave the size as it is.
    localChecks_.resize(table_.controls().size());
    std::uint8_t& slot = localChecks_[*place];
    if (slot == 0) slot = static_cast<std::uint8_t>(flags());
    known = slot;
  } else {
    known = static_cast<std::uint8_t>(flags());
  }
  return (known & (fieldLevel ? kField : kRecord)) != 0;
}

// At field level the screen's text is stored in the header field just before the control is
// checked, so the edits, which get the header's data handle, see what is on the screen. A silent
// run, or a gate that refuses claim data, checks the stored values instead.
void InstitutionalClaimSave::ValidateClaimControls(cs::SaveRun& run, bool fieldLevel, bool homeHealth) {
  const auto& list = homeHealth ? lists_.homeHealth : lists_.claim;
  const bool store = fieldLevel && !request_.silent && doc_.gate.Allows(framework::ClaimWrite::ClaimData);
  for (const ControlSpec* c : list) {
    // A control that cannot be bound is passed over; the pass goes on with the next.
    if (!PositionRow(*c, std::nullopt, false)) continue;
    if (store) {
      try {
        framework::StoreTextToField(doc_.header->DataHandle(), c->fieldName, Value(*c));
      } catch (const std::exception&) {
        // The field exit refused the text with its message; the field keeps its
        // value.
      }
    }
    if (!Check(run, *c, fieldLevel, c->fieldName, 0, 0, 0, 0, 0, -1, -1, -1)) return;
  }
}

// Checks each payer that has both a stored row and something filled in, storing its controls first
// under the same conditions as the claim controls.
void InstitutionalClaimSave::ValidatePayerControls(cs::SaveRun& run, bool fieldLevel) {
  const bool store = fieldLevel && !request_.silent && doc_.gate.Allows(framework::ClaimWrite::ClaimData);
  for (int slot = 0; slot < 3; ++slot) {
    const auto& list = lists_.payers[static_cast<std::size_t>(slot)];
    if (list.empty() || doc_.copy.payers[static_cast<std::size_t>(slot)].recNo <= 0 || !IsPayerPresent(slot)) continue;
    // The first control stands for the slot: if its row cannot be bound, the whole slot is
    // skipped.
    if (!PositionRow(*list.front(), std::nullopt, false)) continue;
    for (const ControlSpec* c : list) {
      const std::string& lf = framework::BindingText(*c);
      if (!PositionRow(*c, std::nullopt, false)) continue;
      // A control the form does not show (a COB frame's) keeps the row's value.
      if (store && form_.view.hasControl(c->name)) doc_.StoreControlToRow(c->name, lf, Value(*c), false);
      if (!Check(run, *c, fieldLevel, lf, 0, 0, 0, 0, 0, -1, -1, -1)) return;
    }
  }
}

// Turns the fixed names into controls on first use and keeps the result, in the same order. A name
// that matches neither a control nor a linked field, or whose control has no binding, is left out.
const std::vector<const ControlSpec*>& InstitutionalClaimSave::LineControls() {
  if (lineControls_) return *lineControls_;
  std::vector<const ControlSpec*> controls;
  for (std::string_view name : LinePassControls()) {
    const ControlSpec* c = Find(name);
    if (!c) {
      // A surrogate may be known only by its field.
      for (const ControlSpec& s : table_.controls())
        if (cs::LinkedFieldName(framework::BindingText(s)) == name) {
          c = &s;
          break;
        }
    }
    if (c && !framework::BindingText(*c).empty()) controls.push_back(c);
  }
  return lineControls_.emplace(std::move(controls));
}

// Checks each stored line with data by binding the same controls to one line after another. This
// moves the working copy's current line; the scope object puts it back on every way out, the early
// return included.
void InstitutionalClaimSave::ValidateServiceLines(cs::SaveRun& run, bool fieldLevel) {
  const auto& controls = LineControls();
  cs::CurrentRowScope restore(doc_.copy.currentLine);
  for (int i = 0; i < doc_.copy.lines.size(); ++i) {
    const document::LineRow& l = doc_.copy.lines[i];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.copy.currentLine = i;
    for (const ControlSpec* c : controls) {
      if (!PositionRow(*c, i, false)) continue;
      // A grid control's linked name gets (1) for every line, as the first row's control is used
      // throughout. The index i in the key and in rowA is what tells the lines apart.
      const std::string_view linked =
          LinkedNameOf(*c, doc_.binding.fieldName, c->parent == "ScrollBoxLines" ? "(1)" : "");
      if (!Check(run, *c, fieldLevel, linked, 0, i, i, 0, 0, i, -1, -1)) return;
    }
  }
}

// Both the document's COB state and the hook that supplies the frames are needed; without them the
// COB passes and lists are skipped.
bool InstitutionalClaimSave::CobMode() const { return doc_.cobActive && hooks.cobFrameControls != nullptr; }

// Frames count from 1 here and from 0 in the list: 1 and 2 belong to the first two payers, 3 to
// the service line.
const ControlSpec* InstitutionalClaimSave::FrameControl(int frame, std::string_view name) const {
  return cs::FindFrameControl(lists_.frames[static_cast<std::size_t>(frame - 1)], name);
}

// For each payer in a COB slot that is present, checks the CAS rows with data and then the MOA
// rows. The controls are those of the frame's first row, bound anew to each row.
void InstitutionalClaimSave::ValidateCobPayerRows(cs::SaveRun& run, bool fieldLevel) {
  if (!CobMode()) return;
  static const std::vector<std::string_view> casControls = {"ExtMspCasGroup1", "ExtMspCasReason1",
                                                            "ExtMspCasAmount1", "ExtMspCasUnits1"};
  static const std::vector<std::string_view> moaControls = {"ExtMspMoaAmtCode1", "ExtMspMoaAmtAmount1"};
  for (int slot = 0; slot < document::kCobPayerSlots; ++slot) {
    const document::PayerSlot& p = doc_.copy.payers[static_cast<std::size_t>(slot)];
    if (p.recNo <= 0 || !IsPayerPresent(slot)) continue;
    const int frame = slot == 0 ? framework::kCobPayerFrame1 : framework::kCobPayerFrame2;
    for (const bool moa : {false, true}) {
      // The slot and the kind of row together pick the type code, which also ends the linked name.
      const std::string type(moa ? (slot == 0 ? document::cob::kPrimaryMoa : document::cob::kSecondaryMoa)
                                 : (slot == 0 ? document::cob::kPrimaryCas : document::cob::kSecondaryCas));
      const std::string suffix = "(1)," + type;
      const int rows = moa ? p.moa.size() : p.cas.size();
      for (int row = 0; row < rows; ++row) {
        const bool data = moa ? document::CobPayerMoaRowHasData(doc_.copy, slot, row)
                              : document::CobPayerCasRowHasData(doc_.copy, slot, row);
        if (!data) continue;
        for (std::string_view name : moa ? moaControls : casControls) {
          const ControlSpec* c = FrameControl(slot + 1, name);
          if (!c || !PositionRow(*c, row, false)) continue;
          const std::string_view linked = LinkedNameOf(*c, doc_.binding.fieldName, suffix);
          if (!Check(run, *c, fieldLevel, linked, 0, row, row, 0, 0, -1, -1, -1, frame)) return;
        }
      }
    }
  }
}

// Checks the SVD rows of each line and the adjustments under them. Both the current line and the
// line's current SVD row are moved on the way, as the rows beneath hang on them.
void InstitutionalClaimSave::ValidateLineCobRows(cs::SaveRun& run, bool fieldLevel) {
  if (!CobMode() || !lists_.frames[2]) return;
  static const std::vector<std::string_view> svdControls = {
      "LineSvdPayerType1", "LineSvdRevCode1", "LineSvdProcType1",   "LineSvdProcCode1",  "LineSvdMod11",
      "LineSvdMod21",      "LineSvdMod31",    "LineSvdMod41",       "LineSvdPaidAmount1", "LineSvdPaidUnits1",
      "LineSvdLineRef1",   "LineSvdProcDesc", "LineSvdAdjDate",     "LineSvdAmountOwed"};
  static const std::vector<std::string_view> casControls = {"LineSvdCasGroup1", "LineSvdCasReason1",
                                                            "LineSvdCasAmount1", "LineSvdCasUnits1"};
  static const std::string kLineCasSuffix = "(1)," + std::string(document::cob::kLineCas);
  cs::CurrentRowScope keepLine(doc_.copy.currentLine);
  for (int i = 0; i < doc_.copy.lines.size(); ++i) {
    document::LineRow& l = doc_.copy.lines[i];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.copy.currentLine = i;
    // The scope object covers only the current line. The SVD row is put back by hand, at the stop
    // below and after the loop, so a new way out of this loop has to do the same.
    const int keptSvd = l.svd.current();
    for (int j = 0; j < l.svd.size(); ++j) {
      if (l.svd[j].recNo <= 0) continue;
      l.svd.setCurrent(j);
      bool ok = true;
      // The SVD controls are checked only if the row holds data, but its adjustments are looked at
      // either way. That is how LineSvdCasGroup1 comes to report adjustments without SVD detail.
      if (document::SvdRowHasData(doc_.copy, i, j))
        for (std::string_view name : svdControls) {
          const ControlSpec* c = FrameControl(3, name);
          if (!c || !PositionRow(*c, j, false)) continue;
          const std::string_view linked =
              LinkedNameOf(*c, doc_.binding.fieldName, c->parent == "grpLineMspInfoAnsi" ? "(1)" : "");
          // The result is kept in ok so that a stop also prevents the adjustment loop from
          // starting and leads to the restoring exit below.
          if (!(ok = Check(run, *c, fieldLevel, linked, i, j, i, j, 0, i, j, -1, framework::kCobLineFrame))) break;
        }
      for (int k = 0; ok && k < l.svd[j].cas.size(); ++k) {
        if (!document::LineCasRowHasData(doc_.copy, i, j, k)) continue;
        for (std::string_view name : casControls) {
          const ControlSpec* c = FrameControl(3, name);
          if (!c || !PositionRow(*c, k, false)) continue;
          const std::string_view linked = LinkedNameOf(*c, doc_.binding.fieldName, kLineCasSuffix);
          if (!(ok = Check(run, *c, fieldLevel, linked, i * 1000 + j, k, i, j, k, i, j, k, framework::kCobLineFrame)))
            break;
        }
      }
      if (!ok) {
        l.svd.setCurrent(keptSvd);
        return;
      }
    }
    l.svd.setCurrent(keptSvd);
  }
}

// Runs the edits that apply once to a COB group and not to each row: first the payer groups, then
// for each line the SVD controls and the adjustments under each SVD row with data.
void InstitutionalClaimSave::RunOnceOnlyCobEdits(cs::SaveRun& run) {
  if (!CobMode()) return;
  // Returns true to go on, also when the control could not be bound, and otherwise what
  // RunOnceOnly answers. It binds row 0 and passes append as true.
  const auto once = [&](const ControlSpec& c, int frame, int keyRow, int rowA, const std::string& suffix) {
    if (!PositionRow(c, 0, true)) return true;
    dbaccess::TCBTable* table = BoundTable();
    if (!table) return true;
    OnceOnlyPlace place{frame, keyRow, rowA, 0, doc_.binding.fieldName + suffix};
    return RunOnceOnly(c, table->DataHandle(), doc_.header->DataHandle(), doc_.binding.table, doc_.binding.fieldName,
                       run, place);
  };
  for (const ControlSpec* c : lists_.cobPayerOnceOnly) {
    // The type code picks the frame and the linked name, so the binding is parsed before the
    // control is bound inside once.
    ParseBinding(doc_, *c);
    const std::string type = doc_.binding.cobType;
    const bool second = type == document::cob::kSecondaryCas || type == document::cob::kSecondaryMoa;
    if (!once(*c, second ? framework::kCobPayerFrame2 : framework::kCobPayerFrame1, 0, 0, "(1)," + type)) return;
  }
  cs::CurrentRowScope keepLine(doc_.copy.currentLine);
  for (int i = 0; i < doc_.copy.lines.size(); ++i) {
    document::LineRow& l = doc_.copy.lines[i];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.copy.currentLine = i;
    for (const ControlSpec* c : lists_.svdOnceOnly)
      if (!once(*c, framework::kCobLineFrame, i, i, "(1)")) return;
    // Put back after the loop and at the early return, as in ValidateLineCobRows.
    const int keptSvd = l.svd.current();
    for (int j = 0; j < l.svd.size(); ++j) {
      if (!document::SvdRowHasData(doc_.copy, i, j)) continue;
      l.svd.setCurrent(j);
      for (const ControlSpec* c : lists_.lineCasOnceOnly) {
        ParseBinding(doc_, *c);
        if (!once(*c, framework::kCobLineFrame, i * 1000 + j, i, "(1)," + doc_.binding.cobType)) {
          l.svd.setCurrent(keptSvd);
          return;
        }
      }
    }
    l.svd.setCurrent(keptSvd);
  }
}

// The list holds only codes from rows with something filled in. A field without rules at this
// level is passed over before any row is bound.
void InstitutionalClaimSave::ValidateClaimCodes(cs::SaveRun& run, bool fieldLevel) {
  for (const ControlSpec* c : lists_.codes) {
    const std::string lf = framework::BindingText(*c);
    if (!edits::EditRulesExist(document::kCodesTable, cs::LinkedFieldName(lf), fieldLevel, false)) continue;
    if (!PositionRow(*c, std::nullopt, false)) continue;
    if (!Check(run, *c, fieldLevel, lf, 0, 0, 0, 0, 0, -1, -1, -1)) return;
  }
}

// One pass for three kinds of rows: claim paperwork, line paperwork and claim notes. An unknown
// type, or one with no bound controls, does nothing.
void InstitutionalClaimSave::ValidateRecurringRows(cs::SaveRun& run, bool fieldLevel, std::string_view type) {
  const RecurringPass* pass = FindRecurringPass(type);
  if (!pass) return;
  std::vector<const ControlSpec*> controls;
  for (std::string_view name : pass->controls)
    if (const ControlSpec* c = Find(name); c && !framework::BindingText(*c).empty()) controls.push_back(c);
  if (controls.empty()) return;
  cs::CurrentRowScope restore(doc_.copy.currentLine);
  const int lines = pass->lineLevel ? doc_.copy.lines.size() : 1;
  for (int line = 0; line < lines; ++line) {
    if (pass->lineLevel) {
      const document::LineRow& l = doc_.copy.lines[line];
      if (l.recNo <= 0 || !document::LineHasData(l)) continue;
      doc_.copy.currentLine = line;
    }
    for (int row = 0; row < pass->rows; ++row) {
      std::int32_t recNo = 0;
      bool data = false;
      if (type == document::recurring::kClaimNote) {
        recNo = doc_.copy.notes[static_cast<std::size_t>(row)].recNo;
        data = document::NoteHasData(doc_.copy.notes[static_cast<std::size_t>(row)]);
      } else {
        const document::PaperworkRow& p = pass->lineLevel
                                              ? doc_.copy.lines[line].paperwork[static_cast<std::size_t>(row)]
                                              : doc_.copy.claimPaperwork[static_cast<std::size_t>(row)];
        recNo = p.recNo;
        data = document::PaperworkHasData(p);
      }
      // An empty slot has no record number. A stored row whose data has been cleared is skipped as
      // well.
      if (recNo <= 0 || !data) continue;
      for (const ControlSpec* c : controls) {
        if (!PositionRow(*c, row, false)) continue;
        const std::string linked = doc_.binding.fieldName + "(1)," + std::string(type);
        const int a = pass->lineLevel ? line : row, b = pass->lineLevel ? row : 0;
        if (!Check(run, *c, fieldLevel, linked, pass->lineLevel ? line : 0, row, a, b, 0, line, -1, -1)) return;
      }
    }
  }
}

// Checks the claim's provider names first and then those of each stored line with data, role by
// role. The current line follows the loop and is put back at the end.
void InstitutionalClaimSave::ValidateProviderNames(cs::SaveRun& run, bool fieldLevel) {
  const auto& roles = document::NameRoles();
  cs::CurrentRowScope restore(doc_.copy.currentLine);
  // Returns false only when the pass must stop; a role without a stored name counts as done. For a
  // claim role the row comes from claimNames, whatever line is given.
  auto group = [&](const document::NameRole& role, int line) {
    const document::NameRow& row = role.level == document::RoleLevel::Claim
                                       ? doc_.copy.claimNames[static_cast<std::size_t>(role.slot)]
                                       : doc_.copy.lines[line].names[static_cast<std::size_t>(role.slot)];
    if (row.recNo <= 0 || !document::NameHasData(row)) return true;
    for (const ControlSpec* control : TypedControls("NM", role.code)) {
      const ControlSpec& c = *control;
      if (!PositionRow(c, std::nullopt, false)) continue;
      const std::string linked = doc_.binding.fieldName + "," + std::string(role.code);
      const int key = role.level == document::RoleLevel::Claim ? 0 : line;
      if (!Check(run, c, fieldLevel, linked, 0, key, key, 0, 0, line, -1, -1)) return false;
    }
    return true;
  };
  for (const document::NameRole& role : roles)
    if (role.level == document::RoleLevel::Claim && !group(role, 0)) return;
  for (int line = 0; line < doc_.copy.lines.size(); ++line) {
    const document::LineRow& l = doc_.copy.lines[line];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.copy.currentLine = line;
    for (const document::NameRole& role : roles)
      if (role.level == document::RoleLevel::Line && !group(role, line)) return;
  }
}

// Walks the reference IDs in the same order as the provider names, with several rows to a role.
// The number of rows depends on whether the role belongs to the claim or to a line.
void InstitutionalClaimSave::ValidateReferenceIds(cs::SaveRun& run, bool fieldLevel) {
  const auto& roles = document::RefIdRoles();
  cs::CurrentRowScope restore(doc_.copy.currentLine);
  auto group = [&](const document::RefIdRole& role, int line) {
    const bool claimLevel = role.level == document::RoleLevel::Claim;
    const int rows = claimLevel ? document::kClaimRefIdRows : document::kLineRefIdRows;
    // The role's controls are looked up only for a role with data.
    const std::vector<const ControlSpec*>* controls = nullptr;
    for (int row = 0; row < rows; ++row) {
      const document::RefIdRow& id =
          claimLevel ? doc_.copy.claimRefIds[static_cast<std::size_t>(role.slot)][static_cast<std::size_t>(row)]
                     : doc_.copy.lines[line].refIds[static_cast<std::size_t>(role.slot)][static_cast<std::size_t>(row)];
      if (id.recNo <= 0 || !document::RefIdHasData(id)) continue;
      if (!controls) controls = &TypedControls("ID", role.code);
      // A role without controls ends here; the pass goes on with the next role.
      if (controls->empty()) break;
      for (const ControlSpec* c : *controls) {
        if (!PositionRow(*c, row, false)) continue;
        const std::string linked = doc_.binding.fieldName + "(1)," + std::string(role.code);
        // A claim role reports its row in rowA; a line role reports the line there and its row in
        // rowB.
        const int key = claimLevel ? 0 : line;
        if (!Check(run, *c, fieldLevel, linked, key, row, claimLevel ? row : line, claimLevel ? 0 : row, 0, line, -1,
                   -1))
          return false;
      }
    }
    return true;
  };
  for (const document::RefIdRole& role : roles)
    if (role.level == document::RoleLevel::Claim && !group(role, 0)) return;
  for (int line = 0; line < doc_.copy.lines.size(); ++line) {
    const document::LineRow& l = doc_.copy.lines[line];
    if (l.recNo <= 0 || !document::LineHasData(l)) continue;
    doc_.copy.currentLine = line;
    for (const document::RefIdRole& role : roles)
      if (role.level == document::RoleLevel::Line && !group(role, line)) return;
  }
}

// Runs the once-only edits of the table's flagged controls, each on row 0 of its group. The
// binding is parsed first, because its kind decides whether append is passed as true, which is
// done for payers and lines alone.
void InstitutionalClaimSave::RunOnceOnlyGroupEdits(cs::SaveRun& run) {
  for (const ControlSpec* c : lists_.onceOnly) {
    ParseBinding(doc_, *c);
    const int kind = doc_.binding.tableCode;
    if (!PositionRow(*c, 0, kind == kPayer || kind == kLine)) continue;
    dbaccess::TCBTable* table = BoundTable();
    if (!table) continue;
    if (!RunOnceOnly(*c, table->DataHandle(), doc_.header->DataHandle(), doc_.binding.table, doc_.binding.fieldName,
                     run, {}))
      return;
  }
}

// Collects three facts for each slot: whether it has a stored row, whether anything is filled in
// and whether its ID is empty. RecordPayerFindings judges them together.
void InstitutionalClaimSave::CheckClaimPayers(cs::SaveRun& run) {
  std::array<cs::PayerPresence, 3> payers;
  for (int slot = 0; slot < 3; ++slot) {
    cs::PayerPresence& p = payers[static_cast<std::size_t>(slot)];
    p.hasRow = doc_.copy.payers[static_cast<std::size_t>(slot)].recNo > 0;
    p.present = IsPayerPresent(slot);
    p.idEmpty = Empty("PayerID" + SlotDigit(slot));
  }
  RecordPayerFindings(payers, run);
}

// All field-level passes run before the first record-level one. The field-level round stores the
// claim and payer controls, so the record checks find every control's value in place, not only
// those checked so far. The once-only edits and the payer check follow after both rounds.
void InstitutionalClaimSave::RunPasses(cs::SaveRun& run) {
  for (const bool fieldLevel : {true, false}) {
    // The order here is the order in which the parts of the claim are checked.
    const std::function<void()> passes[] = {
        [&] { ValidateClaimControls(run, fieldLevel, false); },
        [&] { ValidatePayerControls(run, fieldLevel); },
        [&] { ValidateCobPayerRows(run, fieldLevel); },
        [&] { ValidateServiceLines(run, fieldLevel); },
        [&] { ValidateLineCobRows(run, fieldLevel); },
        [&] { ValidateClaimCodes(run, fieldLevel); },
        [&] { ValidateRecurringRows(run, fieldLevel, document::recurring::kClaimPaperwork); },
        [&] { ValidateRecurringRows(run, fieldLevel, document::recurring::kLinePaperwork); },
        [&] { ValidateRecurringRows(run, fieldLevel, document::recurring::kClaimNote); },
        [&] { ValidateProviderNames(run, fieldLevel); },
        [&] { ValidateReferenceIds(run, fieldLevel); },
        [&] {
          if (form_.view.hasControl("tabHomeHealth") && form_.view.visible("tabHomeHealth"))
            ValidateClaimControls(run, fieldLevel, true);
        },
    };
    // The run is asked before each pass, so a stop also holds back the passes that have not begun.
    for (const auto& pass : passes)
      if (run.MayRunPass()) pass();
  }
  if (run.MayRunPass()) RunOnceOnlyGroupEdits(run);
  if (run.MayRunPass()) RunOnceOnlyCobEdits(run);
  if (run.MayRunPass()) CheckClaimPayers(run);
}

// Writes the chosen payer's fields to the header. When the shared part returns false, the
// institutional fields are left alone too.
void InstitutionalClaimSave::WriteSubmissionPayer() {
  if (!WriteSubmissionPayerHeader(payer_, doc_.header, doc_.gate)) return;
  dbaccess::TCBTable& h = *doc_.header;
  h.ReplaceString("C_BILLPROV", payer_.billProv);
  h.ReplaceInteger("C_PROVID", static_cast<std::int32_t>(payer_.provId));
  h.ReplaceString("C_BILLNPI", payer_.billNpi);
  h.ReplaceString("C_CERT", payer_.cert);
  h.ReplaceString("MEDIA", payer_.media);
}

// Returns false only when the choice was cancelled; the header then keeps the cleared fields and
// the starting media. A claim with a blank LOB goes on without a submission payer.
bool InstitutionalClaimSave::ChooseSubmissionPayer(bool interactive) {
  // Built while payer_ still holds the previous choice, so it has to come before the reset below.
  cs::SubmissionPayerRequest r = ClaimPayerRequest(payer_, doc_.remembered, doc_.copy.payers, submissionPayerChosen,
                                                   interactive, [this](int slot) { return IsPayerPresent(slot); });
  r.paperSupport = doc_.core().settings.EnableUB92PaperClaimSupport;
  const std::string lob = cs::Trim(r.claimLob);
  r.lobListed = hooks.lobActive ? hooks.lobActive(lob) : common::IsActiveLob(lob, true);
  r.retrieve = [this](const std::string& id, const std::string& lob) { return FindPayer(id, lob); };
  // A hook, when set, takes the place of the selection dialog.
  r.select = hooks.selectSubmissionPayer ? hooks.selectSubmissionPayer : payer_select::SelectSubmissionPayer;

  // The fields cleared first, written before any dialog.
  payer_ = {};
  payer_.media = cs::StartingMedia(r);
  WriteSubmissionPayer();
  if (lob.empty()) return true;

  const cs::SubmissionPayerChoice choice = cs::ChooseSubmissionPayer(r);
  if (choice.cancelled) return false;
  // Stays set for later saves of the same claim, until ClaimLoaded clears it.
  if (choice.userChose) submissionPayerChosen = true;
  payer_.payerCount = choice.count;
  if (choice.slot >= 0) {
    // The payer's fields are read from the controls with the slot's number: slot 1 takes
    // Provider2, ProvRec2, ProvNPI2 and ID2.
    const std::string d = SlotDigit(choice.slot);
    payer_.slot = choice.slot;
    payer_.payerId = r.slots[static_cast<std::size_t>(choice.slot)].payerId;
    payer_.payerLob = r.slots[static_cast<std::size_t>(choice.slot)].payerLob;
    payer_.payerName = choice.name;
    // The name is cut to the length of the PayerName1 control; a length of 0 leaves it whole.
    if (const ControlSpec* name = Find("PayerName1");
        name && name->length > 0 && payer_.payerName.size() > static_cast<std::size_t>(name->length))
      payer_.payerName.resize(static_cast<std::size_t>(name->length));
    payer_.payerSeq = cs::PayerSeqOf(choice.slot);
    payer_.billProv = cs::Trim(Value("Provider" + d));
    payer_.provId = static_cast<long>(cs::ControlNumber(Value("ProvRec" + d)));
    payer_.billNpi = cs::Trim(Value("ProvNPI" + d));
    payer_.cert = cs::Trim(Value("ID" + d));
  }
  payer_.media = choice.media;
  WriteSubmissionPayer();
  return true;
}

// During a save each pair of ID and LOB is looked up once, and a payer not found is remembered as
// well. Outside a save there is no memory and every call asks again. The pair must match exactly,
// so spaces make a different entry.
std::optional<cs::FoundPayer> InstitutionalClaimSave::FindPayer(const std::string& id, const std::string& lob) const {
  const auto ask = [&] {
    return hooks.retrievePayer ? hooks.retrievePayer(id, lob) : cs::PayerFileRetrieval(true)(id, lob);
  };
  if (!savePayers_) return ask();
  for (const PayerAnswer& a : *savePayers_)
    if (a.id == id && a.lob == lob) return a.found;
  return savePayers_->emplace_back(PayerAnswer{id, lob, ask()}).found;
}

// Runs the claim through RunClaimSave and keeps the outcome in members: Gather later needs the
// error text and the saved flag, Save the answer in shouldSave. It does not write the header
// record itself.
void InstitutionalClaimSave::SaveButtonClick(const form::SaveRequest& request, bool& shouldSave) {
  // The payer file is read once for each payer a save asks about.
  savePayers_.emplace();
  // Drops the remembered payers and date on every way out, an exception included, so that the next
  // save asks afresh.
  struct SaveScope {
    InstitutionalClaimSave& save;
    ~SaveScope() {
      save.savePayers_.reset();
      save.saveToday_.reset();
    }
  } scope{*this};
  // Set before the run, because the passes read its silent flag to decide whether to store
  // controls.
  request_ = request;
  const core::Settings& settings = doc_.core().settings;
  cs::SaveRequest r = BaseRequest(request.silent, request.interactive, request.saveWithErrors, request.runList,
                                  settings.EnableEditPreClaimSaveOptimization, settings.BeepOnEditError);
  r.modifyTransmitted = doc_.gate.ModifyTransmittedGranted();
  r.saveErrorsWithClaim = settings.SaveUB92EditErrorsWithClaim;
  r.gemCount = gemCount;
  r.claimType = 'I';
  r.today = hooks.today ? hooks.today() : platform::delphi::Date();
  // The local date checks use this one date, so a save running past midnight does not judge its
  // dates by two different days.
  saveToday_ = r.today;

  cs::SaveSteps steps;
  steps.chooseSubmissionPayer = [this](bool interactive) { return ChooseSubmissionPayer(interactive); };
  steps.buildControlLists = [this] { BuildControlLists(); };
  // The edit session receives the submission payer's ID, so the payer has to be chosen before this
  // step.
  steps.beginEditContext = [this] {
    edits::ResetClaimIcdVersionCache();
    edits::OpenEditReferenceTables();
    edits::BeginClaimEditSession(true, doc_.claim, Value("LOB"), Value("TOB"), payer_.payerId, Value("CobInd"),
                                 Value("NPIExempt"), cs::ControlDate(Value("StmtFrom")),
                                 cs::ControlDate(Value("StmtThru")), cs::ControlDate(Value("AdmitDate")));
  };
  steps.endEditContext = EndEditContext;
  steps.resetRowMemories = [this] { doc_.InvalidateRowMemories(); };
  steps.runPasses = [this](cs::SaveRun& run) { RunPasses(run); };
  // Only this save's lists go; the ones built from the control table stay in tableLists_ for the
  // next save.
  steps.freeControlLists = [this] { lists_ = {}; };

  outcome_ = cs::RunClaimSave(r, steps, hooks.screen);
  errorText_ = outcome_.errorText;
  shouldSave = outcome_.shouldSave;
  saved = outcome_.saved;
  keepLock = outcome_.keepAfterWrite;
}

// Collects what the header takes from the screen, the error list and the chosen payer, and hands
// it to the document. It belongs after SaveButtonClick, which settles the error text, the saved
// flag and the payer.
void InstitutionalClaimSave::Gather() {
  document::InstitutionalDocument::GatherInput in;
  in.silent = request_.silent;
  in.listHasFatal = edits::EditValidationListHasFatal(list_);
  in.listHasNonInformational = edits::EditValidationListHasErrors(list_);
  in.newClaim = context_.newClaim;
  in.saved = saved;
  in.saveEditErrors = doc_.core().settings.SaveUB92EditErrorsWithClaim;
  in.errorText = errorText_;
  in.userId = doc_.core().SessionUserID;
  // The date kept for the save was dropped when SaveButtonClick returned, so it is asked for
  // again.
  in.today = hooks.today ? hooks.today() : platform::delphi::Date();
  // The totals are taken as shown on the screen, not added up from the lines here.
  in.totalUnits = cs::ControlNumber(Value("TotalUnitsDays"));
  in.totalCharges = cs::ControlNumber(Value("TotalTotChgs"));
  in.totalNonCovered = cs::ControlNumber(Value("TotalNonCovChgs"));
  in.payerSlot = payer_.slot;
  in.payerId = payer_.payerId;
  in.payerName = payer_.payerName;
  in.payerSeq = payer_.payerSeq;
  in.payerClass = payer_.payerCount;
  in.billProv = payer_.billProv;
  in.billNpi = payer_.billNpi;
  in.cert = payer_.cert;
  in.media = payer_.media;
  in.provId = payer_.provId;
  doc_.GatherClaim(in);
}

// Returns true only after the header has been flushed. False means that the form is still loading,
// the run refused the save, there is no header, the gate does not allow claim data to be written,
// or the controls could not be stored.
bool InstitutionalClaimSave::Save(const form::SaveRequest& request) {
  if (context_.loading()) return false;
  // Another claim in the form: its own submission payer choice.
  if (AnotherClaimLoaded(loadedClaim_, doc_)) ClaimLoaded();
  bool shouldSave = true;
  SaveButtonClick(request, shouldSave);
  if (!shouldSave || !doc_.header) return false;
  // Tested after the run, so the claim has been through its edits even when its data may not be
  // written.
  if (!doc_.gate.Allows(framework::ClaimWrite::ClaimData)) return false;
  // The master panel's gather: the bound controls, then the form's fields.
  // A processing run stores nothing from the controls.
  if (!request.silent && hooks.storeHeaderControls) {
    std::string problem;
    if (!hooks.storeHeaderControls(&problem)) {
      if (!problem.empty()) platform::currentInteraction().message(problem, platform::MessageKind::error);
      return false;
    }
  } else if (!request.silent) {
    StoreBoundControls(doc_.header->DataHandle());
  }
  // The gathered values must be in the header record before FlushRecord, and SaveAccepted follows
  // the write.
  Gather();
  BeforeHeaderWrite();
  doc_.header->FlushRecord();
  SaveAccepted(request.silent);
  return true;
}

// Called when editing begins or ends. It drops the lock flag left by the last save and passes on
// the settings and the claim's state, from which ApplyEditStatus works out the buttons.
cs::EditStatusButtons InstitutionalClaimSave::EditStatusChange(bool editing) {
  keepLock = false;
  cs::EditStatusInput in;
  in.editing = editing;
  in.saveButtonAlways = doc_.core().settings.EnableSaveButtonAlways;
  in.readOnly = context_.readOnly;
  in.modifyGranted = doc_.gate.ModifyTransmittedGranted();
  in.headerOpen = doc_.header && doc_.header->IsOpen();
  in.silent = context_.silent;
  return ApplyEditStatus(in);
}

namespace {

// Sav&e With Errors: one save that goes ahead despite non-fatal errors.
bool SaveWithErrorsClick(form::InstitutionalFormContext& context, InstitutionalClaimSave& save) {
  if (context.loading()) return false;
  document::InstitutionalDocument& doc = context.document;
  doc.Trace("TfrmClaimEntryUB92.BtnSaveWithErrorsClick: Enter");
  // Writes the closing trace on every return, and also when the save throws.
  struct Exit {
    document::InstitutionalDocument& doc;
    ~Exit() { doc.Trace("TfrmClaimEntryUB92.BtnSaveWithErrorsClick: Exit"); }
  } exit{doc};
  if (context.errors) return context.errors->BtnSaveWithErrorsClick(context.load(), [&save] { return save.Save({}); });
  return save.Save({.saveWithErrors = true});
}

}  // namespace

// For a save owned by the caller: the hooks hold plain references, so both the save and the
// context must live as long as the hooks can be called.
void RegisterInstitutionalSave(form::InstitutionalFormContext& context, InstitutionalClaimSave& save) {
  context.hooks.save = [&save](const form::SaveRequest& request) { return save.Save(request); };
  context.hooks.saveWith = [&save, &context](std::string_view) { return SaveWithErrorsClick(context, save); };
  // The session's forced close abandons unasked.
  context.hooks.cancel = [&save] { return save.CancelButtonClick(); };
  context.hooks.editStatusChanged = [&save, &context](bool editing) {
    const ::claims::save::EditStatusButtons buttons = save.EditStatusChange(editing);
    // A form without this button is left alone.
    if (context.view.hasControl("BtnClose")) context.view.setValue("BtnClose", buttons.closeCaption);
  };
}

// Creates the save together with what it refers to and lets the hooks own it. Returns null, with
// no hook set, when the context has no control table.
std::shared_ptr<InstitutionalClaimSave> RegisterInstitutionalSave(form::InstitutionalFormContext& context) {
  if (!context.controls) return nullptr;
  // Members are destroyed in reverse order, so the save goes before the list and the references it
  // was built with. Keep it last.
  struct Owned {
    framework::ControlRefs refs;
    edits::TEditValidationList list;
    std::unique_ptr<InstitutionalClaimSave> save;
  };
  auto owned = std::make_shared<Owned>();
  // The form's error list is used when there is one; otherwise the findings go to the list kept
  // here.
  owned->save = std::make_unique<InstitutionalClaimSave>(
      context, *context.controls, context.errorList ? *context.errorList : owned->list, owned->refs);
  InstitutionalClaimSave& save = *owned->save;
  save.hooks.screen = save.FormScreen();
  // Replaces one member of the screen assigned just above, so it has to come after that. The hook
  // is looked up at each call and may be set later.
  save.hooks.screen.showErrorList = [&context] {
    if (context.hooks.showErrorList) context.hooks.showErrorList();
  };
  // Copied at this point, so the context's function must be set before registration.
  save.hooks.storeHeaderControls = context.storeHeaderControls;
  // Each hook keeps the save alive.
  context.hooks.save = [owned](const form::SaveRequest& request) { return owned->save->Save(request); };
  context.hooks.saveWith = [owned, &context](std::string_view) { return SaveWithErrorsClick(context, *owned->save); };
  // Closing an edited claim asks before its changes go (a forced close does not).
  context.hooks.cancel = [owned] { return owned->save->CancelButtonClick(); };
  context.hooks.editStatusChanged = [owned, &context](bool editing) {
    const ::claims::save::EditStatusButtons buttons = owned->save->EditStatusChange(editing);
    if (context.view.hasControl("BtnClose")) context.view.setValue("BtnClose", buttons.closeCaption);
  };
  // The returned pointer points to the save but shares ownership of the whole bundle, so holding
  // it also keeps the list and the references alive.
  return {owned, owned->save.get()};
}

}  // namespace claims::institutional::save
