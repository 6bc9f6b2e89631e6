/*
 * Holds the rules a payer edit obeys between the form frame and the PAYER table. The constructor
 * turns the control table into frame fields, and the frame then calls back into the hooks here.
 * Loading a row remembers its ID, LOB and usage, the checks compare the edited key with that
 * memory and with other rows, and a write moves the matching strings from the old key to the new
 * one before the memory is replaced. Save wraps the frame's save and keeps what the window needs
 * afterwards: the carry-over result and the local field in error.
 */
#include "reference/parties/payers/payer_form_core.h"

#include <algorithm>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::payers {

namespace {

// Steps of 100000 keep the groups apart in the order Form, Address, Flags, Local. The value
// reaches the frame as ParentWeight and comes back through ErrorWeight.
std::int64_t GroupWeight(PayerGroup g) {
  switch (g) {
    case PayerGroup::Form: return 1000000;
    case PayerGroup::Local: return 1300000;
    case PayerGroup::Address: return 1100000;
    case PayerGroup::Flags: return 1200000;
  }
  return 9000000;
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

const std::vector<PayerControl>& PayerControls() {
  // The order matters: it becomes the tab order, and the window builds its edits by walking the
  // same list. Phone is also set for the zip, though its name has no "cbp" prefix.
  static const std::vector<PayerControl> controls = {
      {"cbePayID", "PAYID", "Payer ID", PayerGroup::Form},
      {"cbeFullDesc", "PAYFULDESC", "Full Description", PayerGroup::Form},
      {"cbeLOB", "PAYLOB", "LOB", PayerGroup::Form},
      {"cbeReceiverID", "PAYRECVID", "Receiver ID", PayerGroup::Form},
      {"cbeISA08Override", "PAYISA08", "ISA08 Override", PayerGroup::Form},
      {"cbeMedia", "PAYMEDIA", "Media", PayerGroup::Flags},
      {"cbeSource", "PAYSOURCE", "Source", PayerGroup::Flags},
      {"cbeUsage", "PAYUSAGE", "Usage", PayerGroup::Flags},
      {"cbeAddress1", "PAYADDR1", "Address", PayerGroup::Address},
      {"cbeAddress2", "PAYADDR2", "", PayerGroup::Address},
      {"cbeCity", "PAYCITY", "City", PayerGroup::Address},
      {"cbeState", "PAYSTATE", "State", PayerGroup::Address},
      {"cbeZip", "PAYZIP", "Zip", PayerGroup::Address, true},
      {"cbeConName", "PAYCONNAM", "Contact Name", PayerGroup::Address},
      {"cbpConPhone", "PAYCONPHO", "Phone", PayerGroup::Address, true},
      {"cbeExt", "PAYCONEXT", "Ext", PayerGroup::Address},
      {"cbpFax", "PAYCONFAX", "Fax", PayerGroup::Address, true},
      {"cbeLocal1", "PAYLOCAL1", "", PayerGroup::Local},
      {"cbeLocal2", "PAYLOCAL2", "", PayerGroup::Local},
      {"cbeLocal3", "PAYLOCAL3", "", PayerGroup::Local},
      {"cbeLocal4", "PAYLOCAL4", "", PayerGroup::Local},
      {"cbeLocal5", "PAYLOCAL5", "", PayerGroup::Local},
      {"cbeLocal6", "PAYLOCAL6", "", PayerGroup::Local},
  };
  return controls;
}

PayerFormCore::PayerFormCore(dbaccess::TCBTable& table, core::Core& core)
    : table_(table), core_(core), frame_(std::make_unique<frame::UpdateFormCore>(*this, table, core)) {
  InhibitBluesTruncation = core.settings.InhibitBluesTruncation;
  std::vector<std::string> inst, prof;
  common::GetInstitutionalLobCodes(inst);
  common::GetProfessionalLobCodes(prof, true);
  // The codes are compared by exact match with trimmed edit text, so padding left on them would
  // make every lookup miss.
  for (std::string& s : inst) s = common::Trim(s);
  for (std::string& s : prof) s = common::Trim(s);
  // A code found in both lists enters neither result, which leaves the typed usage alone for that
  // LOB.
  for (const std::string& s : inst)
    if (!Contains(prof, s)) InstitutionalOnly.push_back(s);
  for (const std::string& s : prof)
    if (!Contains(inst, s)) ProfessionalOnly.push_back(s);
  int tab = 0;
  for (const PayerControl& c : PayerControls()) {
    frame::FrameField f;
    f.FieldName = c.Field;
    f.LinkedField = c.Field;
    f.ParentWeight = GroupWeight(c.Group);
    f.TabOrder = tab++;
    // Save recognises a local field by this group number 1 when it decides whether the local
    // fields editor must open.
    f.Group = c.Group == PayerGroup::Local ? 1 : 0;
    f.Phone = c.Phone;
    f.HasLookup = f.FieldName == "PAYLOB";
    frame_->AddField(std::move(f));
  }
}

PayerFormCore::~PayerFormCore() = default;

void PayerFormCore::Scattered() {
  ScatteredID = common::Trim(frame_->Text("PAYID"));
  ScatteredLOB = common::Trim(frame_->Text("PAYLOB"));
  ScatteredUsage = common::Trim(frame_->Text("PAYUSAGE"));
}

void PayerFormCore::ApplyUsageFromLob() {
  const std::string lob = common::Trim(frame_->Text("PAYLOB"));
  if (Contains(InstitutionalOnly, lob))
    frame_->SetText("PAYUSAGE", "U");
  else if (Contains(ProfessionalOnly, lob))
    frame_->SetText("PAYUSAGE", "H");
}

// Only the length of exactly three triggers the cut: "BCA" becomes "BC", while "BC" and "BCBS"
// stay as typed.
void PayerFormCore::LobExit() {
  const std::string lob = common::Trim(frame_->Text("PAYLOB"));
  if (lob.size() == 3 && lob.compare(0, 2, "BC") == 0 && !InhibitBluesTruncation) frame_->SetText("PAYLOB", "BC");
}

int PayerFormCore::CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  if (field.FieldName == "PAYID" && common::Trim(field.Text).empty()) {
    messages = "Payer ID Required";
    fatal = "|0|";
    return 1;
  }
  if (field.FieldName == "PAYUSAGE") {
    const std::string u = common::Trim(field.Text);
    if (!u.empty() && u != "U" && u != "H" && u != "B") {
      messages = "Payer Usage Must Be 'U', 'H', 'B' Or Blank";
      fatal = "|0|";
      return 1;
    }
  }
  return 0;
}

int PayerFormCore::CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  // Reporting on PAYID alone gives one error for a key conflict instead of one for each field
  // checked.
  if (field.FieldName != "PAYID" || IsUnique()) return 0;
  messages = "Payer ID/LOB Combination Must Be Unique For Usage";
  fatal = "|0|";
  return 1;
}

