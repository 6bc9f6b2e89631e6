/*
 * Carries the rules of the provider edit window for two tables, chosen by the professional flag,
 * without touching a widget. Lists of controls describe the edits, the constructor turns them into
 * frame fields, and the frame holds their texts and writes the row. Scattered remembers the LOB,
 * payer, association and group as loaded; the checks and Gather compare with them to see what
 * changed, and AfterWrite renews them. ProvProvider is the association number that ties rows
 * together, and -1 stands for none until Gather allocates one. Searches over other rows use table
 * handles of their own, so the edited row keeps its position.
 */
#include "reference/parties/providers/provider_form_core.h"

#include <algorithm>
#include <string_view>

#include "common/system_counters.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_runs.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_lookups.h"

namespace reference::parties::providers {

namespace {

using common::Trim;
using lookups::PadKey;
using P = ProviderPage;

// Ranks the pages for the frame's ParentWeight, rising in page order from General to Local. A
// value outside the enumeration ranks behind them all.
std::int64_t PageWeight(ProviderPage page) {
  switch (page) {
    case P::General: return 1000000;
    case P::Extended: return 1100000;
    case P::Secondary: return 1200000;
    case P::PayTo: return 1300000;
    case P::Local: return 2000000;
  }
  return 9000000;
}

// The system counters of the two tables: record sequence, association, group.
constexpr int kRecSeqUB92 = 0, kAssocUB92 = 1, kRecSeq1500 = 3, kAssoc1500 = 4, kGroupRef1500 = 5;

// Initialised at program start, whereas the control lists are built on their first call. They may
// therefore be asked for only after static initialisation.
const std::vector<ProviderControl> kLocalControls = {
    {"cbeLocal1", "P_LOCAL1", "", P::Local}, {"cbeLocal2", "P_LOCAL2", "", P::Local},
    {"cbeLocal3", "P_LOCAL3", "", P::Local}, {"cbeLocal4", "P_LOCAL4", "", P::Local},
    {"cbeLocal5", "P_LOCAL5", "", P::Local}, {"cbeLocal6", "P_LOCAL6", "", P::Local},
};

// Takes the list by value and adds the local fields at its end, which makes them last in the tab
// order.
std::vector<ProviderControl> WithLocals(std::vector<ProviderControl> controls) {
  controls.insert(controls.end(), kLocalControls.begin(), kLocalControls.end());
  return controls;
}

// The secondary IDs and the pay-to edits from the address on, shared by
// both tables (the two captions differ), then the local fields.
std::vector<ProviderControl> WithPayTo(std::vector<ProviderControl> controls, const char* taxCaption,
                                       const char* idCaption) {
  static const std::vector<ProviderControl> secondary = {
      {"SecProvID1", "P_ANSIID1", "ID/Type #1", P::Secondary},
      {"SecProvIDType1", "P_ANSITP1", "", P::Secondary},
      {"SecProvID2", "P_ANSIID2", "ID/Type #2", P::Secondary},
      {"SecProvIDType2", "P_ANSITP2", "", P::Secondary},
  };
  static const std::vector<ProviderControl> payTo = {
      {"PayToAddr", "P_PYADDR", "Address", P::PayTo},
      {"PayToAddr2", "P_PYADDR2", "", P::PayTo},
      {"PayToCity", "P_PYCITY", "City/St/Zip", P::PayTo},
      {"PayToState", "P_PYSTATE", "", P::PayTo},
      {"PayToZIP", "P_PYZIP", "", P::PayTo},
      {"PayToCountry", "P_PYCNTRY", "Country", P::PayTo},
      {"PayToNPI", "P_PYNPI", "NPI", P::PayTo},
      {"PayToFedTaxID", "P_PYTAXID", "Tax ID/Type", P::PayTo},
      {"PayToFedTaxType", "P_PYTAXTP", "", P::PayTo},
      {"PayToProviderID", "P_PYID", "Provider ID/No.", P::PayTo},
      {"PayToProviderIDType", "P_PYIDTP", "", P::PayTo},
      {"PayToSecProvID1", "P_PYANID1", "Sec ID/Type #1", P::PayTo},
      {"PayToSecProvIDType1", "P_PYANTP1", "", P::PayTo},
      {"PayToSecProvID2", "P_PYANID2", "Sec ID/Type #2", P::PayTo},
      {"PayToSecProvIDType2", "P_PYANTP2", "", P::PayTo},
  };
  // The callers' lists end with their own pay-to name controls. Putting the secondary IDs before
  // the first of these keeps the pages together as General, Extended, Secondary, PayTo; the shared
  // pay-to edits then follow the names. The constructor numbers the tabs by this sequence, so a
  // control in the wrong place here is reached at the wrong time.
  const auto at = std::find_if(controls.begin(), controls.end(),
                               [](const ProviderControl& c) { return c.Page == P::PayTo; });
  controls.insert(at, secondary.begin(), secondary.end());
  // Works on a copy of each entry, since the static list serves both tables and must not keep one
  // table's captions.
  for (ProviderControl c : payTo) {
    if (std::string(c.Name) == "PayToFedTaxID") c.Caption = taxCaption;
    if (std::string(c.Name) == "PayToProviderID") c.Caption = idCaption;
    controls.push_back(c);
  }
  return WithLocals(std::move(controls));
}

// A lookup handle of its own: sees what other workstations saved, no locks.
struct Lookup {
  // Opens BSPROV for the professional table and BCPROV for the other. Orders, scopes and moves on
  // this handle leave the form's own table where it is.
  explicit Lookup(bool professional) { lookups::OpenLookupTable(t, professional ? "BSPROV" : "BCPROV"); }
  dbaccess::TCBTable t;
};

std::string Blanks(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Limits the table to the rows of one group label and type, and stands on the first of them or at
// the end if there are none. The key is the label filled to 15 places and then the type, so CARDIO
// with G has nine fill places between them. Sixty blanks and sixty Zs bound the rest of the key,
// whatever follows in it within that range.
void GroupScope(dbaccess::TCBTable& t, const std::string& label, char type) {
  const std::string key = PadKey(label, 15) + type;
  t.SetTag("BY_GRPNO");
  t.SetScope(key + Blanks(' ', 60), key + Blanks('Z', 60));
  t.GoTop();
}

// A copy's own controls, then every edit of the secondary IDs, the pay-to
// group and the local fields, in their order.
std::vector<const char*> WithGroupNames(std::vector<const char*> names, const std::vector<ProviderControl>& controls) {
  // Chosen by page, so a control added to one of these three pages is copied without further work.
  // One added to General or Extended must be named in the copy list by hand.
  for (const ProviderControl& c : controls)
    if (c.Page == P::Secondary || c.Page == P::PayTo || c.Page == P::Local) names.push_back(c.Name);
  return names;
}

}  // namespace

// An entry gives control name, table field, caption and page, then the flags for phone and memo
// and the number of its lookup. An empty caption means the edit has none of its own, as ProvState
// beside City/St/Zip. The order of the entries is the tab order.
const std::vector<ProviderControl>& ProviderControlsUB92() {
  static const std::vector<ProviderControl> controls = WithPayTo({
      {"ProvName", "P_NAME", "Name", P::General},
      {"ProvAddr", "P_ADDR", "Address", P::General},
      {"ProvAddr2", "P_ADDR2", "", P::General},
      {"ProvCity", "P_CITY", "City/St/Zip", P::General},
      {"ProvState", "P_STATE", "", P::General},
      {"ProvZIP", "P_ZIP", "", P::General},
      {"ProvSite", "P_SITE", "Site", P::General},
      {"ProvPhone", "P_PHONE", "Phone", P::General, true},
      {"ProvFAX", "P_FAX", "Fax", P::General, true},
      {"ProvTag", "P_TAG", "Tag", P::General},
      {"ProvID", "P_ID", "Provider ID/No.", P::General},
      {"ProvLOB", "P_ID_LOB", "LOB", P::General},
      {"ProvPayer", "P_ID_PAYER", "Payer ID", P::General, false, false, 5},
      {"ProvCountry", "P_COUNTRY", "Country", P::General},
      {"ProvFedTaxID", "P_FEDTAXID", "Tax ID/Type", P::General},
      {"ProvFedTaxType", "P_FEDTAXTP", "", P::General},
      {"ProvFedTaxSubID", "P_TAXSUBID", "Tax Sub ID", P::General},
      {"ProvLookupInd", "P_ASSIGNED", "Include In Lookups?", P::General},
      {"ProvContact", "P_CONTACT", "Contact", P::General},
      {"ProvTaxonomy", "P_TAXONMY", "Taxonomy/Type", P::General, false, false, 61},
      {"ProvTaxonomyType", "P_TAXONTP", "", P::General},
      {"ProvNPI", "P_NPI", "NPI", P::General},
      {"ProvRemarks", "P_REMARKS", "Remarks", P::General, false, true},
      {"ProvIDType", "P_IDTP", "Provider ID/No Type", P::Extended},
      {"ProvNameMatch", "P_PMMATCH", "Provider Name Match", P::Extended},
      {"ProvAcceptAssign", "P_ACPTASN", "Provider Accepts Assign", P::Extended},
      {"ProvSOF", "P_PROVSOF", "Provider SOF", P::Extended},
      {"ProvForceLegacy", "P_FORCLEG", "Force Legacy ID", P::Extended},
      {"ProvRequiresPOAReporting", "P_POAREQD", "Requires POA Reporting", P::Extended},
      {"ProvEmailAddress", "P_EMAIL", "E-Mail Address", P::Extended},
      {"PayToName", "P_PYNAME", "Name", P::PayTo},
  }, "Tax ID/Type", "Provider ID/No.");
  return controls;
}

// Names do not carry over between the two lists. P_ASSIGNED is the accept-assign field here but
// the include-in-lookups field in the other table, where ProvAcceptAssign is bound to P_ACPTASN. A
// control name must be looked up in the list of its own table.
const std::vector<ProviderControl>& ProviderControls1500() {
  static const std::vector<ProviderControl> controls = WithPayTo({
      {"ProvType", "P_TYPE", "", P::General},
      {"ProvOrgName", "P_GRPNAME", "Organization", P::General},
      {"ProvLastName", "P_LNAME", "Last/First/MI", P::General},
      {"ProvFirstName", "P_FNAME", "", P::General},
      {"ProvMI", "P_MI", "", P::General},
      {"ProvAddr", "P_ADDR", "Address", P::General},
      {"ProvAddr2", "P_ADDR2", "", P::General},
      {"ProvCity", "P_CITY", "City/St/Zip", P::General},
      {"ProvState", "P_STATE", "", P::General},
      {"ProvZIP", "P_ZIP", "", P::General},
      {"ProvPhone", "P_PHONE", "Phone", P::General, true},
      {"ProvFAX", "P_FAX", "Fax", P::General, true},
      {"ProvTag", "P_TAG", "Tag", P::General},
      {"ProvID", "P_ID", "Provider ID/No.", P::General},
      {"ProvLOB", "P_ID_LOB", "LOB", P::General},
      {"ProvPayer", "P_ID_PAYER", "Payer ID", P::General, false, false, 5},
      {"ProvTaxID", "P_FEDTAXID", "Tax ID/Type", P::General},
      {"ProvTaxIDType", "P_FEDTAXTP", "", P::General},
      {"ProvGroupNo", "P_GRPNUM", "Group Label", P::General, false, false, 62},
      {"ProvUPIN", "P_UPIN", "UPIN", P::General},
      {"ProvSpecialty", "P_SPECIALT", "Specialty", P::General, false, false, 63},
      {"ProvParticipating", "P_PARTICIP", "Participating?", P::General},
      {"ProvSignatureInd", "P_SIGIND", "Signature Ind/Date", P::General},
      {"ProvSignatureDate", "P_SIGDATE", "", P::General},
      {"ProvAcceptAssign", "P_ASSIGNED", "Accept Assign?", P::General},
      {"ProvRoleBilling", "P_ROLEBILL", "Billing", P::General},
      {"ProvRoleRendering", "P_ROLEREND", "Rendering", P::General},
      {"ProvTypeOrg", "P_TYPEORG", "Type Org", P::General},
      {"ProvTaxonomy", "P_TAXONMY", "Taxonomy", P::General, false, false, 61},
      {"ProvTaxonomyType", "P_TAXONTP", "", P::General},
      {"ProvContact", "P_CONTACT", "Contact", P::General},
      {"ProvNPI", "P_NPI", "NPI", P::General},
      {"ProvRemarks", "P_REMARKS", "Remarks", P::General, false, true},
      {"ProvCliaNo", "P_CLIANO", "CLIA No.", P::Extended},
      {"ProvMammNo", "P_MAMMNO", "Mammography No.", P::Extended},
      {"ProvHmoContract", "P_HMOCONT", "HMO Contract No.", P::Extended},
      {"ProvDental", "P_DENTAL", "Dental Provider?", P::Extended},
      {"ProvIDType", "P_IDTP", "Provider ID/No Type", P::Extended},
      {"ProvNameSuffix", "P_SUFFIX", "Provider Name Suffix", P::Extended},
      {"ProvCountry", "P_COUNTRY", "Provider Country", P::Extended},
      {"ProvNameMatch", "P_PMMATCH", "Provider Name Match", P::Extended},
      {"ProvForceLegacy", "P_FORCLEG", "Force Legacy ID", P::Extended},
      {"ProvEmailAddress", "P_EMAIL", "E-Mail Address", P::Extended},
      {"PayToOrgName", "P_PYORGNM", "Organization", P::PayTo},
      {"PayToLastName", "P_PYLNAME", "Last/First/MI", P::PayTo},
      {"PayToFirstName", "P_PYFNAME", "", P::PayTo},
      {"PayToMI", "P_PYMI", "", P::PayTo},
      {"PayToNameSuffix", "P_PYSUFX", "Name Suffix", P::PayTo},
  }, "Fed Tax ID/Type", "Prov. ID/No./Type");
  return controls;
}

// LOB, payer and remarks are left out. A copy that stays in the association would otherwise repeat
// the LOB and payer of its source, which CheckAssociationLobPayer refuses. ProvProvider is in no
// control list; the copy and paste methods treat it as the association number.
const std::vector<const char*>& CopiedProviderControlsUB92() {
  static const std::vector<const char*> names = WithGroupNames(
      {"ProvName", "ProvAddr", "ProvAddr2", "ProvCity", "ProvState", "ProvZIP", "ProvPhone", "ProvFAX", "ProvContact",
      "ProvNPI", "ProvFedTaxID", "ProvFedTaxType", "ProvFedTaxSubID", "ProvTaxonomy", "ProvTaxonomyType",
      "ProvCountry", "ProvSite", "ProvLookupInd", "ProvID", "ProvTag", "ProvProvider", "ProvIDType",
      "ProvAcceptAssign", "ProvSOF", "ProvNameMatch", "ProvForceLegacy", "ProvRequiresPOAReporting",
      "ProvEmailAddress"},
      ProviderControlsUB92());
  return names;
}

// Leaves out LOB, payer and remarks like the other list, but takes the provider type and the group
// label along.
const std::vector<const char*>& CopiedProviderControls1500() {
  static const std::vector<const char*> names = WithGroupNames(
      {"ProvType", "ProvOrgName", "ProvLastName", "ProvFirstName", "ProvMI", "ProvAddr", "ProvAddr2", "ProvCity",
      "ProvState", "ProvZIP", "ProvPhone", "ProvFAX", "ProvContact", "ProvGroupNo", "ProvNPI", "ProvTaxID",
      "ProvTaxIDType", "ProvUPIN", "ProvSpecialty", "ProvTypeOrg", "ProvTaxonomy", "ProvTaxonomyType",
      "ProvAcceptAssign", "ProvParticipating", "ProvSignatureInd", "ProvSignatureDate", "ProvRoleBilling",
      "ProvRoleRendering", "ProvID", "ProvTag", "ProvProvider", "ProvCliaNo", "ProvMammNo", "ProvHmoContract",
      "ProvDental", "ProvIDType", "ProvNameSuffix", "ProvCountry", "ProvNameMatch", "ProvForceLegacy",
      "ProvEmailAddress"},
      ProviderControls1500());
  return names;
}

// The frame receives this object and calls back into it, and the table and core are held by
// reference, so both must outlive the form. One frame field is made for each control, in list
// order.
ProviderFormCore::ProviderFormCore(dbaccess::TCBTable& table, core::Core& core, bool professional)
    : table_(table), core_(core), professional_(professional),
      frame_(std::make_unique<frame::UpdateFormCore>(*this, table, core)) {
  InhibitBluesTruncation = core.settings.InhibitBluesTruncation;
  IndivInGroupOrg = core.settings.Enable1500ProviderIndivInGroupOrg;
  // Counted across the pages and not restarted on each, so the order holds within a page as well.
  int tab = 0;
  for (const ProviderControl& c : Controls()) {
    frame::FrameField f;
    f.FieldName = c.Field;
    f.LinkedField = c.Field;
    f.ParentWeight = PageWeight(c.Page);
    f.TabOrder = tab++;
    f.Group = c.Page == P::Local ? 1 : 0;
    f.Phone = c.Phone;
    f.Memo = c.Memo;
    // The signature date is the one date among the fields. The pointer is tested first because a
    // string_view must not be made from null.
    f.Date = professional_ && c.Field && std::string_view(c.Field) == "P_SIGDATE";
    // The LOB has a lookup although its entry in the lists carries no lookup number.
    f.HasLookup = c.Lookup != 0 || f.FieldName == "P_ID_LOB";
    frame_->AddField(std::move(f));
  }
}

ProviderFormCore::~ProviderFormCore() = default;

const std::vector<ProviderControl>& ProviderFormCore::Controls() const {
  return professional_ ? ProviderControls1500() : ProviderControlsUB92();
}

// Gives the index of the frame field behind a control, or -1 for an unknown name or a control
// without a field. ProvProvider yields -1, which is why copy and paste handle it before they come
// here.
int ProviderFormCore::ControlField(const std::string& controlName) const {
  for (const ProviderControl& c : Controls())
    if (controlName == c.Name) return c.Field ? frame_->IndexOfField(c.Field) : -1;
  return -1;
}

std::string ProviderFormCore::Type() const { return Trim(frame_->Text("P_TYPE")); }

// Takes the row's state as the baseline for later comparisons. Without a valid record the numbers
// fall back to values that match no row: -1 for the record and association, 0 for the group
// reference.
void ProviderFormCore::Scattered() {
  const bool valid = table_.IsOpen() && table_.ValidRecord();
  ScatteredLOB = Trim(frame_->Text("P_ID_LOB"));
  ScatteredPayer = Trim(frame_->Text("P_ID_PAYER"));
  const std::int32_t seq = valid ? table_.FieldAsInteger("P_PROVSEQ") : 0;
  // A stored 0 or negative number counts as no association and becomes -1, so the tests for
  // "greater than zero" elsewhere hold.
  ProvProvider = seq > 0 ? seq : -1;
  ScatteredProvSeq = ProvProvider;
  RecSeq = valid ? table_.FieldAsInteger("P_RECSEQ") : -1;
  if (professional_) {
    ScatteredGroupNo = Trim(frame_->Text("P_GRPNUM"));
    ScatteredGroupRef = valid ? table_.FieldAsInteger("P_GROUPREF") : 0;
  }
  // Until the window has been activated the associations are not searched here.
  if (frame_->FirstActivated) RefreshProviderAssociations();
}

// Draws a number in two steps: the counter is first brought into line with the data, then the next
// value is taken. If either step fails, the error has been logged and shown and the result is -1,
// so callers stop without a second message. An ID of 0 counts as a failure too.
std::int32_t ProviderFormCore::NextNumber(int counter, const char* synchroniseError, const char* allocateError) {
  bool busy = false;
  std::string error;
  common::SynchronizeSystemID(table_.EngineHandle(), core_.folders.DataDir, counter, busy, error);
  if (!error.empty()) {
    core::LogAndShowDatabaseError(core_, platform::currentInteraction(), synchroniseError);
    return -1;
  }
  const int id = core::GetNextIDLogged(core_, table_.EngineHandle(), core_.folders.DataDir, counter,
                                       professional_ ? "TfrmProvUpdate1500" : "TfrmProvUpdateUB92");
  if (id <= 0) {
    core::LogAndShowDatabaseError(core_, platform::currentInteraction(), allocateError);
    return -1;
  }
  return id;
}

bool ProviderFormCore::LoadProvider(std::int32_t recNo) {
  if (recNo > 0) {
    // Tells CheckAssociationLobPayer that this is a stored row, which it leaves alone as long as
    // LOB, payer and association are unchanged.
    frame_->RecordExists = true;
    return frame_->OpenRow(recNo);
  }
  return LoadNew();
}

bool ProviderFormCore::LoadNew() {
  // A source row shown before the start is given back first.
  table_.Unlock();
  const std::int32_t id = NextNumber(professional_ ? kRecSeq1500 : kRecSeqUB92,
                                     "Unable to check next available Provider ID.",
                                     "Unable to generate a unique Provider ID.");
  // Without a number the add ends here: no other provider is opened in its place.
  if (id <= 0) return false;
  const bool prof = professional_;
  // The number is drawn before the append, so no row is added without one. The function fills the
  // new record with its starting values, and the result is the record number, with 0 or less for
  // failure.
  const std::int32_t recNo = frame_->AppendRow(0, [id, prof](dbaccess::TCBTable& t) {
    t.ReplaceInteger("P_RECSEQ", id);
    if (prof) {
      // No group yet; Gather finds or allocates the reference at the save.
      t.ReplaceInteger("P_GROUPREF", 0);
      // A new provider starts as type I, renders and does not bill, the same roles that
      // ApplyProviderTypeDefaults gives this type.
      t.ReplaceString("P_TYPE", "I");
      t.ReplaceString("P_ROLEBILL", "N");
      t.ReplaceString("P_ROLEREND", "Y");
    } else {
      t.ReplaceString("P_ASSIGNED", "Y");
    }
  });
  return recNo > 0;
}

// Returns control names with their texts in the order of the copy list. Call it before LoadNew,
// which puts the new row's texts in place of the source's. A name without a field gives an empty
// text.
std::vector<std::pair<std::string, std::string>> ProviderFormCore::CopyProviderControls() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* name : professional_ ? CopiedProviderControls1500() : CopiedProviderControlsUB92()) {
    const std::string n = name;
    if (n == "ProvProvider") {
      out.emplace_back(n, std::to_string(ProvProvider));
      continue;
    }
    const int i = ControlField(n);
    out.emplace_back(n, i < 0 ? "" : frame_->Fields[static_cast<std::size_t>(i)].Text);
  }
  return out;
}

