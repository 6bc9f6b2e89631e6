/*
 * Completes a payer's controls when the user leaves one of them. The enter and change methods keep
 * flags of what was typed, and the shared exit reads these flags to decide whether to retrieve the
 * payer, retrieve the provider or copy the patient into the insured, in that order, before it
 * finishes the field itself. A retrieval that sends the user back to the control ends the exit
 * early. Fills and clears store through the shared access object inside a load scope, which sets
 * them apart from the user's typing.
 */
#include "claims/institutional/header/payer_panel.h"

#include <cmath>

#include "claims/framework/typed_store.h"
#include "claims/header/payer_retrieval.h"
#include "common/npi_check.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::institutional::header {

using reference::parties::TPayerSelection;
using reference::parties::TProviderSelection;

using claims::header::MapRow;

// Each row names the patient's control, the header record's field and the insured's control
// without its payer number: "InsLName" becomes InsLName2 for payer 2. The rows marked kAddress are
// copied only when the address is asked for.
const claims::header::PatientInsuredRow kPatientToInsured[12] = {
    MapRow("PatLName", "C_PATLNAME", "InsLName"),          MapRow("PatFName", "C_PATFNAME", "InsFName"),
    MapRow("PatMI", "C_PATINIT", "InsInit"),               MapRow("PatSuffix", "C_PATGEN", "InsSuffix"),
    MapRow("PatDOB", "C_PATDOB", "ExtInsDOB"),             MapRow("PatSex", "C_PATSEX", "ExtInsSex"),
    MapRow("PatAddr1", "C_PATADDR1", "ExtInsAddr1", kAddress), MapRow("PatAddr2", "C_PATADDR2", "ExtInsAddr2", kAddress),
    MapRow("PatCity", "C_PATCITY", "ExtInsCity", kAddress),    MapRow("PatState", "C_PATSTATE", "ExtInsState", kAddress),
    MapRow("PatZip", "C_PATZIP", "ExtInsZip", kAddress),       MapRow("PatCountry", "C_PATCNTRY", "ExtInsCountry", kAddress)};

namespace {

// Used only when the control table gives no length for the name control.
constexpr std::size_t kPayerNameLength = 60;

// Filled from the payer file or cleared with it; the LOB and the name
// come first, the patient fill keeps them.
constexpr std::string_view kPayerAddress[] = {"ExtPayerAddr1", "ExtPayerAddr2", "ExtPayerCity", "ExtPayerState",
                                              "ExtPayerZip"};
// Emptied by a fill as well as by a clear, so that numbers obtained from one payer do not stay
// with the next.
constexpr std::string_view kPayerAuthorizations[] = {"ExtICN",          "ExtTreatAuth2", "ExtTreatAuth2Type",
                                                     "ExtTreatAuth3",   "ExtTreatAuth3Type", "ExtAuthNo1",
                                                     "ExtAuthNo2",      "ExtAuthNo3"};

using claims::header::PayerIdListed;

}  // namespace

// Slots count from 0 and control names from 1, so PayerControl("PayerID", 0) is "PayerID1".
std::string PayerControl(std::string_view stem, int slot) { return std::string(stem) + std::to_string(slot + 1); }

void PayerPanel::PayerOnExit(std::string_view sender) {
  const int slot = a_.payerSlotOf(sender);
  const std::string payerId = PayerControl("PayerID", slot);
  // A payer already chosen by a lookup has Found set and is not retrieved again; PayerID1Enter
  // drops that mark each time a payer ID is entered.
  if (sender == payerId && !a_.context.payerSelection.Found && a_.context.payerSlots[slot].payerIdChanged) {
    if (!RetrievePayerOnExit(slot)) return;
  }
  if (sender == PayerControl("Provider", slot) && a_.context.payerSlots[slot].providerChanged) {
    if (!RetrieveProviderOnExit(slot)) return;
  }
  // Relationship 18 copies only after the user changed it, so passing through the field leaves a
  // keyed insured alone. SAME needs no flag, since the copy replaces the word itself. Only the
  // relationship brings the address along.
  if ((sender == PayerControl("PatRel", slot) && a_.trimmed(sender) == "18" && relationshipChanged_) ||
      (sender == PayerControl("InsLName", slot) && a_.trimmed(sender) == "SAME")) {
    CopyPatientToInsured(slot, sender == PayerControl("PatRel", slot));
  }
  if (a_.payerPresent(slot)) {
    a_.fieldExit(sender);
  } else {
    a_.store(sender, false);
  }
}

// True means that the focus is back on the control and F2 is on its way, so the caller must end
// its exit there. On false the caller goes on with the ID as typed.
bool PayerPanel::ForceLookup(std::string_view control) {
  if (!a_.settings().EnableNonUniqueForcedLookup || a_.focusToFormButton()) return false;
  a_.view().setFocus(control);
  a_.view().postKey({framework::vkF2, framework::ssNone});
  return true;
}