// Walks the rows that share the ID and LOB and fails on the first whose usage overlaps. A blank ID
// passes here because CheckField already refuses it.
bool PayerFormCore::IsUnique() {
  const std::string id = common::Trim(frame_->Text("PAYID"));
  const std::string lob = common::Trim(frame_->Text("PAYLOB"));
  const std::string usage = common::Trim(frame_->Text("PAYUSAGE"));
  if (id.empty()) return true;
  // An existing row whose key was not edited passes without a search, so other fields can still be
  // saved.
  if (frame_->RecordExists && id == ScatteredID && lob == ScatteredLOB && usage == ScatteredUsage) return true;
  // A handle of its own sees what other workstations saved.
  dbaccess::TCBTable lookup;
  lookups::OpenLookupTable(lookup, "PAYER");
  lookup.SetTag("BY_IDLOB");
  const std::string key = lookups::PadKey(id, 9) + lookups::PadKey(lob, 3);
  bool unique = true;
  if (lookup.Seek(key)) {
    for (; unique && !lookup.Eof() && lookup.ValidRecord(); lookup.Skip(1)) {
      if (lookup.TagKeyValueAsString().compare(0, key.size(), key) != 0) break;
      // The row being edited is in the table too and must not count as its own duplicate.
      if (lookup.RecNo() == frame_->RecNo()) continue;
      const std::string other = common::Trim(lookup.FieldAsString("PAYUSAGE"));
      // Two rows may share ID and LOB only as "U" beside "H". Blank and "B" overlap with
      // everything, so a saved "U" conflicts with a new "B", "U" or blank.
      const bool distinct = other != usage && !other.empty() && !usage.empty() && other != "B" && usage != "B";
      if (!distinct) unique = false;
    }
  }
  return unique;
}

