/*
 * Opens the reference dialog that belongs to a form field and writes the choice back.
 * RunFieldLookup is the entry: it checks that a lookup is allowed, brings the focus to the field
 * and branches on the lookup kind to one private method, which builds the dialog options from the
 * form's text, shows the dialog and fills the fields. The code lookups also keep the ICD version
 * indicators, which sit as single characters at fixed positions in a separate field, in step with
 * the codes. State shared with the exit handlers, such as diagnosisChanged, lastIcdVersion and the
 * remembered payer keys, is updated after a choice so that leaving the field does not repeat the
 * work.
 */
#include "claims/institutional/lookups/field_lookup.h"

#include <cstdio>
#include <vector>

#include "claims/framework/error_presenter.h"
#include "claims/framework/typed_store.h"
#include "claims/institutional/lookups/code_text.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "common/icd_version_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::lookups {
namespace {

using common::Trim;

// One run of code fields in form order. A null first means the group starts with its numbered
// controls; dateStem must be "" and not null when there are no dates, because GroupFields reads
// its first character.
struct CodeGroup {
  const char* first;  // the group's first control
  const char* stem;   // the numbered controls after it
  int count;          // how many numbered controls
  const char* firstDate;
  const char* dateStem;
};

constexpr CodeGroup kCodeGroups[] = {
    {"PDiag", "ODiag", 24, "", ""},
    {nullptr, "RVDiag", 3, "", ""},
    {nullptr, "ECode", 12, "", ""},
    {"PProc", "OProc", 24, "PProcDate", "OProcDate"},
};

// The group's controls in order, with their date controls.
std::vector<CodeGroupField> GroupFields(const CodeGroup& g) {
  // With a first control, list index and control number agree (ODiag3 is at 3); without one the
  // index is one lower (ECode3 is at 2).
  std::vector<CodeGroupField> fields;
  if (g.first) fields.push_back({g.first, g.firstDate});
  for (int i = 1; i <= g.count; ++i) {
    const std::string n = std::to_string(i);
    fields.push_back({g.stem + n, *g.dateStem ? g.dateStem + n : std::string()});
  }
  return fields;
}

// Matches control names exactly. On failure fields still holds the last group tried, so a caller
// must not use it then.
bool FindInGroups(std::string_view field, std::vector<CodeGroupField>& fields, std::size_t& index) {
  for (const CodeGroup& g : kCodeGroups) {
    fields = GroupFields(g);
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].field == field) {
        index = i;
        return true;
      }
  }
  return false;
}

// Fills up with blanks to the width; longer text is not cut.
std::string Padded(std::string_view text, int width) {
  std::string out(text);
  if (static_cast<int>(out.size()) < width) out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// The physician group's stem of one of its fields ("AttPhysLastOrgName"
// gives "AttPhys").
std::string PhysicianStem(std::string_view control) {
  // The size test keeps a control named just like a suffix from giving an empty stem. A name with
  // none of these endings comes back whole.
  for (std::string_view suffix : {"LastOrgName", "FirstName", "MiddleName", "IDType", "ID"})
    if (control.size() > suffix.size() && control.ends_with(suffix))
      return std::string(control.substr(0, control.size() - suffix.size()));
  return std::string(control);
}

}  // namespace

std::optional<CodeGroupField> NextCodeGroupField(std::string_view field) {
  std::vector<CodeGroupField> fields;
  std::size_t index = 0;
  if (!FindInGroups(field, fields, index) || index + 1 >= fields.size()) return std::nullopt;
  return fields[index + 1];
}

std::string LinePayerFilter(const form::InstitutionalFormContext& context) {
  std::string filter;
  // Slots without a payer ID are skipped, so ".OR." is added only once a term is there. A slot
  // with an ID but no LOB matches that payer under any LOB. IDs are padded to 9 characters and
  // LOBs to 3, so "123" is compared with six blanks after it.
  for (const document::PayerSlot& slot : context.document.copy.payers) {
    const std::string id = Trim(slot.payerId), lob = Trim(slot.payerLob);
    if (id.empty()) continue;
    if (!filter.empty()) filter += ".OR.";
    const std::string payer = "(PAYID=" + dbaccess::QuoteExprText(Padded(id, 9)) + ")";
    filter += lob.empty() ? payer : "(" + payer + ".AND.(PAYLOB=" + dbaccess::QuoteExprText(Padded(lob, 3)) + "))";
  }
  return filter;
}

