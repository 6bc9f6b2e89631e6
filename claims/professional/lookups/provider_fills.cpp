/*
 * Fills the billing provider, its PIN and the physician and facility fields of the professional
 * claim, from a keyed ID or from a record picked in a dialog. A Change handler marks an ID as
 * differing from the remembered one, and the Exit handler then retrieves the provider, shows and
 * stores its fields and remembers the result in the shared entry state. A pick reaches the same
 * Exit path through RememberPicked, which has to run before it. Fills run inside a LoadScope,
 * during which the Change handlers here leave the remembered provider and PIN alone. Role and
 * facility fills write names or addresses and hand a fresh set of ID rows to the role callbacks.
 */
#include "claims/professional/lookups/provider_fills.h"

#include <cstdio>

#include "claims/professional/lines/line_item_handlers.h"
#include "common/npi_check.h"
#include "core/forms/form_helpers.h"
#include "platform/delphi/date_time.h"

namespace claims::professional::lookups {

using lines::ReadNumber;
using lines::TProvider1500RetrievalOptions;
using lines::Trim;

namespace {

std::string Cut(const std::string& text, std::size_t width) { return text.substr(0, width); }

// Any type but E or S gives an empty qualifier. The row builders test only the ID, so a tax ID of
// another type still gets a row, with a blank type.
std::string TaxIdType(const std::string& type) {
  if (type == "E") return "24";
  if (type == "S") return "34";
  return {};
}

// The role type after the "," of a LinkedField ("NM_LNAME,REFC" -> "REFC").
std::string RoleType(std::string_view linked) {
  // The last comma counts, so "A,B,C" gives "C". Without a comma the result is empty, and the
  // physician fill then writes no role.
  const auto comma = linked.rfind(',');
  return comma == std::string_view::npos ? std::string() : Trim(linked.substr(comma + 1));
}

// Serves both to blank the fields after a failed lookup and to store them after any lookup, so a
// control added to the fill belongs here too. BillProviderID is left out, which keeps an ID that
// found nothing on the form.
constexpr const char* kProviderControls[] = {
    "BillProviderRecSeq", "BillProviderType", "BillProviderPayerID", "BillProviderGroupNum", "BillProviderNPI",
    "PhysPinNo",          "PinProvRecSeq",    "PinProvType",         "PhysGrpNo",            "FedTaxID",
    "FedTaxIDType",       "AcceptAssign",     "DentalInd",           "ProviderSOF",          "ProviderSigDate"};

}  // namespace

// The NPI field wins when it passes the check. Otherwise the provider ID stands in if its type is
// XX, and that ID is not checked here. Neither gives an empty string.
std::string BillingProviderNpi(const TProvider1500Selection& p) {
  if (common::IsValidNPI(Trim(p.NPI))) return Trim(p.NPI);
  if (Trim(p.IDType) == "XX") return Trim(p.ProviderID);
  return {};
}

// Rows come out in a fixed order: NPI, UPIN, tax ID, taxonomy. A blank ID adds no row, so a
// physician with only an NPI and a tax ID of type E yields two rows, XX and 24.
std::vector<RefIdValue> WritePhysicianIdRows(const TUPINSelection& ph, bool taxonomy) {
  std::vector<RefIdValue> rows;
  auto add = [&](const std::string& id, std::string type) {
    if (!Trim(id).empty()) rows.push_back({Trim(id), std::move(type)});
  };
  add(ph.NPI, "XX");
  add(ph.UPIN, Trim(ph.IDType));
  add(ph.TaxID, TaxIdType(Trim(ph.TaxType)));
  if (taxonomy) add(ph.Taxonomy, "PXC");
  return rows;
}

std::vector<RefIdValue> WriteFacilityIdRows(const TFacilitySelection& f) {
  std::vector<RefIdValue> rows;
  auto add = [&](const std::string& id, std::string type) {
    if (!Trim(id).empty()) rows.push_back({Trim(id), std::move(type)});
  };
  add(f.NPI, "XX");
  add(f.ID, Trim(f.IDType));
  add(f.TaxID, TaxIdType(Trim(f.TaxIDType)));
  return rows;
}

// Clears Found because BillProviderIDExit skips its lookup while it is set, and a successful
// lookup leaves it set.
void ProviderFills::BillProviderIDEnter() { p_.state.billProviderPick.Found = false; }

void ProviderFills::BillProviderIDChange() {
  if (!p_.form.loading()) {
    lines::RememberedProvider& last = p_.state.lastBillProvider;
    p_.state.billProviderChanged = p_.text("BillProviderID") != last.id;
    // The remembered record number, type and payer belong to the old ID. If they stayed, the
    // retrieval on exit would send them along with the newly keyed one.
    if (p_.state.billProviderChanged) {
      last.recSeq = 0;
      last.type.clear();
      last.payerId.clear();
      last.npi.clear();
    }
  }
  if (p_.controlChanged) p_.controlChanged("BillProviderID");
}

// Prepares the state so that BillProviderIDExit retrieves exactly this record: its sequence, type
// and payer become retrieval options. Found is cleared and the changed mark set because Exit does
// its work only in that combination.
void ProviderFills::RememberPicked(const TProvider1500Selection& provider) {
  lines::EntryState& s = p_.state;
  s.billProviderPick = provider;
  s.lastBillProvider.recSeq = provider.RecSeq;
  s.lastBillProvider.type = Trim(provider.ProviderType);
  s.lastBillProvider.payerId = Trim(provider.PayerID);
  s.lastBillProvider.npi = BillingProviderNpi(provider);
  s.billProviderPick.Found = false;
  s.billProviderChanged = true;
}

void ProviderFills::BillProviderIDExit() {
  lines::EntryState& s = p_.state;
  const std::string keyed = p_.text("BillProviderID");
  // Runs only for a changed ID that has not been resolved yet. Tabbing through an untouched field
  // goes straight to the closing steps below.
  if (!s.billProviderPick.Found && s.billProviderChanged) {
    framework::LoadScope loading(p_.form.load());
    const std::string id = keyed;
    const std::string lob = p_.Lob();
    // A reference into the shared state, so the retrieval sets Found there directly, and it
    // outlasts this call.
    TProvider1500Selection& provider = s.billProviderPick;
    bool ok = false;
    if (!id.empty()) {
      TProvider1500RetrievalOptions o;
      o.RecSeq = s.lastBillProvider.recSeq;
      o.LOB = lob;
      o.ProviderType = s.lastBillProvider.type;
      o.ProviderID = id;
      o.PayerID = s.lastBillProvider.payerId;
      const bool any = p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, provider);
      // A retrieval that returns true without Found is treated as ambiguous. The early return
      // leaves billProviderChanged set and skips the stores, so a later exit tries again. With the
      // setting off, or when leaving to the bottom, the ID counts as not found and the fields are
      // blanked.
      if (any && !provider.Found && p_.settings.EnableNonUniqueForcedLookup && !p_.LeavingToBottom()) {
        p_.ForceLookup("BillProviderID");
        return;
      }
      ok = any && provider.Found;
    }
    auto fillFrom = [&](const TProvider1500Selection& b) {
      p_.show("BillProviderRecSeq", std::to_string(b.RecSeq));
      p_.show("BillProviderType", Trim(b.ProviderType));
      p_.show("BillProviderPayerID", Trim(b.PayerID));
      p_.show("BillProviderGroupNum", Trim(b.GroupNumber));
      p_.show("BillProviderNPI", BillingProviderNpi(b));
      p_.show("FedTaxID", Trim(b.FedTaxID));
      p_.show("FedTaxIDType", Trim(b.FedTaxIDType));
      p_.show("AcceptAssign", Trim(b.Assigned));
      p_.show("DentalInd", Trim(b.Dental));
      p_.show("ProviderSOF", Trim(b.SignatureIndicator));
      p_.show("ProviderSigDate", lines::DayToView(b.SignatureDate));
    };
    if (ok) {
      const std::string type = Trim(provider.ProviderType);
      // A group bills under its own ID and has no individual PIN, so the PIN fields are emptied
      // and the group's ID goes to PhysGrpNo.
      if (type == "G") {
        fillFrom(provider);
        p_.show("PhysPinNo", "");
        p_.show("PinProvRecSeq", "0");
        p_.show("PinProvType", "");
        p_.show("PhysGrpNo", Trim(provider.ProviderID));
      } else if (type == "S") {
        // A solo provider is both biller and PIN holder: the same record fills both sets, and
        // PhysGrpNo stays empty.
        fillFrom(provider);
        p_.show("PhysPinNo", Trim(provider.ProviderID));
        p_.show("PinProvRecSeq", std::to_string(provider.RecSeq));
        p_.show("PinProvType", "S");
        p_.show("PhysGrpNo", "");
        SoloOnLines(provider);
      } else {
        // Any other type is taken as a member of a group. The group is sought by the member's
        // payer and group number; if found, it becomes the billing provider and the keyed provider
        // moves to the PIN fields as type I. Without a group the lookup counts as failed.
        TProvider1500RetrievalOptions o;
        o.LOB = lob;
        o.ProviderType = "G";
        o.PayerID = Trim(provider.PayerID);
        o.MatchPayer = true;
        o.GroupNumber = Trim(provider.GroupNumber);
        TProvider1500Selection group;
        if (p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, group) && group.Found) {
          p_.show("BillProviderID", Trim(group.ProviderID));
          fillFrom(group);
          p_.show("PhysPinNo", Trim(provider.ProviderID));
          p_.show("PinProvRecSeq", std::to_string(provider.RecSeq));
          p_.show("PinProvType", "I");
          p_.show("PhysGrpNo", Trim(group.ProviderID));
        } else {
          ok = false;
        }
      }
    }
    // Also reached for an empty ID, so clearing the field clears everything derived from it. The
    // two record numbers are put back to "0" after the blanking loop, so this order matters.
    if (!ok) {
      for (const char* c : kProviderControls) p_.show(c, "");
      p_.show("BillProviderRecSeq", "0");
      p_.show("PinProvRecSeq", "0");
    }
    // Store receives only the control's name, so the values have to be on the form before this
    // loop.
    for (const char* c : kProviderControls) p_.Store(c, false);
    s.billProviderChanged = false;
    // Read back from the form rather than from the record, since an individual's ID may have been
    // replaced by its group's. The next change is compared with what is now shown.
    s.lastBillProvider = {p_.text("BillProviderID"), p_.text("BillProviderType"), p_.text("BillProviderPayerID"),
                          p_.text("BillProviderGroupNum"), p_.text("BillProviderNPI"),
                          static_cast<std::int32_t>(ReadNumber(p_.text("BillProviderRecSeq")))};
    // The fill has just settled the PIN as well. Resetting its mark and memory keeps PhysPinNoExit
    // from looking it up again.
    s.pinChanged = false;
    s.lastPin = {p_.text("PhysPinNo"), p_.text("PinProvType"),
                 static_cast<std::int32_t>(ReadNumber(p_.text("PinProvRecSeq")))};
  }
  if (p_.updateProviderPinFields) p_.updateProviderPinFields();
  // An individual keyed becomes its group's ID.
  p_.Exit("BillProviderID", p_.text("BillProviderID") != keyed);
}

