/*
 * Holds the logic of the submitter update form apart from its window. The constructor turns the
 * control table into fields of the frame, and from then on a field, its control and its read-only
 * flag share one index. The caller opens or adds a row, activates the form once, and releases it
 * at the end. In between the frame calls back: Scattered makes loaded passwords readable and notes
 * the row's LOB and payer ID, CheckRecord compares the edits with those notes, Gather protects the
 * passwords for storing, and AfterWrite moves the notes on to the saved values.
 */
#include "reference/parties/submitters/submitter_form_core.h"

#include <algorithm>
#include <stdexcept>

#include "common/site_credentials.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/submitter_lists.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::submitters {

namespace {

const char* TypeOf(bool institutional) { return institutional ? "U" : "1"; }

}  // namespace

// SplitByPayer needs the common feature and the kind's own switch. With Allow837PayerSplitFeature
// and EnableUB92Divide37ByLobPayerFeature on but the 1500 switch off, only the institutional form
// shows S_SPLT837.
SubmitterFormSettings SubmitterFormSettings::FromCore(const core::Core& core, bool institutional) {
  const core::Settings& k = core.settings;
  SubmitterFormSettings s;
  s.InhibitBluesTruncation = k.InhibitBluesTruncation;
  s.AllowForceSeparatePrepare = k.AllowSubmitterForceSeparatePrepare;
  s.SplitByPayer = k.Allow837PayerSplitFeature &&
                   (institutional ? k.EnableUB92Divide37ByLobPayerFeature : k.Enable1500Divide37ByLobPayerFeature);
  s.Eligibility270 = institutional ? k.EnableUB92Ansi270EligibilitySupport : k.Enable1500Ansi270EligibilitySupport;
  s.ClaimStatus276 = k.EnableAnsi276ClaimStatusSupport;
  return s;
}

// "5010A1" becomes "005010A1", while "005010" stays because of its leading zero and "501" because
// it is too short. An unchanged text is returned as it came, blanks included, so the caller can
// compare to see whether anything was done.
std::string AnsiVersionText(const std::string& text) {
  const std::string t = common::Trim(text);
  if (t.size() >= 4 && t.size() <= 7 && t[0] != '0') return "00" + t;
  return text;
}

// A caption such as "HM Health plan" gives "HM". Without a blank, find returns npos and the whole
// caption is the code.
std::string LookupItemText(const std::string& caption) {
  const std::string t = common::Trim(caption);
  if (t.rfind("- ", 0) == 0) return "";
  return caption.substr(0, caption.find(' '));
}

SubmitterFormCore::SubmitterFormCore(dbaccess::TCBTable& table, core::Core& core, bool institutional)
    : Institutional(institutional),
      Settings(SubmitterFormSettings::FromCore(core, institutional)),
      table_(table),
      core_(core),
      controls_(ControlsOfKind(institutional)),
      frame_(std::make_unique<frame::UpdateFormCore>(*this, table, core)) {
  // Tab orders count separately in each container, and the two vectors run in parallel. Controls
  // with the weights A, B, A get the orders 0, 0, 1.
  std::vector<int> tabs;  // per container
  std::vector<std::int64_t> containers;
  for (const SubmitterControl& c : controls_) {
    frame::FrameField f;
    f.FieldName = c.Field;
    // The kind's suffix only picks lookup lists and hints: rules and the
    // error list know the field by its name.
    f.LinkedField = FieldOfLinked(c.LinkedField);
    f.ParentWeight = ContainerWeight(c.Kind, c.Page, c.InGroup);
    const auto at = std::find(containers.begin(), containers.end(), f.ParentWeight);
    if (at == containers.end()) {
      containers.push_back(f.ParentWeight);
      tabs.push_back(0);
      f.TabOrder = 0;
    } else {
      // The slot holds the last order given out, so it is raised before use.
      f.TabOrder = ++tabs[static_cast<std::size_t>(at - containers.begin())];
    }
    f.Phone = c.Field == "S_PHONE" || c.Field == "S_FAX" || c.Field == "S_ZIP";
    f.HasLookup = c.Field == "S_LOB" || c.Field == "S_PAYID";
    f.Group = c.Page == SubmitterPage::Local ? 1 : 0;
    frame_->AddField(std::move(f));
  }
  // Sized once the fields are in place. ReadOnly indexes this without a range check, so it has to
  // stay as long as controls_.
  readOnly_.assign(controls_.size(), false);
  const auto& assignments = core::LocalFields()[Institutional ? core::LocalFieldSection::Submit
                                                              : core::LocalFieldSection::Submit1500];
  // Stops at the shorter of the two lists. A slot without an assignment keeps its defaults and
  // stays invisible, which also hides its edit and, when no slot is visible, the whole Local page.
  for (std::size_t n = 0; n < Locals.size() && n < assignments.size(); ++n) {
    Locals[n].Visible = !assignments[n].Caption.empty();
    Locals[n].Caption = assignments[n].Caption;
    Locals[n].Length = assignments[n].Length;
  }
}

