/*
 * Opens the selection dialog that belongs to a control and carries the pick back into the claim.
 * PerformControlLookup checks that the control may be changed, reads the lookup kind from its tag
 * and calls one lookup method, which builds the options, runs the dialog and shows or stores the
 * result. The methods share the picks and change flags in p_.state, and the fill methods read the
 * pick from there, so it must be set before they run. Code-driven fills mostly run inside a
 * LoadScope, where the storeControlValue port set at registration writes straight to the document.
 */
#include "claims/professional/lookups/lookup_dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::lookups {

using lines::ReadNumber;
using lines::Trim;

namespace {

// The diagnosis edits are DiagCode1 to DiagCode12, with the fields C_DIAG1 to C_DIAG12. Their
// numbers start at one, as do the pointers on the service lines.
constexpr int kDiagnoses = 12;

// Fills up with blanks on the right; text that is already longer is returned uncut.
std::string Padded(const std::string& text, std::size_t width) {
  std::string t = text;
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

std::string Diag(int n) { return "DiagCode" + std::to_string(n); }
std::string DiagField(int n) { return "C_DIAG" + std::to_string(n); }

// The four claim-level physician groups of the lookups: the ID edit and
// the control after which the focus goes.
struct PhysicianGroup {
  std::string_view stem;
  std::string_view focusAfter;  // focus target; "+X" means the control after X
};
// No stem is the beginning of another, so at most one group matches a control name. The stem is
// also joined with ID, IDType, LastName, FirstName and MiddleName to name the group's edits.
constexpr PhysicianGroup kPhysicianGroups[] = {
    {"RefPhys", "HospitalFromDate"},
    {"Refer2ndPhys", "SuperPhysLastName"},
    {"SuperPhys", "AstSurgPhysLastName"},
    {"AstSurgPhys", "+AstSurgPhysIDType"},
};

}  // namespace

// Builds one condition per payer that has an ID and joins them with .OR., for example
// ((PAYID=x).AND.(PAYLOB=y)).OR.(PAYID=z) when the second payer has no LOB. The values are padded
// to nine and three characters before they are quoted. No payer ID at all gives an empty filter,
// on which LinePayerLookup opens nothing.
std::string LinePayerFilter(const std::array<document::PayerRecord, document::kPayerSlots>& payers) {
  std::string filter;
  for (const document::PayerRecord& p : payers) {
    const std::string id = Trim(p.lastPayerId), lob = Trim(p.lastPayerLob);
    if (id.empty()) continue;
    std::string term = "(PAYID=" + dbaccess::QuoteExprText(Padded(id, 9)) + ")";
    if (!lob.empty()) term = "(" + term + ".AND.(PAYLOB=" + dbaccess::QuoteExprText(Padded(lob, 3)) + "))";
    filter += (filter.empty() ? "" : ".OR.") + term;
  }
  return filter;
}

// Translates a line's diagnosis pointers after codes have moved. Characters other than digits and
// commas are dropped first. Without a comma each digit is a pointer of its own, so 12 means 1 and
// 2. With the moves 2 to 3 and 3 to 4, the text 123 becomes 134; with 2 to 10, the text 12 becomes
// 1,10. Text without pointers, or with an empty place between commas, comes back trimmed but
// otherwise unchanged.
std::string RenumberDiagnosisPointers(std::string_view text, const std::map<int, int>& moves) {
  const std::string original = Trim(text);
  std::string kept;
  for (char c : original)
    if ((c >= '0' && c <= '9') || c == ',') kept += c;
  std::vector<int> pointers;
  // A comma list stays one; plain digits become one when a pointer needs
  // two digits.
  const bool commas = kept.find(',') != std::string::npos;
  if (commas) {
    if (!kept.empty() && kept.back() == ',') kept.pop_back();
    std::size_t start = 0;
    // The test includes start equal to the size, so that a comma left at the end still yields an
    // empty part and the text is returned as it was. One trailing comma has already been removed,
    // so 1,2, is read as 1 and 2.
    while (start <= kept.size()) {
      const std::size_t comma = std::min(kept.find(',', start), kept.size());
      const std::string part = kept.substr(start, comma - start);
      if (part.empty()) return original;
      pointers.push_back(std::stoi(part));
      start = comma + 1;
    }
  } else {
    for (char c : kept) pointers.push_back(c - '0');
  }
  if (pointers.empty()) return original;
  bool list = commas;
  // Each pointer is looked up once, by its old number. A pointer moved from 2 to 3 is therefore
  // not moved again by an entry for 3.
  for (int& p : pointers) {
    const auto it = moves.find(p);
    if (it != moves.end()) p = it->second;
    // A pointer above 9 forces the comma form, since 1 and 10 written as 110 would read back as 1,
    // 1 and 0.
    list = list || p > 9;
  }
  std::string out;
  for (int p : pointers) out += (list && !out.empty() ? "," : "") + std::to_string(p);
  return out;
}

void LookupDispatcher::Warn(std::string_view text) {
  if (dialogs.warn) dialogs.warn(text);
}

void LookupDispatcher::Focus(std::string_view control) {
  if (!control.empty()) p_.form.view.setFocus(control);
}

// Walks back through the controls in tab order, leaving out those with a negative tab order. For
// the control at position 5 and two places it returns the one at position 3. The result is empty
// when the control is not in the order or has too few controls before it.
std::string LookupDispatcher::PreviousControl(std::string_view control, int places) const {
  std::vector<const framework::ControlSpec*> order;
  for (const framework::ControlSpec& c : p_.controls.controls())
    if (c.tabOrder >= 0) order.push_back(&c);
  std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i]->name == control) return i >= static_cast<std::size_t>(places) ? order[i - places]->name : "";
  return {};
}