// Gives the solo provider's record number to service lines that already name this provider as
// rendering but carry no number yet.
void ProviderFills::SoloOnLines(const TProvider1500Selection& solo) {
  document::ProfessionalDocument& doc = p_.doc;
  const std::string id = Trim(solo.ProviderID);
  const std::string seq = std::to_string(solo.RecSeq);
  const int before = doc.currentLine;
  bool changed = false;
  for (std::size_t i = 0; i < doc.copy.lines.size(); ++i) {
    document::LineRecord& line = doc.copy.lines[i];
    if (line.recNo == 0 || !document::LineHasData(line)) continue;
    // A line with a nonzero number keeps it, even if the rendering ID matches.
    if (Trim(line.values.Get("L_RENDER")) != id || ReadNumber(line.values.Get("L_RENDSEQ")) != 0) continue;
    lines::SetLineField(line, "L_RENDSEQ", seq);
    doc.currentLine = static_cast<int>(i);
    doc.StoreToLine("RendRecSeq", "L_RENDSEQ", static_cast<int>(i), seq);
    // Converts the line index to a row on the visible page: with FirstLine() at 6, index 7 is row
    // 2. Lines outside the shown rows are updated in the document only.
    const int row = static_cast<int>(i) - p_.FirstLine() + 1;
    if (row >= 1 && row <= lines::kLineRowsShown) p_.show("RendRecSeq" + std::to_string(row), seq);
    changed = true;
  }
  if (!changed) return;
  // The loop moved currentLine, so it is reset to none and the line that was current before is
  // selected again. With no change it never moved, hence the early return above.
  doc.InvalidateRowMemories();
  doc.currentLine = -1;
  if (before >= 0 && p_.selectServiceLine) p_.selectServiceLine(before);
}