SubmitterFormCore::~SubmitterFormCore() = default;

bool SubmitterFormCore::PageShown(SubmitterPage page) const {
  switch (page) {
    case SubmitterPage::AnsiInfo3: return Settings.Eligibility270;
    case SubmitterPage::AnsiInfo4: return Settings.ClaimStatus276;
    case SubmitterPage::Local:
      return std::any_of(Locals.begin(), Locals.end(), [](const LocalFieldSlot& s) { return s.Visible; });
    default: break;
  }
  // Advanced pages start hidden and are switched on by RevealAdvanced or RevealPageOf. The array
  // has eight elements so that the page numbers 1 to 7 index it directly.
  if (IsAdvanced(page)) return advancedShown_[static_cast<std::size_t>(AdvancedNumber(page))];
  return true;
}

bool SubmitterFormCore::ControlShown(int index) const {
  const SubmitterControl& c = controls_[static_cast<std::size_t>(index)];
  if (c.Field == "S_TYPE") return false;
  if (c.Field == "S_SEPPREP") return Settings.AllowForceSeparatePrepare;
  if (c.Field == "S_SPLT837") return Settings.SplitByPayer;
  // The last digit of the field name picks the slot: "S_LOCAL3" gives '3' - '1' = 2. A field on
  // the Local page therefore has to end in a digit from 1 to 6.
  if (c.Page == SubmitterPage::Local) return Locals[static_cast<std::size_t>(c.Field.back() - '1')].Visible;
  return true;
}

// Activate reads both flags later to choose the read-only edits, so they belong to opening the row
// and not to showing the window.
bool SubmitterFormCore::Open(std::int32_t recNo, bool canUpdate) {
  frame_->CanUpdate = canUpdate;
  frame_->RecordExists = true;
  return frame_->OpenRow(recNo);
}

// Three cases: a valid copyFrom copies that row, 0 or less makes a row with the defaults below,
// and a positive number that leads to no valid record makes a row with only its kind set. The
// check moves the shared table's cursor.
bool SubmitterFormCore::Add(std::int32_t copyFrom) {
  bool copyValid = false;
  if (copyFrom > 0) {
    table_.Go(copyFrom);
    copyValid = table_.ValidRecord();
  }
  const std::string type = TypeOf(Institutional);
  const bool inst = Institutional;
  const auto adjust = [&](dbaccess::TCBTable& t) {
    if (copyValid) {
      // Besides the key, a copy loses its counters and its separate-prepare and split settings, so
      // it does not go on with the numbering of the row it came from. S_TYPE is left alone here.
      for (const char* f : {"S_LOB", "S_PAYID", "S_INTER", "S_SERIAL", "S_FILESEQ", "S_SEPPREP", "S_SPLT837"})
        t.ReplaceString(f, "");
      for (const std::string& f : AdvancedFields()) t.ReplaceString(f, "");
      return;
    }
    t.ReplaceString("S_TYPE", type);
    if (copyFrom > 0) return;  // not a valid row: the kind alone
    t.ReplaceString("S_SUBERRS", "N");
    t.ReplaceString("S_TESTPROD", "P");
    t.ReplaceString("S_OUTPUT", "A");
    t.ReplaceString("S_ANSIVER", inst ? "005010A2" : "005010A1");
    if (!inst) t.ReplaceString("S_ANSIVDN", "005010A2");
    t.ReplaceString("S_ANSIV270", "005010A1");
    t.ReplaceString("S_ANSIV276", "005010");
  };
  return frame_->AppendRow(copyValid ? copyFrom : 0, adjust) > 0;
}

// Keeps the flag, which InUse and the window ask for, in step with the look of the frame's field.
// A field without an edit is ignored.
void SubmitterFormCore::SetReadOnly(const std::string& field) {
  const int i = Field(field);
  if (i < 0) return;
  readOnly_[static_cast<std::size_t>(i)] = true;
  frame::FrameField& f = frame_->Fields[static_cast<std::size_t>(i)];
  f.Enabled = false;
  f.Color = frame::clBtnFace;
}