// Sets the texts in the frame but not the table fields; StoreAllBoundControls must follow to bring
// the record into line. The association number travels as text, so -1 comes back as -1.
void ProviderFormCore::PasteProviderControls(const std::vector<std::pair<std::string, std::string>>& texts) {
  for (const auto& [name, text] : texts) {
    if (name == "ProvProvider") {
      ProvProvider = std::atoi(text.c_str());
      continue;
    }
    const int i = ControlField(name);
    if (i >= 0) frame_->Fields[static_cast<std::size_t>(i)].Text = text;
  }
}

void ProviderFormCore::StoreAllBoundControls() {
  for (std::size_t i = 0; i < frame_->Fields.size(); ++i) frame_->StoreField(static_cast<int>(i));
}

// True means that the window can go on, which includes Cancel: it stays on the stored row it was
// opened on. False means that no new row could be made.
bool ProviderFormCore::StartNewProvider(NewProviderChoice choice) {
  switch (choice) {
    case NewProviderChoice::Cancel:
      CopyPrompt = false;
      OpenedOnStoredRow = true;
      return true;
    case NewProviderChoice::Blank:
      if (!LoadNew()) return false;
      RefreshProviderAssociations();
      return true;
    case NewProviderChoice::Copy:
    case NewProviderChoice::CopyAndAssociate: {
      // Taken while the source row is still loaded.
      const auto texts = CopyProviderControls();
      if (!LoadNew()) return false;
      {
        // Marks the changes in this block as a load and not as typing. TextsChanged is called
        // after it ends, so the window is told once, with the finished texts.
        frame::UpdateFormCore::Loading loading(*frame_);
        PasteProviderControls(texts);
        StoreAllBoundControls();
        // A plain copy leaves the association, and Gather gives it a number of its own.
        // CopyAndAssociate keeps the number that was just pasted.
        if (choice == NewProviderChoice::Copy) ProvProvider = -1;
        // Makes the association count as unchanged, so GroupRowsCheck does not take the copy for a
        // move to another association.
        ScatteredProvSeq = ProvProvider;
      }
      if (frame_->TextsChanged) frame_->TextsChanged();
      RefreshProviderAssociations();
      return true;
    }
  }
  return false;
}