void ProviderFills::PhysPinNoChange() {
  if (!p_.form.loading()) {
    p_.state.pinChanged = p_.text("PhysPinNo") != p_.state.lastPin.pin;
    if (p_.state.pinChanged) {
      p_.state.lastPin.recSeq = 0;
      p_.state.lastPin.type.clear();
    }
  }
  if (p_.controlChanged) p_.controlChanged("PhysPinNo");
}

void ProviderFills::PhysPinNoExit() {
  lines::EntryState& s = p_.state;
  if (s.pinChanged) {
    framework::LoadScope loading(p_.form.load());
    const std::string pin = p_.text("PhysPinNo");
    std::int32_t seq = 0;
    std::string type;
    if (!pin.empty()) {
      const TProvider1500RetrievalOptions o = p_.GroupMember(s.lastPin.recSeq, "I", pin);
      TProvider1500Selection provider;
      const bool any = p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, provider);
      if (any && provider.Found) {
        seq = provider.RecSeq;
        type = "I";
      } else if (any && p_.settings.EnableNonUniqueForcedLookup) {
        p_.ForceLookup("PhysPinNo");
        return;
      }
    }
    p_.show("PinProvRecSeq", std::to_string(seq));
    p_.show("PinProvType", type);
    p_.Store("PinProvRecSeq", false);
    p_.Store("PinProvType", false);
    s.pinChanged = false;
    s.lastPin = {pin, type, seq};
  }
  p_.Exit("PhysPinNo");
}