// Entry point for a lookup asked for on a control, reached through the form's runFieldLookup hook.
// Every check that fails ends it without a message; the warnings come from the lookup methods
// themselves.
void LookupDispatcher::PerformControlLookup(std::string_view control) {
  // The busy guard is held until the dialog has closed and the pick is filled in. A second request
  // made meanwhile finds it taken and returns.
  framework::BusyScope busy(p_.form.guards.busy);
  if (!busy) return;
  framework::FormView& view = p_.form.view;
  // The permission to modify is asked for only when the form is read-only, because the second test
  // is not reached otherwise.
  if (p_.form.readOnly && !p_.form.gate.ModifyTransmittedGranted()) return;
  if (!view.hasControl(control) || view.readOnly(control)) return;
  if (stopPopupFlash) stopPopupFlash();
  if (view.activeControl() != control) view.setFocus(control);
  // Focus may not arrive, for instance when the control being left keeps it. The lookup then must
  // not run, because several methods move on from this control afterwards.
  if (view.activeControl() != control) return;
  const framework::ControlSpec* spec = p_.controls.find(control);
  if (!spec) return;
  const std::uint32_t tag = p_.TagOf(*spec);
  const int group = core::forms::GetControlTagValue(tag, core::forms::tsGroup);
  const int kind = core::forms::GetControlTagValue(tag, core::forms::tsLookupKind);
  const std::string name(control);
  switch (kind) {
    case 1:
    case 2:
      PatientLookup(control, kind);
      break;
    case 5:
    case 6:
      // The same kinds occur on the claim's payer edits and on other controls, so the name
      // decides. On the others kind 5 picks a payer for a service line and kind 6 does nothing.
      if (name.rfind("PayerID", 0) == 0 || name.rfind("PayerName", 0) == 0) {
        PayerLookup(control, kind, group);
      } else if (kind == 5) {
        LinePayerLookup(control);
      }
      break;
    case 9:
      if (name == "BillProviderID") {
        BillProviderLookup();
      } else if (name == "PhysPinNo") {
        PinLookup(control);
      } else if (name.rfind("RendPhys", 0) == 0) {
        // The digits after the eight letters of RendPhys are the row on the screen, so RendPhys3
        // gives row 3.
        RenderingLookup(control, std::atoi(name.substr(8).c_str()));
      }
      break;
    case 13:
      ProcedureLookup(control, group);
      break;
    case 15:
      IcdLookup(control);
      break;
    case 17:
    case 18:
      PhysicianLookup(control, kind);
      break;
    case 19:
      // PickLobCode does the LOB check and shows the result; this closure only translates its
      // arguments into this dialog's options. Without a dialog the code stays empty and the edit
      // is left as it is.
      PickLobCode(control, "modifier", [this](const std::string& lob, const std::string& start, std::string& code) {
        TModifierSelectionOptions o;
        o.LOB = lob;
        o.StartModifier = start;
        if (dialogs.selectModifier) dialogs.selectModifier(o, code);
      });
      break;
    case 31:
      PickLobCode(control, "POS", [this](const std::string& lob, const std::string& start, std::string& code) {
        TPosSelectionOptions o;
        o.LOB = lob;
        o.StartCode = start;
        if (dialogs.selectPos) dialogs.selectPos(o, code);
      });
      break;
    case 35:
    case 36:
      FacilityLookup(control, kind);
      break;
    case 37:
    case 38:
      CertificationLookup(control, kind);
      break;
    case 58:
    case 59: {
      std::string code;
      auto& select = kind == 58 ? dialogs.selectRemitRemark : dialogs.selectCasReason;
      if (select) select(p_.text(control), code);
      if (!code.empty()) {
        p_.show(control, code);
        // The focus moves on only if it is still on this control, so a move made while the dialog
        // was open or the code was shown is kept.
        if (view.activeControl() == control) p_.FocusNext(control);
      }
      break;
    }
    default:
      break;
  }
}

// Shared by the modifier and POS lookups, whose dialogs both need a LOB. An empty code after the
// dialog counts as no choice and keeps the old text.
void LookupDispatcher::PickLobCode(
    std::string_view control, std::string_view what,
    const std::function<void(const std::string& lob, const std::string& start, std::string& code)>& select) {
  if (p_.Lob().empty())
    return Warn("The LOB field must be specified before performing " + std::string(what) + " lookups.");
  std::string code;
  select(p_.Lob(), p_.text(control), code);
  if (!code.empty()) p_.show(control, code);
}

TProvider1500SelectionOptions LookupDispatcher::GroupMemberSelection() const {
  TProvider1500SelectionOptions o;
  o.SortOrder = 1;
  o.ShowSortPanel = true;
  o.ProviderType = "I";
  o.LOB = p_.Lob();
  o.PayerID = p_.text("BillProviderPayerID");
  o.GroupNumber = p_.text("BillProviderGroupNum");
  o.FilterExpression = "(P_ROLEREND<>'N')";
  return o;
}

// Cancelling leaves the claim untouched. After a pick the selection goes into p_.state first,
// because FillClaimFromPatient reads it from there.
void LookupDispatcher::PatientLookup(std::string_view control, int kind) {
  TPatientSelectionOptions o;
  o.SortOrder = kind == 1 ? 1 : 0;
  o.AllowMaintenance = true;
  o.StartPCN = p_.text("PCN");
  lines::TPatientSelection patient;
  if (!dialogs.selectPatient || !dialogs.selectPatient(o, patient)) return;
  p_.state.patient = patient;
  FillClaimFromPatient();
  p_.StartEdit();
  std::string next = p_.NextControl(control);
  // With this setting a kind 1 lookup sends the focus to the first gap the fill has left: an empty
  // LOB, then an empty billing provider, and otherwise the next control.
  if (kind == 1 && p_.settings.Get1500ClaimLobFromPatientPrimary) {
    if (p_.text("LOB").empty()) {
      next = "LOB";
    } else if (p_.text("BillProviderID").empty()) {
      next = "BillProviderID";
    }
  }
  Focus(next);
  // Taken from the edit and not from the selection, because the fill cuts the PCN to the control's
  // length.
  p_.state.lastPatientLookupPcn = p_.text("PCN");
  if (clearPcnChanged) clearPcnChanged();
}

void LookupDispatcher::PayerLookup(std::string_view control, int kind, int group) {
  // The control's tag group names the payer: 21 is the first, 22 the second, and any other value
  // is treated as the third.
  const int n = group == 21 ? 1 : group == 22 ? 2 : 3;
  const std::string s = std::to_string(n);
  TPayerSelectionOptions o;
  o.Professional = true;
  o.SortOrder = kind == 5 ? 1 : 0;
  o.AllowMaintenance = true;
  o.StartPayerID = p_.text("PayerID" + s);
  o.StartLOB = p_.text("PayerLOB" + s);
  lines::TPayerSelection payer;
  document::PayerRecord& record = p_.doc.copy.payers[static_cast<std::size_t>(n - 1)];
  // Cleared before the dialog opens, so a pending change of this payer is dropped whether or not a
  // payer is picked.
  p_.state.payerPendingChange[static_cast<std::size_t>(n - 1)] = false;
  if (dialogs.selectReferencePayer && dialogs.selectReferencePayer(o, payer)) {
    // FillPayerFromSelection takes its values from payerPick, so this assignment has to come
    // first.
    p_.state.payerPick = payer;
    FillPayerFromSelection(n);
    p_.StartEdit();
    if (kind == 6 && updatePayerNameReadOnly) updatePayerNameReadOnly(n);
    record.lastPayerId = Trim(payer.PayerID);
    record.lastPayerLob = Trim(payer.LOB);
  } else {
    // After a cancelled dialog the remembered payer is set to what the edits hold. LinePayerFilter
    // builds its conditions from these remembered values, so they must follow the claim in both
    // cases.
    record.lastPayerId = p_.text("PayerID" + s);
    record.lastPayerLob = p_.text("PayerLOB" + s);
  }
  (void)control;
}