std::string ProviderFilter(std::string_view payerId, std::string_view lob) {
  // The inner parentheses keep the two payer alternatives together, so the LOB and P_ASSIGNED
  // conditions apply to both.
  return "P_ID_LOB=" + dbaccess::QuoteExprText(lob) + ".AND.(P_ID_PAYER=" + dbaccess::QuoteExprText(payerId) +
         ".OR.P_ID_PAYER='')" + ".AND.(P_ASSIGNED<>'N')";
}

// ---- ICD version indicators ----

std::string FieldLookup::GetIcdVersionIndicator(std::string_view fieldName) const {
  const auto place = common::FindIcdVersionPlace(fieldName);
  if (!place || place->malformedNumber) return {};
  // The text is taken untrimmed because positions count from 1 at its very start. With position 3,
  // "0 9" gives "9" and "09" is too short and gives "".
  const std::string indicator = host_.text(host_.controlOfField(place->versionField));
  if (static_cast<int>(indicator.size()) < place->position) return {};
  return Trim(indicator.substr(static_cast<std::size_t>(place->position - 1), 1));
}

// Writes one character without disturbing the others. With position 3, the text "0" is padded to
// "0  " and the value "9" makes it "0 9"; an empty value puts a blank there, which the trim takes
// off again if nothing follows. Only the value's first character is used.
void FieldLookup::SetIcdVersionIndicator(std::string_view fieldName, std::string_view value) {
  const auto place = common::FindIcdVersionPlace(fieldName);
  if (!place || place->malformedNumber) return;
  const std::string control = host_.controlOfField(place->versionField);
  if (control.empty()) return;
  std::string indicator = Padded(host_.text(control), place->position);
  indicator[static_cast<std::size_t>(place->position - 1)] = value.empty() ? ' ' : value.front();
  host_.fill(control, common::TrimRightView(indicator));
  host_.store(control);
}

// Decides in steps: support switched off means ICD-9, then PCMethod "0" or "9" settles it, then
// the host's rule is asked with LOB, payer and date. If there is no rule or it gives no answer,
// the last version found or chosen is returned, which may be 0.
int FieldLookup::GetDefaultIcdVersion() const {
  if (!host_.settings.icd10Support) return 1;
  const std::string method = host_.trimmed("PCMethod");
  if (method == "0") return 2;
  if (method == "9") return 1;
  const std::string lob = host_.trimmed("LOB");
  std::string payer;
  // The hook takes precedence: when it is set, the document header is not read even if the hook
  // returns nothing.
  if (host_.hooks.submissionPayerId) {
    payer = Trim(host_.hooks.submissionPayerId());
  } else if (host_.context.document.header != nullptr) {
    payer = Trim(framework::FieldDisplayText(host_.context.document.header->DataHandle(), "C_PAYER_I"));
  }
  if (payer.empty()) {
    document::InstitutionalDocument& doc = host_.context.document;
    // With no payer so far, the first slot that holds data and has the claim's LOB supplies one.
    // The document's own payerHoldsData test is preferred to the record number.
    for (int slot = 0; slot < document::kPayerSlots; ++slot) {
      const document::PayerSlot& p = doc.copy.payers[static_cast<std::size_t>(slot)];
      const bool holdsData = doc.payerHoldsData ? doc.payerHoldsData(slot) : p.recNo != 0;
      if (holdsData && Trim(p.payerLob) == lob) {
        payer = Trim(p.payerId);
        break;
      }
    }
  }
  // Today stands in when StmtFrom is empty or cannot be read as a date.
  platform::delphi::TDateTime from = platform::delphi::Date();
  if (const std::string text = host_.trimmed("StmtFrom"); !text.empty())
    if (const auto date = platform::delphi::TryStrToDate(text)) from = *date;
  // The rule answers "use ICD-9?", so true becomes 1 and false becomes 2.
  if (host_.icdVersionRule)
    if (const std::optional<bool> useIcd9 = host_.icdVersionRule(lob, payer, from)) return *useIcd9 ? 1 : 2;
  return host_.state.lastIcdVersion;
}

// ---- Fills ----