// Fills in the billing provider without a keyed ID when the claim's LOB leaves one candidate. True
// means a provider was chosen and passed through BillProviderIDExit; it does not report how that
// fill ended.
bool ProviderFills::AutoFillBillingProvider() {
  if (!p_.settings.AutoFill1500UniqueProviderID) return false;
  const std::string lob = p_.Lob();
  if (lob.empty()) return false;
  const std::string submission = p_.Header("C_PAYER_I");
  std::string payer;
  // Takes the first of the three payers with the claim's LOB and, if the header names a submission
  // payer, with that same ID. If none fits, the payer stays empty and the search goes by LOB
  // alone.
  for (int i = 1; i <= 3 && payer.empty(); ++i) {
    const std::string n = std::to_string(i);
    const std::string id = p_.text("PayerID" + n);
    if (!id.empty() && p_.text("PayerLOB" + n) == lob && (submission.empty() || id == submission)) payer = id;
  }
  TProvider1500Selection solo, group;
  auto retrieve = [&](const std::string& type, const std::string& payerId, bool match, TProvider1500Selection& out) {
    TProvider1500RetrievalOptions o;
    o.LOB = lob;
    o.ProviderType = type;
    o.PayerID = payerId;
    o.MatchPayer = match;
    return p_.reads.retrieveProvider && p_.reads.retrieveProvider(o, out);
  };
  bool anySolo = retrieve("S", payer, false, solo);
  bool anyGroup = retrieve("G", payer, false, group);
  // Second try when a payer was named but has no provider of either type: an empty payer ID with
  // MatchPayer set asks for records that carry no payer.
  if (!anySolo && !anyGroup && !payer.empty()) {
    anySolo = retrieve("S", "", true, solo);
    anyGroup = retrieve("G", "", true, group);
  }
  const TProvider1500Selection* chosen = nullptr;
  // One kind must be found while the other returns nothing at all. One solo and no group picks the
  // solo; one solo and one group picks neither.
  if (anySolo && solo.Found && !anyGroup) {
    chosen = &solo;
  } else if (anyGroup && group.Found && !anySolo) {
    chosen = &group;
  }
  if (!chosen) return false;
  {
    // Showing the ID under a LoadScope keeps BillProviderIDChange from touching the remembered
    // provider, which RememberPicked sets just below.
    framework::LoadScope loading(p_.form.load());
    p_.show("BillProviderID", Trim(chosen->ProviderID));
  }
  p_.Store("BillProviderID", false);
  RememberPicked(*chosen);
  {
    framework::PageSwitchScope switching(p_.form.guards.switchingPage);
    BillProviderIDExit();
  }
  p_.StartEdit();
  return true;
}

