/*
 * Fills an eligibility request form from patient, payer and provider records as the user moves
 * through it. The constructor hooks the form's enter, change and exit events: entering a lookup
 * field resets its state in memory_, a change is compared with the remembered value or simply
 * flagged, and leaving the field looks the value up and fills the controls that depend on it. One
 * patient can set the patient, subscriber, source and receiver in a single pass, and a source ID
 * can lead on to a provider. Fills write inside a LoadScope, and the change handlers hold back
 * while Quiet() is true, so a fill is not taken for typing.
 */
#include "eligibility/entry/fills/request_fills.h"

#include <array>
#include <cstdlib>
#include <vector>
#include <utility>

#include "claims/framework/form_view.h"
#include "common/npi_check.h"
#include "core/core_state.h"
#include "core/forms/form_helpers.h"
#include "core/settings.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "eligibility/entry/request_validation.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"

namespace eligibility::entry::fills {

namespace fw = claims::framework;
using document::Trimmed;

namespace {

// Serves both the copy of a whole person and the mirroring of one edited control.
// PatientToSubscriber tells address pairs from the rest by the patient control's name, so a new
// address pair also needs adding to its test.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTwins = {{
    {"PatLastName", "SubLastName"},
    {"PatFirstName", "SubFirstName"},
    {"PatMI", "SubMI"},
    {"PatNameSuffix", "SubNameSuffix"},
    {"PatDOB", "SubDOB"},
    {"PatSex", "SubSex"},
    {"PatAddress1", "SubAddress1"},
    {"PatAddress2", "SubAddress2"},
    {"PatCity", "SubCity"},
    {"PatState", "SubState"},
    {"PatZip", "SubZip"},
    {"PatCountry", "SubCountry"},
}};

// A zero date stands for no date and gives a blank, not the display form of day zero.
std::string DateText(parties::TDateTime d) { return d == 0 ? std::string() : dbaccess::DateToDisplay(d); }

// A person's name, birth and address as the patient's and the subscriber's
// controls both hold them.
struct PersonValues {
  // The views borrow from the patient record, so a PersonValues must not outlive it. Only birth
  // owns its text, because DateText builds a new string.
  std::string_view last, first, middle, suffix;
  std::string birth;
  std::string_view sex, address1, address2, city, state, zip, country;
};

// The middle initial is cut to its control's width.
void SetPerson(fills::RequestFills& f, const std::string& prefix, const PersonValues& v) {
  // The prefix is "Pat" or "Sub"; joined with a name it gives the control, so "Sub" and "City"
  // make SubCity.
  const std::pair<const char*, std::string_view> fields[] = {
      {"LastName", v.last}, {"FirstName", v.first}, {"MI", v.middle},         {"NameSuffix", v.suffix},
      {"DOB", v.birth},     {"Sex", v.sex},         {"Address1", v.address1}, {"Address2", v.address2},
      {"City", v.city},     {"State", v.state},     {"Zip", v.zip},           {"Country", v.country}};
  for (const auto& [name, value] : fields) {
    if (std::string_view(name) == "MI") f.SetCut(prefix + name, value);
    else f.Set(prefix + name, value);
  }
}

}  // namespace

// Four codes pass unchanged, four others become "19", and the rest give a blank. So "10" turns
// into "19", while "21" clears the relationship.
std::string MappedRelationship(std::string_view code) {
  const std::string c = Trimmed(code);
  if (c == "18" || c == "01" || c == "19" || c == "34") return c;
  if (c == "09" || c == "10" || c == "17" || c == "43") return "19";
  return {};
}

std::string_view SubscriberTwin(std::string_view patientControl) {
  for (const auto& [pat, sub] : kTwins)
    if (pat == patientControl) return sub;
  return {};
}

bool IsPatientInfoControl(std::string_view control) {
  // The birth sequence and the PatAddID controls have no subscriber twin, yet their edits go
  // through the same change and exit handlers.
  if (!SubscriberTwin(control).empty() || control == "PatBirthSequence") return true;
  return control.substr(0, 8) == "PatAddID";
}