// Picks a payer for a service line from among the claim's own payers. It opens only if the control
// two places earlier in the tab order has text and at least one payer ID is remembered.
void LookupDispatcher::LinePayerLookup(std::string_view control) {
  if (p_.text(PreviousControl(control, 2)).empty()) return;
  const std::string filter = LinePayerFilter(p_.doc.copy.payers);
  if (filter.empty()) return;
  TPayerSelectionOptions o;
  o.Professional = true;
  o.SortOrder = 1;
  o.FilterExpression = filter;
  o.StartPayerID = p_.text(control);
  lines::TPayerSelection payer;
  if (!dialogs.selectPayer || !dialogs.selectPayer(o, payer)) return;
  p_.show(control, Trim(payer.PayerID));
  p_.Store(control, true);
}

void LookupDispatcher::BillProviderLookup() {
  if (p_.Lob().empty()) return Warn("The LOB field must be specified before performing Billing Provider lookups.");
  TProvider1500SelectionOptions o;
  o.SortOrder = 1;
  o.ShowSortPanel = true;
  o.RoleBill = "Y";
  o.LOB = p_.Lob();
  // The dialog starts at the provider remembered from before, by record number. Only when there is
  // none does it search for the text in the edit.
  if (p_.state.lastBillProvider.recSeq != 0) {
    o.StartRecSeq = p_.state.lastBillProvider.recSeq;
  } else {
    o.StartText = p_.text("BillProviderID");
  }
  TProvider1500Selection provider;
  if (!dialogs.selectProvider || !dialogs.selectProvider(o, provider)) {
    p_.state.billProviderChanged = false;
    return;
  }
  {
    // The load counter is up only while the ID is shown. It is down again before the edit is
    // started and the focus moves.
    framework::LoadScope loading(p_.form.load());
    p_.show("BillProviderID", Trim(provider.ProviderID));
  }
  p_.StartEdit();
  // The pick is remembered before the focus leaves the edit. FillClaimFromPatient keeps the same
  // order, remembering the provider before it runs BillProviderIDExit.
  providers_.RememberPicked(provider);
  Focus("PCN");
}

void LookupDispatcher::PinLookup(std::string_view control) {
  // GroupMemberSelection needs a real group to search in, so the billing provider must have a
  // record number and be of type G.
  if (ReadNumber(p_.text("BillProviderRecSeq")) == 0 || p_.text("BillProviderType") != "G")
    return Warn("A valid group Billing Provider must be selected before performing Physician Provider lookups.");
  TProvider1500SelectionOptions o = GroupMemberSelection();
  if (p_.state.lastPin.recSeq != 0) {
    o.StartRecSeq = p_.state.lastPin.recSeq;
  } else {
    o.StartText = p_.text(control);
  }
  TProvider1500Selection provider;
  if (!dialogs.selectProvider || !dialogs.selectProvider(o, provider)) {
    p_.state.pinChanged = false;
    return;
  }
  {
    framework::LoadScope loading(p_.form.load());
    p_.show("PhysPinNo", Trim(provider.ProviderID));
  }
  p_.StartEdit();
  // The change flag and the provider's record number are set before FocusNext, so they are in
  // place when the edit is left.
  p_.state.pinChanged = true;
  p_.state.lastPin.recSeq = provider.RecSeq;
  p_.state.lastPin.type = "I";
  p_.FocusNext(control);
}

void LookupDispatcher::RenderingLookup(std::string_view control, int row) {
  if (p_.Lob().empty()) return Warn("The LOB field must be specified before performing Rendering Provider lookups.");
  // A provider PIN for the whole claim and rendering providers per line exclude each other, so the
  // PIN must be empty here. The group number checked next is the one the selection searches by.
  if (!p_.text("PhysPinNo").empty())
    return Warn(
        "Rendering Provider lookups are not allowed when a Provider PIN No. (Form Loc. 33a) is specified. To select "
        "per-line Rendering Providers, you must first clear the Provider PIN No.");
  if (p_.text("PhysGrpNo").empty())
    return Warn("Rendering Provider lookups may only be performed when the claim's billing provider is a group.");
  TProvider1500SelectionOptions o = GroupMemberSelection();
  const int line = p_.FirstLine() + row - 1;
  std::int32_t seq = 0;
  // A row past the lines held so far has no stored provider. The sequence then stays 0 and the
  // dialog starts from the typed text.
  if (line >= 0 && line < static_cast<int>(p_.doc.copy.lines.size()))
    seq = static_cast<std::int32_t>(ReadNumber(p_.doc.copy.lines[static_cast<std::size_t>(line)].values.Get("L_RENDSEQ")));
  if (seq != 0) {
    o.StartRecSeq = seq;
  } else {
    o.StartText = p_.text(control);
  }
  TProvider1500Selection provider;
  if (!dialogs.selectProvider || !dialogs.selectProvider(o, provider)) {
    p_.state.rendPhysChanged = false;
    return;
  }
  {
    framework::LoadScope loading(p_.form.load());
    p_.show(control, Trim(provider.ProviderID));
    // The record number is shown beside the ID, in the same row, so that both name the same
    // provider.
    p_.show("RendRecSeq" + std::to_string(row), std::to_string(provider.RecSeq));
  }
  p_.StartEdit();
  p_.state.rendPhysChanged = true;
  p_.form.view.postKey({framework::vkTab, framework::ssNone});
}