// Lists the other rows that share this provider's association number. The list is emptied first,
// so a provider without an association ends with none. The row being edited is told by its record
// sequence and left out.
void ProviderFormCore::RefreshProviderAssociations() {
  Associations.clear();
  if (ProvProvider <= 0) return;
  Lookup lookup(professional_);
  dbaccess::TCBTable& t = lookup.t;
  const std::string key = std::to_string(ProvProvider);
  t.SetTag("P_PROVSEQ");
  t.SetScope(key, key);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (!t.ValidRecord() || t.FieldAsInteger("P_RECSEQ") == RecSeq) continue;
    ProviderAssociation a;
    a.LOB = t.FieldAsString("P_ID_LOB");
    a.ID = t.FieldAsString("P_ID");
    // The professional table has the sort name here, as Gather builds it from organization or
    // person.
    a.Name = t.FieldAsString(professional_ ? "P_G_LNAME" : "P_NAME");
    if (professional_) {
      a.Type = t.FieldAsString("P_TYPE");
      a.FirstName = t.FieldAsString("P_FNAME");
      a.MI = t.FieldAsString("P_MI");
    }
    a.RecNo = t.RecNo();
    Associations.push_back(std::move(a));
  }
  // Stable, so rows of the same name stay in the order in which the table gave them.
  std::stable_sort(Associations.begin(), Associations.end(),
                   [](const ProviderAssociation& a, const ProviderAssociation& b) { return a.Name < b.Name; });
}