bool PayerPanel::RetrievePayerOnExit(int slot) {
  const std::string idControl = PayerControl("PayerID", slot);
  const std::string lobControl = PayerControl("PayerLOB", slot);
  const std::string id = a_.trimmed(idControl);
  if (id.empty()) {
    framework::LoadScope loading(a_.context.load());
    a_.put(lobControl, "");
    return true;
  }
  // A reference to the context's selection, not a local copy: what the retrieval finds stays
  // visible to later exits.
  TPayerSelection& payer = a_.context.payerSelection;
  // One match fills the slot, several ask the user to choose, and anything else clears the fields
  // that came from the payer file. Only the first slot has its ID looked up under the claim's LOB
  // first.
  const claims::header::PayerMatch match = claims::header::RetrieveColumnPayer(
      id, a_.trimmed("LOB"), {.underClaimLobFirst = slot == 0, .placeholderUnderClaimLob = false},
      [](const std::string& i, const std::string& lob, TPayerSelection& p) {
        return reference::parties::RetrievePayer(i, lob, true, false, p);
      },
      payer);
  if (match == claims::header::PayerMatch::Unique) {
    FillPayerFromSelection(slot, payer);
  } else if (match == claims::header::PayerMatch::Several) {
    // Returns before the changed flag is reset, so the next exit from this control still counts
    // the ID as changed.
    if (ForceLookup(idControl)) return false;
  } else {
    ClearPayerReferenceFields(slot, false);
  }
  a_.context.payerSlots[slot].payerIdChanged = false;
  // This copy is what PayerIDChange compares with, so it must take the new ID once the retrieval
  // is settled.
  document::PayerSlot& known = a_.document().copy.payers[slot];
  known.payerId = id;
  known.payerLob = a_.trimmed(lobControl);

  if (a_.settings().AutoFillUB92UniqueProviderID && !known.payerLob.empty()) {
    TProviderSelection provider;
    // Asks with record 0 and no provider ID, so only the LOB and the payer narrow the search. A
    // true result without Found names no single provider and fills nothing.
    if (reference::parties::RetrieveProviderUB92(0, "", known.payerLob, id, false, provider) && provider.Found)
      FillProvider(slot, provider);
  }
  return true;
}

bool PayerPanel::RetrieveProviderOnExit(int slot) {
  const std::string providerControl = PayerControl("Provider", slot);
  const std::string payerId = a_.trimmed(PayerControl("PayerID", slot));
  const std::string lob = a_.trimmed(PayerControl("PayerLOB", slot));
  const std::string providerId = a_.trimmed(providerControl);
  bool& changed = a_.context.payerSlots[slot].providerChanged;
  TProviderSelection provider;
  bool some = false;
  if (!payerId.empty() && !lob.empty() && !providerId.empty()) {
    // ProviderChange puts 0 here on typing, so any other number was filled in since then and
    // points to one record.
    const auto recSeq = static_cast<std::int32_t>(std::lround(NumberOf(a_.text(PayerControl("ProvRec", slot)))));
    some = reference::parties::RetrieveProviderUB92(recSeq, providerId, lob, payerId, false, provider);
  }
  if (some && provider.Found) {
    FillProvider(slot, provider);
    changed = false;
    return true;
  }
  if (some) {
    changed = false;
    // The changed flag is reset before the lookup, unlike for the payer ID: leaving again searches
    // only after more typing.
    return !ForceLookup(providerControl);
  }
  // With no provider retrieved, the record number and NPI of a former one must go; the typed ID
  // stays.
  if (NumberOf(a_.text(PayerControl("ProvRec", slot))) != 0) {
    framework::LoadScope loading(a_.context.load());
    a_.put(PayerControl("ProvRec", slot), "0");
    a_.put(PayerControl("ProvNPI", slot), "");
  }
  changed = false;
  return true;
}

void PayerPanel::FillProvider(int slot, const TProviderSelection& provider) {
  framework::LoadScope loading(a_.context.load());
  a_.put(PayerControl("ProvRec", slot), std::to_string(provider.RecSeq));
  std::string npi;
  // A valid NPI in the record wins. Otherwise the provider ID serves, if its type XX marks it as
  // an NPI; failing both, the control is emptied.
  if (common::IsValidNPI(provider.NPI)) {
    npi = provider.NPI;
  } else if (provider.IDType == "XX") {
    npi = provider.ProviderID;
  }
  a_.put(PayerControl("ProvNPI", slot), npi);
  // ProviderChange sets ProvRec to 0 on a user change, so without the load scope this put could
  // undo the record number stored above.
  a_.put(PayerControl("Provider", slot), provider.ProviderID);
  a_.put(PayerControl("ExtProvSOF", slot), provider.SignatureOnFile);
  a_.put(PayerControl("ExtProvAcceptAssign", slot), provider.AcceptsAssignment);
}

void PayerPanel::CopyPatientToInsured(int slot, bool withAddress) {
  document::InstitutionalDocument& doc = a_.document();
  if (!doc.header || !doc.header->IsOpen()) return;
  framework::LoadScope loading(a_.context.load());
  claims::header::CopyPatientToInsured(kPatientToInsured, slot + 1,
                                       {.demographic = true, .address = withAddress, .byRelationship = withAddress},
                                       InsuredCopyPorts(a_, false));
}

