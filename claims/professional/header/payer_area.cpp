/*
 * Reacts to the user leaving or changing payer and patient controls and to the audit and payment
 * history buttons. Leaving a payer control runs in a fixed order: a changed payer ID is looked up,
 * the patient may be copied into the insured, then the field is stored. The patient controls run
 * the other way, pushing a changed value into payers whose insured is the patient. Both directions
 * share one row map and one set of ports onto the form. Two flags, set by user changes and dropped
 * once used, keep a mere pass through a control from copying anything.
 */
#include "claims/professional/header/payer_area.h"

#include "claims/framework/form_guards.h"
#include "claims/framework/typed_store.h"
#include "claims/header/payer_retrieval.h"
#include "claims/payments/payment_history_common.h"
#include "claims/professional/lines/entry_ports.h"
#include "core/forms/form_helpers.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::header {

namespace {

using claims::header::MapRow;
using claims::header::PatientInsuredRow;
constexpr auto kAddress = claims::header::InsuredPart::Address;
// Caps the whole "ID - name" text, separator included: a 5-character ID and the 3 characters of "
// - " leave 32 for the name.
constexpr std::size_t kPayerTextLength = 40;

constexpr PatientInsuredRow KeptWhenBlank(PatientInsuredRow row) {
  row.keepWhenBlank = true;
  return row;
}
// Names a second insured field that belongs to the row but has no patient source, so an old phone
// extension does not stay beside a new phone.
constexpr PatientInsuredRow Emptying(PatientInsuredRow row, std::string_view stem) {
  row.emptiedStem = stem;
  return row;
}
// A row without patient control or column: it has nothing to copy and is marked for the
// relationship copy, not for the word "SAME".
constexpr PatientInsuredRow EmptiedByRelationship(std::string_view stem) {
  PatientInsuredRow row = MapRow("", "", stem, kAddress);
  row.relationshipOnly = true;
  return row;
}

// The same rows serve the full copy in PayerOnExit and the single-control follow in
// PatientInfoExit. A patient control added here also has to go into kPatientControls, or its
// change and exit never reach this class.
constexpr PatientInsuredRow kPatientToInsured[] = {
    MapRow("PatLName", "C_PATLNAME", "InsLName"),
    MapRow("PatFName", "C_PATFNAME", "InsFName"),
    MapRow("PatMI", "C_PATINIT", "InsInit"),
    MapRow("PatGen", "C_PATGEN", "InsGen"),
    MapRow("PatDOB", "C_PATDOB", "InsDOB"),
    MapRow("PatSex", "C_PATSEX", "InsSex"),
    KeptWhenBlank(MapRow("PatSig", "C_PATSIG", "InsSig")),
    MapRow("PatEmplStatus", "C_PATESTAT", "InsStat"),
    MapRow("PatAddr1", "C_PATADDR1", "InsAddr1", kAddress),
    MapRow("PatAddr2", "C_PATADDR2", "InsAddr2", kAddress),
    MapRow("PatCity", "C_PATCITY", "InsCity", kAddress),
    MapRow("PatState", "C_PATSTATE", "InsState", kAddress),
    MapRow("PatZip", "C_PATZIP", "InsZip", kAddress),
    MapRow("PatCountry", "C_PATCNTRY", "InsCountry", kAddress),
    Emptying(MapRow("PatPhone", "C_PATPHONE", "InsPhone", kAddress), "InsPhoneExt"),
    EmptiedByRelationship("InsContact"),
};

std::string Cut(std::string text, std::size_t length) { return text.size() > length ? text.substr(0, length) : text; }

}  // namespace

std::span<const PatientInsuredRow> PatientToInsuredMap() { return kPatientToInsured; }

// "(512) 555-0100" becomes "5125550100".
std::string GatheredPhone(std::string_view text) { return core::forms::ExtractDigits(text); }

// The lambdas hold the form access by reference, so the ports may be used no longer than that
// access lives. They are built anew for each copy.
claims::header::InsuredCopyPorts PayerArea::CopyPorts() const {
  claims::header::InsuredCopyPorts ports;
  HeaderAccess& a = a_;
  ports.patientValue = [&a](const PatientInsuredRow& row) { return a.text(row.patient); };
  ports.put = [&a](const std::string& control, const std::string& text) { a.put(control, text); };
  // The row is checked first, so a payer column without a row never counts as self-insured,
  // whatever its relationship control shows.
  ports.insuredIsPatient = [&a](int payer) {
    return a.payerHasRow(payer) && a.trimmed(Numbered("InsPatRel", payer)) == "18";
  };
  return ports;
}