void FieldLookup::FillFacilityFields(const codes::TFacilitySelection& f) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"FacilityID", &f.ID},
      {"FacilityIDType", &f.IDType},
      {"FacilityName", &f.Name},
      {"FacilityAddress1", &f.Address1},
      {"FacilityAddress2", &f.Address2},
      {"FacilityCity", &f.City},
      {"FacilityState", &f.State},
      {"FacilityZip", &f.Zip},
      {"FacilityType", &f.FacilityType},
      {"FacilityTaxID", &f.TaxID},
      {"FacilityTaxIDType", &f.TaxIDType},
      {"FacilityNPI", &f.NPI},
  };
  {
    // The scope ends before the stores below, so the controls have their new texts before the
    // first one is stored.
    framework::LoadScope loading(host_.context.load());
    for (const auto& [control, value] : fields) host_.fill(control, *value);
  }
  for (const auto& field : fields) host_.store(field.first);
  host_.editMode();
}

// Makes the payer name read-only when the row has both a payer ID and a LOB, unless the ID starts
// with 99999 or is on the list of payers whose name may be changed. On a read-only form without a
// forced update the control is left as it is.
void FieldLookup::ApplyPayerNameLock(int row) {
  if (host_.context.readOnly && !host_.state.forcedUpdate) return;
  const std::string n = std::to_string(row);
  const std::string id = host_.trimmed("PayerID" + n);
  const std::string first5 = id.substr(0, std::min<std::size_t>(5, id.size()));
  const std::string& allowed = host_.settings.nameChangePayerIds;
  // Entries are searched with a bar on both sides, so the setting must start and end with one. The
  // ID "123456789" is released by "|123456789|" and also by "|12345|".
  const bool lock = !id.empty() && first5 != "99999" && allowed.find("|" + id + "|") == std::string::npos &&
                    allowed.find("|" + first5 + "|") == std::string::npos && !host_.trimmed("PayerLOB" + n).empty();
  if (host_.view().hasControl("PayerName" + n)) host_.view().setReadOnly("PayerName" + n, lock);
}

// Looks up the provider for the row's payer and LOB without showing a selection list to choose
// from, and returns true only when one was found and filled in. It reads the payer from the
// controls, so these must be filled first.
bool FieldLookup::AutoFillUniqueProvider(int row) {
  if (!host_.settings.autoFillUniqueProvider) return false;
  const std::string n = std::to_string(row);
  const std::string id = host_.trimmed("PayerID" + n), lob = host_.trimmed("PayerLOB" + n);
  if (id.empty() || lob.empty()) return false;
  parties::TProviderSelection provider;
  if (!host_.dialogs.RetrieveProviderUB92(0, "", lob, id, false, provider) || !provider.Found) return false;
  fillProvider(row, provider);
  // fillProvider fills this control but does not store it.
  host_.store("Provider" + n);
  return true;
}

// Writes a chosen provider into a payer row, working in a load scope to its end. The stores of the
// Provider control itself are left to the caller.
void FieldLookup::fillProvider(int row, const parties::TProviderSelection& p) {
  const std::string n = std::to_string(row);
  framework::LoadScope loading(host_.context.load());
  host_.fill("ProvRec" + n, std::to_string(p.RecSeq));
  // A valid NPI is preferred; failing that, the provider ID serves if its type is "XX", and
  // otherwise the field is emptied.
  host_.fill("ProvNPI" + n, common::IsValidNPI(p.NPI) ? p.NPI : p.IDType == "XX" ? p.ProviderID : std::string());
  host_.store("ProvRec" + n);
  host_.store("ProvNPI" + n);
  host_.fill("Provider" + n, p.ProviderID);
  host_.fill("ExtProvSOF" + n, p.SignatureOnFile);
  host_.fill("ExtProvAcceptAssign" + n, p.AcceptsAssignment);
  host_.store("ExtProvSOF" + n);
  host_.store("ExtProvAcceptAssign" + n);
}

// ---- The lookup ----