// The ports keep a reference to the access object and must not outlive it. They count payers from
// 1, while the slots count from 0, hence the subtractions.
claims::header::InsuredCopyPorts InsuredCopyPorts(HeaderAccess& a, bool allowAppend) {
  claims::header::InsuredCopyPorts ports;
  ports.patientValue = [&a](const claims::header::PatientInsuredRow& row) {
    // The header's control shows what the user keyed before the header
    // record is written; the record serves a form without the control.
    if (a.view().hasControl(row.patient) || !a.document().header || !a.document().header->IsOpen())
      return a.text(row.patient);
    return framework::FieldDisplayText(a.document().header->DataHandle(), row.field);
  };
  ports.put = [&a, allowAppend](const std::string& control, const std::string& text) {
    a.put(control, text, allowAppend);  // without append: only into a payer row that is there
  };
  ports.insuredIsPatient = [&a](int payer) {
    return a.document().copy.payers[static_cast<std::size_t>(payer - 1)].recNo != 0 &&
           a.trimmed(PayerControl("PatRel", payer - 1)) == "18";
  };
  return ports;
}

void PayerPanel::FillPayerFromSelection(int slot, const TPayerSelection& payer) {
  framework::LoadScope loading(a_.context.load());
  const core::Settings& s = a_.settings();
  a_.put(PayerControl("PayerID", slot), payer.PayerID);
  a_.put(PayerControl("PayerLOB", slot), payer.LOB);

  const std::string nameControl = PayerControl("PayerName", slot);
  // A listed payer keeps a name already there, but an empty one is still filled. The address
  // follows the same rule, judged by its first line alone.
  if (!(PayerIdListed(s.FreezeUB92NameOnLookupPayerIDs, payer.PayerID) && !a_.trimmed(nameControl).empty())) {
    const framework::ControlSpec* spec = a_.spec(nameControl);
    const std::size_t width = spec && spec->length > 0 ? static_cast<std::size_t>(spec->length) : kPayerNameLength;
    a_.put(nameControl, payer.Description.substr(0, width));
  }
  if (!(PayerIdListed(s.FreezeUB92AddressOnLookupPayerIDs, payer.PayerID) &&
        !a_.trimmed(PayerControl("ExtPayerAddr1", slot)).empty())) {
    // The order must match kPayerAddress, because the two arrays are paired by index.
    const std::string* address[] = {&payer.Address1, &payer.Address2, &payer.City, &payer.State, &payer.Zip};
    for (std::size_t i = 0; i < std::size(kPayerAddress); ++i)
      a_.put(PayerControl(kPayerAddress[i], slot), *address[i]);
  }
  a_.put(PayerControl("ExtPayerSource", slot), payer.Source);
  for (std::string_view stem : kPayerAuthorizations) a_.put(PayerControl(stem, slot), "");
}

void PayerPanel::ClearPayerReferenceFields(int slot, bool keepLobAndName) {
  framework::LoadScope loading(a_.context.load());
  if (!keepLobAndName) {
    a_.put(PayerControl("PayerLOB", slot), "");
    a_.put(PayerControl("PayerName", slot), "");
  }
  for (std::string_view stem : kPayerAddress) a_.put(PayerControl(stem, slot), "");
  a_.put(PayerControl("ExtPayerSource", slot), "");
  for (std::string_view stem : kPayerAuthorizations) a_.put(PayerControl(stem, slot), "");
}

void PayerPanel::PayerID1Enter(std::string_view) { a_.context.payerSelection.Found = false; }

void PayerPanel::PayerIDChange(std::string_view sender) {
  if (a_.userChange()) {
    const int slot = a_.payerSlotOf(sender);
    // Compared with the known ID rather than just set: with "123" known, typing "1234" sets the
    // flag and going back to "123" clears it.
    a_.context.payerSlots[slot].payerIdChanged = a_.trimmed(sender) != a_.document().copy.payers[slot].payerId;
  }
  a_.commonChange(sender);
}

void PayerPanel::ProviderOnEnter(std::string_view sender) {
  a_.context.payerSlots[a_.payerSlotOf(sender)].providerChanged = false;
}

void PayerPanel::ProviderChange(std::string_view sender) {
  if (a_.userChange()) {
    const int slot = a_.payerSlotOf(sender);
    {
      framework::LoadScope loading(a_.context.load());
      a_.put(PayerControl("ProvRec", slot), "0");
      a_.put(PayerControl("ProvNPI", slot), "");
    }
    a_.context.payerSlots[slot].providerChanged = true;
  }
  a_.commonChange(sender);
}

// One flag serves all the slots, which works because entering any relationship control resets it.
void PayerPanel::PatRelEnter(std::string_view) { relationshipChanged_ = false; }

void PayerPanel::PatRelChange(std::string_view sender) {
  if (a_.userChange()) relationshipChanged_ = true;
  a_.commonChange(sender);
}

}  // namespace claims::institutional::header