// Writes a name to the controls of the role's group, cut to 60, 35, 25 and 10 characters. Empty
// parts are written too, so nothing of an earlier name remains. An unknown role changes nothing.
void ProviderFills::FillRole(std::string_view type, const std::string& last, const std::string& first,
                             const std::string& middle, const std::string& suffix) {
  const RoleGroup group = roles.findGroup ? roles.findGroup(type) : RoleGroup{};
  if (!group.found) return;
  const std::pair<const std::string*, std::string> names[] = {{&group.lastName, Cut(Trim(last), 60)},
                                                              {&group.firstName, Cut(Trim(first), 35)},
                                                              {&group.middleName, Cut(Trim(middle), 25)},
                                                              {&group.suffix, Cut(Trim(suffix), 10)}};
  for (const auto& [control, value] : names) p_.show(*control, value);
  for (const auto& [control, value] : names) p_.Store(*control, true);
}

void ProviderFills::FillPhysicianFromSelection(std::string_view control, const TUPINSelection& ph) {
  framework::LoadScope loading(p_.form.load());
  std::string role(control);
  // These two controls show the NPI, or the UPIN if there is none, and then fill the line's
  // supervising provider role instead of one of their own.
  if (control == "AttPodSuperProvUPIN" || control == "AttLptAttendPhysUPIN") {
    p_.show(control, Trim(ph.NPI).empty() ? Trim(ph.UPIN) : Trim(ph.NPI));
    role = "LineSupProvID";
  } else if (roles.fillCmnOrderingPhysician && roles.fillCmnOrderingPhysician(control, ph)) {
    p_.StartEdit();
    return;
  }
  const framework::ControlSpec* spec = p_.controls.find(role);
  const std::string type = spec ? RoleType(spec->linkedField) : std::string();
  if (!type.empty()) {
    const RoleGroup group = roles.findGroup ? roles.findGroup(type) : RoleGroup{};
    // The line index goes along with the ID rows; -1 stands for the claim level.
    const int line = group.lineLevel ? p_.doc.currentLine : -1;
    FillRole(type, ph.LastName, ph.FirstName, ph.MI, ph.Suffix);
    if (group.found && type == "ORDL") {
      const std::pair<const char*, std::string> address[] = {
          {"LineOrdProvAddress1", ph.Address1}, {"LineOrdProvAddress2", ph.Address2}, {"LineOrdProvCity", ph.City},
          {"LineOrdProvState", ph.State},       {"LineOrdProvZip", ph.Zip},           {"LineOrdProvCountry", ""}};
      constexpr const char* kFields[] = {"LA_ORDRAD1", "LA_ORDRAD2", "LA_ORDRCTY",
                                         "LA_ORDRST",  "LA_ORDRZIP", "LA_ORDRCNT"};
      // Address and kFields run in parallel, so their order must match. Each value goes to the
      // control and, if a valid line is current, straight into its record. The country is blanked
      // because the selection supplies none here.
      for (std::size_t i = 0; i < 6; ++i) {
        p_.show(address[i].first, Trim(address[i].second));
        if (line >= 0 && line < static_cast<int>(p_.doc.copy.lines.size()))
          lines::SetLineField(p_.doc.copy.lines[static_cast<std::size_t>(line)], kFields[i], Trim(address[i].second));
      }
      for (const auto& [c, v] : address) p_.Store(c, true);
    }
    if (group.found) {
      const bool taxonomy = group.lastName == "LineAsstSurgLastName" || group.lastName == "RefPhysLastName" ||
                            group.lastName == "AstSurgPhysLastName";
      if (roles.replaceRefIdRows) roles.replaceRefIdRows(type, line, WritePhysicianIdRows(ph, taxonomy));
    }
  }
  p_.StartEdit();
}