void FieldLookup::RunFieldLookup(const std::string& control) {
  // Held until the lookup ends. Lookups let messages run, and a second request arriving meanwhile
  // finds the guard taken and returns.
  framework::BusyScope busy(host_.context.guards.busy);
  if (!busy) return;
  framework::FormView& view = host_.view();
  if (!view.hasControl(control)) return;
  // A forced update lifts the form's read-only state, but not that of a single control.
  if ((host_.context.readOnly && !host_.state.forcedUpdate) || view.readOnly(control)) return;
  if (LookupSwitchedOff(host_.context, control)) return;
  if (host_.context.errors != nullptr) host_.context.errors->StopPopupFlash();
  // Taking the focus runs the exit of the field left behind, so messages are handled before
  // checking that the focus really arrived.
  if (view.activeControl() != control) {
    view.setFocus(control);
    host_.letMessagesRun();
    if (view.activeControl() != control) return;  // an exit kept the focus
  }
  const int group = host_.group(control);
  // Groups 21 and 22 are payer rows 1 and 2; any other group counts as row 3. The value is used
  // only by the payer and provider kinds.
  const int row = group == 21 ? 1 : group == 22 ? 2 : 3;
  switch (host_.lookupKind(control)) {
    case 1:
    case 2:
      patientLookup(control, host_.lookupKind(control));
      break;
    case 5:
      // These groups are the payer fields on the claim's lines, where the choice is limited to
      // payers already on the claim.
      if (group >= 490 && group <= 496) {
        linePayerLookup(control);
      } else {
        payerLookup(row, 5);
      }
      break;
    case 6:
      payerLookup(row, 6);
      break;
    case 9:
      providerLookup(control, row);
      break;
    case 12:
      codeLookup(control);
      break;
    case 13:
      hcpcsLookup(control, false);
      break;
    case 14:
      revenueLookup(control);
      break;
    case 15:
      icdLookup(control, false);
      break;
    case 16: {
      // The same procedure field takes HCPCS codes under methods 4 and 5 and ICD procedure codes
      // under the others.
      const std::string method = host_.trimmed("PCMethod");
      if (method == "4" || method == "5") {
        hcpcsLookup(control, true);
      } else {
        icdLookup(control, true);
      }
      break;
    }
    case 17:
    case 18:
      physicianLookup(control, host_.lookupKind(control));
      break;
    case 19: {
      if (host_.trimmed("LOB").empty()) {
        host_.warn("The LOB field must be specified before performing modifier lookups.");
        break;
      }
      codes::pickers::TModifierSelectionOptions options;
      options.Institutional = true;
      options.LOB = host_.text("LOB");
      options.StartModifier = host_.text(control);
      std::string modifier;
      host_.dialogs.SelectModifier(options, modifier);
      // The dialog's result is judged by the returned text: still empty means nothing was chosen
      // and the field keeps its value.
      if (!modifier.empty()) view.setValue(control, modifier);
      break;
    }
    case 20: {
      if (host_.trimmed("LOB").empty()) {
        host_.warn("The LOB field must be specified before performing TOB lookups.");
        break;
      }
      codes::assignments::TTobSelectionOptions options;
      options.LOB = host_.text("LOB");
      options.StartTOB = host_.text(control);
      std::string tob;
      host_.dialogs.SelectTOB(options, tob);
      if (!tob.empty()) {
        view.setValue(control, tob);
        view.setCaret(control, framework::FormView::kCaretAfterText);
      }
      break;
    }
    case 35:
    case 36:
      facilityLookup(host_.lookupKind(control));
      break;
    case 58:
      remarkOrReasonLookup(control, true);
      break;
    case 59:
      remarkOrReasonLookup(control, false);
      break;
    default:
      break;
  }
}

void FieldLookup::patientLookup(const std::string& control, int kind) {
  (void)control;
  parties::TPatientSelectionOptions options;
  options.SortOrder = kind == 1 ? 1 : 0;
  options.AllowMaintenance = true;
  options.StartPCN = host_.text("PCN");
  // The choice is left in the context's patientSelection; the fillPatient hook gets no arguments.
  const bool chosen = host_.dialogs.SelectPatient(true, options, host_.context.patientSelection);
  host_.letMessagesRun();
  if (!chosen) return;
  if (host_.hooks.fillPatient) host_.hooks.fillPatient();
  host_.editMode();
  if (kind == 1) {
    // The focus goes to LOB only when it is still empty and the setting asks for it, otherwise on
    // to TOB.
    host_.view().setFocus(host_.settings.lobFromPatientPrimary && host_.trimmed("LOB").empty() ? "LOB" : "TOB");
  } else {
    host_.view().setFocus("FedTax");
  }
  host_.context.pcn = {Trim(host_.context.patientSelection.PCN), false};
}