RequestFills::RequestFills(RequestForm& form, std::shared_ptr<lookups::RequestDialogs> dialogs)
    : form_(form), dialogs_(std::move(dialogs)) {
  // The hooks capture this, so the object must live as long as the form can call them. Hooks
  // already installed are kept and chained, not replaced.
  FormHooks& h = form_.hooks();
  h.rememberFillValues = [this, before = h.rememberFillValues] {
    if (before) before();
    RememberFillValues();
  };
  // For enter and change events, this object's own handling runs before the earlier hook.
  h.controlEnter = [this, before = h.controlEnter](std::string_view c) {
    if (c == "PatPCN") PCNEnter();
    else if (c == "InfoSrcPrimaryID") InfoSrcPrimaryIDEnter();
    else if (c == "InfoRcvrPrimaryID") InfoRcvrPrimaryIDEnter();
    else if (c == "SubPatientRel") SubPatientRelEnter();
    if (before) before(c);
  };
  h.controlChanged = [this, before = h.controlChanged](std::string_view c) {
    if (c == "PatPCN") PCNChange();
    else if (IsPatientInfoControl(c)) PatientInfoChange();
    else if (c == "InfoSrcPrimaryID") InfoSrcPrimaryIDChange();
    else if (c == "InfoRcvrPrimaryID") InfoRcvrPrimaryIDChange();
    else if (c == "SubPatientRel") SubPatientRelChange();
    if (before) before(c);
  };
  // The earlier exit hook is not chained like the others. Each exit handler calls it through
  // ExitProcessing when its fill is done, or leaves it out when a forced lookup has been opened.
  exitProcessing_ = h.fieldExit;
  h.fieldExit = [this](std::string_view c) { ReportingReadFailures(form_, [&] { FieldExit(c); }); };
}

void RequestFills::FieldExit(std::string_view c) {
  if (c == "PatPCN") PCNExit();
  else if (IsPatientInfoControl(c)) PatientInfoExit(c);
  else if (c == "InfoSrcPrimaryID") InfoSrcPrimaryIDExit();
  else if (c == "InfoRcvrPrimaryID") InfoRcvrPrimaryIDExit();
  else if (c == "SubPatientRel" || c == "SubLastName" || c == "SubAddress1" || c == "SubOrgName")
    SubPatientRelatedExit(c);
  else ExitProcessing(c);
}

// Turns the two database error types into a message on the form, so a failed lookup does not
// escape from an event handler. Other exceptions pass through.
void ReportingReadFailures(RequestForm& form, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const dbaccess::ECBError& e) {
    form.ReportDatabaseError(std::string("Error reading the reference tables [") + e.what() + "]");
  } catch (const dbaccess::EDatabaseError& e) {
    form.ReportDatabaseError(std::string("Error reading the reference tables [") + e.what() + "]");
  }
}

// ---- helpers

bool RequestFills::Institutional() const { return form_.kind().Institutional; }
// True while a LoadScope is open, which is when control changes come from the program and not from
// the user.
bool RequestFills::Quiet() const { return form_.context().loading(); }

// Trimmed, so padding never makes a value look changed or filled.
std::string RequestFills::Text(std::string_view control) const { return Trimmed(form_.view().value(control)); }

void RequestFills::Set(std::string_view control, std::string_view text) { form_.view().setValue(control, text); }

void RequestFills::SetCut(std::string_view control, std::string_view text) {
  // A control missing from the table, or one with no length, gets the text uncut.
  const fw::ControlSpec* c = form_.controls().find(control);
  if (c && c->length > 0 && text.size() > static_cast<std::size_t>(c->length)) text = text.substr(0, c->length);
  Set(control, text);
}

// A blank type counts as a payer, so a request whose source type is not yet set still gets the
// payer fills.
bool RequestFills::SourceIsPayer() const {
  const std::string t = Text("InfoSrcType");
  return t.empty() || t == document::kSourcePayer;
}

bool RequestFills::ReceiverIsProvider() const {
  const std::string t = Text("InfoRcvrType");
  return t.empty() || t == document::kReceiverProvider;
}

void RequestFills::ExitProcessing(std::string_view control) {
  if (exitProcessing_) exitProcessing_(control);
}

void RequestFills::StoreAll(std::initializer_list<std::string_view> controls) {
  for (std::string_view c : controls) form_.StoreControl(c);
}

void RequestFills::ClearReceiverGroup() {
  // Takes only data controls that are bound to a field and whose names begin with InfoRcvr, so
  // labels and the like keep their text. The provider row goes to "0", meaning no row, and the
  // others go blank.
  for (const fw::ControlSpec& c : form_.controls().controls())
    if (fw::IsDataClass(c.cls) && !c.fieldName.empty() && c.name.rfind("InfoRcvr", 0) == 0)
      Set(c.name, c.name == "InfoRcvrProvRec" ? "0" : "");
}

// Returns true only when the lookup key has been posted; the caller must then skip its exit
// processing, because the user stays in the field.
bool RequestFills::ForcedLookup(std::string_view control) {
  if (!form_.core().settings.EnableNonUniqueForcedLookup || form_.validation().FocusGoesToButton()) return false;
  // Focus has to be back in the ID control before F2 is posted, or the key would reach the control
  // the user is moving to.
  form_.view().setFocus(control);
  form_.view().postKey({fw::vkF2, fw::ssNone});
  return true;
}

// Reads the ID and row from the form, so it must run after the receiver has been filled. A blank
// row reads as 0.
void RequestFills::RememberReceiver(const std::string& type) {
  memory_.receiverId = Text("InfoRcvrPrimaryID");
  memory_.receiverRecSeq = static_cast<std::int32_t>(std::atol(Text("InfoRcvrProvRec").c_str()));
  memory_.receiverType = type;
}