void LookupDispatcher::ProcedureLookup(std::string_view control, int group) {
  static constexpr std::string_view kPumpEdits[] = {"CmnExtInfPumpHCPCS", "CmnExtInfPumpAHCPCS1",
                                                    "CmnExtInfPumpAHCPCS2", "CmnExtInfPumpAHCPCS3"};
  // The infusion pump edits always use the HCPCS dialog, even when the charges master is switched
  // on.
  const bool pump = std::find(std::begin(kPumpEdits), std::end(kPumpEdits), control) != std::end(kPumpEdits);
  if (p_.settings.Use1500ChargeMaster && !pump) {
    if (p_.Lob().empty()) return Warn("The LOB field must be specified before performing Charges Master lookups.");
    TChgMastSelectionOptions o;
    o.AllowMaintenance = true;
    o.StartCode = p_.text(control);
    o.LOB = p_.Lob();
    lines::TChgMastSelection entry;
    if (!dialogs.selectChargesMaster || !dialogs.selectChargesMaster(o, entry)) return;
    // The entry, the picked flag and the payer ID are stored before the code is shown further
    // down, so anything that reacts to the new text finds them filled.
    p_.state.chargeMasterEntry = entry;
    p_.state.chargeMasterPicked = true;
    p_.state.chargeMasterPickedPayerId = Trim(entry.PayerID);
    const int line = p_.FirstLine() + group - 200;
    if (group >= 200 && group <= 205 && line >= 0) {
      // The lines are extended before the index is used, and the reference is taken only
      // afterwards, since extending them may move the records.
      p_.doc.copy.CoverLines(line + 1);
      document::LineRecord& l = p_.doc.copy.lines[static_cast<std::size_t>(line)];
      // Picking the code that is already in the edit would change nothing on the screen. Blanking
      // the edit and forgetting the last code make the same code count as newly entered.
      if (p_.text(control) == Trim(entry.Code)) {
        p_.show(control, "");
        l.lastHcpcs.clear();
      }
      // The exit takes the code as new, as the change handler would.
      l.hcpcsChanged = true;
    } else if (p_.text(control) == Trim(entry.Code)) {
      p_.show(control, "");
    }
    p_.show(control, Trim(entry.Code));
    return;
  }
  THCPCSSelectionOptions o;
  o.ShowGlobalLocal = true;
  o.List = 1;
  o.StartCode = p_.text(control);
  THCPCSSelection code;
  if (!dialogs.selectHcpcs || !dialogs.selectHcpcs(o, code)) return;
  p_.show(control, Trim(code.Code));
  p_.state.hcpcsPicked = true;
}

void LookupDispatcher::IcdLookup(std::string_view control) {
  const std::string name(control);
  const int number = std::atoi(name.substr(8).c_str());
  if (name.rfind("DiagCode", 0) != 0 || number < 1 || number > kDiagnoses) return;
  const bool support = p_.settings.EnableIcd10CodeSupport;
  std::uint8_t version = lines::kIcd9;
  // The indicator stored with the code decides the version: 0 means ICD-10 and 9 means ICD-9. Any
  // other indicator, or an empty edit without one, leaves it to the claim as a whole, with ICD-9
  // when that is undecided. A code without an indicator is searched as ICD-9, as is everything
  // when ICD-10 support is off.
  if (support) {
    const std::string indicator = diagnoses_.GetDiagVersionIndicator(DiagField(number));
    if (indicator == "0") {
      version = lines::kIcd10;
    } else if (indicator == "9") {
      version = lines::kIcd9;
    } else if (!indicator.empty() || p_.text(control).empty()) {
      const std::uint8_t decided = diagnoses_.DecideClaimIcdVersion();
      version = decided == 0 ? lines::kIcd9 : decided;
    }
  }
  lines::TICDSelectionOptions o;
  o.Version = version;
  o.CodeType = 0;
  o.StartCode = p_.text(control);
  // The GEM mapping is offered only from an ICD-9 search, and only with ICD-10 support on.
  o.AllowGEM = support && version == lines::kIcd9;
  o.AllowCombination = true;
  TICDGEMSelectionResults gem;
  std::string code;
  // Starts as the version searched for, so it holds a usable value if the dialog does not change
  // it.
  std::uint8_t chosen = version;
  if (dialogs.selectIcdWithGem) dialogs.selectIcdWithGem(o, chosen, gem, code);
  if (gem.Found) ++p_.state.gemLookupCount;
  // A code picked directly comes first and takes the version the dialog reported. Otherwise the
  // mapped codes are used, which are ICD-10 and get the indicator 0; more than one of them needs
  // further diagnosis edits.
  if (!code.empty()) {
    p_.show(control, code);
    diagnoses_.SetDiagVersionIndicator(DiagField(number), chosen == lines::kIcd10 ? "0" : "9");
    p_.state.lastFoundIcdVersion = chosen;
  } else if (gem.Count > 1) {
    PlaceCombination(control, gem);
  } else if (gem.Count == 1) {
    p_.show(control, gem.Codes[0]);
    diagnoses_.SetDiagVersionIndicator(DiagField(number), "0");
    p_.state.lastFoundIcdVersion = lines::kIcd10;
  }
}