// Opens the payer list for a payer row, 1 to 3, starting at the typed key; kind 5 and kind 6
// differ in sort order and in the name lock. The controls are numbered from 1, the slots and the
// fill hook from 0, so row 2 means "PayerID2" and slot 1.
void FieldLookup::payerLookup(int row, int kind) {
  const std::string n = std::to_string(row);
  const std::size_t slot = static_cast<std::size_t>(row - 1);
  parties::TPayerSelectionOptions options;
  options.Institutional = true;
  options.SortOrder = kind == 5 ? 1 : 0;
  options.AllowMaintenance = true;
  options.StartPayerID = host_.trimmed("PayerID" + n);
  options.StartLOB = host_.trimmed("PayerLOB" + n);
  parties::TPayerSelection& payer = host_.context.payerSelection;
  const bool chosen = host_.dialogs.SelectReferencePayer(options, payer);
  host_.letMessagesRun();
  document::PayerSlot& known = host_.context.document.copy.payers[slot];
  // Cleared whether or not a payer is chosen, since the typed key has now been dealt with.
  host_.context.payerSlots[slot].payerIdChanged = false;
  if (!chosen) {
    // Leaving the field must not look the typed key up again.
    known.payerId = options.StartPayerID;
    known.payerLob = options.StartLOB;
    return;
  }
  if (host_.context.hooks.fillPayerFromSelection) host_.context.hooks.fillPayerFromSelection(row - 1, payer);
  host_.editMode();
  if (kind == 6) ApplyPayerNameLock(row);
  // Remembered after the fill, trimmed, so that the slot holds the chosen key and not the typed
  // one.
  known.payerId = Trim(payer.PayerID);
  known.payerLob = Trim(payer.LOB);
  // Must follow the fill hook, because it reads the payer ID and LOB back from the row's controls.
  AutoFillUniqueProvider(row);
}

void FieldLookup::linePayerLookup(const std::string& control) {
  // No dialog opens while the field two tab stops back is empty, nor when no payer on the claim
  // has an ID.
  if (host_.trimmed(host_.tabNeighbour(control, -2, false)).empty()) return;
  const std::string filter = LinePayerFilter(host_.context);
  if (filter.empty()) return;
  parties::TPayerSelectionOptions options;
  options.Institutional = true;
  options.SortOrder = 1;
  options.FilterExpression = filter;
  options.StartPayerID = host_.text(control);
  // A local selection, so the context's payerSelection from the payer rows is not overwritten.
  parties::TPayerSelection payer;
  const bool chosen = host_.dialogs.SelectPayer(options, payer);
  host_.letMessagesRun();
  if (!chosen) return;
  host_.view().setValue(control, Trim(payer.PayerID));
  host_.store(control);
}

void FieldLookup::providerLookup(const std::string& control, int row) {
  const std::string n = std::to_string(row);
  const std::string payerId = host_.text("PayerID" + n), lob = host_.text("PayerLOB" + n);
  if (Trim(payerId).empty() || Trim(lob).empty()) {
    host_.warn("A valid Payer must be specified before performing Provider lookups.");
    return;
  }
  parties::TProviderSelectionOptions options;
  options.SortOrder = host_.trimmed(control).empty() ? 0 : 1;
  options.ShowSortPanel = true;
  options.FilterExpression = ProviderFilter(payerId, lob);
  options.StartRecSeq = static_cast<std::int32_t>(AmountOfText(host_.text("ProvRec" + n)));
  // The record number remembered in ProvRec finds the provider directly; the typed text is the
  // start key only when there is none.
  if (options.StartRecSeq == 0) options.StartKey = host_.trimmed(control);
  parties::TProviderSelection provider;
  if (!host_.dialogs.SelectProviderUB92(options, provider)) {
    // After a cancel the typed provider stays and the row no longer counts as changed.
    host_.context.payerSlots[static_cast<std::size_t>(row - 1)].providerChanged = false;
    return;
  }
  fillProvider(row, provider);
  host_.editMode();
}

void FieldLookup::codeLookup(const std::string& control) {
  if (host_.trimmed("LOB").empty() || host_.trimmed("TOB").empty()) {
    host_.warn("Both the LOB and TOB fields must be specified before performing code lookups.");
    return;
  }
  const int group = host_.group(control);
  codes::pickers::TCodeSelectionOptions options;
  options.LOB = host_.text("LOB");
  // Groups 11, 12 and 13 have their own code types; any other group reaching this lookup gets "V".
  options.CodeType = group == 11 ? "C" : group == 12 ? "O" : group == 13 ? "S" : "V";
  options.TOB = host_.text("TOB");
  options.StartCode = host_.text(control);
  std::string code;
  host_.dialogs.SelectCode(options, code);
  if (!code.empty()) host_.view().setValue(control, code);
}