// ---- first activation

void RequestFills::RememberFillValues() {
  const std::string pcn = Text("PatPCN");
  // Starts from a fresh memory, so no flag or record from an earlier request can steer this one.
  memory_ = FillMemory{};
  memory_.pcn = pcn;
  // Only a payer source and a provider receiver are remembered, since the exit handlers look up
  // only those.
  memory_.sourceId = SourceIsPayer() ? Text("InfoSrcPrimaryID") : std::string();
  if (ReceiverIsProvider()) {
    memory_.receiverId = Text("InfoRcvrPrimaryID");
    memory_.receiverRecSeq = static_cast<std::int32_t>(std::atol(Text("InfoRcvrProvRec").c_str()));
  }
  memory_.receiverChanged = memory_.receiverId.empty() && memory_.receiverRecSeq == 0;
}

// ---- patient

void RequestFills::PCNEnter() { memory_.patient.Found = false; }

void RequestFills::PCNChange() {
  if (Quiet()) return;
  // Compared with the value at activation or last exit, so typing the old number back clears the
  // flag again.
  memory_.pcnChanged = Text("PatPCN") != memory_.pcn;
}

void RequestFills::PCNExit() {
  const std::string pcn = Text("PatPCN");
  // A patient already marked as found since the control was entered is not retrieved again, and a
  // blank number looks nothing up.
  if (!memory_.patient.Found && memory_.pcnChanged && !pcn.empty()) {
    parties::TPatientSelection patient;
    // When no patient is found, pcnChanged stays set, so leaving the control again repeats the
    // search even with nothing new typed.
    if (dialogs_->RetrievePatient(Institutional(), pcn, patient) && patient.Found) {
      FillFromPatient(patient, ChoosePayer(patient));
      memory_.pcnChanged = false;
    }
  }
  // Read again because the fill may have rewritten the number in the record's own form.
  memory_.pcn = Text("PatPCN");
  ExitProcessing("PatPCN");
}

// Returns an index into patient.Payers, not the position in the dialog. Payer sets without an ID
// are left out of the choice, so the two can differ.
int RequestFills::ChoosePayer(const parties::TPatientSelection& patient) {
  std::array<std::string, 3> texts;
  std::array<int, 3> sets{};
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    const parties::TPatientPayerInfo& p = patient.Payers[static_cast<std::size_t>(k)];
    if (Trimmed(p.PayerID).empty()) continue;
    texts[static_cast<std::size_t>(n)] = Trimmed(p.PayerID) + " - " + Trimmed(p.PayerName);
    // With IDs in sets 0 and 2 only, sets becomes {0, 2} and n is 2; choosing the second entry
    // gives position 1 and so returns 2.
    sets[static_cast<std::size_t>(n++)] = k;
  }
  // With no payer at all, set 0 is still returned, so the fill clears or sets the subscriber and
  // source from that set.
  if (n == 0) return 0;
  if (n == 1) return sets[0];
  const int chosen =
      dialogs_->SelectSubmissionPayerEx(texts[0], texts[1], texts[2], kPayerChoiceLabel, kPayerChoiceError, true, 0);
  // A result outside the offered entries falls back to the first payer that has an ID.
  return chosen >= 0 && chosen < n ? sets[static_cast<std::size_t>(chosen)] : sets[0];
}