void SubmitterFormCore::Activate() {
  frame_->Activate();
  // The window calls this on each show, but the rules below may run only once.
  if (rulesApplied_) return;
  rulesApplied_ = true;
  // With every flag set, InUse answers false for all fields and ApplyLookupItem refuses, which
  // makes the form a pure view.
  if (!frame_->CanUpdate) std::fill(readOnly_.begin(), readOnly_.end(), true);
  // An existing row with neither LOB nor payer ID is the default row. Its key must stay blank, so
  // S_LOB and S_PAYID are closed and the counters S_SERIAL and S_FILESEQ stay open. New rows and
  // rows with a key have it the other way round.
  const bool keyed = !ScatteredLOB.empty() || !ScatteredPayerID.empty();
  if (!frame_->RecordExists || keyed) {
    SetReadOnly("S_SERIAL");
    SetReadOnly("S_FILESEQ");
  } else {
    SetReadOnly("S_LOB");
    SetReadOnly("S_PAYID");
    SetReadOnly("S_SEPPREP");
  }
  if (frame_->StateChanged) frame_->StateChanged();
}

void SubmitterFormCore::Release() {
  frame_->Release();
  // Rebuilding the global lists is left until the form is done, and happens only if a save went
  // through and the site uses the setting.
  if (Settings.AllowForceSeparatePrepare && SavedOnce) RebuildSeparatePrepareLists();
}

bool SubmitterFormCore::InUse(const frame::FrameField& field) const {
  // The index comes from the address, so the argument has to be an element of the frame's own
  // Fields and not a copy of one. The size test gives false while readOnly_ is still empty during
  // construction.
  const auto index = static_cast<std::size_t>(&field - frame_->Fields.data());
  return !field.LinkedField.empty() && index < readOnly_.size() && !readOnly_[index];
}

// The trimmed LOB and payer ID are what CheckRecord later takes as unchanged.
void SubmitterFormCore::Scattered() {
  ScatteredLOB = common::Trim(frame_->Text("S_LOB"));
  ScatteredPayerID = common::Trim(frame_->Text("S_PAYID"));
  unopened_.clear();
  const common::SiteCredentials site(core_.folders.ServerDir);
  std::string problem;
  for (const std::string_view name : common::kSealedSubmitterFields) {
    const int index = Field(std::string(name));
    if (index < 0) continue;
    std::string& text = frame_->Fields[static_cast<std::size_t>(index)].Text;
    try {
      text = site.RevealSealedOrTyped(text);
    } catch (const common::CredentialError& e) {
      // When the call throws, text still holds the stored form. It has to be kept before the
      // clear, or Gather would have nothing to put back.
      unopened_.emplace(name, text);
      text.clear();
      problem = e.what();
    }
  }
  // Reported once after the loop, so several unreadable passwords give a single message with the
  // last reason.
  if (!problem.empty())
    platform::currentInteraction().message(
        problem + " The submitter's passwords are shown blank; type them again to replace them.",
        platform::MessageKind::error);
}

void SubmitterFormCore::Gather(dbaccess::TCBTable& table) {
  const common::SiteCredentials site(core_.folders.ServerDir);
  bool keyMade = false;
  for (const std::string_view view : common::kSealedSubmitterFields) {
    const std::string name(view);
    const std::string text(common::TrimRightView(table.FieldAsString(name)));
    // A value already in protected form is left alone, since protecting it again would wrap it
    // twice.
    if (common::IsProtectedCredential(text)) continue;
    const auto unopened = unopened_.find(name);
    // Blank here means that no new password was typed over one that could not be opened, so the
    // stored form goes back. A blank field that had opened normally stays blank.
    if (text.empty() && unopened != unopened_.end()) {
      table.ReplaceString(name, unopened->second);
      continue;
    }
    if (text.empty()) continue;
    // A table an update has not widened would cut the protected form.
    if (table.FieldLength(name) < static_cast<int>(common::kProtectedCredentialLength))
      throw std::runtime_error("The field " + name + " of the submitter table is too narrow for its protected form: " +
                               "run the structure update of this installation, then save again.");
    // Comes after the width check, so a table that cannot hold the result does not cause a key to
    // be made. Once per call is enough.
    if (!keyMade) common::EnsureSiteKey(core_.folders.ServerDir);
    keyMade = true;
    table.ReplaceString(name, site.Protect(text));
  }
}

// Only a three-character LOB is cut: "BCX" becomes "BC", while "BC" itself and "HMX" stay.
void SubmitterFormCore::LobExit() {
  const std::string lob = common::Trim(frame_->Text("S_LOB"));
  if (lob.size() == 3 && lob.compare(0, 2, "BC") == 0 && !Settings.InhibitBluesTruncation)
    frame_->SetText("S_LOB", "BC");
}

void SubmitterFormCore::AnsiVersionExit(int index) {
  if (index < 0 || !controls_[static_cast<std::size_t>(index)].Version) return;
  const frame::FrameField& f = frame_->Fields[static_cast<std::size_t>(index)];
  const std::string text = AnsiVersionText(f.Text);
  if (text != f.Text) frame_->SetText(f.FieldName, text);
}