void FieldLookup::hcpcsLookup(const std::string& control, bool clearIndicator) {
  codes::THCPCSSelectionOptions options;
  options.ShowGlobalLocal = true;
  options.List = 1;
  options.StartCode = host_.text(control);
  codes::THCPCSSelection hcpcs;
  if (!host_.dialogs.SelectHCPCSCode(options, hcpcs) || hcpcs.Code.empty()) return;
  host_.view().setValue(control, Trim(hcpcs.Code));
  // A procedure field: the user types on after the code.
  if (clearIndicator) {
    host_.view().setCaret(control, framework::FormView::kCaretAfterText);
    // An HCPCS code has no ICD version, so an indicator left from an earlier ICD code is blanked.
    SetIcdVersionIndicator(fieldOf(control), "");
  }
}

// Writes the chosen revenue code and, for a service line control, also the amounts and the line's
// row in the working copy. Without LOB and TOB it only warns.
void FieldLookup::revenueLookup(const std::string& control) {
  if (host_.trimmed("LOB").empty() || host_.trimmed("TOB").empty()) {
    host_.warn("Both the LOB and TOB fields must be specified before performing revenue code lookups.");
    return;
  }
  codes::TRevCodeSelectionOptions options;
  options.LOB = host_.text("LOB");
  options.TOB = host_.text("TOB");
  options.StartCode = host_.text(control);
  options.OnlyWithAmount = host_.settings.onlyRevCodesWithAmount;
  codes::TRevCodeSelection& rev = host_.state.revCodeSelection;
  if (!host_.dialogs.SelectRevenueCode(options, rev)) return;
  const std::string code = Trim(rev.Code);
  host_.view().setValue(control, code);
  const int group = host_.group(control);
  if (group < 200 || group > 207) return;
  // Groups 200 to 207 are the eight lines on the screen, and top() is the row shown first. With
  // group 203 and top 10 the controls end in 4 and the row is 13, so CoverLines is asked for 14
  // rows before the row is taken by reference.
  const std::string r = std::to_string(group - 199);
  document::WorkingCopy& copy = host_.context.document.copy;
  const int index = copy.lines.top() + group - 200;
  copy.CoverLines(index + 1);
  document::LineRow& line = copy.lines[index];
  if (rev.Charges != 0) {
    double rate = 0, units = 1, total = rev.Charges;
    // For an accommodation code the charge is a rate per unit: 500 with 3 units gives a total of
    // 1500, and 0 units count as 1. For other codes the charge is the total itself, with rate 0
    // and 1 unit. A charge of 0 leaves the amounts as they are.
    if (host_.dialogs.IsAccommodationRevenueCode(code, host_.text("LOB"), host_.text("TOB"))) {
      rate = rev.Charges;
      units = AmountOfText(host_.text("Units" + r));
      if (units == 0) units = 1;
      total = rev.Charges * units;
    }
    const std::pair<std::string, double> values[] = {{"Rate" + r, rate}, {"Units" + r, units}, {"TotChgs" + r, total}};
    // The three numbers are filled before the first is stored, so a store does not meet a mix of
    // new and old amounts.
    for (const auto& [name, value] : values) host_.fillNumber(name, value);
    for (const auto& value : values) host_.store(value.first);
    line.rate = rate;
    line.units = units;
    line.totchgs = total;
  }
  line.revcdHandled = false;
  // Only the first four characters are remembered, and this happens with or without a charge.
  line.rememberedRevcd = code.substr(0, std::min<std::size_t>(4, code.size()));
}

// Turns a control name into the field name that the indicator methods expect; "" when the control
// has no spec or no field name.
std::string FieldLookup::fieldOf(std::string_view control) const {
  const framework::ControlSpec* s = host_.spec(control);
  return s ? s->fieldName : std::string();
}

// Writes a code with or without its letter; a blank and a zero character both mean no letter.
// Without one the caret goes behind the code, so that a letter can be typed there.
void FieldLookup::writeCode(const std::string& control, const std::string& code, char letter, bool keepLetter) {
  const bool withLetter = keepLetter && letter != ' ' && letter != '\0';
  host_.view().setValue(control, withLetter ? CodeWithLetter(code, letter) : Trim(code));
  if (!withLetter) host_.view().setCaret(control, framework::FormView::kCaretAfterText);
}