void RequestFills::FillFromPatient(const parties::TPatientSelection& patient, int payerSet) {
  const platform::BusyScope hourglass;
  // The search for a unique provider is only noted here and runs after the load scope below has
  // closed.
  bool uniqueFill = false;
  {
    fw::LoadScope loading(form_.context().load());
    Set("PatPCN", Trimmed(patient.PCN));
    SetPerson(*this, "Pat",
              {patient.LastName, patient.FirstName, patient.MiddleInitial, patient.Generation,
               DateText(patient.BirthDate), patient.Sex, patient.Address1, patient.Address2, patient.City,
               patient.State, patient.Zip, patient.Country});
    // No birth sequence is taken from the patient record, so the former patient's value must not
    // stay.
    Set("PatBirthSequence", "");

    // payerSet must be 0 to 2, which ChoosePayer guarantees.
    const parties::TPatientPayerInfo& set = patient.Payers[static_cast<std::size_t>(payerSet)];
    Set("SubPatientRel", MappedRelationship(set.RelationshipToInsured));
    SetPerson(*this, "Sub",
              {set.InsuredLastName, set.InsuredFirstName, set.InsuredMiddleName, set.InsuredGeneration,
               DateText(set.InsuredBirthDate), set.InsuredSex, set.InsuredAddress1, set.InsuredAddress2,
               set.InsuredCity, set.InsuredState, set.InsuredZip, set.InsuredCountry});
    // The insured is filled in as a person, so organisation details left from an earlier
    // subscriber are removed.
    Set("SubOrgName", "");
    Set("SubEntityType", "");
    Set("SubPrimaryID", set.InsuredID);
    Set("SubPrimaryIDType", "MI");

    // The source is filled before the receiver because ProviderRowForLob reads the payer ID and
    // LOB from these controls. A source of another type is left as it is.
    if (SourceIsPayer()) {
      parties::TPayerSelection payer;
      payer.PayerID = set.PayerID;
      payer.Description = set.PayerName;
      payer.LOB = set.LOB;
      FillSourceFromPayer(payer);
      // FillSourceFromPayer writes the type, ID qualifier and entity type even for a blank payer.
      // They are cleared again here, so that an empty source does not claim to be one.
      if (Trimmed(set.PayerID).empty() && Trimmed(set.PayerName).empty()) {
        Set("InfoSrcType", "");
        Set("InfoSrcPrimaryIDType", "");
        Set("InfoSrcEntityType", "");
      }
      // Marks the source as already settled, so leaving its ID control does not look up the same
      // payer again.
      memory_.payer.Found = false;
      memory_.sourceChanged = false;
      memory_.sourceId = Text("InfoSrcPrimaryID");
    }

    if (ReceiverIsProvider()) {
      const std::int32_t recSeq = Institutional() ? patient.ProviderUB92Seq : patient.BillingProviderSeq;
      // A patient without a provider row gives nothing to start from, so the provider is searched
      // by payer and LOB instead.
      if (recSeq == 0) {
        uniqueFill = true;
      } else {
        const std::int32_t chosen = ProviderRowForLob(recSeq);
        bool found = false;
        // Zero means no provider row suits the request's LOB; found then stays false and the
        // receiver is cleared below.
        if (chosen != 0) {
          if (Institutional()) {
            parties::TProviderSelection p;
            found = dialogs_->RetrieveProviderUB92(chosen, "", "", "", false, p) && p.Found;
            if (found) {
              FillReceiverFromUB92(p, false);
              memory_.provider = p;
            }
          } else {
            parties::TProvider1500RetrievalOptions o;
            o.RecSeq = chosen;
            parties::TProvider1500Selection p;
            found = dialogs_->RetrieveProvider1500(o, p) && p.Found;
            if (found) {
              FillReceiverFrom1500(p, false);
              memory_.provider1500 = p;
            }
          }
        }
        if (found) {
          form_.StartEdit();
          RememberReceiver(Institutional() ? std::string() : Trimmed(memory_.provider1500.ProviderType));
        } else {
          // The former receiver is wiped, not kept, since it may belong to another patient.
          ClearReceiverGroup();
        }
      }
    }
  }
  if (uniqueFill) UniqueProviderFill();
}

// The patient's provider record, or the row of its provider for the
// request's LOB: the source payer's first, else the last one for every payer.
std::int32_t RequestFills::ProviderRowForLob(std::int32_t recSeq) {
  std::int32_t provSeq = 0;
  std::string lob;
  if (Institutional()) {
    parties::TProviderSelection p;
    // An unreadable provider record yields 0, just as when no row suits.
    if (!dialogs_->RetrieveProviderUB92(recSeq, "", "", "", false, p) || !p.Found) return 0;
    provSeq = p.ProvSeq;
    lob = Trimmed(p.LOB);
  } else {
    parties::TProvider1500RetrievalOptions o;
    o.RecSeq = recSeq;
    parties::TProvider1500Selection p;
    if (!dialogs_->RetrieveProvider1500(o, p) || !p.Found) return 0;
    provSeq = p.ProvSeq;
    lob = Trimmed(p.LOB);
  }
  const std::string requestLob = Text("InfoSrcLOB");
  // The patient's own record already matches the LOB, so the provider table need not be opened.
  if (lob == requestLob) return recSeq;
  // Blank when the source is not a payer; then only rows without a payer can be chosen.
  const std::string payer = SourceIsPayer() ? Text("InfoSrcPrimaryID") : std::string();
  dbaccess::TCBTable rows;
  reference::lookups::OpenLookupTable(rows, form_.kind().ProviderTable);
  rows.SetTag("P_PROVSEQ");
  // Say the payer is 100 and the rows with the right LOB are row 7 without a payer and row 9 with
  // payer 100. The walk sets blankRow to 7, then payerRow to 9 and stops, and 9 is returned.
  // Without row 9 the result is 7.
  std::int32_t payerRow = 0, blankRow = 0;
  // The tag is numeric: a seek and a walk while the sequence holds.
  if (rows.Seek(std::to_string(provSeq))) {
    for (; !rows.Eof() && rows.FieldAsInteger("P_PROVSEQ") == provSeq; rows.Skip(1)) {
      if (Trimmed(rows.FieldAsString("P_ID_LOB")) != requestLob) continue;
      const std::string rowPayer = Trimmed(rows.FieldAsString("P_ID_PAYER"));
      if (!payer.empty() && rowPayer == payer) {
        payerRow = rows.FieldAsInteger("P_RECSEQ");
        break;
      }
      if (rowPayer.empty()) blankRow = rows.FieldAsInteger("P_RECSEQ");
    }
  }
  rows.Close();
  // Zero when the provider has no row for this LOB that fits the payer.
  return payerRow != 0 ? payerRow : blankRow;
}