// Tied to S_LOB so that the pair is judged once and not again for each field. Returns 0 with both
// texts untouched, or 1 with both filled. A read-only S_LOB skips the check, because the key
// cannot have changed.
int SubmitterFormCore::CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  if (field.FieldName != "S_LOB" || ReadOnly(Field("S_LOB"))) return 0;
  const std::string lob = common::Trim(frame_->Text("S_LOB"));
  const std::string payer = common::Trim(frame_->Text("S_PAYID"));
  if (lob.empty() && payer.empty()) {
    messages = "LOB And/Or Payer ID Required";
    fatal = "|0|";
    return 1;
  }
  if (frame_->RecordExists && lob == ScatteredLOB && payer == ScatteredPayerID) return 0;
  // A handle of its own sees what other workstations saved.
  dbaccess::TCBTable lookup;
  lookups::OpenLookupTable(lookup, "SUBMIT");
  lookup.SetTag("BY_TYLOBPY");
  // Type, LOB and payer ID in widths 1, 3 and 9 make a 13-character key, in the order of the
  // BY_TYLOBPY tag.
  const std::string key =
      lookups::PadKey(common::Trim(frame_->Text("S_TYPE")), 1) + lookups::PadKey(lob, 3) + lookups::PadKey(payer, 9);
  bool duplicate = false;
  if (lookup.Seek(key)) {
    // The row being edited can itself carry this key, so finding one match proves nothing. The
    // walk goes on through equal keys until a different record number turns up.
    for (; !lookup.Eof() && lookup.ValidRecord(); lookup.Skip(1)) {
      if (lookup.TagKeyValueAsString().compare(0, key.size(), key) != 0) break;
      if (lookup.RecNo() != frame_->RecNo()) {
        duplicate = true;
        break;
      }
    }
  }
  lookup.Close();
  if (!duplicate) return 0;
  messages = "Duplicate LOB / Payer ID Combination";
  fatal = "|0|";
  return 1;
}

// After this, saving again with the same key passes CheckRecord without another search of the
// table.
void SubmitterFormCore::AfterWrite() {
  SavedOnce = true;
  ScatteredLOB = common::Trim(frame_->Text("S_LOB"));
  ScatteredPayerID = common::Trim(frame_->Text("S_PAYID"));
}

// False when the first page is already visible, which lets the window pass the key on as ordinary
// input.
bool SubmitterFormCore::RevealAdvanced() {
  if (advancedShown_[1]) return false;
  const int pages = Institutional ? kInstitutionalAdvancedPages : kProfessionalAdvancedPages;
  for (int n = 1; n <= pages; ++n) advancedShown_[static_cast<std::size_t>(n)] = true;
  return true;
}

// Opens just the one page, and tolerates an index that belongs to no edit.
void SubmitterFormCore::RevealPageOf(int index) {
  if (index < 0 || index >= static_cast<int>(controls_.size())) return;
  const SubmitterPage page = controls_[static_cast<std::size_t>(index)].Page;
  if (IsAdvanced(page)) advancedShown_[static_cast<std::size_t>(AdvancedNumber(page))] = true;
}

TPayerSelectionOptions SubmitterFormCore::PayerLookupOptions() const {
  TPayerSelectionOptions o;
  o.Institutional = Institutional;
  o.Professional = !Institutional;
  o.BothOnly = false;
  o.SortOrder = 1;
  const std::string lob = common::Trim(frame_->Text("S_LOB"));
  // Equal bounds narrow the selection to the LOB now in the edit, saved or not.
  o.LobFrom = o.LobTo = lob;
  o.StartPayerID = frame_->Text("S_PAYID");
  o.StartLOB = frame_->Text("S_LOB");
  return o;
}

// Sets the edit and the table's field together, so the two agree before the next save.
void SubmitterFormCore::ApplyChosenPayer(const std::string& payerID) {
  frame_->SetText("S_PAYID", payerID);
  table_.ReplaceString("S_PAYID", payerID);
}

bool SubmitterFormCore::ApplyLookupItem(int index, const std::string& caption) {
  if (!frame_->CanUpdate || index < 0 || ReadOnly(index)) return false;
  frame_->FieldChanged(index, LookupItemText(caption));
  if (frame_->TextsChanged) frame_->TextsChanged();
  return true;
}

void RebuildSeparatePrepareLists() {
  core::BuildSeparatePrepareSubmitterList(true, core::globalLists().UB92SeparatePrepareSubmitterList);
  core::BuildSeparatePrepareSubmitterList(false, core::globalLists().P1500SeparatePrepareSubmitterList);
}

}  // namespace reference::parties::submitters
