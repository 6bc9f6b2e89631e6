/*
 * Runs the popup lookups of the request form and keeps the ICD version of its diagnosis codes. The
 * constructor hooks into the form; a popup request is then routed by the control's tag to one
 * lookup, which opens a dialog and puts the choice into the form. Patient, payer and receiver
 * choices go through the fills and are noted in the fill memory they share. Diagnosis codes carry
 * a version flag in DiagVS, set by a lookup or by a search when a changed field is left. A
 * combination of codes can shift later diagnoses, and the line pointers are then renumbered to
 * match.
 */
#include "eligibility/entry/lookups/request_lookups.h"

#include <cstdlib>
#include <utility>

#include "claims/framework/typed_store.h"
#include "common/dated_rules.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "eligibility/entry/entry_controls.h"
#include "eligibility/entry/inquiry_lines.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry::lookups {

namespace fw = claims::framework;
using document::Trimmed;

namespace {

// A substr count past the end is cut to the text, so a control name shorter than the prefix
// compares unequal and does not throw.
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The number after a stem ("ProcCode3" -> 3), 0 when none.
int NumberAfter(std::string_view control, std::string_view stem) {
  if (!StartsWith(control, stem) || control.size() == stem.size()) return 0;
  int n = 0;
  for (char c : control.substr(stem.size())) {
    // One character that is no digit rejects the whole name, so a control that merely starts with
    // the stem, such as "ProcCode3X", gives 0 and not 3.
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Zero doubles as the answer "not a diagnosis code": the hooks use it as a test, and "DiagCode9"
// gives 0 like any foreign control.
int DiagCodeNumber(std::string_view control) {
  const int n = NumberAfter(control, "DiagCode");
  return n >= 1 && n <= 8 ? n : 0;
}

// Finds which codes must shift up so that count codes fit from place on; codes must hold eight
// entries. An empty place lowers the shift still pending, an occupied one moves up by it. With
// place 2, count 3 and places 5, 7 and 8 empty, the shift starts at 2: 3 goes to 5, 4 to 6, the
// gap at 5 lowers it to 1, 6 goes to 7, and the gap at 7 ends the walk.
CombinationPlan PlanCombination(const std::vector<std::string>& codes, int place, int count) {
  CombinationPlan plan;
  int pending = count - 1, free = 0;
  for (int i = place + 1; i <= 8 && pending > 0; ++i) {
    if (Trimmed(codes[static_cast<std::size_t>(i - 1)]).empty()) {
      --pending;
      ++free;
    } else {
      // Fewer than pending places lie above i, so even if all were empty they could not take the
      // rest; free then stays too small and room comes out false.
      if (i + pending > 8) break;
      plan.moves.emplace_back(i, i + pending);
    }
  }
  plan.room = free >= count - 1;
  // A plan without room carries no moves, so half a shift can't be applied by mistake.
  if (!plan.room) plan.moves.clear();
  return plan;
}

// Each digit is looked up once by its old place, so moves don't chain: with 3 to 5, 4 to 6 and 6
// to 7, "1346" becomes "1567", and the 4 that turned into 6 is not moved on to 7. Characters
// outside 1 to 8 are dropped and the result stops at four digits.
std::string RenumberPointer(std::string_view pointer, const std::map<int, int>& moved) {
  std::string out;
  for (char c : pointer) {
    if (c < '1' || c > '8' || out.size() == 4) continue;
    const auto it = moved.find(c - '0');
    out += it == moved.end() ? c : static_cast<char>('0' + it->second);
  }
  return out;
}

// A blank LOB leaves just the assignment condition, so providers of any LOB are offered. The LOB
// goes in quoted because it becomes part of an expression.
std::string ProviderLookupFilter(std::string_view lob) {
  const std::string assigned = "(P_ASSIGNED<>'N')";
  const std::string t = Trimmed(lob);
  if (t.empty()) return assigned;
  return "(P_ID_LOB=" + dbaccess::QuoteExprText(t) + ").AND." + assigned;
}

// Places the NPI, the tax ID and the facility's own ID in that order, each step looking at what
// the earlier ones took. With all three present, tax type E and neither option set, the own ID
// becomes primary, the NPI goes first and the tax ID second among the additional ones. With
// withNpi the NPI is primary, followed by the tax ID and the own ID. The qualifier depends on the
// slot: an NPI is XX as primary but HPI as additional.
FacilityIds PlaceFacilityIds(const reference::codes::TFacilitySelection& f, bool withNpi, bool withTaxId) {
  FacilityIds ids;
  const std::string npi = Trimmed(f.NPI), tax = Trimmed(f.TaxID), id = Trimmed(f.ID), taxType = Trimmed(f.TaxIDType);
  if (!npi.empty()) {
    if (withNpi || (tax.empty() && id.empty())) ids.primary = {npi, "XX"};
    else ids.additional1 = {npi, "HPI"};
  }
  // A tax ID whose type is neither E nor S has no qualifier here and is not placed.
  if (!tax.empty() && (taxType == "E" || taxType == "S")) {
    const bool employer = taxType == "E";
    if (ids.primary.id.empty() && (withTaxId || id.empty())) ids.primary = {tax, employer ? "24" : "34"};
    else if (!ids.additional1.id.empty()) ids.additional2 = {tax, employer ? "TJ" : "34"};
    else ids.additional1 = {tax, employer ? "TJ" : "34"};
  }
  if (ids.primary.id.empty()) {
    ids.primary = {id, Trimmed(f.IDType)};
  } else if (!id.empty()) {
    if (ids.additional1.id.empty()) ids.additional1 = {id, Trimmed(f.IDType)};
    else if (ids.additional2.id.empty()) ids.additional2 = {id, Trimmed(f.IDType)};
  }
  return ids;
}

// Must run after the form's other hooks are set: the enter and change handlers found here are
// called after the own ones, and the exit handler found here is kept in exitProcessing_. The
// lambdas hold this object's address, so it must stay in place for as long as the form can call
// them.
RequestLookups::RequestLookups(RequestForm& form, fills::RequestFills& fills) : form_(form), fills_(fills) {
  FormHooks& h = form_.hooks();
  h.runLookup = [this](std::string_view c) { fills::ReportingReadFailures(form_, [&] { PopupEventHookPopup(c); }); };
  h.controlEnter = [this, before = h.controlEnter](std::string_view c) {
    if (DiagCodeNumber(c)) DiagEnter(c);
    if (before) before(c);
  };
  h.controlChanged = [this, before = h.controlChanged](std::string_view c) {
    if (DiagCodeNumber(c)) DiagChange(c);
    if (before) before(c);
  };
  exitProcessing_ = h.fieldExit;
  h.fieldExit = [this](std::string_view c) {
    // The kept exit handler is not skipped for a diagnosis code; DiagIcdCheckExit calls it at its
    // end, when the version flag is already up to date.
    if (DiagCodeNumber(c)) fills::ReportingReadFailures(form_, [&] { DiagIcdCheckExit(c); });
    else if (exitProcessing_) exitProcessing_(c);
  };
}

bool RequestLookups::Icd10() const { return form_.core().settings.EnableIcd10CodeSupport; }

// ---- diagnosis codes

char RequestLookups::Flag(int n) const {
  // DiagVS holds one character per diagnosis code, '9' or '0' for the version and blank for
  // unknown. Trailing blanks are not kept, so a place past the end reads as blank.
  const std::string vs = form_.view().value("DiagVS");
  return static_cast<std::size_t>(n - 1) < vs.size() ? vs[static_cast<std::size_t>(n - 1)] : ' ';
}

// Pads to eight places so the flag can be set at any position, then trims again: "9" with '0' set
// at place 3 becomes "9 0". If all places are blank, find_last_not_of gives npos, npos + 1 wraps
// to 0 and the whole text is erased.
void RequestLookups::SetFlag(int n, char flag) {
  std::string vs = form_.view().value("DiagVS");
  if (vs.size() < 8) vs.resize(8, ' ');
  vs[static_cast<std::size_t>(n - 1)] = flag;
  vs.erase(vs.find_last_not_of(' ') + 1);
  {
    fw::LoadScope loading(form_.context().load());
    form_.view().setValue("DiagVS", vs);
  }
  form_.StoreControl("DiagVS");
}

void RequestLookups::DiagEnter(std::string_view) { diagChanged_ = false; }

void RequestLookups::DiagChange(std::string_view) {
  // Values the form sets while loading don't count as a change, so they cause no version search on
  // exit.
  if (!form_.context().loading()) diagChanged_ = true;
}

// An unchanged code keeps its flag and skips the search. A changed one is searched in both
// versions; if it is blank, found in neither, or ICD-10 support is off, its flag goes blank.
void RequestLookups::DiagIcdCheckExit(std::string_view control) {
  const int n = DiagCodeNumber(control);
  if (diagChanged_) {
    const std::string code = Text(control);
    char flag = ' ';
    IcdVersion found = IcdVersion::None;
    if (Icd10() && !code.empty()) {
      const IcdVersion request = RequestIcdVersion();
      // The first version that knows the code wins, so the order decides for a code present in
      // both. The request's version goes first; when that is unknown, a flag of '0' puts ICD-10
      // first and any other flag ICD-9.
      const bool icd9First = request == IcdVersion::Icd9 || (request == IcdVersion::None && Flag(n) != '0');
      for (const std::uint8_t version : icd9First ? std::array<std::uint8_t, 2>{1, 2} : std::array<std::uint8_t, 2>{2, 1}) {
        reference::codes::TICDSelectionOptions o;
        o.Version = version;
        o.CodeType = 0;
        if (dialogs().FindICDCode(o, code)) {
          flag = version == 1 ? '9' : '0';
          found = version == 1 ? IcdVersion::Icd9 : IcdVersion::Icd10;
          break;
        }
      }
    }
    SetFlag(n, flag);
    // Kept for RequestIcdVersion, which falls back on it when no rule matches; a failed search
    // resets it to None.
    versionFound_ = found;
    diagChanged_ = false;
  }
  if (exitProcessing_) exitProcessing_(control);
}

// Looks up the version rule by LOB, payer and service date. Without ICD-10 support the answer is
// always ICD-9. The result can be None, when no rule matches and no code has been found yet, so
// callers must handle that case.
IcdVersion RequestLookups::RequestIcdVersion() {
  if (!Icd10()) return IcdVersion::Icd9;
  std::string payer;
  const std::string qualifier = Text("InfoSrcPrimaryIDType");
  // The source ID serves as payer only if the source is a payer and its qualifier is blank, PI or
  // NI; otherwise the rule is searched with a blank payer.
  if (fills_.SourceIsPayer() && (qualifier.empty() || qualifier == "PI" || qualifier == "NI"))
    payer = Text("InfoSrcPrimaryID");
  std::string date = form_.HeaderText("E_SERVFROM");
  const document::LineBuffer& lines = form_.opening().lines;
  // The date comes from the header, then from the first line, then from today. The first line
  // counts only when it has a record and is active.
  if (date.empty() && !lines.empty() && lines[0].recNo != 0 && document::IsActiveLine(lines[0]))
    date = lines[0].get("EL_ELDTFR");
  if (date.empty()) date = document::TodayText();
  const core::GlobalLists& g = core::globalLists();
  bool useIcd9 = false;
  if (!common::FindIcdVersionControl(Institutional() ? g.MasterUB92IcdVersionControlList
                                                     : g.Master1500IcdVersionControlList,
                                     Text("InfoSrcLOB"), payer, false, dbaccess::DateFromYYYYMMDD(date), useIcd9))
    return versionFound_;
  return useIcd9 ? IcdVersion::Icd9 : IcdVersion::Icd10;
}

// ---- the popup

void RequestLookups::Choose(std::string_view control, const std::string& value, bool moveOn) {
  // The value goes in before the focus moves, so whatever runs on leaving the control finds the
  // chosen code.
  form_.view().setValue(control, value);
  form_.StartEdit();
  if (moveOn) form_.MoveToNextControl(control);
}

// Nothing opens in a read-only opening, or on a control that does not allow the popup, is unknown
// or refuses the focus.
void RequestLookups::PopupEventHookPopup(std::string_view control) {
  if (form_.opening().readOnly || !form_.PopupAllowed(control)) return;
  const fw::ControlSpec* spec = form_.controls().find(control);
  if (!spec || !form_.view().setFocus(control)) return;
  int kind = core::forms::GetControlTagValue(spec->tag, 1);
  // For the DiagFacIDCode controls the qualifier beside the code decides: ZZ turns the lookup into
  // the place of service one, BF and BK keep the diagnosis lookup, and others open nothing.
  // DiagCode controls don't match the stem and stay with kind 15.
  if (kind == 15) {
    const int n = NumberAfter(control, "DiagFacIDCode");
    if (n > 0) {
      const std::string q = Text("DiagFacIDType" + std::to_string(n));
      if (q == "ZZ") kind = 31;
      else if (q != "BF" && q != "BK") return;
    }
  }
  switch (kind) {
    case 1: return PatientLookup(control, true);
    case 2: return PatientLookup(control, false);
    case 5:
    // In these paired kinds the first of the two sorts by ID.
    case 6: return PayerLookup(kind == 5);
    case 9:
    case 10: return ReceiverLookup(kind == 9);
    case 13: return ProcedureLookup(control);
    case 15: return DiagnosisLookup(control);
    case 19: return ModifierLookup(control);
    case 31: return PosLookup(control);
    case 60: {
      std::string code;
      dialogs().SelectEligServiceType(Text(control), code);
      if (code.empty()) return;
      Choose(control, code, false);
      // Moves on only if the focus is still on this control, so a focus moved elsewhere in the
      // meantime is left alone.
      if (form_.view().activeControl() == control) form_.MoveToNextControl(control);
      return;
    }
    case 61: return TaxonomyLookup(control);
    default: return;
  }
}

void RequestLookups::PatientLookup(std::string_view, bool byPcn) {
  reference::parties::TPatientSelectionOptions o;
  o.SortOrder = byPcn ? 1 : 0;
  o.StartPCN = Text("PatPCN");
  reference::parties::TPatientSelection patient;
  if (!dialogs().SelectPatient(Institutional(), o, patient)) return;
  // The fill comes first and the memory after it: the PCN is read back from the form, so the
  // remembered value is the one the fill left there, and the changed mark is cleared with it.
  fills_.FillFromPatient(patient, fills_.ChoosePayer(patient));
  form_.StartEdit();
  fills::FillMemory& m = fills_.memory();
  m.patient = patient;
  m.patient.Found = true;
  m.pcnChanged = false;
  m.pcn = Text("PatPCN");
  form_.view().setFocus("PatDOB");
}

void RequestLookups::PayerLookup(bool byId) {
  if (!fills_.SourceIsPayer()) return;
  reference::parties::TPayerSelectionOptions o;
  o.Institutional = Institutional();
  o.Professional = !Institutional();
  o.SortOrder = byId ? 1 : 0;
  o.StartPayerID = Text("InfoSrcPrimaryID");
  o.StartLOB = Text("InfoSrcLOB");
  reference::parties::TPayerSelection payer;
  fills::FillMemory& m = fills_.memory();
  if (!dialogs().SelectReferencePayer(o, payer)) {
    // On a cancel the ID now in the field is remembered, but the changed mark and the remembered
    // payer stay as they were.
    m.sourceId = Text("InfoSrcPrimaryID");
    return;
  }
  fills_.FillSourceFromPayer(payer);
  // Runs after the source fill, so it works with the new payer's fields.
  fills_.UniqueProviderFill();
  form_.StartEdit();
  m.payer = payer;
  m.payer.Found = true;
  m.sourceChanged = false;
  m.sourceId = Text("InfoSrcPrimaryID");
  form_.view().setFocus("InfoRcvrType");
}

// Type FA opens the facility dialog; otherwise the receiver must be a provider, taken from the
// UB92 or the 1500 table by the kind of form. A cancel leaves the fields alone but clears the
// changed mark.
void RequestLookups::ReceiverLookup(bool byId) {
  const std::string type = Text("InfoRcvrType");
  const std::string id = Text("InfoRcvrPrimaryID");
  fills::FillMemory& m = fills_.memory();
  if (type == "FA") {
    reference::codes::TFacilitySelectionOptions o;
    // The facility dialog takes 0 for the ID order, while the provider dialogs below take 1.
    o.SortOrder = byId && !id.empty() ? 0 : 1;
    o.StartID = id;
    o.StartIDType = Text("InfoRcvrPrimaryIDType");
    o.StartName = Text("InfoRcvrOrgName");
    reference::codes::TFacilitySelection facility;
    if (dialogs().SelectFacility(o, facility)) FillReceiverFromFacility(facility);
    else m.receiverChanged = false;
    return;
  }
  if (!fills_.ReceiverIsProvider()) return;
  const std::int32_t recSeq = static_cast<std::int32_t>(std::atol(Text("InfoRcvrProvRec").c_str()));
  bool chosen = false;
  std::string providerType;
  if (Institutional()) {
    reference::parties::TProviderSelectionOptions o;
    o.SortOrder = byId && !id.empty() ? 1 : 0;
    o.ShowSortPanel = true;
    o.FilterExpression = ProviderLookupFilter(Text("InfoSrcLOB"));
    o.StartRecSeq = recSeq;
    // A known record number is the exact starting point; the typed ID is used just when there is
    // none. A blank field gives 0 through atol.
    if (recSeq == 0) o.StartKey = id;
    reference::parties::TProviderSelection p;
    chosen = dialogs().SelectProviderUB92(o, p);
    if (chosen) {
      fills_.FillReceiverFromUB92(p, false);
      m.provider = p;
      m.provider.Found = true;
    }
  } else {
    reference::parties::TProvider1500SelectionOptions o;
    o.SortOrder = byId ? 1 : 0;
    o.ShowSortPanel = true;
    o.LOB = Text("InfoSrcLOB");
    o.RoleBill = "Y";
    o.StartRecSeq = m.receiverRecSeq;
    if (m.receiverRecSeq == 0) o.StartText = id;
    reference::parties::TProvider1500Selection p;
    chosen = dialogs().SelectProvider1500(o, p);
    if (chosen) {
      fills_.FillReceiverFrom1500(p, false);
      m.provider1500 = p;
      m.provider1500.Found = true;
      providerType = Trimmed(p.ProviderType);
    }
  }
  if (!chosen) {
    m.receiverChanged = false;
    return;
  }
  form_.StartEdit();
  // ID and record number are read back after the fill, so the memory matches the form. The
  // provider type stays blank for a UB92 provider, as only the 1500 branch sets it.
  m.receiverId = Text("InfoRcvrPrimaryID");
  m.receiverRecSeq = static_cast<std::int32_t>(std::atol(Text("InfoRcvrProvRec").c_str()));
  m.receiverType = providerType;
  m.receiverChanged = false;
  form_.view().setFocus("InfoRcvrAnsiComm1");
}

void RequestLookups::FillReceiverFromFacility(const reference::codes::TFacilitySelection& f) {
  const core::Settings& s = form_.core().settings;
  const FacilityIds ids =
      PlaceFacilityIds(f, Institutional() ? s.LoadUB92InfoReceiverFacilityWithNPI : s.Load1500InfoReceiverFacilityWithNPI,
                       Institutional() ? s.LoadUB92InfoReceiverFacilityWithTaxID
                                       : s.Load1500InfoReceiverFacilityWithTaxID);
  {
    fw::LoadScope loading(form_.context().load());
    // Clearing the group first keeps details of the former receiver from staying in fields that
    // are not set below.
    fills_.ClearReceiverGroup();
    fills_.Set("InfoRcvrType", "FA");
    fills_.Set("InfoRcvrPrimaryID", ids.primary.id);
    fills_.Set("InfoRcvrPrimaryIDType", ids.primary.qualifier);
    fills_.Set("InfoRcvrAddID1", ids.additional1.id);
    fills_.Set("InfoRcvrAddIDType1", ids.additional1.qualifier);
    fills_.Set("InfoRcvrAddID2", ids.additional2.id);
    fills_.Set("InfoRcvrAddIDType2", ids.additional2.qualifier);
    // Zero marks the receiver as having no provider record, so a later provider lookup on this
    // form's UB92 side starts from the ID.
    fills_.Set("InfoRcvrProvRec", "0");
    fills_.Set("InfoRcvrOrgName", Trimmed(f.Name));
    fills_.Set("InfoRcvrEntityType", "2");
    fills_.Set("InfoRcvrAddress1", Trimmed(f.Address1));
    fills_.Set("InfoRcvrAddress2", Trimmed(f.Address2));
    fills_.Set("InfoRcvrCity", Trimmed(f.City));
    fills_.Set("InfoRcvrState", Trimmed(f.State));
    fills_.Set("InfoRcvrZip", Trimmed(f.Zip));
  }
  form_.StartEdit();
  fills::FillMemory& m = fills_.memory();
  m.provider1500.Found = false;
  m.receiverChanged = false;
  form_.view().setFocus("InfoRcvrContactName");
}

// The qualifier in the ProcType control with the same number picks the code table. Blank, CJ and
// HC search the charge master, if both the form kind and the setting want it, or else HCPCS. ID
// and ZZ search the ICD procedure codes, where ZZ means version 2 if ICD-10 support is on. Any
// other qualifier opens nothing.
void RequestLookups::ProcedureLookup(std::string_view control) {
  const int n = NumberAfter(control, "ProcCode");
  if (n == 0) return;
  const std::string q = Text("ProcType" + std::to_string(n));
  std::string code;
  if (q.empty() || q == "CJ" || q == "HC") {
    if (form_.kind().ProcedureLookupChargeMaster && form_.core().settings.Use1500ChargeMaster) {
      reference::codes::TChgMastSelectionOptions o;
      o.StartCode = Text(control);
      o.LOB = Text("InfoSrcLOB");
      reference::codes::TChgMastSelection entry;
      if (dialogs().SelectChargesMasterEntry(o, entry)) code = Trimmed(entry.Code);
    } else {
      reference::codes::THCPCSSelectionOptions o;
      o.ShowGlobalLocal = true;
      o.List = 1;
      o.StartCode = Text(control);
      reference::codes::THCPCSSelection hcpcs;
      if (dialogs().SelectHCPCSCode(o, hcpcs)) code = Trimmed(hcpcs.Code);
    }
  } else if (q == "ID" || q == "ZZ") {
    reference::codes::TICDSelectionOptions o;
    o.Version = q == "ZZ" && Icd10() ? 2 : 1;
    o.CodeType = 1;
    o.StartCode = Text(control);
    std::uint8_t version = o.Version;
    reference::codes::TICDGEMSelectionResults gem;
    dialogs().SelectICDCodeWithGEM(o, version, gem, code);
    code = Trimmed(code);
  } else {
    return;
  }
  if (!code.empty()) Choose(control, code);
}

void RequestLookups::DiagnosisLookup(std::string_view control) {
  const int n = DiagCodeNumber(control);
  const bool icd10 = Icd10();
  std::uint8_t offered = 1;
  if (n > 0 && icd10) {
    const char flag = Flag(n);
    auto requested = [&] { return RequestIcdVersion() == IcdVersion::Icd10 ? std::uint8_t{2} : std::uint8_t{1}; };
    // The code's own flag goes first. Without a flag, an empty field follows the request's
    // version, while a code already typed is offered as ICD-9. An unknown request version counts
    // as ICD-9 too.
    if (flag == '0') offered = 2;
    else if (flag == '9') offered = 1;
    else if (flag != ' ') offered = requested();
    else offered = Text(control).empty() ? requested() : 1;
  }
  reference::codes::TICDSelectionOptions o;
  o.Version = offered;
  o.CodeType = 0;
  o.StartCode = Text(control);
  o.AllowGEM = n > 0 && icd10 && offered == 1;
  o.AllowCombination = true;
  std::uint8_t version = offered;
  reference::codes::TICDGEMSelectionResults gem;
  std::string code;
  dialogs().SelectICDCodeWithGEM(o, version, gem, code);
  // Two or more mapped codes need neighbouring places, which exist only for DiagCode1 to 8; for
  // other controls the first mapped code is taken below.
  if (gem.Found && gem.Count >= 2 && n > 0) {
    std::vector<std::string> codes;
    for (int k = 0; k < gem.Count && k < static_cast<int>(gem.Codes.size()); ++k)
      codes.push_back(Trimmed(gem.Codes[static_cast<std::size_t>(k)]));
    InsertCombination(n, codes);
    return;
  }
  if (gem.Found && gem.Count >= 1) {
    code = gem.Codes[0];
    // A mapped code is an ICD-10 code whatever version the dialog was opened with, so the flag set
    // below becomes '0'.
    version = 2;
  }
  code = Trimmed(code);
  if (code.empty()) return;
  form_.view().setValue(control, code);
  if (n > 0) {
    SetFlag(n, version == 1 ? '9' : '0');
    versionFound_ = version == 1 ? IcdVersion::Icd9 : IcdVersion::Icd10;
  }
  // Must come before the focus moves: with the mark still set, the field exit would search the
  // code again and could replace the flag of the version just chosen.
  diagChanged_ = false;
  form_.StoreControl(control);
  form_.StartEdit();
  form_.MoveToNextControl(control);
}

// Puts the codes at place and the places after it, replacing the code that stood at place and
// shifting later ones up. The combination must not be empty. Without room it warns and changes
// nothing.
bool RequestLookups::InsertCombination(int place, const std::vector<std::string>& combination) {
  const int count = static_cast<int>(combination.size());
  std::vector<std::string> codes(8);
  for (int i = 1; i <= 8; ++i) codes[static_cast<std::size_t>(i - 1)] = Text("DiagCode" + std::to_string(i));
  const CombinationPlan plan = PlanCombination(codes, place, count);
  if (!plan.room || place + count - 1 > 8) {
    form_.interaction().message(kCombinationWarning, platform::MessageKind::warning);
    return false;
  }
  const platform::BusyScope hourglass;
  std::string vs = form_.view().value("DiagVS");
  vs.resize(8, ' ');
  std::map<int, int> moved;
  {
    fw::LoadScope loading(form_.context().load());
    auto put = [&](int i, const std::string& code, char flag) {
      form_.view().setValue("DiagCode" + std::to_string(i), code);
      vs[static_cast<std::size_t>(i - 1)] = flag;
    };
    // Goes from the highest place down, since a target may be the source of a later move. With 4
    // to 6 and 6 to 7, place 6 must be emptied first; the other way round, clearing 6 would wipe
    // the code just moved in from 4, and its flag would already be overwritten.
    for (auto it = plan.moves.rbegin(); it != plan.moves.rend(); ++it) {
      put(it->second, codes[static_cast<std::size_t>(it->first - 1)], vs[static_cast<std::size_t>(it->first - 1)]);
      put(it->first, "", ' ');
      moved[it->first] = it->second;
    }
    for (int k = 1; k < count; ++k) put(place + k, combination[static_cast<std::size_t>(k)], '0');
    put(place, combination[0], '0');
    vs.erase(vs.find_last_not_of(' ') + 1);
    form_.view().setValue("DiagVS", vs);
  }
  for (int i = 1; i <= 8; ++i) form_.StoreControl("DiagCode" + std::to_string(i));
  form_.StoreControl("DiagVS");
  versionFound_ = IcdVersion::Icd10;
  diagChanged_ = false;
  form_.StartEdit();

  // One pass over the lines: each pointer from the old places.
  if (!moved.empty()) {
    InquiryLines& lines = form_.inquiryLines();
    document::LineBuffer& buffer = form_.opening().lines;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      document::RequestLine& line = buffer[i];
      // Lines without a record or no longer active keep their pointers.
      if (line.recNo == 0 || !document::IsActiveLine(line)) continue;
      const std::string old = Trimmed(line.get("EL_DGPTR"));
      const std::string renumbered = RenumberPointer(old, moved);
      if (renumbered == old) continue;
      line.set("EL_DGPTR", renumbered);
      const int index = static_cast<int>(i);
      // The line buffer is updated in any case, the table only when writing is allowed and the
      // line has a row; false keeps PositionOnLine from making one.
      if (form_.writesAllowed() && lines.PositionOnLine(index, false)) {
        dbaccess::TCBTable& table = form_.linesTable();
        fw::StoreTextToField(table.DataHandle(), "EL_DGPTR", renumbered);
        table.FlushRecord();
      }
      // Turns the buffer index into a visible row: with first at 2, index 4 is row 3. Lines
      // scrolled out of view have no control to refresh.
      const int row = index - lines.first() + 1;
      if (row >= 1 && row <= kVisibleLineRows) {
        fw::LoadScope loading(form_.context().load());
        form_.view().setValue("DiagPtr" + std::to_string(row), renumbered);
      }
    }
    // The loop may have moved the lines table to other rows, so the current detail line is set
    // again, which also comes after its pointer was renumbered.
    lines.SetCurrentDetailLine(form_.opening().currentDetailLine);
  }
  return true;
}

void RequestLookups::ModifierLookup(std::string_view control) {
  const std::string lob = Text("InfoSrcLOB");
  // Modifiers are looked up by LOB, so without one the user gets a warning and no dialog.
  if (lob.empty()) {
    form_.interaction().message(kModifierLobWarning, platform::MessageKind::warning);
    return;
  }
  reference::codes::pickers::TModifierSelectionOptions o;
  o.Institutional = Institutional();
  o.LOB = lob;
  o.StartModifier = Text(control);
  std::string modifier;
  dialogs().SelectModifier(o, modifier);
  if (!Trimmed(modifier).empty()) Choose(control, Trimmed(modifier), false);  // the focus stays
}

void RequestLookups::PosLookup(std::string_view control) {
  const std::string lob = Text("InfoSrcLOB");
  if (lob.empty()) {
    form_.interaction().message(kPosLobWarning, platform::MessageKind::warning);
    return;
  }
  reference::codes::pickers::TPosSelectionOptions o;
  // The LOB is required above even for a form kind that does not search by it; such a kind passes
  // a blank one to the dialog.
  o.LOB = form_.kind().PlaceOfServiceLookupWithLob ? lob : std::string();
  o.StartCode = Text(control);
  std::string code;
  dialogs().SelectPOSCode(o, code);
  if (!Trimmed(code).empty()) Choose(control, Trimmed(code));
}

void RequestLookups::TaxonomyLookup(std::string_view control) {
  // The qualifier control has the code control's name plus "Type". The lookup opens when it is
  // blank, ZZ or PXC.
  const std::string q = Text(std::string(control) + "Type");
  if (!q.empty() && q != "ZZ" && q != "PXC") return;
  std::string code;
  if (dialogs().SelectProviderTaxonomy(Text(control), code) && !Trimmed(code).empty()) Choose(control, Trimmed(code));
}

}  // namespace eligibility::entry::lookups