// The number passed in means different things. For the UB92 table it is the association number
// itself; for the professional table it is the record sequence of a row, which must be fetched to
// learn its association and group. If that row isn't found, nothing changes.
void ProviderFormCore::SelectAssociation(std::int32_t picked) {
  if (picked <= 0) return;
  if (!professional_) {
    ProvProvider = picked;
  } else {
    TProvider1500RetrievalOptions options;
    options.RecSeq = picked;
    TProvider1500Selection row;
    if (!RetrieveProvider1500(options, row) || !row.Found) return;
    ProvProvider = row.ProvSeq;
    const int label = Field("P_GRPNUM");
    // The group label comes along with the association, because GroupRowsCheck refuses a group
    // whose label differs from the rows of its new association. Both the text and the table field
    // are set, so that they agree.
    frame_->SetText("P_GRPNUM", row.GroupNumber);
    edits::ControlValue v;
    v.text = row.GroupNumber;
    edits::StoreControlValueToField(table_.DataHandle(), &v, frame_->Fields[static_cast<std::size_t>(label)].FieldName);
  }
  RefreshProviderAssociations();
  frame_->EnterEditMode();
}

// The provider leaves its association at once on the screen; the number of its own comes from
// Gather at the next save.
void ProviderFormCore::ClearAssociation() {
  ProvProvider = -1;
  RefreshProviderAssociations();
  frame_->EnterEditMode();
}