// The lookup comes first because it can end the handler: when it sends the user back to the ID,
// nothing may be copied or stored yet.
void PayerArea::PayerOnExit(std::string_view sender) {
  const int payer = a_.payerOf(sender);
  // Skipped when a payer pick is already found or the ID was not changed, so passing through the
  // control does not search the payer file again.
  if (sender == Numbered("PayerID", payer) && !a_.payerPick().Found && a_.payerIdChanged(payer)) {
    if (!LookUpPayer(payer)) return;
  }
  const std::string text = a_.trimmed(sender);
  // "18" alone is not enough. Without the change flag, each pass through the control would
  // overwrite insured fields edited since the last copy.
  const bool relationship = sender == Numbered("InsPatRel", payer) && text == "18" && insPatRelChanged_;
  // "SAME" is matched in capitals and per part: in the last name it copies the demographic rows,
  // in the first address line the address rows. Relationship "18" copies both.
  const bool demographic = relationship || (sender == Numbered("InsLName", payer) && text == "SAME");
  const bool address = relationship || (sender == Numbered("InsAddr1", payer) && text == "SAME");
  if (demographic || address) {
    framework::LoadScope loading(a_.context.load());
    claims::header::CopyPatientToInsured(
        kPatientToInsured, payer, {.demographic = demographic, .address = address, .byRelationship = relationship},
        CopyPorts());
  }
  // Leaving the relationship again copies nothing until it changes.
  if (relationship) insPatRelChanged_ = false;
  // Asked after the lookup and the copy, since both can put data into a payer that was empty
  // before.
  if (a_.payerHasData(payer)) {
    a_.fieldExit(sender);
  } else {
    a_.store(sender, false);
  }
}

// Returns false just for the forced lookup. The changed mark and the last payer ID are then left
// as they were, so the next exit looks the ID up again.
bool PayerArea::LookUpPayer(int payer) {
  const std::string idControl = Numbered("PayerID", payer);
  const std::string lobControl = Numbered("PayerLOB", payer);
  const std::string id = a_.trimmed(idControl);
  if (id.empty()) {
    framework::LoadScope loading(a_.context.load());
    a_.put(lobControl, "");
  } else {
    // A retrieval given in the seams replaces the search of the payer file.
    const claims::header::PayerRetrieve retrieve =
        a_.seams.retrievePayer ? claims::header::PayerRetrieve(a_.seams.retrievePayer)
                               : [](const std::string& i, const std::string& lob, TPayerSelection& p) {
                                   return reference::parties::RetrievePayer(i, lob, false, true, p);
                                 };
    TPayerSelection& pick = a_.payerPick();
    // Payer 1 prefers the claim's LOB: "11111" on file under MCB and COM resolves to MCB on an MCB
    // claim, while for payers 2 and 3 it stays ambiguous.
    const claims::header::PayerMatch match = claims::header::RetrieveColumnPayer(
        id, a_.trimmed("LOB"), {.underClaimLobFirst = payer == 1, .placeholderUnderClaimLob = true}, retrieve, pick);
    if (match == claims::header::PayerMatch::Unique) {
      if (a_.seams.fillPayer) a_.seams.fillPayer(payer);
    } else if (match == claims::header::PayerMatch::Several) {
      // With the setting off, or the focus on its way to a form button, an ambiguous ID is kept as
      // typed: the payer is neither filled nor cleared, and the exit goes on.
      if (a_.settings().EnableNonUniqueForcedLookup && !a_.focusToFormButton()) {
        a_.view().setFocus(idControl);
        a_.view().postKey({framework::vkF2, framework::ssNone});
        return false;
      }
    } else if (a_.seams.clearPayer) {
      a_.seams.clearPayer(payer);
    }
  }
  // Reached by an emptied ID as well as by a finished lookup. The LOB is read from the control
  // again because the steps above may have replaced it.
  a_.payerIdChanged(payer) = false;
  document::PayerRecord& record = a_.document().copy.payers[static_cast<std::size_t>(payer - 1)];
  record.lastPayerId = id;
  record.lastPayerLob = a_.trimmed(lobControl);
  return true;
}

// The same choice between field exit and plain store as in PayerOnExit, without lookup or copy.
void PayerArea::ExtPayerOnExit(std::string_view sender) {
  if (a_.payerHasData(a_.payerOf(sender))) {
    a_.fieldExit(sender);
  } else {
    a_.store(sender, false);
  }
}

