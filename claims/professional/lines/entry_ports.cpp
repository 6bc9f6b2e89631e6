/*
 * Gives the entry handlers steps they can call without checking which hooks are set: storing,
 * field exit and header reads use their hook when there is one and otherwise fall back to the
 * document. Leaving a field goes through Exit, which ends in the field exit hook or in a plain
 * store by way of Store and StoreToDocument. The rest converts between stored and displayed text
 * and searches the control table for the next control Tab can reach.
 */
#include "claims/professional/lines/entry_ports.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/delphi/date_time.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/parties/lookups/party_lookups.h"

namespace claims::professional::lines {

ReferenceReads DefaultReferenceReads() {
  ReferenceReads r;
  r.retrieveProvider = [](const TProvider1500RetrievalOptions& o, TProvider1500Selection& p) {
    return reference::parties::RetrieveProvider1500(o, p);
  };
  r.retrieveChargesMaster = [](const std::string& code, const std::string& lob, const std::string& payer,
                               TChgMastSelection& e) {
    return reference::codes::RetrieveChargesMasterEntry(code, lob, payer, e);
  };
  r.findIcdCode = [](const TICDSelectionOptions& o, const std::string& code) {
    return reference::codes::FindICDCode(o, code);
  };
  r.retrievePayer = [](const std::string& id, const std::string& lob, TPayerSelection& p) {
    return reference::parties::RetrievePayer(id, lob, false, true, p);
  };
  return r;
}

// The four references are kept, so their objects must outlive this one. The two focus pointers
// start out aimed at this object's own state, which a copy would not follow.
EntryPorts::EntryPorts(framework::ClaimFormContext& form, const framework::ControlTable& controls,
                       document::ProfessionalDocument& doc, const core::Settings& settings)
    : form(form), controls(controls), doc(doc), settings(settings) {}

// Strips blanks only; tabs and other white space stay.
std::string Trim(std::string_view text) {
  const auto b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

// Reads the leading number and ignores what follows: "12.5x" gives 12.5.
double ReadNumber(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? 0 : v;
}

// Rounding a small negative can leave "-0.00", as -0.004 does with two decimals; the sign is
// dropped so that it reads "0.00".
std::string FormatNumber(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (s == "-0.00" || s == "-0") s.erase(0, 1);
  return s;
}

// Only the length is checked: "20240315" gives "03/15/2024", and text that is not eight characters
// after trimming gives "".
std::string StoredDateToView(std::string_view s) {
  const std::string t = Trim(s);
  if (t.size() != 8) return {};
  return t.substr(4, 2) + "/" + t.substr(6, 2) + "/" + t.substr(0, 4);
}

std::string DayToView(double date) {
  if (date == 0) return {};
  const auto d = platform::delphi::TryDecodeDate(date);
  if (!d) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d->month, d->day, d->year);
  return buf;
}

// Needs the padded form: "03/15/2024" gives "20240315", while "3/5/2024" gives "".
std::string ViewDateToStored(std::string_view v) {
  const std::string t = Trim(v);
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return {};
  return t.substr(6, 4) + t.substr(0, 2) + t.substr(3, 2);
}

std::string EntryPorts::text(std::string_view control) const {
  return form.view.hasControl(control) ? Trim(form.view.value(control)) : std::string();
}

void EntryPorts::show(std::string_view control, std::string_view value) {
  if (form.view.hasControl(control)) form.view.setValue(control, value);
}

bool EntryPorts::Store(std::string_view control, bool append) {
  if (storeControlValue) return storeControlValue(control, append);
  return StoreToDocument(*this, control, append);
}

void EntryPorts::Exit(std::string_view control, bool rewritten) {
  // A rewritten control skips this question: its text has changed since the form's own exit, so it
  // has to go through the exit again.
  if (!rewritten && fieldExitRunsFirst && fieldExitRunsFirst(control)) return;
  if (fieldExit) {
    fieldExit(control);
  } else {
    Store(control, true);
  }
}

void EntryPorts::StartEdit() {
  if (startClaimEdit) startClaimEdit();
}

std::string EntryPorts::Header(std::string_view field) const {
  if (headerValue) return headerValue(field);
  // A header that is missing or not open reads as empty.
  if (doc.header && doc.header->IsOpen()) return Trim(doc.header->FieldAsString(std::string(field)));
  return {};
}

namespace {
// Shown, enabled and on pages in front: what Tab can reach.
bool Reachable(const framework::ControlTable& controls, const framework::FormView& view, const framework::ControlSpec& c) {
  if (!view.visible(c.name) || !view.enabled(c.name)) return false;
  // Pages can be nested, so the climb goes to the root: each enclosing page must be the current
  // one of its parent, or the control is hidden behind another page.
  for (const framework::ControlSpec* p = controls.find(c.parent); p; p = controls.find(p->parent)) {
    if (p->cls == framework::ControlClass::Page && view.currentPage(p->parent) != p->name) return false;
    if (!view.visible(p->name)) return false;
  }
  return true;
}
}  // namespace

std::string EntryPorts::NextControl(std::string_view control) const {
  const framework::ControlSpec* from = controls.find(control);
  if (!from || from->tabOrder < 0) return {};
  const framework::ControlSpec* best = nullptr;
  for (const framework::ControlSpec& c : controls.controls()) {
    // The smallest greater order wins wherever it stands in the table: from 10, with 15, 11 and 12
    // present, it is 11. Controls of equal order are passed over, and the search does not wrap to
    // the start.
    if (c.tabOrder <= from->tabOrder) continue;
    if (c.cls == framework::ControlClass::Label || !Reachable(controls, form.view, c)) continue;
    if (!best || c.tabOrder < best->tabOrder) best = &c;
  }
  return best ? best->name : std::string();
}

void EntryPorts::FocusNext(std::string_view control) {
  const std::string next = NextControl(control);
  if (!next.empty()) form.view.setFocus(next);
}

TProvider1500RetrievalOptions EntryPorts::GroupMember(std::int32_t recSeq, std::string type, std::string id) const {
  TProvider1500RetrievalOptions o;
  o.RecSeq = recSeq;
  o.LOB = Lob();
  o.ProviderType = std::move(type);
  o.ProviderID = std::move(id);
  o.PayerID = text("BillProviderPayerID");
  o.MatchPayer = true;
  o.GroupNumber = text("BillProviderGroupNum");
  return o;
}

void EntryPorts::ForceLookup(std::string_view control) {
  // Focus goes first because the posted F2 names no control.
  form.view.setFocus(control);
  form.view.postKey({framework::vkF2, framework::ssNone});
}

bool StoreToDocument(EntryPorts& ports, std::string_view control, bool append) {
  const framework::ControlSpec* spec = ports.controls.find(control);
  // A control with nothing to store counts as success, not as a failed store.
  if (!spec || spec->linkedField.empty()) return true;
  // The row part names a visible row: the binding's page top makes it a line.
  return ports.doc.StoreControlToRow(control, spec->linkedField, ports.form.view.value(control), append);
}

}  // namespace claims::professional::lines