// Searches the ICD codes for a diagnosis or procedure field and writes code, indicator and state
// together. A result of several codes goes to combinationFill instead, which does its own writing.
void FieldLookup::icdLookup(const std::string& control, bool procedure) {
  const std::string field = fieldOf(control);
  const std::string text = host_.text(control);
  const std::string indicator = GetIcdVersionIndicator(field);
  int version = indicator == "0" ? 2 : indicator == "9" ? 1 : 0;
  // Without an indicator, an empty field takes the default version, while text already there is
  // taken as ICD-9. An undecided default also ends up as ICD-9 on the next line.
  if (version == 0) version = Trim(text).empty() ? GetDefaultIcdVersion() : 1;
  if (version == 0 || !host_.settings.icd10Support) version = 1;
  codes::TICDSelectionOptions options;
  options.Version = static_cast<std::uint8_t>(version);
  options.CodeType = procedure ? 1 : 0;
  options.StartCode = text;
  // ICD-9 external cause codes begin with E, so an empty field opens the list there.
  if (control.starts_with("ECode") && Trim(text).empty() && version == 1) options.StartCode = "E";
  options.AllowGEM = host_.settings.icd10Support && version == 1;
  options.AllowCombination = true;
  // Taken from the old text now, because writing the code replaces it.
  const char letter = PoaLetter(text);
  // Starts as the requested version and is handed to the dialog, which can report another one, as
  // when an ICD-9 search ends in an ICD-10 code.
  std::uint8_t returned = options.Version;
  codes::TICDGEMSelectionResults gem;
  std::string code;
  host_.dialogs.SelectICDCodeWithGEM(options, returned, gem, code);
  if (gem.Found) ++host_.state.gemChooserCount;
  if (gem.Found && gem.Count > 1) {
    combinationFill(control, gem, letter);
    return;
  }
  if (Trim(code).empty()) return;
  writeCode(control, code, letter, gem.Found);
  SetIcdVersionIndicator(field, returned == 2 ? "0" : "9");
  host_.state.lastIcdVersion = returned;
  // Cleared after the write, so a change mark set by it does not make icdCheck search for the code
  // again on exit.
  host_.state.diagnosisChanged = false;
}

// Places a combination of several ICD-10 codes in the field and those after it, moving filled
// fields down to make room. The moves are planned first and nothing is written until enough empty
// fields are found, so the warning leaves the form unchanged.
void FieldLookup::combinationFill(const std::string& control, const codes::TICDGEMSelectionResults& gem, char letter) {
  const int count = std::min(gem.Count, static_cast<std::int32_t>(codes::kMaxGEMCodes));
  std::vector<CodeGroupField> fields;
  std::size_t self = 0;
  if (!FindInGroups(control, fields, self)) {
    // With just the field itself in the list there is no room for further codes, and the call ends
    // in the warning.
    fields = {{control, ""}};  // no group: no field follows
    self = 0;
  }
  struct Move {
    std::size_t from, to;
  };
  std::vector<Move> moves;
  int empty = 0, needed = count - 1;
  // Each filled field moves down by the number of places still needed, and each empty one lowers
  // that number. For three codes at PDiag with ODiag1 and ODiag3 filled, needed starts at 2:
  // ODiag1 goes to ODiag3, the empty ODiag2 leaves 1, ODiag3 goes to ODiag4. ODiag1 and ODiag2 are
  // then free and the order is kept.
  for (std::size_t k = self + 1; k < fields.size() && needed > 0; ++k) {
    if (host_.trimmed(fields[k].field).empty()) {
      ++empty;
      --needed;
      continue;
    }
    const std::size_t target = k + static_cast<std::size_t>(needed);
    // Fewer fields are left after this one than are needed, so the search cannot succeed.
    if (target >= fields.size()) break;
    moves.push_back({k, target});
  }
  if (empty < count - 1) {
    host_.warn(
        "Unable to save the selected ICD-10 combination code. There are not enough empty code fields available to "
        "accommodate this selection.");
    return;
  }
  {
    framework::LoadScope loading(host_.context.load());
    // Last move first: in the example ODiag3 must have gone to ODiag4 before ODiag1 is written
    // over it.
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
      const CodeGroupField& from = fields[m->from];
      const CodeGroupField& to = fields[m->to];
      host_.fill(to.field, host_.text(from.field));
      // The indicator travels with its code, and is read before the old position is blanked.
      SetIcdVersionIndicator(fieldOf(to.field), GetIcdVersionIndicator(fieldOf(from.field)));
      host_.fill(from.field, "");
      SetIcdVersionIndicator(fieldOf(from.field), "");
      host_.store(to.field);
      host_.store(from.field);
      if (!from.date.empty()) {
        host_.fill(to.date, host_.text(from.date));
        host_.fill(from.date, "");
        host_.store(to.date);
        host_.store(from.date);
      }
    }
    // The added procedures get the date of the field the lookup started from; in groups without
    // dates this stays empty and unused.
    const std::string date = fields[self].date.empty() ? std::string() : host_.text(fields[self].date);
    // The first code belongs to the field itself and is written last, so the loop starts at 1 and
    // puts code k into the k-th field after it.
    for (int k = 1; k < count; ++k) {
      const CodeGroupField& target = fields[self + static_cast<std::size_t>(k)];
      host_.fill(target.field, CodeWithLetter(gem.Codes[static_cast<std::size_t>(k)], letter));
      SetIcdVersionIndicator(fieldOf(target.field), "0");
      host_.store(target.field);
      if (!target.date.empty()) {
        host_.fill(target.date, date);
        host_.store(target.date);
      }
    }
    host_.fill(control, CodeWithLetter(gem.Codes[0], letter));
    if (letter == ' ' || letter == '\0') host_.view().setCaret(control, framework::FormView::kCaretAfterText);
    SetIcdVersionIndicator(fieldOf(control), "0");
    host_.store(control);
  }
  host_.state.lastIcdVersion = 2;
  host_.state.diagnosisChanged = false;
}