// ---- source and receiver fills

void RequestFills::FillSourceFromPayer(const parties::TPayerSelection& payer) {
  fw::LoadScope loading(form_.context().load());
  const core::Settings& s = form_.core().settings;
  // Each kind has its own setting for the qualifier that goes with the payer ID.
  const bool naic = Institutional() ? s.DefaultUB92InfoSourceIDTypeToNAIC : s.Default1500InfoSourceIDTypeToNAIC;
  Set("InfoSrcType", document::kSourcePayer);
  Set("InfoSrcPrimaryID", Trimmed(payer.PayerID));
  Set("InfoSrcPrimaryIDType", naic ? "NI" : "PI");
  Set("InfoSrcLOB", Trimmed(payer.LOB));
  Set("InfoSrcOrgName", Trimmed(payer.Description));
  // A payer is an organisation, so name parts of an earlier person are removed along with the
  // entity type change.
  for (const char* c : {"InfoSrcLastName", "InfoSrcFirstName", "InfoSrcMI", "InfoSrcNameSuffix"}) Set(c, "");
  Set("InfoSrcEntityType", "2");
}

namespace {

struct ReceiverIds {
  std::string id, qualifier;
};

// The primary ID of a provider by the three settings.
ReceiverIds ReceiverPrimaryId(const std::string& providerId, const std::string& idType, const std::string& npi,
                              const std::string& taxId, const std::string& taxType, bool withNpi, bool withTaxId,
                              bool genericFi, bool keepTypedId) {
  // The ID and its qualifier are picked as a pair and must stay together. An invalid NPI is passed
  // over, unless the provider's own ID is typed "XX"; then that ID is used under "XX".
  const bool validNpi = common::IsValidNPI(npi);
  if (withNpi && (validNpi || idType == "XX") && !keepTypedId) return {validNpi ? npi : providerId, "XX"};
  // A kept ID, or a setup without tax IDs, ends here with the provider ID under "SV".
  if (!withTaxId || keepTypedId) return {providerId, "SV"};
  if (genericFi) return {taxId, "FI"};
  // With the generic setting off, tax type "E" gives "24", "S" gives "34" and other types give
  // "FI".
  return {taxId, taxType == "E" ? "24" : taxType == "S" ? "34" : "FI"};
}

// The receiver group cleared, then the provider's type, primary ID and row;
// a typed ID is kept when it is the provider's own.
template <class Provider>
void StartReceiver(RequestFills& f, const Provider& p, bool keepTypedId, bool withNpi, bool withTaxId,
                   bool genericFi) {
  // Must be worked out before ClearReceiverGroup, which blanks the typed ID it compares with.
  const bool keep = keepTypedId && f.Text("InfoRcvrPrimaryID") == Trimmed(p.ProviderID);
  f.ClearReceiverGroup();
  f.Set("InfoRcvrType", document::kReceiverProvider);
  const ReceiverIds ids = ReceiverPrimaryId(Trimmed(p.ProviderID), Trimmed(p.IDType), Trimmed(p.NPI),
                                            Trimmed(p.FedTaxID), Trimmed(p.FedTaxIDType), withNpi, withTaxId,
                                            genericFi, keep);
  f.Set("InfoRcvrPrimaryID", ids.id);
  f.Set("InfoRcvrPrimaryIDType", ids.qualifier);
  // Written after the clearing, which had set the row to "0".
  f.Set("InfoRcvrProvRec", std::to_string(p.RecSeq));
}

}  // namespace

void RequestFills::FillReceiverFromUB92(const parties::TProviderSelection& p, bool keepTypedId) {
  fw::LoadScope loading(form_.context().load());
  const core::Settings& s = form_.core().settings;
  StartReceiver(*this, p, keepTypedId, s.LoadUB92InfoReceiverWithNPI, s.LoadUB92InfoReceiverWithTaxID,
                s.UseUB92GenericTaxIDTypeFI);
  Set("InfoRcvrOrgName", Trimmed(p.Name));
  Set("InfoRcvrEntityType", "2");
  ReceiverAddress(p.Address1, p.Address2, p.City, p.State, p.Zip, p.Country, p.Contact, p.Phone, p.Fax);
}