// Puts n ICD-10 codes into the lookup edit and the n-1 edits after it, moving later codes down and
// correcting the lines' pointers. Say the lookup is on edit 2 with three codes, and edits 3 and 5
// are filled: the code in 3 moves to 5 and the one in 5 moves to 6, which leaves 2, 3 and 4 for
// the new codes.
void LookupDispatcher::PlaceCombination(std::string_view control, const TICDGEMSelectionResults& gem) {
  const int at = std::atoi(std::string(control.substr(8)).c_str());
  const int n = std::min<int>(gem.Count, reference::codes::kMaxGEMCodes);
  // Only edits after the lookup edit count. The lookup edit takes the first code itself, so n-1
  // free ones are enough. The check comes before any change, so a refusal leaves every code in
  // place.
  int free = 0;
  for (int d = at + 1; d <= kDiagnoses; ++d)
    if (p_.text(Diag(d)).empty()) ++free;
  if (free < n - 1) {
    return Warn(
        "Unable to save the selected ICD-10 combination code. There are not enough empty code fields available to "
        "accommodate this selection.");
  }
  // The codes after the lookup edit keep their order and move down only as
  // far as the new codes need, so none is pushed past the last edit.
  std::map<int, int> moves;
  // target is the lowest edit the next existing code may take. A code already at or beyond it
  // stays, and the gaps in between absorb the shift.
  int target = at + n;
  for (int d = at + 1; d <= kDiagnoses; ++d) {
    if (p_.text(Diag(d)).empty()) continue;
    const int to = std::max(d, target);
    if (to != d) moves[d] = to;
    target = to + 1;
  }
  {
    framework::LoadScope loading(p_.form.load());
    // Goes from the highest edit down, so each destination has been emptied before it is written.
    // Moving 3 to 5 before 5 to 6 would overwrite the code in 5.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
      const auto [from, to] = *it;
      p_.show(Diag(to), p_.text(Diag(from)));
      p_.Store(Diag(to), true);
      // The version indicator travels with its code; left behind, it would mark the wrong version
      // on the next code placed there.
      diagnoses_.SetDiagVersionIndicator(DiagField(to), diagnoses_.GetDiagVersionIndicator(DiagField(from)));
      p_.show(Diag(from), "");
      p_.Store(Diag(from), true);
      diagnoses_.SetDiagVersionIndicator(DiagField(from), "");
    }
    // Starts at 1 because the first code belongs in the lookup edit itself.
    for (int k = 1; k < n; ++k) {
      p_.show(Diag(at + k), gem.Codes[static_cast<std::size_t>(k)]);
      p_.Store(Diag(at + k), true);
      diagnoses_.SetDiagVersionIndicator(DiagField(at + k), "0");
    }
    p_.show(control, gem.Codes[0]);
    diagnoses_.SetDiagVersionIndicator(DiagField(at), "0");
  }
  // Pointers name positions, so they need changing only when an existing code has moved. The added
  // codes are not put on any line.
  if (moves.empty()) return;
  document::ProfessionalDocument& doc = p_.doc;
  // Remembered before the lines are written and selected again after the loop, so the user stays
  // on the same line.
  const int current = doc.currentLine;
  for (std::size_t i = 0; i < doc.copy.lines.size(); ++i) {
    document::LineRecord& line = doc.copy.lines[i];
    if (line.recNo == 0 || !document::LineHasData(line)) continue;
    const std::string before = Trim(line.values.Get("L_DIAG"));
    const std::string after = RenumberDiagnosisPointers(before, moves);
    if (after == before) continue;
    // The value goes both into the line record and through StoreToLine, so the copy in memory and
    // the stored line agree.
    lines::SetLineField(line, "L_DIAG", after);
    doc.StoreToLine("Diagnosis", "L_DIAG", static_cast<int>(i), after);
    const int row = static_cast<int>(i) - p_.FirstLine() + 1;
    if (row >= 1 && row <= lines::kLineRowsShown) {
      framework::LoadScope loading(p_.form.load());
      p_.show("Diagnosis" + std::to_string(row), after);
    }
  }
  if (current >= 0 && p_.selectServiceLine) p_.selectServiceLine(current);
}

// Finds the group of edits the control belongs to, which gives the dialog's start values, the ID
// edit and the next focus. The claim's four physician groups are tried first, then two single
// attachment edits, the ordering physician, and last the role groups known to providers_.
void LookupDispatcher::PhysicianLookup(std::string_view control, int kind) {
  const std::string name(control);
  TUPINSelectionOptions o;
  o.SortKind = kind == 17 ? 0 : 1;
  o.AllowMaintenance = true;
  std::string idControl, focus;
  const PhysicianGroup* claimGroup = nullptr;
  for (const PhysicianGroup& g : kPhysicianGroups)
    if (name.rfind(g.stem, 0) == 0) claimGroup = &g;
  if (claimGroup) {
    const std::string stem(claimGroup->stem);
    idControl = stem + "ID";
    o.StartID = p_.text(stem + "ID");
    o.StartIDType = p_.text(stem + "IDType");
    o.StartLastName = p_.text(stem + "LastName");
    o.StartFirstName = p_.text(stem + "FirstName");
    o.StartMI = p_.text(stem + "MiddleName");
    const std::string_view after = claimGroup->focusAfter;
    // A plus sign means the control after the named one; any other text is the target itself.
    focus = after.front() == '+' ? p_.NextControl(after.substr(1)) : std::string(after);
  } else if (name == "AttPodSuperProvUPIN" || name == "AttLptAttendPhysUPIN") {
    idControl = name;
    o.StartID = p_.text(control);
    focus = p_.NextControl(control);
  } else if (name.rfind("CmnOrdrPhys", 0) == 0) {
    idControl = "CmnOrdrPhysUPIN";
    o.StartID = p_.text("CmnOrdrPhysUPIN");
    o.StartLastName = p_.text("CmnOrdrPhysLName");
    o.StartFirstName = p_.text("CmnOrdrPhysFName");
    o.StartMI = p_.text("CmnOrdrPhysInit");
    const bool fromId = name == "CmnOrdrPhysUPIN" || name == "CmnOrdrPhysNPI";
    // Coming from the UPIN or NPI edit, the focus goes to the phone if that is enabled. In every
    // other case it goes to the first address line.
    focus = fromId && p_.form.view.enabled("CmnOrdrPhysPhone") ? "CmnOrdrPhysPhone" : "CmnOrdrPhysAdd1";
  } else {
    const framework::ControlSpec* spec = p_.controls.find(control);
    const std::string linked = spec ? spec->linkedField : std::string();
    // The role group is found by the last part of the linked field, so A,B looks up B. Without a
    // comma, a finder or a match the lookup ends without opening a dialog.
    const auto comma = linked.rfind(',');
    const RoleGroup g = providers_.roles.findGroup && comma != std::string::npos
                            ? providers_.roles.findGroup(Trim(linked.substr(comma + 1)))
                            : RoleGroup{};
    if (!g.found) return;
    idControl = g.id;
    o.StartID = p_.text(g.id);
    o.StartIDType = p_.text(g.idType);
    o.StartLastName = p_.text(g.lastName);
    o.StartFirstName = p_.text(g.firstName);
    o.StartMI = p_.text(g.middleName);
    focus = p_.NextControl(g.lastControl);
  }
  TUPINSelection physician;
  if (!dialogs.selectPhysician || !dialogs.selectPhysician(o, physician)) return;
  providers_.FillPhysicianFromSelection(control, physician);
  // Read back after the fill, so it is the ID as it now stands in the edit.
  p_.state.enteredId = p_.text(idControl);
  Focus(focus);
}