void ProviderFormCore::LobExit() {
  const std::string lob = frame_->Text("P_ID_LOB");
  const std::string cut = TruncateBluesLob(lob, professional_ ? "BS" : "BC", InhibitBluesTruncation);
  // The text is set only if the cut changed more than outer blanks, so leaving the edit does not
  // touch an unchanged LOB.
  if (cut != Trim(lob)) frame_->SetText("P_ID_LOB", cut);
}

// Within an association a pair of LOB and payer may occur once. Blank values are compared like
// others, so two associated rows with neither clash as well.
std::string ProviderFormCore::CheckAssociationLobPayer() {
  const std::string lob = Trim(frame_->Text("P_ID_LOB")), payer = Trim(frame_->Text("P_ID_PAYER"));
  // A stored row with the same LOB, payer and association is not checked again, so a pair that
  // already clashes does not stop a change to, say, the phone.
  if (frame_->RecordExists && lob == ScatteredLOB && payer == ScatteredPayer && ProvProvider == ScatteredProvSeq)
    return "";
  // A row without an association gets a number of its own at the save.
  if (ProvProvider <= 0) return "";
  Lookup lookup(professional_);
  dbaccess::TCBTable& t = lookup.t;
  t.SetTag("P_PROVSEQ");
  t.GoTop();
  if (!t.Seek(std::to_string(ProvProvider))) return "";
  // The tag keeps rows of one association together, so the walk from the first match can end at
  // the first other number. The row being edited is skipped by its record number, since it would
  // clash with itself.
  for (; !t.Eof() && t.ValidRecord() && t.FieldAsInteger("P_PROVSEQ") == ProvProvider; t.Skip(1)) {
    if (t.RecNo() == frame_->RecNo()) continue;
    if (Trim(t.FieldAsString("P_ID_LOB")) == lob && Trim(t.FieldAsString("P_ID_PAYER")) == payer)
      return "LOB/PayerID Combination Exists In Association";
  }
  return "";
}