void RequestFills::FillReceiverFrom1500(const parties::TProvider1500Selection& p, bool keepTypedId) {
  fw::LoadScope loading(form_.context().load());
  const core::Settings& s = form_.core().settings;
  StartReceiver(*this, p, keepTypedId, s.Load1500InfoReceiverWithNPI, s.Load1500InfoReceiverWithTaxID,
                s.Use1500GenericTaxIDTypeFI);
  const std::string group = Trimmed(p.GroupName), last = Trimmed(p.LastName);
  // The group name wins when the setting asks for it and there is one; otherwise a last name makes
  // the receiver a person. With neither, the group name is written even if blank, as an
  // organisation.
  if (s.Load1500InfoReceiverWithOrganization && !group.empty()) {
    Set("InfoRcvrOrgName", group);
    Set("InfoRcvrEntityType", "2");
  } else if (!last.empty()) {
    Set("InfoRcvrLastName", last);
    Set("InfoRcvrFirstName", Trimmed(p.FirstName));
    // The record holds a middle name while the control takes an initial, so the text is cut to the
    // control's length.
    SetCut("InfoRcvrMI", Trimmed(p.MiddleName));
    Set("InfoRcvrNameSuffix", Trimmed(p.Suffix));
    Set("InfoRcvrEntityType", "1");
  } else {
    Set("InfoRcvrOrgName", group);
    Set("InfoRcvrEntityType", "2");
  }
  ReceiverAddress(p.Address1, p.Address2, p.City, p.State, p.Zip, p.Country, p.Contact, p.Phone, p.Fax);
}

void RequestFills::ReceiverAddress(const std::string& address1, const std::string& address2, const std::string& city,
                                   const std::string& state, const std::string& zip, const std::string& country,
                                   const std::string& contact, const std::string& phone, const std::string& fax) {
  Set("InfoRcvrAddress1", Trimmed(address1));
  Set("InfoRcvrAddress2", Trimmed(address2));
  Set("InfoRcvrCity", Trimmed(city));
  Set("InfoRcvrState", Trimmed(state));
  Set("InfoRcvrZip", Trimmed(zip));
  Set("InfoRcvrCountry", Trimmed(country));
  Set("InfoRcvrContactName", Trimmed(contact));
  Set("InfoRcvrPhone", core::forms::FormatPhoneNumber(Trimmed(phone)));
  Set("InfoRcvrFax", core::forms::FormatPhoneNumber(Trimmed(fax)));
  // No values are handed in for these, so they are blanked.
  for (const char* c : {"InfoRcvrPhoneExt", "InfoRcvrProvRole", "InfoRcvrProvSpec", "InfoRcvrProvSpecType"}) Set(c, "");
}

void RequestFills::UniqueProviderFill() {
  const core::Settings& s = form_.core().settings;
  const std::string source = Text("InfoSrcPrimaryID"), lob = Text("InfoSrcLOB");
  // Without both a payer ID and an LOB the search would be too wide to point to one provider.
  if (source.empty() || lob.empty()) return;
  if (Institutional()) {
    if (!s.AutoFillUB92UniqueProviderID) return;
    parties::TProviderSelection p;
    if (!dialogs_->RetrieveProviderUB92(0, "", lob, source, false, p) || !p.Found) return;
    FillReceiverFromUB92(p, false);
    memory_.provider = p;
    form_.StartEdit();
    memory_.receiverChanged = false;
    RememberReceiver({});
    return;
  }
  if (!s.AutoFill1500UniqueProviderID) return;
  auto search = [&](const char* type, bool withPayer, parties::TProvider1500Selection& p) {
    parties::TProvider1500RetrievalOptions o;
    o.LOB = lob;
    o.ProviderType = type;
    o.PayerID = withPayer ? source : std::string();
    // MatchPayer is set only for the search that sends a blank payer ID.
    o.MatchPayer = !withPayer;
    return dialogs_->RetrieveProvider1500(o, p);
  };
  parties::TProvider1500Selection solo, group;
  bool anySolo = search("S", true, solo), anyGroup = search("G", true, group);
  // The pass without the payer runs only when neither type matched. Several matches for the payer
  // are an answer too, and stop the wider search.
  if (!anySolo && !anyGroup) {
    // Reset so that nothing left by the first pass is mistaken for a result of the second.
    solo = group = {};
    anySolo = search("S", false, solo);
    anyGroup = search("G", false, group);
  }
  // A provider is taken only when one type matched and the other did not, and that match was a
  // single record. One solo and one group match together leave the receiver untouched.
  const parties::TProvider1500Selection* chosen = nullptr;
  if (anySolo && solo.Found && !anyGroup) chosen = &solo;
  else if (anyGroup && group.Found && !anySolo) chosen = &group;
  if (!chosen) return;
  FillReceiverFrom1500(*chosen, false);
  memory_.provider1500 = *chosen;
  form_.StartEdit();
  memory_.receiverChanged = false;
  // Comes after the fill, so that the new ID and row are the ones remembered.
  RememberReceiver(Trimmed(chosen->ProviderType));
}