// Collects the search keys from the whole physician group, whichever of its fields the lookup was
// started on: "AttPhysFirstName" gives the stem "AttPhys", and the ID is then read from
// "AttPhysID".
void FieldLookup::physicianLookup(const std::string& control, int kind) {
  const std::string stem = PhysicianStem(control);
  parties::TUPINSelectionOptions options;
  options.SortKind = kind == 17 ? 0 : 1;
  options.AllowMaintenance = true;
  options.StartID = host_.text(stem + "ID");
  options.StartIDType = host_.text(stem + "IDType");
  options.StartLastName = host_.text(stem + "LastOrgName");
  options.StartFirstName = host_.text(stem + "FirstName");
  options.StartMI = host_.text(stem + "MiddleName");
  if (!host_.dialogs.SelectPhysician(options, host_.context.physicianSelection)) return;
  if (host_.hooks.fillPhysician) host_.hooks.fillPhysician(control);
  // Read back from the control after the hook has filled it, not taken from the selection.
  host_.state.lastPhysicianId = host_.text(stem + "ID");
}

void FieldLookup::facilityLookup(int kind) {
  codes::TFacilitySelectionOptions options;
  // Sort order 0 is used only for kind 35 with an ID present; an empty ID falls back to the order
  // of kind 36.
  options.SortOrder = kind == 35 && !host_.trimmed("FacilityID").empty() ? 0 : 1;
  options.AllowMaintenance = true;
  options.StartID = host_.text("FacilityID");
  options.StartIDType = host_.text("FacilityIDType");
  options.StartName = host_.text("FacilityName");
  codes::TFacilitySelection facility;
  const bool chosen = host_.dialogs.SelectFacility(options, facility);
  host_.letMessagesRun();
  if (!chosen) return;
  FillFacilityFields(facility);
  host_.state.lastFacilityId = facility.ID;
}

void FieldLookup::remarkOrReasonLookup(const std::string& control, bool remark) {
  std::string code;
  if (remark) {
    host_.dialogs.SelectRemitRemarkCode(host_.text(control), code);
  } else {
    host_.dialogs.SelectCasReasonCode(host_.text(control), code);
  }
  host_.letMessagesRun();
  if (code.empty()) return;
  framework::FormView& view = host_.view();
  view.setValue(control, code);
  // The focus moves on only if it is still here; if the messages or the new value have moved it,
  // it is left where it went.
  if (view.activeControl() == control)
    if (const std::string next = host_.tabNeighbour(control, 1); !next.empty()) view.setFocus(next);
}

}  // namespace claims::institutional::lookups