void LookupDispatcher::FacilityLookup(std::string_view control, int kind) {
  const std::string name(control);
  std::string stem;
  // The shorter prefix FacilityI takes in the ID and ID type edits without catching other names
  // that begin with Facility. An empty stem means the control belongs to none of the three
  // facility groups.
  if (name.rfind("FacilityI", 0) == 0 || name == "FacilityName") {
    stem = "Facility";
  } else if (name.rfind("LinePurSvcs", 0) == 0) {
    stem = "LinePurSvcs";
  } else if (name.rfind("LineFacility", 0) == 0) {
    stem = "LineFacility";
  }
  TFacilitySelectionOptions o;
  o.AllowMaintenance = true;
  if (!stem.empty()) {
    const std::string nameEdit = stem == "LinePurSvcs" ? "LinePurSvcsLastName" : stem + "Name";
    o.StartID = p_.text(stem + "ID");
    o.StartIDType = p_.text(stem + "IDType");
    o.StartName = p_.text(nameEdit);
  } else {
    o.StartName = p_.text(control);
  }
  // Sort order 0 is used only for kind 35 with an ID to start from; a search without an ID uses
  // order 1.
  o.SortOrder = kind == 35 && !o.StartID.empty() ? 0 : 1;
  TFacilitySelection facility;
  if (!dialogs.selectFacility || !dialogs.selectFacility(o, facility)) return;
  if (!stem.empty()) {
    providers_.FillFacilityFromSelection(control, facility);
    p_.state.enteredId = p_.text(stem + "ID");
    return;
  }
  // The DME frame's facility and oxygen physician names.
  framework::LoadScope loading(p_.form.load());
  if (name == "CmnImmDrugsFacName") {
    p_.show(control, Trim(facility.Name));
    p_.show("CmnImmDrugsFacCity", Trim(facility.City));
    p_.show("CmnImmDrugsFacState", Trim(facility.State));
    // City and state are stored here, while the facility name is only shown.
    for (const char* c : {"CmnImmDrugsFacCity", "CmnImmDrugsFacState"}) p_.Store(c, true);
    p_.StartEdit();
    Focus("CmnImmDrugsFacCity");
  } else if (name == "CmnOxygenPhysName") {
    p_.show(control, Trim(facility.Name));
    const std::pair<const char*, std::string> address[] = {
        {"CmnOxygenPhysAdd1", facility.Address1}, {"CmnOxygenPhysAdd2", facility.Address2},
        {"CmnOxygenPhysCity", facility.City},     {"CmnOxygenPhysState", facility.State},
        {"CmnOxygenPhysZip", facility.Zip}};
    // All address parts are shown before the first is stored, so no store runs against a
    // half-replaced address.
    for (const auto& [c, v] : address) p_.show(c, Trim(v));
    for (const auto& [c, v] : address) p_.Store(c, true);
    p_.StartEdit();
    Focus("CmnOxygenPhysAdd1");
  }
}

// Fills in a certification number without a dialog: the CLIA number for kind 37, otherwise the
// mammography number. The first provider that has one supplies it. For a group that order is the
// line's rendering provider, the provider behind the PIN and the billing provider; for other
// billing types only the billing provider is asked.
void LookupDispatcher::CertificationLookup(std::string_view control, int kind) {
  int line = certificationLine ? certificationLine(control) : p_.doc.currentLine;
  // A sequence of 0, a missing read or a failed retrieval all give an empty number, which lets the
  // search go on to the next provider.
  auto retrieve = [&](std::int32_t seq) {
    std::string number;
    if (seq == 0) return number;
    lines::TProvider1500RetrievalOptions o;
    o.RecSeq = seq;
    TProvider1500Selection provider;
    if (p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, provider))
      number = Trim(kind == 37 ? provider.CliaNumber : provider.MammographyNumber);
    return number;
  };
  std::string number;
  if (p_.text("BillProviderType") == "G") {
    if (line >= 0 && line < static_cast<int>(p_.doc.copy.lines.size()))
      number = retrieve(static_cast<std::int32_t>(
          ReadNumber(p_.doc.copy.lines[static_cast<std::size_t>(line)].values.Get("L_RENDSEQ"))));
    if (number.empty()) number = retrieve(static_cast<std::int32_t>(ReadNumber(p_.text("PinProvRecSeq"))));
  }
  if (number.empty()) number = retrieve(static_cast<std::int32_t>(ReadNumber(p_.text("BillProviderRecSeq"))));
  if (number.empty()) return;
  p_.show(control, number);
  if (clearCertificationTyped) clearCertificationTyped(line, kind == 37 ? 7 : 10);
  p_.StartEdit();
}

// Copies the payer in p_.state.payerPick to one payer's edits and stores them, so the caller must
// set the pick first.
void LookupDispatcher::FillPayerFromSelection(int payerNo) {
  const std::string n = std::to_string(payerNo);
  const lines::TPayerSelection& payer = p_.state.payerPick;
  // The width is taken from the first payer's control and used for all three. Without a length the
  // result is npos, which makes substr keep the whole text.
  auto width = [&](const std::string& first) {
    const framework::ControlSpec* spec = p_.controls.find(first);
    return spec && spec->length > 0 ? static_cast<std::size_t>(spec->length) : std::string::npos;
  };
  // The setting is a list with a bar on both sides of each ID. The payer 1234567 matches an entry
  // of |1234567| or of |12345|, its first five characters; an ID of five characters or fewer must
  // match whole.
  auto listed = [&](const std::string& setting) {
    const std::string id = Trim(payer.PayerID);
    return (!id.empty() && setting.find("|" + id + "|") != std::string::npos) ||
           (id.size() > 5 && setting.find("|" + id.substr(0, 5) + "|") != std::string::npos);
  };
  // A listed payer keeps its name or address only if the edit already holds one; an empty edit is
  // filled in any case. For the address the first line decides for all its parts.
  const bool keepName = listed(p_.settings.Freeze1500NameOnLookupPayerIDs) && !p_.text("PayerName" + n).empty();
  const bool keepAddress =
      listed(p_.settings.Freeze1500AddressOnLookupPayerIDs) && !p_.text("ExtPayerAddr1" + n).empty();
  framework::LoadScope loading(p_.form.load());
  std::vector<std::pair<std::string, std::string>> values = {{"PayerID" + n, Trim(payer.PayerID)},
                                                              {"PayerLOB" + n, Trim(payer.LOB)}};
  if (!keepName) values.emplace_back("PayerName" + n, Trim(payer.Description).substr(0, width("PayerName1")));
  if (!keepAddress) {
    values.emplace_back("ExtPayerAddr1" + n, Trim(payer.Address1).substr(0, width("ExtPayerAddr11")));
    values.emplace_back("ExtPayerAddr2" + n, Trim(payer.Address2).substr(0, width("ExtPayerAddr21")));
    values.emplace_back("ExtPayerCity" + n, Trim(payer.City).substr(0, width("ExtPayerCity1")));
    values.emplace_back("ExtPayerState" + n, Trim(payer.State).substr(0, width("ExtPayerState1")));
    values.emplace_back("ExtPayerZip" + n, Trim(payer.Zip).substr(0, width("ExtPayerZip1")));
  }
  values.emplace_back("ExtPayerSource" + n, Trim(payer.Source).substr(0, width("ExtPayerSource1")));
  // The payer's own local fields are emptied, because their contents belonged to the payer that
  // was there before.
  for (int k = 1; k <= 4; ++k) values.emplace_back("PayerLocal" + std::to_string(k) + n, "");
  const std::string insurance = p_.text("InsuranceType" + n);
  // The insurance types MG and MI are kept only under the LOB GAP; with any other LOB the field is
  // emptied.
  if (Trim(payer.LOB) != "GAP" && (insurance == "MG" || insurance == "MI")) values.emplace_back("InsuranceType" + n, "");
  // Everything is shown before anything is stored, so each store sees the complete new payer.
  for (const auto& [control, value] : values) p_.show(control, value);
  for (const auto& [control, value] : values) p_.Store(control, true);
}