// ---- patient fields and the subscriber

void RequestFills::PatientInfoChange() {
  if (!Quiet()) memory_.patientChanged = true;
}

void RequestFills::PatientInfoExit(std::string_view control) {
  const std::string_view twin = SubscriberTwin(control);
  // Relationship "18" ties the subscriber to the patient, so an edit is mirrored to its twin
  // control. Other relationships leave the subscriber alone.
  if (memory_.patientChanged && Text("SubPatientRel") == "18" && !twin.empty()) {
    {
      fw::LoadScope loading(form_.context().load());
      Set(twin, form_.view().value(control));
    }
    // Setting the control does not store it, and the user never leaves the twin, so it is stored
    // here explicitly.
    form_.StoreControl(twin);
  }
  // Cleared at each patient control's exit, so the flag only ever speaks for the control being
  // left.
  memory_.patientChanged = false;
  ExitProcessing(control);
}

void RequestFills::SubPatientRelEnter() { memory_.relationshipChanged = false; }

void RequestFills::SubPatientRelChange() {
  if (!Quiet()) memory_.relationshipChanged = true;
}

void RequestFills::PatientToSubscriber(bool name, bool address) {
  std::vector<std::string_view> copied;
  {
    fw::LoadScope loading(form_.context().load());
    for (const auto& [pat, sub] : kTwins) {
      // Whatever is not an address counts as name, birth date and sex included.
      const bool isAddress = pat.find("Address") != std::string_view::npos || pat == "PatCity" ||
                             pat == "PatState" || pat == "PatZip" || pat == "PatCountry";
      // Skips the half that was not asked for. With name false and address true, the six address
      // controls are copied and the name half stays.
      if (isAddress ? !address : !name) continue;
      Set(sub, form_.view().value(pat));
      copied.push_back(sub);
    }
    // The subscriber now carries a person's name, so an organisation name and the entity type must
    // go.
    if (name) {
      Set("SubOrgName", "");
      Set("SubEntityType", "");
      copied.push_back("SubOrgName");
      copied.push_back("SubEntityType");
    }
  }
  // Stored only once the whole copy is on the form and the load scope has closed.
  for (std::string_view c : copied) form_.StoreControl(c);
}

void RequestFills::SubPatientRelatedExit(std::string_view control) {
  // Copies only when the relationship was really edited, so tabbing through an existing "18" does
  // not overwrite the subscriber.
  const bool self = control == "SubPatientRel" && memory_.relationshipChanged && Text("SubPatientRel") == "18";
  // The word SAME typed as the subscriber's last name copies the name half; in the first address
  // line it copies the address half. It must be in capitals.
  const bool sameName = control == "SubLastName" && Text("SubLastName") == "SAME";
  const bool sameAddress = control == "SubAddress1" && Text("SubAddress1") == "SAME";
  if (control == "SubPatientRel") memory_.relationshipChanged = false;
  if (self || sameName || sameAddress) PatientToSubscriber(self || sameName, self || sameAddress);
  ExitProcessing(control);
}

// ---- information source ID

void RequestFills::InfoSrcPrimaryIDEnter() { memory_.payer.Found = false; }

void RequestFills::InfoSrcPrimaryIDChange() {
  if (Quiet()) return;
  // Compared with the last settled ID, so retyping the same payer causes no lookup.
  memory_.sourceChanged = Text("InfoSrcPrimaryID") != memory_.sourceId;
}

void RequestFills::InfoSrcPrimaryIDExit() {
  const std::string id = Text("InfoSrcPrimaryID");
  if (!memory_.payer.Found && memory_.sourceChanged && SourceIsPayer()) {
    // An emptied payer ID takes its LOB with it; the LOB is stored here because the user is not
    // leaving that control.
    if (id.empty()) {
      {
        fw::LoadScope loading(form_.context().load());
        Set("InfoSrcLOB", "");
      }
      form_.StoreControl("InfoSrcLOB");
    } else {
      parties::TPayerSelection payer;
      bool any = dialogs_->RetrievePayer(id, Text("InfoSrcLOB"), Institutional(), !Institutional(), payer);
      // The LOB on the form may belong to the former payer, so a search without a single hit is
      // repeated with no LOB.
      if (!any || !payer.Found) {
        payer = {};
        any = dialogs_->RetrievePayer(id, "", Institutional(), !Institutional(), payer);
      }
      if (any) {
        // A result without Found means several payers match, and the lookup may be opened for the
        // user to choose.
        if (payer.Found) {
          FillSourceFromPayer(payer);
          memory_.payer = payer;
          memory_.payer.Found = false;
        } else if (ForcedLookup("InfoSrcPrimaryID")) {
          // Leaves sourceChanged set and the exit processing undone, since the ID is still to be
          // settled by the lookup.
          return;
        }
        UniqueProviderFill();
      }
    }
  }
  memory_.sourceChanged = false;
  // Taken from the form after the fill, so the next change is measured against the filled ID.
  memory_.sourceId = Text("InfoSrcPrimaryID");
  ExitProcessing("InfoSrcPrimaryID");
}