// Returns the number of findings, 0 or 1. Today's date passes, and either limit can be switched
// off in the settings.
int ProviderFormCore::CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  if (!professional_ || field.FieldName != "P_SIGDATE") return 0;
  // The date checks of the form's only date; they are not fatal. A text that
  // is no date is the frame's (fatal) finding.
  const platform::delphi::TDateTime date = dbaccess::DateFromDisplay(field.Text);
  // Zero stands for an empty or unreadable date.
  if (date == 0) return 0;
  // Turns a date into one number that compares in calendar order: March 5, 2024 gives 20240305.
  const auto ymdOf = [](platform::delphi::TDateTime d) {
    const platform::delphi::DateParts p = platform::delphi::DecodeDate(d);
    return static_cast<long>(p.year) * 10000 + p.month * 100 + p.day;
  };
  const long ymd = ymdOf(date);
  const long today = ymdOf(platform::delphi::Date());
  fatal.clear();
  if (ymd > today && !core_.settings.SkipDateVersusTodayCheck) {
    messages = "Future Dates Not Allowed";
    return 1;
  }
  // July 4, 1776 is the one date before 1880 that passes.
  if (ymd < 18800101 && ymd != 17760704 && !core_.settings.SkipAncientDateCheck) {
    messages = "Dates Prior To 1/1/1880 Not Allowed";
    return 1;
  }
  return 0;
}

// Called with one field at a time, while the rules concern several fields together. They are
// therefore hung on one field, P_ID_LOB, and for the professional table also on P_GRPNUM, so that
// a broken rule is reported once. Unlike in CheckField the finding is marked fatal.
int ProviderFormCore::CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  std::string m;
  if (professional_)
    m = CheckProvider1500Record(field);
  else if (field.FieldName == "P_ID_LOB")
    m = CheckAssociationLobPayer();
  if (m.empty()) return 0;
  messages = m;
  fatal = "|0|";
  return 1;
}

// Tests a label against the group rows that carry it. An individual needs at least one such row. A
// group may share its label only with rows of its own association; a group row elsewhere with the
// same label is a duplicate.
std::string ProviderFormCore::GroupRowsCheck(const std::string& label, const std::string& type) {
  Lookup lookup(true);
  dbaccess::TCBTable& t = lookup.t;
  GroupScope(t, label, 'G');
  if (type == "I") return t.Eof() || !t.ValidRecord() ? "Invalid Provider Group Number" : "";
  for (; !t.Eof(); t.Skip(1)) {
    if (!t.ValidRecord() || t.FieldAsInteger("P_RECSEQ") == RecSeq) continue;
    if (t.FieldAsInteger("P_PROVSEQ") != ProvProvider) return "Duplicate Provider Group Label";
  }
  // When a group moves to another association, the rows there must have its label already. A group
  // CARDIO that joins rows labelled HEART is refused.
  if (ProvProvider != ScatteredProvSeq && ProvProvider > 0) {
    // The scope was set for the group tag. It must go before the order changes, or its label keys
    // would be applied to association numbers.
    t.ClearScope();
    t.SetTag("P_PROVSEQ");
    t.GoTop();
    if (t.Seek(std::to_string(ProvProvider)))
      for (; !t.Eof() && t.ValidRecord() && t.FieldAsInteger("P_PROVSEQ") == ProvProvider; t.Skip(1))
        if (Trim(t.FieldAsString("P_GRPNUM")) != label)
          return "Concurrent Change to Both Provider Group And Association Is Not Allowed";
  }
  return "";
}