// The control decides the target: the claim's facility, the line's purchased service provider, or
// for any other control the line's facility. ID rows go to FACC at claim level (-1) and to PSSL or
// FACL on the current line.
void ProviderFills::FillFacilityFromSelection(std::string_view control, const TFacilitySelection& f) {
  framework::LoadScope loading(p_.form.load());
  const int line = p_.doc.currentLine;
  if (control == "FacilityID" || control == "FacilityName") {
    // The empty entries are deliberate parts of the fill: they remove the country, phone and
    // contact of the facility shown before.
    const std::pair<const char*, std::string> values[] = {
        {"FacilityName", f.Name},   {"FacilityAddress1", f.Address1}, {"FacilityAddress2", f.Address2},
        {"FacilityCity", f.City},   {"FacilityState", f.State},       {"FacilityZip", f.Zip},
        {"FacilityType", f.FacilityType}, {"FacilityCountry", ""},    {"FacilityPhone", ""},
        {"FacilityPhoneExt", ""},   {"FacilityContact", ""},          {"FacilityInfoInd", "Y"}};
    for (const auto& [c, v] : values) p_.show(c, Trim(v));
    for (const auto& [c, v] : values) p_.Store(c, false);
    if (roles.replaceRefIdRows) roles.replaceRefIdRows("FACC", -1, WriteFacilityIdRows(f));
  } else if (control == "LinePurSvcsID" || control == "LinePurSvcsLastName") {
    FillRole("PSSL", f.Name, "", "", "");
    if (roles.replaceRefIdRows) roles.replaceRefIdRows("PSSL", line, WriteFacilityIdRows(f));
  } else {
    const std::pair<const char*, std::string> values[] = {
        {"LineFacilityName", f.Name},   {"LineFacilityAddress1", f.Address1}, {"LineFacilityAddress2", f.Address2},
        {"LineFacilityCity", f.City},   {"LineFacilityState", f.State},       {"LineFacilityZip", f.Zip},
        {"LineFacilityType", f.FacilityType}, {"LineFacilityCountry", ""}};
    constexpr const char* kFields[] = {"LA_FACNAME", "LA_FACADD1", "LA_FACADD2", "LA_FACCITY",
                                       "LA_FACST",   "LA_FACZIP",  "LA_FACTP",   "LA_FACCTRY"};
    for (std::size_t i = 0; i < 8; ++i) {
      p_.show(values[i].first, Trim(values[i].second));
      if (line >= 0 && line < static_cast<int>(p_.doc.copy.lines.size()))
        lines::SetLineField(p_.doc.copy.lines[static_cast<std::size_t>(line)], kFields[i], Trim(values[i].second));
    }
    for (const auto& [c, v] : values) p_.Store(c, false);
    if (roles.replaceRefIdRows) roles.replaceRefIdRows("FACL", line, WriteFacilityIdRows(f));
  }
  p_.StartEdit();
}

// One slot serves both controls bound to it, so it holds the text of the one entered last.
void ProviderFills::PhysIDEnter(std::string_view control) { p_.state.enteredId = p_.text(control); }

// The handlers capture this object, so it must outlive the binder's use of them. BillProviderID
// needs all three events: Enter resets Found, Change sets the mark, Exit acts on both.
void ProviderFills::Register(framework::HandlerBinder& binder) {
  using framework::ControlEvent;
  binder.Attach("BillProviderID", ControlEvent::Enter, [this](std::string_view) { BillProviderIDEnter(); });
  binder.Attach("BillProviderID", ControlEvent::Change, [this](std::string_view) { BillProviderIDChange(); });
  binder.Attach("BillProviderID", ControlEvent::Exit, [this](std::string_view) { BillProviderIDExit(); });
  binder.Attach("PhysPinNo", ControlEvent::Change, [this](std::string_view) { PhysPinNoChange(); });
  binder.Attach("PhysPinNo", ControlEvent::Exit, [this](std::string_view) { PhysPinNoExit(); });
  for (const char* c : {"AttPodSuperProvUPIN", "AttLptAttendPhysUPIN"})
    binder.Attach(c, ControlEvent::Enter, [this](std::string_view n) { PhysIDEnter(n); });
}

}  // namespace claims::professional::lookups