// ---- information receiver ID

void RequestFills::InfoRcvrPrimaryIDEnter() {
  memory_.provider.Found = memory_.provider1500.Found = false;
  // Only typing after this point counts, so passing through the control starts no search.
  memory_.receiverChanged = false;
}

void RequestFills::InfoRcvrPrimaryIDChange() {
  if (Quiet()) return;
  {
    fw::LoadScope loading(form_.context().load());
    // A typed ID no longer belongs to the provider row on the form, so the link is dropped at
    // once.
    Set("InfoRcvrProvRec", "0");
  }
  memory_.receiverChanged = Text("InfoRcvrPrimaryID") != memory_.receiverId;
  if (memory_.receiverChanged) {
    // The old row and type would otherwise narrow the next search to the former provider.
    memory_.receiverId.clear();
    memory_.receiverRecSeq = 0;
    memory_.receiverType.clear();
  }
}

void RequestFills::InfoRcvrPrimaryIDExit() {
  // Either kind's record marked as found since the control was entered makes a search needless.
  const bool picked = memory_.provider.Found || memory_.provider1500.Found;
  if (!picked && memory_.receiverChanged && ReceiverIsProvider()) {
    const std::string id = Text("InfoRcvrPrimaryID");
    if (id.empty()) {
      {
        fw::LoadScope loading(form_.context().load());
        Set("InfoRcvrProvRec", "0");
      }
      form_.StoreControl("InfoRcvrProvRec");
    } else if (ReceiverIdFill(SourceIsPayer() ? Text("InfoSrcPrimaryID") : std::string())) {
      // A lookup is open, so the exit processing is left out and the same text will not be
      // searched again.
      memory_.receiverChanged = false;
      return;
    }
  }
  memory_.receiverId = Text("InfoRcvrPrimaryID");
  ExitProcessing("InfoRcvrPrimaryID");
}

// True when several providers matched and their lookup was opened.
bool RequestFills::ReceiverIdFill(const std::string& payer) {
  const std::string id = Text("InfoRcvrPrimaryID"), lob = Text("InfoSrcLOB");
  bool any = false, found = false;
  if (Institutional()) {
    parties::TProviderSelection p;
    const std::int32_t recSeq = static_cast<std::int32_t>(std::atol(Text("InfoRcvrProvRec").c_str()));
    any = dialogs_->RetrieveProviderUB92(recSeq, id, lob, payer, false, p);
    found = any && p.Found;
    if (found) {
      // The typed ID is kept if it is the provider's own, so the settings do not swap it for an
      // NPI or tax ID under the user's hands.
      FillReceiverFromUB92(p, true);
      form_.StartEdit();
      RememberReceiver({});
    }
  } else {
    parties::TProvider1500RetrievalOptions o;
    o.RecSeq = memory_.receiverRecSeq;
    o.LOB = lob;
    o.ProviderType = memory_.receiverType;
    o.ProviderID = id;
    o.PayerID = payer;
    parties::TProvider1500Selection p;
    any = dialogs_->RetrieveProvider1500(o, p);
    // Repeated without the payer only when nothing matched at all; several matches go on to the
    // lookup instead.
    if (!any && !payer.empty()) {
      o.PayerID.clear();
      o.MatchPayer = true;
      p = {};
      any = dialogs_->RetrieveProvider1500(o, p);
    }
    found = any && p.Found;
    if (found) {
      const std::string type = Trimmed(p.ProviderType);
      // Group and solo records fill the receiver directly. Any other type is replaced by the group
      // record that shares its LOB, payer and group number.
      if (type == "G" || type == "S") {
        FillReceiverFrom1500(p, true);
        form_.StartEdit();
        RememberReceiver(type);
      } else {
        parties::TProvider1500RetrievalOptions g;
        g.LOB = Trimmed(p.LOB);
        g.ProviderType = "G";
        g.PayerID = Trimmed(p.PayerID);
        g.GroupNumber = Trimmed(p.GroupNumber);
        g.MatchPayer = true;
        parties::TProvider1500Selection group;
        if (dialogs_->RetrieveProvider1500(g, group) && group.Found) {
          // The typed ID led to another record than the group's, so the group's ID is chosen
          // afresh by the settings.
          FillReceiverFrom1500(group, false);
          form_.StartEdit();
          RememberReceiver("G");
        }
      }
    }
  }
  // Several providers matched. If the forced lookup is declined, the receiver stays as typed and
  // the normal exit goes on.
  if (any && !found) {
    memory_.receiverChanged = false;
    if (ForcedLookup("InfoRcvrPrimaryID")) return true;
  }
  return false;
}

}  // namespace eligibility::entry::fills