std::string ProviderFormCore::CheckProvider1500Record(const frame::FrameField& field) {
  const std::string type = Type();
  const std::string label = Trim(frame_->Text("P_GRPNUM"));
  if (field.FieldName == "P_ID_LOB") {
    std::string m = CheckAssociationLobPayer();
    if (!m.empty()) return m;
    const std::string lob = Trim(field.Text), payer = Trim(frame_->Text("P_ID_PAYER"));
    if (lob.empty() || type != "I" || label.empty()) return "";
    Lookup lookup(true);
    dbaccess::TCBTable& t = lookup.t;
    // An individual may use a LOB and payer only if a row of the group has the same pair. If the
    // group has LOB X with payer 1, a member with X and payer 1 passes, but one with X and payer 2
    // is refused. An empty LOB or label was let through above.
    for (GroupScope(t, label, 'G'); !t.Eof(); t.Skip(1))
      if (t.ValidRecord() && Trim(t.FieldAsString("P_ID_LOB")) == lob && Trim(t.FieldAsString("P_ID_PAYER")) == payer)
        return "";
    return "Provider Group Does Not Allow This LOB/Payer";
  }
  if (field.FieldName != "P_GRPNUM" || (type != "G" && type != "I")) return "";
  if (label.empty()) return "Provider Group Label Is Required";
  if (label.find_first_of("'\"") != std::string::npos)
    return "Provider Group Label Must Not Contain Single or Double Quotes";
  return GroupRowsCheck(label, type);
}

// Finds the number that ties the rows of one group label together. A changed label takes the
// reference of a group row with that label. An unchanged one keeps the stored reference or,
// lacking that, takes it from an individual with the label. If nothing is found, a new number is
// drawn. The result is 0 for an empty label and -1 if no number could be had.
std::int32_t ProviderFormCore::GetGroupReference(const std::string& text) {
  const std::string label = Trim(text);
  if (label.empty()) return 0;
  // Passes over the row being edited and rows without a reference, so a hit is a number that
  // another provider already uses.
  const auto search = [&](char type) -> std::int32_t {
    Lookup lookup(true);
    dbaccess::TCBTable& t = lookup.t;
    for (GroupScope(t, label, type); !t.Eof(); t.Skip(1))
      if (t.ValidRecord() && t.FieldAsInteger("P_RECSEQ") != RecSeq && t.FieldAsInteger("P_GROUPREF") > 0)
        return t.FieldAsInteger("P_GROUPREF");
    return 0;
  };
  std::int32_t ref = 0;
  if (label != ScatteredGroupNo) {
    ref = search('G');
  } else {
    ref = ScatteredGroupRef > 0 ? ScatteredGroupRef : search('I');
  }
  if (ref > 0) return ref;
  return NextNumber(kGroupRef1500, "Unable to check next available Provider group reference.",
                    "Unable to generate a unique Provider group reference.");
}

// Fills in what the edits do not show: record sequence, association, group reference and sort
// name. An exception here gives up the save before the row is written.
void ProviderFormCore::Gather(dbaccess::TCBTable& table) {
  table.ReplaceInteger("P_RECSEQ", RecSeq);
  // Numbers are had before the row is written: a row never stores -1, which
  // would tie it to every other row that failed.
  if (ProvProvider <= 0) {
    const std::int32_t n = NextNumber(professional_ ? kAssoc1500 : kAssocUB92,
                                      "Unable to check next available Provider association number. The provider "
                                      "has not been saved.",
                                      "Unable to generate a unique Provider association number. The provider has "
                                      "not been saved.");
    // NextNumber has already shown the error, and this exception type says so.
    if (n <= 0) throw frame::ReportedWriteRefusal("The provider association number could not be allocated.");
    // Kept in the form, so if the group reference fails below, the next attempt uses this number
    // again and draws no other.
    ProvProvider = n;
  }
  table.ReplaceInteger("P_PROVSEQ", ProvProvider);
  if (professional_) {
    const std::int32_t ref = GetGroupReference(frame_->Text("P_GRPNUM"));
    // Zero is valid, being the reference of a provider without a group label; only a negative
    // number is a failure.
    if (ref < 0) throw frame::ReportedWriteRefusal("The provider group reference could not be allocated.");
    table.ReplaceInteger("P_GROUPREF", ref);
    table.ReplaceString("P_G_LNAME", ProviderSortName(Type(), frame_->Text("P_GRPNAME"), frame_->Text("P_LNAME"),
                                                      frame_->Text("P_FNAME"), frame_->Text("P_MI")));
  }
  // The add date was stamped when the new row was appended; the frame stamps
  // the change date at every save, the first one included.
}

// The saved values become the new baseline. Without this a second save in the same window would be
// compared with the row as it was first loaded.
void ProviderFormCore::AfterWrite() {
  ScatteredLOB = Trim(frame_->Text("P_ID_LOB"));
  ScatteredPayer = Trim(frame_->Text("P_ID_PAYER"));
  ScatteredProvSeq = ProvProvider;
  if (professional_) {
    ScatteredGroupNo = Trim(frame_->Text("P_GRPNUM"));
    // Read from the table because no edit holds it; Gather put it there.
    ScatteredGroupRef = table_.FieldAsInteger("P_GROUPREF");
  }
  RefreshProviderAssociations();
}