// Limits the flag to the current visit: a change counts if it is made between this entry and the
// exit.
void PayerArea::InsPatRelEnter(std::string_view) { insPatRelChanged_ = false; }

void PayerArea::InsPatRelChange(std::string_view sender) {
  if (a_.userChange()) insPatRelChanged_ = true;
  a_.commonChange(sender);
}

void PayerArea::PatientInfoChange(std::string_view sender) {
  // One flag serves all patient controls. It is consumed by the exit of the control that set it,
  // and values put in by the program do not set it.
  if (a_.userChange()) patientInfoChanged_ = true;
  a_.commonChange(sender);
}

void PayerArea::PatientInfoExit(std::string_view sender) {
  if (patientInfoChanged_) {
    framework::LoadScope loading(a_.context.load());
    // Runs before the field exit. A new PatCity, for example, goes into InsCity2 when payer 2 has
    // a row and relationship "18".
    claims::header::FollowPatientControl(kPatientToInsured, sender, CopyPorts());
    patientInfoChanged_ = false;
  }
  a_.fieldExit(sender);
}

void PayerArea::BtnAuditClick() {
  dbaccess::TCBTable* header = a_.document().header;
  if (!header || !header->IsOpen() || !a_.seams.auditWindow) return;
  a_.seams.auditWindow(lines::Trim(header->FieldAsString("CLERK")), header->FieldAsDate("DT_ENTERED"),
                       header->FieldAsDate("DT_UPDATED"));
}

PaymentHistoryInfo PayerArea::PaymentInfo() const {
  PaymentHistoryInfo info;
  info.ClaimNumber = a_.document().claim;
  const bool listTable = a_.seams.useListTable && a_.seams.useListTable();
  // Either reason is enough: a missing modify right, or a claim opened from the list table.
  info.ReadOnly =
      !core::HasSessionRight(a_.document().core(), core::kRightModifyProfessionalClaims) || listTable;
  info.TotalCharges = lines::ReadNumber(a_.text("TotalTotChgs"));
  if (dbaccess::TCBTable* header = a_.document().header; header && header->IsOpen()) {
    info.ServiceThru = header->FieldAsDate("C_SERVTHRU");
    info.SubmissionPayerDesc = Cut(lines::Trim(header->FieldAsString("C_PAYER_I")) + " - " +
                                       lines::Trim(header->FieldAsString("C_PAYER_D")),
                                   kPayerTextLength);
  }
  // A payer without a row or without data is skipped, so its description is left unset instead of
  // reading " - ".
  std::string* payers[] = {&info.Payer1Desc, &info.Payer2Desc, &info.Payer3Desc};
  for (int p = 1; p <= 3; ++p)
    if (a_.payerHasRow(p) && a_.payerHasData(p))
      *payers[p - 1] =
          Cut(a_.trimmed(Numbered("PayerID", p)) + " - " + a_.trimmed(Numbered("PayerName", p)), kPayerTextLength);
  return info;
}

void PayerArea::BtnShowPaymentHistoryClick() {
  // Held until the method ends, including while messages are processed, so a second click cannot
  // open another history window.
  framework::BusyScope busy(a_.context.guards.busy);
  if (!busy) return;
  dbaccess::TCBTable* header = a_.document().header;
  if (!header || !header->IsOpen()) return;
  const core::Core& core = a_.document().core();
  const core::recordsets::RecordSetContext rs{header->EngineHandle(), core.folders.DataDir, core.SessionUserID, &core};
  // The window receives this info by reference and reports through it: the payment flag, last paid
  // date and total read below are its results.
  PaymentHistoryInfo info = PaymentInfo();
  if (a_.seams.paymentHistoryWindow) a_.seams.paymentHistoryWindow(rs, info);
  if (a_.seams.processMessages) a_.seams.processMessages();
  const claims::payments::HistoryResult result{
      info.HasPayments, info.LastPaidDate, claims::payments::Currency::TryFromDouble(info.TotalPaid).value_or(claims::payments::Currency{})};
  // The paid fields are the one write a read-only claim takes.
  a_.document().gate.Write(framework::ClaimWrite::PaymentPaidFields, [&] {
    return claims::payments::RecordPaymentHistoryOnOpenClaim(rs, false, info.ClaimNumber, result,
                                                            header->DataHandle());
  });
}

}  // namespace claims::professional::header