// Empties what depends on the payer but leaves the payer ID itself. FillClaimFromPatient keeps LOB
// and name, which it has just filled from the patient, when the payer cannot be retrieved.
void LookupDispatcher::ClearPayerFields(int payerNo, bool keepLobAndName) {
  const std::string n = std::to_string(payerNo);
  std::vector<std::string> controls;
  if (!keepLobAndName) controls = {"PayerLOB" + n, "PayerName" + n};
  for (const char* c : {"ExtPayerAddr1", "ExtPayerAddr2", "ExtPayerCity", "ExtPayerState", "ExtPayerZip",
                        "ExtPayerSource", "PayerLocal1", "PayerLocal2", "PayerLocal3", "PayerLocal4", "InsuranceType"})
    controls.push_back(c + n);
  framework::LoadScope loading(p_.form.load());
  for (const std::string& c : controls) p_.show(c, "");
  for (const std::string& c : controls) p_.Store(c, true);
}

// Carries the patient in p_.state.patient into the claim: first the header, then the payers, then
// the LOB, and last the billing and rendering providers. The later steps read edits the earlier
// ones filled, so the order matters. The load counter stays up for the whole fill.
void LookupDispatcher::FillClaimFromPatient() {
  const lines::TPatientSelection& pt = p_.state.patient;
  framework::LoadScope loading(p_.form.load());
  // Trims the value and cuts it to the control's length. A control that is unknown or has no
  // length gets the whole trimmed text.
  auto cut = [&](const std::string& control, const std::string& value) {
    const framework::ControlSpec* spec = p_.controls.find(control);
    const std::string t = Trim(value);
    return spec && spec->length > 0 ? t.substr(0, static_cast<std::size_t>(spec->length)) : t;
  };
  auto set = [&](const std::string& control, const std::string& value) { p_.show(control, cut(control, value)); };
  // The patient and the responsible party: header values, gathered at save.
  set("PCN", pt.PCN);
  set("PatLName", pt.LastName);
  set("PatFName", pt.FirstName);
  set("PatMI", pt.MiddleInitial);
  set("PatGen", pt.Generation);
  set("PatDOB", lines::DayToView(pt.BirthDate));
  set("PatSex", pt.Sex);
  set("PatMaritalStatus", pt.MaritalStatus);
  set("PatEmplStatus", pt.EmploymentStatus);
  set("PatStudentStatus", pt.StudentStatus);
  set("PatDeathInd", Trim(pt.DeathIndicator) == "Y" ? "D" : pt.DeathIndicator);
  set("PatDOD", lines::DayToView(pt.DeathDate));
  set("PatSig", pt.SignatureOnFile);
  set("PatAddr1", pt.Address1);
  set("PatAddr2", pt.Address2);
  set("PatCity", pt.City);
  set("PatState", pt.State);
  set("PatZip", pt.Zip);
  set("PatCountry", pt.Country);
  set("PatPhone", Trim(pt.Phone).empty() ? "" : core::forms::FormatPhoneNumber(pt.Phone));
  set("PatROI", Trim(pt.ReleaseOfInfo) == "R" ? "M" : pt.ReleaseOfInfo);
  set("PatRoiDate", lines::DayToView(pt.ReleaseOfInfoDate));
  // The patient's second payer decides: 1 when it has an ID, 3 when it has none.
  if (p_.settings.AutoFill1500OtherInsuranceInd) set("OtherIns", Trim(pt.Payers[1].PayerID).empty() ? "3" : "1");
  set("LegalLastName", pt.LegalRepLastName);
  set("LegalFirstName", pt.LegalRepFirstName);
  set("LegalMI", pt.LegalRepMiddle);
  set("LegalAddress1", pt.LegalRepAddress1);
  set("LegalAddress2", pt.LegalRepAddress2);
  set("LegalCity", pt.LegalRepCity);
  set("LegalState", pt.LegalRepState);
  set("LegalZip", pt.LegalRepZip);
  set("LegalCountry", pt.LegalRepCountry);
  set("LegalPhone", Trim(pt.LegalRepPhone).empty() ? "" : core::forms::FormatPhoneNumber(pt.LegalRepPhone));
  // One filled field is enough to set the indicator to Y. The country is not among those tested,
  // so a country alone gives N.
  bool legal = false;
  for (const std::string* v : {&pt.LegalRepLastName, &pt.LegalRepFirstName, &pt.LegalRepMiddle, &pt.LegalRepAddress1,
                               &pt.LegalRepAddress2, &pt.LegalRepCity, &pt.LegalRepState, &pt.LegalRepZip,
                               &pt.LegalRepPhone})
    legal = legal || !Trim(*v).empty();
  set("PatLegalInd", legal ? "Y" : "N");

  for (int i = 1; i <= 3; ++i) {
    const reference::parties::TPatientPayerInfo& pp = pt.Payers[static_cast<std::size_t>(i - 1)];
    document::PayerRecord& row = p_.doc.copy.payers[static_cast<std::size_t>(i - 1)];
    // A payer the patient lacks is skipped only if the claim has no row for it. An existing row is
    // processed with the blank values, so the old payer does not remain.
    if (Trim(pp.PayerID).empty() && row.recNo == 0) continue;
    const std::string n = std::to_string(i);
    auto payerCut = [&](const std::string& stem, const std::string& value) {
      const framework::ControlSpec* spec = p_.controls.find(stem + "1");
      const std::string t = Trim(value);
      return spec && spec->length > 0 ? t.substr(0, static_cast<std::size_t>(spec->length)) : t;
    };
    const std::pair<const char*, std::string> values[] = {
        {"PayerID", pp.PayerID},
        {"PayerLOB", pp.LOB},
        {"PayerName", pp.PayerName},
        {"InsID", pp.InsuredID},
        {"InsLName", pp.InsuredLastName},
        {"InsFName", pp.InsuredFirstName},
        {"InsInit", pp.InsuredMiddleName},
        {"InsGen", pp.InsuredGeneration},
        {"InsDOB", lines::DayToView(pp.InsuredBirthDate)},
        {"InsSex", pp.InsuredSex},
        {"InsPatRel", pp.RelationshipToInsured},
        {"InsSig", Trim(pp.RelationshipToInsured) == "18" ? pt.SignatureOnFile : ""},
        {"InsAOB", pp.AssignmentOfBenefits},
        {"InsAddr1", pp.InsuredAddress1},
        {"InsAddr2", pp.InsuredAddress2},
        {"InsCity", pp.InsuredCity},
        {"InsState", pp.InsuredState},
        {"InsZip", pp.InsuredZip},
        {"InsCountry", pp.InsuredCountry},
        {"InsContact", ""},
        {"InsPhone", Trim(pp.InsuredPhone).empty() ? "" : core::forms::FormatPhoneNumber(pp.InsuredPhone)},
        {"InsPhoneExt", ""},
        {"InsStat", pp.EmploymentStatus},
        {"EmpName", pp.EmployerName},
        {"GroupName", pp.GroupName},
        {"GroupNumber", pp.GroupNumber},
    };
    for (const auto& [stem, value] : values) p_.show(stem + n, payerCut(stem, value));
    if (row.recNo == 0) {
      // The first store appends the payer row; a refused append or lock
      // was reported by the row writers and ends the fill here.
      p_.doc.payerLockWords = "Claim payer lock failed (import) ... rc = ";
      // The payer ID is stored first because the other values need a row to go to. The lock text
      // is cleared before the result is tested, so it does not outlast this store even when the
      // fill ends here.
      const bool appended = p_.Store("PayerID" + n, true);
      p_.doc.payerLockWords.clear();
      if (!appended || row.recNo == 0) return;
      if (resetLinePositions) resetLinePositions();
      p_.doc.InvalidateRowMemories();
    }
    for (const auto& [stem, value] : values) p_.Store(stem + n, true);
    lines::TPayerSelection payer;
    // The payer table has the last word on the payer's own name and address. If the payer is not
    // found, the patient's LOB and payer name stay and the remaining payer details are emptied.
    const bool found = p_.reads.retrievePayer && p_.reads.retrievePayer(Trim(pp.PayerID), Trim(pp.LOB), payer);
    p_.state.payerPick = payer;
    if (found) {
      FillPayerFromSelection(i);
    } else {
      ClearPayerFields(i, true);
    }
    // The pick was for this payer only, so it is marked as not found before the next one or a
    // later reader uses it.
    p_.state.payerPick.Found = false;
    p_.state.payerPendingChange[static_cast<std::size_t>(i - 1)] = false;
  }
  const std::string primaryLob = Trim(pt.Payers[0].LOB), primaryId = Trim(pt.Payers[0].PayerID);
  // The patient's LOB is taken only for a new claim whose LOB is still empty, and only when the
  // patient has a primary payer.
  if (p_.text("LOB").empty() && p_.form.newClaim && !primaryId.empty()) {
    p_.show("LOB", primaryLob);
    p_.Store("LOB", true);
  }
  if (pt.BillingProviderSeq != 0) {
    lines::TProvider1500RetrievalOptions o;
    o.RecSeq = pt.BillingProviderSeq;
    TProvider1500Selection bill;
    const bool any = p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, bill);
    const std::string type = Trim(bill.ProviderType);
    // The patient's billing provider is taken only if it is of type G or S and fits the primary
    // payer. A blank payer ID on either side fits, as does a patient without a primary LOB;
    // otherwise both must be equal.
    if (any && (type == "G" || type == "S") && (primaryLob.empty() || Trim(bill.LOB) == primaryLob) &&
        (Trim(bill.PayerID).empty() || primaryId.empty() || Trim(bill.PayerID) == primaryId)) {
      p_.show("BillProviderID", Trim(bill.ProviderID));
      p_.Store("BillProviderID", true);
      // BillProviderIDExit runs directly after this and works with the remembered provider, so the
      // two must stay in this order.
      providers_.RememberPicked(bill);
      {
        framework::PageSwitchScope switching(p_.form.guards.switchingPage);
        providers_.BillProviderIDExit();
      }
      // Reached with an empty LOB when the patient's primary payer supplied none; the provider's
      // LOB then fills the gap.
      if (p_.text("LOB").empty() && p_.form.newClaim) {
        p_.show("LOB", Trim(bill.LOB));
        p_.Store("LOB", true);
      }
      // Considered only once the billing provider has been accepted. The group number it must
      // match is read after BillProviderIDExit has run, and the provider itself must be of type I.
      if (pt.RenderingProviderSeq != 0) {
        lines::TProvider1500RetrievalOptions r;
        r.RecSeq = pt.RenderingProviderSeq;
        TProvider1500Selection rendering;
        if (p_.reads.retrieveProvider && p_.reads.retrieveProvider(r, rendering) && rendering.Found &&
            Trim(rendering.ProviderType) == "I" && Trim(rendering.GroupNumber) == p_.text("BillProviderGroupNum")) {
          p_.show("PhysPinNo", Trim(rendering.ProviderID));
          p_.Store("PhysPinNo", true);
          // The record number and the change flag stand in for what PinLookup sets after a pick,
          // and have to be there before PhysPinNoExit runs.
          p_.state.lastPin.recSeq = rendering.RecSeq;
          p_.state.pinChanged = true;
          framework::PageSwitchScope switching(p_.form.guards.switchingPage);
          providers_.PhysPinNoExit();
        }
      }
    }
  }
  // Reached when the patient brought no usable billing provider. The automatic choice is tried
  // only with a LOB in place.
  if (p_.text("BillProviderID").empty() && !p_.text("LOB").empty()) providers_.AutoFillBillingProvider();
}

}  // namespace claims::professional::lookups