std::int64_t PayerFormCore::ErrorWeight(const frame::FrameField& field) const { return field.ParentWeight; }

void PayerFormCore::Gather(dbaccess::TCBTable& table) {
  ApplyUsageFromLob();
  table.ReplaceString("PAYUSAGE", frame_->Text("PAYUSAGE"));
}

// Runs with the old key still in the Scattered members, so the carry-over must come before they
// are overwritten. A new row has no old key and moves nothing; CarryOver is then left empty.
void PayerFormCore::AfterWrite() {
  const PayerKey to{common::Trim(frame_->Text("PAYID")), common::Trim(frame_->Text("PAYLOB")), common::Trim(frame_->Text("PAYUSAGE"))};
  const PayerKey from{ScatteredID, ScatteredLOB, ScatteredUsage};
  CarryOver = {};
  if (frame_->RecordExists && !(from == to)) CarryOver = CarryOverStrings(from, to);
  ScatteredID = to.ID;
  ScatteredLOB = to.LOB;
  ScatteredUsage = to.Usage;
}

frame::SaveOutcome PayerFormCore::Save(bool withErrors) {
  // Cleared first, so an error from an earlier refused save cannot reopen the editor after this
  // one.
  LocalFieldError = -1;
  frame::SaveOutcome out = frame_->Save(withErrors);
  if (out.Saved && CarryOver.Stuck)
    platform::currentInteraction().message(
        "The matching string \"" + CarryOver.StuckString +
            "\" is locked by another user and was not moved to the changed payer; " +
            std::to_string(CarryOver.Moved) + " matching string(s) were moved.",
        platform::MessageKind::warning);
  if (out.Refused && out.FocusField >= 0 &&
      frame_->Fields[static_cast<std::size_t>(out.FocusField)].Group == 1)
    LocalFieldError = out.FocusField;
  return out;
}

// Values past the sixth are ignored, and a shorter list leaves the remaining fields untouched.
// TextsChanged is called once after the loop, so the edits are refreshed with all changes in
// place.
bool PayerFormCore::ApplyLocalFields(const std::vector<std::string>& values) {
  bool changed = false;
  for (std::size_t n = 0; n < values.size() && n < 6; ++n) {
    const std::string field = "PAYLOCAL" + std::to_string(n + 1);
    if (values[n] == frame_->Text(field)) continue;
    frame_->FieldChanged(Field(field), values[n]);
    changed = true;
  }
  if (changed && frame_->TextsChanged) frame_->TextsChanged();
  return changed;
}

std::vector<std::string> PayerFormCore::LocalFieldTexts() const {
  std::vector<std::string> out;
  for (int n = 1; n <= 6; ++n) out.push_back(frame_->Text("PAYLOCAL" + std::to_string(n)));
  return out;
}

// A copy that kept ID, LOB and usage would clash with its source in IsUnique.
void BlankLobOfCopy(dbaccess::TCBTable& table) { table.ReplaceString("PAYLOB", ""); }

}  // namespace reference::parties::payers