// Applies a newly chosen type: the texts are collected, the defaults worked out on the copy, and
// the results put back into both the frame and the table fields.
void ProviderFormCore::ProviderTypeSelection(const std::string& type) {
  // Setting the type edit during a load also leads here, and must not overwrite the stored names
  // and roles with defaults.
  if (frame_->LoadCounter > 0) return;
  // The values go in by position and are all strings, so the order must be that of the struct; two
  // swapped entries would still compile.
  ProviderTypeFields f{type,
                       frame_->Text("P_GRPNAME"),
                       frame_->Text("P_LNAME"),
                       frame_->Text("P_FNAME"),
                       frame_->Text("P_MI"),
                       frame_->Text("P_ROLEBILL"),
                       frame_->Text("P_ROLEREND"),
                       frame_->Text("P_GRPNUM"),
                       frame_->Text("P_TAXONTP")};
  ApplyProviderTypeDefaults(type, IndivInGroupOrg, f);
  // These point into f, which must have its defaults by now and must outlive the loop below.
  const std::pair<const char*, const std::string*> set[] = {
      {"P_GRPNAME", &f.Organization}, {"P_LNAME", &f.LastName},    {"P_FNAME", &f.FirstName},
      {"P_MI", &f.MI},                {"P_TYPE", &f.Type},         {"P_ROLEBILL", &f.RoleBill},
      {"P_ROLEREND", &f.RoleRender},  {"P_GRPNUM", &f.GroupNo},    {"P_TAXONTP", &f.TaxonomyType}};
  {
    frame::UpdateFormCore::Loading loading(*frame_);
    for (const auto& [field, value] : set) {
      frame_->Fields[static_cast<std::size_t>(Field(field))].Text = *value;
      edits::ControlValue v;
      v.text = *value;
      edits::StoreControlValueToField(table_.DataHandle(), &v, field);
    }
  }
  if (frame_->TextsChanged) frame_->TextsChanged();
  frame_->EnterEditMode();
}

// Builds the name by which providers are listed. DOE, JOHN and Q give "DOE, JOHN Q"; without a
// first name it is "DOE Q". A group, or a provider without a last name, goes by its organization.
std::string ProviderSortName(const std::string& type, const std::string& organization, const std::string& last,
                             const std::string& first, const std::string& mi) {
  if (Trim(type) == "G") return Trim(organization);
  const std::string l = Trim(last), f = Trim(first), m = Trim(mi);
  if (l.empty()) return Trim(organization);
  std::string out = l;
  if (!f.empty()) out += ", " + f;
  if (!m.empty()) out += " " + m;
  return out;
}

// The group label is cleared for every type, since one entered for the former type need not fit
// the new one. The taxonomy type is cleared for G and I, where ProviderTypeControls hides its edit
// and an old value would remain unseen.
void ApplyProviderTypeDefaults(const std::string& type, bool indivInGroupOrg, ProviderTypeFields& f) {
  f.Type = type;
  f.GroupNo.clear();
  if (type == "G") {
    f.LastName.clear();
    f.FirstName.clear();
    f.MI.clear();
    f.RoleBill = "Y";
    f.RoleRender = "N";
    f.TaxonomyType.clear();
  } else if (type == "I") {
    f.RoleBill = "N";
    f.RoleRender = "Y";
    // Individuals keep an organization only if the setting allows it; ProviderTypeControls
    // disables the edit by the same rule.
    if (!indivInGroupOrg) f.Organization.clear();
    f.TaxonomyType.clear();
  } else {
    // Other types bill and do not render, and keep their names, organization and taxonomy type.
    f.RoleBill = "Y";
    f.RoleRender = "N";
  }
}

// Says which types may still be chosen. A new row without associations is free. With associations,
// or once stored as a group, the type is fixed. A stored row of another type may still change, but
// not into a group.
ProviderTypeChoice LockProviderTypeChoice(bool storedRow, bool hasAssociations, const std::string& type) {
  ProviderTypeChoice c;
  if (!storedRow && !hasAssociations) return c;
  if (hasAssociations || Trim(type) == "G") return {false, false, false};
  c.Group = false;
  return c;
}

// Gives captions and enabled states for a type, to match ApplyProviderTypeDefaults: edits disabled
// here are those emptied there, such as a group's personal names.
ProviderTypeControlState ProviderTypeControls(const std::string& type, bool indivInGroupOrg) {
  ProviderTypeControlState s;
  const std::string t = Trim(type);
  if (t == "G") {
    s.OrganizationCaption = "Group Name";
    s.ProviderIDCaption = "Group ID/No.";
    s.ProviderIDTypeCaption = "Group ID/No Type";
    s.PayToProviderIDCaption = "Group ID/No./Type";
    s.NamesEnabled = false;
    s.RenderingEnabled = false;
  } else {
    s.OrganizationCaption = "Organization";
    s.ProviderIDCaption = "Provider ID/No.";
    s.ProviderIDTypeCaption = "Provider ID/No Type";
    s.PayToProviderIDCaption = "Prov. ID/No./Type";
    s.OrganizationEnabled = t != "I" || indivInGroupOrg;
  }
  // A provider that is neither group nor individual has no group label but shows a taxonomy type.
  const bool solo = t != "G" && t != "I";
  s.TaxonomyCaption = solo ? "Taxonomy/Type" : "Taxonomy";
  s.TaxonomyTypeVisible = solo;
  s.GroupNoEnabled = !solo;
  return s;
}

// Cuts a LOB of exactly three characters to its two-letter prefix: with prefix BC, BC1 becomes BC,
// while BC12 and bc1 stay as they are. If the cut is inhibited, the LOB is still trimmed.
std::string TruncateBluesLob(const std::string& lob, const char* prefix, bool inhibit) {
  const std::string t = Trim(lob);
  if (!inhibit && t.size() == 3 && t.compare(0, 2, prefix) == 0) return prefix;
  return t;
}

}  // namespace reference::parties::providers
