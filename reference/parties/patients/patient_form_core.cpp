/*
 * Runs the rules of a patient entry form without drawing it: a frame::UpdateFormCore holds the
 * field texts and the row, and calls here supply checks, defaults and reactions to edits. Controls
 * are addressed by name; Field turns a name into a frame index, Text reads it and Put writes and
 * stores it. Insured data comes in three levels, each with a main set at level * 2 and an
 * alternate at level * 2 + 1 in InsuredSets(), while set numbers start at 1. Changed raises flags
 * as the user types, and BeforeExit sends the edit being left to a handler that tests and clears
 * them. Activated must take fresh baselines for a row before those flags mean anything.
 */
#include "reference/parties/patients/patient_form_core.h"

#include <algorithm>
#include <cctype>

#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_lookups.h"
#include "reference/parties/patients/patient_lookups.h"

namespace reference::parties::patients {

namespace {

// Text returns a reference, so an unknown control name needs an empty string that outlives the
// call.
const std::string kEmpty;

// Tag bit that lets a date edit hold a date after today; CheckField tests it.
constexpr std::uint32_t kFutureDateAllowed = 1u << 27;


// Tells a filled phone edit from one holding just punctuation or blanks. The unsigned char
// parameter matters: std::isdigit is undefined for negative values, which plain char can give.
bool HasDigit(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The copy of one edit of a level's main set into its alternate: the name
// with "Alt" after the level word.
std::string AltName(const std::string& name, const std::string& word) {
  // With the word "Pri", "CBPriPayerID" becomes "CBPriAltPayerID". Just the first occurrence
  // counts, and a name without the word gives an empty string.
  const std::size_t at = name.find(word);
  if (at == std::string::npos) return "";
  return name.substr(0, at + word.size()) + "Alt" + name.substr(at + word.size());
}

}  // namespace

// Compares seven characters, so a prefix must be three letters long to match: "PT_PRI_TYP" gives
// the head "PT_PRI_". Zero means the field belongs to no insured set, which is free to use because
// set numbers start at 1.
int InsuredSetOfField(const std::string& linkedField) {
  const std::string head = linkedField.substr(0, 7);
  for (const InsuredSet& s : InsuredSets())
    if (head == std::string("PT_") + s.Prefix + "_") return s.Number;
  return 0;
}

// Brings the three codes of one level into agreement and tells whether any of them changed. Type
// "U" demands Alt "Y" and AltType "1"; any other type demands Alt "N". For example Type "1", Alt
// "Y" becomes Type "C", Alt "N", AltType blank and returns true, while "U", "Y", "1" stays as it
// is and returns false.
bool NormaliseInsuredCodes(InsuredCodes& c) {
  const InsuredCodes before = c;
  c.Type = common::Trim(c.Type);
  c.AltType = common::Trim(c.AltType);
  c.Alt = common::Trim(c.Alt);
  if (c.Type == "1") {
    c.Type = "C";
    c.Alt = "N";
    c.AltType = "";
  } else if (c.Type != "U") {
    // When Alt is already "N" the alternate type is left as found; it is blanked only together
    // with a corrected Alt.
    if (c.Alt != "N") {
      c.Alt = "N";
      c.AltType = "";
    }
  } else if (c.Alt != "Y" || c.AltType != "1") {
    c.Alt = "Y";
    c.AltType = "1";
  }
  // The old codes are trimmed for the comparison, so padding from the row does not count as a
  // change and does not put the form into edit mode.
  return c.Type != common::Trim(before.Type) || c.AltType != common::Trim(before.AltType) ||
         c.Alt != common::Trim(before.Alt);
}

// Takes the settings once, so a later change in core.settings does not reach a form that is
// already built. The frame gets this object so that it can call back into the rules below.
PatientFormCore::PatientFormCore(dbaccess::TCBTable& table, core::Core& core)
    : table_(table), core_(core), frame_(std::make_unique<frame::UpdateFormCore>(*this, table, core)) {
  const core::Settings& k = core.settings;
  InhibitBluesTruncation = k.InhibitBluesTruncation;
  NonUniqueForcedLookup = k.EnableNonUniqueForcedLookup;
  SkipDateVersusTodayCheck = k.SkipDateVersusTodayCheck;
  SkipAncientDateCheck = k.SkipAncientDateCheck;
  UB92NonZipPostalCodes = k.EnableUB92NonZipPostalCodes;
  Prof1500NonZipPostalCodes = k.Enable1500NonZipPostalCodes;
  // Fields and controls_ are filled in step: index i must mean the same control in both, because
  // InsuredSetHasData and ClearInsurer walk them side by side. The stored pointers also need
  // PatientControls() to keep its elements in place for the life of the form.
  for (const PatientControl& c : PatientControls()) {
    frame::FrameField f;
    f.FieldName = c.LinkedField;
    f.LinkedField = c.LinkedField;
    f.ParentWeight = ContainerWeight(c.Parent);
    f.TabOrder = c.TabOrder;
    // The tag is packed: the low ten bits are the group and the next six, when not zero, mean the
    // edit has a lookup. A tag of 0xC05 gives group 5 and lookup value 3.
    f.Group = static_cast<int>(c.Tag & 0x3FF);
    f.Memo = c.Class == EditClass::Memo;
    f.Phone = c.Class == EditClass::PhoneEdit;
    f.Date = c.Class == EditClass::DateEdit;
    f.Number = c.Class == EditClass::NumEdit;
    f.Visible = c.Visible;
    f.HasLookup = ((c.Tag >> 10) & 0x3F) != 0;
    frame_->AddField(std::move(f));
    controls_.push_back(&c);
  }
}

PatientFormCore::~PatientFormCore() = default;

// Gives -1 for a name that has no control; callers must test for it before indexing Fields.
int PatientFormCore::Field(const std::string& controlName) const {
  const PatientControl* c = FindPatientControl(controlName);
  return c ? frame_->IndexOfField(c->LinkedField) : -1;
}

// The reference points into the live field, so a later Put to the same control changes what it
// shows. Copy the text if the old value is still needed.
const std::string& PatientFormCore::Text(const std::string& controlName) const {
  const int i = Field(controlName);
  return i < 0 ? kEmpty : frame_->Fields[static_cast<std::size_t>(i)].Text;
}

std::string PatientFormCore::Trimmed(const std::string& controlName) const { return common::Trim(Text(controlName)); }

std::int32_t PatientFormCore::Number(const std::string& controlName) const {
  return static_cast<std::int32_t>(dbaccess::NumberFromText(Text(controlName)));
}

// Sends the text through the frame's FieldChanged, as an edit by the user, whereas Put writes the
// field directly.
void PatientFormCore::Type(const std::string& controlName, const std::string& text) {
  frame_->FieldChanged(Field(controlName), text);
}

// Writes a value from code and stores it at once. An unknown name is ignored, which lets callers
// build names that not every set has. The loading guard lasts to the end of the function and so
// also covers the TextsChanged callback.
void PatientFormCore::Put(const std::string& controlName, const std::string& text) {
  const int i = Field(controlName);
  if (i < 0) return;
  frame::UpdateFormCore::Loading loading(*frame_);
  frame_->Fields[static_cast<std::size_t>(i)].Text = text;
  frame_->StoreField(i);
  if (frame_->TextsChanged) frame_->TextsChanged();
}

// ---------------------------------------------------------------------------
// Opening

void PatientFormCore::PrepareView() {
  OptionsEnabled = true;
  CurrentPage = "tabGeneral";
  SubPage.fill(0);
  FocusRequest.clear();
}

// Returns false if the row cannot be opened, with the view already reset by then. ExistedAtOpen is
// set first because CheckField uses it to let a patient keep their own PCN.
bool PatientFormCore::OpenPatient(std::int32_t recNo, bool canUpdate) {
  frame_->CanUpdate = canUpdate;
  frame_->RecordExists = true;
  ExistedAtOpen = true;
  PrepareView();
  if (!frame_->OpenRow(recNo)) return false;
  // Codes corrected on opening differ from the row as it was read, so the form goes into edit mode
  // without the user typing.
  if (NormaliseRow()) frame_->StartEdit();
  return true;
}

// ExistedAtOpen is false here, so CheckField looks up the PCN of a new patient even when it equals
// ScatteredPCN. A result of zero or less means no row was added, and edit mode is not started.
std::int32_t PatientFormCore::AddPatientRow() {
  frame_->CanUpdate = true;
  ExistedAtOpen = false;
  PrepareView();
  const std::int32_t row = frame_->AppendRow(0);
  if (row > 0) frame_->StartEdit();  // the buttons learn of the edit mode
  return row;
}

// The codes given to each level are combinations that NormaliseInsuredCodes leaves alone: "U",
// "1", "Y" for the first and "C", blank, "N" for the other two. Keep the two functions in
// agreement, or a new row would be corrected when it is next opened.
void PatientFormCore::NewRowDefaults(dbaccess::TCBTable& t) {
  t.ReplaceString("PT_FLAG", "Y");
  t.ReplaceString("PT_ANSICVT", "A");
  t.ReplaceString("PT_PRI_TYP", "U");
  t.ReplaceString("PT_PRA_TYP", "1");
  t.ReplaceString("PT_PRI_ALT", "Y");
  t.ReplaceString("PT_SEC_TYP", "C");
  t.ReplaceString("PT_SEA_TYP", "");
  t.ReplaceString("PT_SEC_ALT", "N");
  t.ReplaceString("PT_TER_TYP", "C");
  t.ReplaceString("PT_TEA_TYP", "");
  t.ReplaceString("PT_TER_ALT", "N");
}

// Reads the codes of each level from the fields, corrects them and writes back just the levels
// that changed. The page flags are worked out again afterwards, since the option texts they depend
// on may have moved.
bool PatientFormCore::NormaliseRow() {
  bool changed = false;
  for (const InsuredLevel& level : InsuredLevels()) {
    const std::string w = level.Word;
    InsuredCodes c{Text("CB" + w + "Typ"), Text("CB" + w + "AltTyp"), Text("CB" + w + "InsOption")};
    if (!NormaliseInsuredCodes(c)) continue;
    changed = true;
    Put("CB" + w + "Typ", c.Type);
    Put("CB" + w + "AltTyp", c.AltType);
    Put("CB" + w + "InsOption", c.Alt);
  }
  if (changed) ApplyInsuredOptions(true);
  return changed;
}

// Keeps the PCN as loaded, which CheckField later compares with the typed one to tell an unchanged
// number from a duplicate.
void PatientFormCore::Scattered() {
  ScatteredPCN = common::Trim(frame_->Text("PT_PCN"));
  ApplyInsuredOptions(true);
}

// Takes the present payer IDs and relationships as baselines and drops all change flags, so that
// leaving an edit nobody touched triggers no lookup and no copying.
void PatientFormCore::Activated() {
  for (const InsuredSet& s : InsuredSets()) {
    const std::size_t i = static_cast<std::size_t>(s.Number - 1);
    LastPayerID[i] = Trimmed(std::string("CB") + s.Word + "PayerID");
    LastRelationship[i] = Trimmed(std::string("CBPat") + s.Word + "RelIns");
    PayerIDChanged[i] = false;
  }
  ProviderIDChanged = false;
  PatientInfoChanged = false;
  OptionsEnabled = frame_->UpdateAllowed();
  LegalRepEnabled = ProviderUB92Enabled = Provider1500Enabled = true;
  FocusRequest = "CBLastName";
}

// ---------------------------------------------------------------------------
// Insured options

std::string PatientFormCore::MainPageCaption(int level) const {
  // Level counts from 0. The main page is marked "(Inst)" while the alternate page is shown,
  // because the main set then serves institutional payers alone.
  const std::string name = InsuredLevels()[static_cast<std::size_t>(level)].Name;
  return name + (AltPageVisible[static_cast<std::size_t>(level)] ? " Insured (Inst)" : " Insured");
}

// The order here is the order StepPage walks. The first two pages are present in every case, so
// the list is never empty.
std::vector<std::string> PatientFormCore::VisiblePages() const {
  std::vector<std::string> pages = {"tabGeneral", "tabExtended"};
  for (const InsuredSet& s : InsuredSets())
    if (!s.Alternate || AltPageVisible[static_cast<std::size_t>(s.Level)]) pages.push_back(s.Page);
  return pages;
}

void PatientFormCore::ApplyInsuredOptions(bool fromRow) {
  for (std::size_t l = 0; l < 3; ++l) {
    const std::string alt = Trimmed(std::string("CB") + InsuredLevels()[l].Word + "InsOption");
    // Separate is taken from the row on loading. After a click it already holds the user's choice,
    // so only the page flag is refreshed.
    if (fromRow) Separate[l] = alt == "Y";
    AltPageVisible[l] = alt == "Y";
  }
  // A page that went away is not left on show.
  const std::vector<std::string> pages = VisiblePages();
  if (std::find(pages.begin(), pages.end(), CurrentPage) == pages.end()) CurrentPage = "tabGeneral";
  if (frame_->StateChanged) frame_->StateChanged();
}

// Switches one level between a single insured set and separate ones. Clicks that arrive while the
// frame is loading are ignored, so filling the form cannot start a copy or ask a question.
void PatientFormCore::InsuredOptionsClick(int level, bool separate) {
  if (frame_->LoadCounter > 0) return;
  const std::size_t l = static_cast<std::size_t>(level);
  const std::string w = InsuredLevels()[l].Word;
  Separate[l] = separate;
  // The option must be stored before ApplyInsuredOptions runs, since that reads it back to decide
  // whether the alternate page is visible.
  Put("CB" + w + "InsOption", separate ? "Y" : "N");
  frame_->StartEdit();
  ApplyInsuredOptions(false);
  const InsuredSet& main = InsuredSets()[l * 2];
  if (separate) {
    if (!InsuredSetHasData(main.Number))
      CopyInsuredSet(level);  // an empty main set empties the alternate one
    else if (platform::currentInteraction().confirm(
                 "Would you like to copy the existing insured information to the new insured information set?",
                 platform::MessageKind::confirmation, platform::Button::yes | platform::Button::no,
                 platform::Button::yes) == platform::ModalResult::yes)
      CopyInsuredSet(level);
  }
  // The codes are written after the copy because AltName turns "CBPriTyp" into "CBPriAltTyp", so a
  // copy could overwrite the alternate type. The values match what NormaliseInsuredCodes expects
  // for each option.
  Put("CB" + w + "Typ", separate ? "U" : "C");
  // Switching the option off blanks this code and hides the page, but the other texts of the
  // alternate set stay in their fields.
  Put("CB" + w + "AltTyp", separate ? "1" : "");
  if (separate) CurrentPage = InsuredSets()[l * 2 + 1].Page;
  if (frame_->StateChanged) frame_->StateChanged();
}

// Copies the main set of a level to its alternate by pairing control names through AltName. A main
// control without a counterpart is skipped, and empty texts are copied too, so old alternate data
// does not survive next to new data.
void PatientFormCore::CopyInsuredSet(int level) {
  const std::size_t l = static_cast<std::size_t>(level);
  const InsuredSet& main = InsuredSets()[l * 2];
  const InsuredSet& alt = InsuredSets()[l * 2 + 1];
  const std::string word = InsuredLevels()[l].Word;
  {
    // The guard ends with this block, and TextsChanged then fires once for the whole copy rather
    // than once for each field.
    frame::UpdateFormCore::Loading loading(*frame_);
    for (const PatientControl& c : PatientControls()) {
      if (c.Parent != main.Page && c.Parent != main.InsuredPage && c.Parent != main.EmployerPage) continue;
      const int to = Field(AltName(c.Name, word));
      if (to < 0) continue;
      frame_->Fields[static_cast<std::size_t>(to)].Text = Text(c.Name);
      frame_->StoreField(to);
    }
  }
  if (frame_->TextsChanged) frame_->TextsChanged();
  const std::size_t a = static_cast<std::size_t>(alt.Number - 1);
  // The copied payer ID and relationship become the baselines of the alternate set, so leaving
  // those edits unchanged neither fetches the payer nor copies the patient's details again.
  PayerIDChanged[a] = false;
  LastPayerID[a] = Trimmed(std::string("CB") + alt.Word + "PayerID");
  LastRelationship[a] = Trimmed(std::string("CBPat") + alt.Word + "RelIns");
}

// Accepts the tab itself or either of its sub-pages, so both CurrentPage and the parent of a
// control can be passed. Null means a page outside the insured sets, such as "tabGeneral".
const InsuredSet* PatientFormCore::SetOfPage(const std::string& parent) const {
  for (const InsuredSet& s : InsuredSets())
    if (parent == s.Page || parent == s.InsuredPage || parent == s.EmployerPage) return &s;
  return nullptr;
}

int PatientFormCore::SetOfControl(int fieldIndex) const {
  const InsuredSet* s = SetOfPage(ControlOf(fieldIndex).Parent);
  return s ? s->Number : 0;
}

// Decides emptiness by the kind of edit: a number of 0, an unreadable date, a phone without digits
// and a blank text all count as empty. So "0" is no data in a number edit but is data in a plain
// one. Hidden controls and memos are not considered.
bool PatientFormCore::InsuredSetHasData(int set) const {
  const InsuredSet* s = InsuredSetByNumber(set);
  if (!s) return false;
  for (std::size_t i = 0; i < frame_->Fields.size(); ++i) {
    const PatientControl& c = *controls_[i];
    if (!c.Visible || SetOfPage(c.Parent) != s) continue;
    const std::string& text = frame_->Fields[i].Text;
    switch (c.Class) {
      case EditClass::DateEdit:
        if (dbaccess::DateFromDisplay(text) != 0) return true;
        break;
      case EditClass::NumEdit:
        if (dbaccess::NumberFromText(text) != 0) return true;
        break;
      case EditClass::PhoneEdit:
        if (HasDigit(text)) return true;
        break;
      case EditClass::Edit:
        if (!common::Trim(text).empty()) return true;
        break;
      case EditClass::Memo:
        break;
    }
  }
  return false;
}

// An alternate set is in use only while its page is visible, and three group boxes follow their
// enabled flags. All other controls, including ones not found, count as in use.
bool PatientFormCore::IsControlInUse(const frame::FrameField& field) const {
  const int i = frame_->IndexOf(field.Control);
  if (i < 0) return true;
  const PatientControl& c = ControlOf(i);
  if (const InsuredSet* s = SetOfPage(c.Parent); s && s->Alternate)
    return AltPageVisible[static_cast<std::size_t>(s->Level)];
  if (c.Parent == "grpLegalRep") return LegalRepEnabled;
  if (c.Parent == "grpProviderUB92") return ProviderUB92Enabled;
  if (c.Parent == "grpProvider1500") return Provider1500Enabled;
  return true;
}

// Fields of an insured set are exempt while the whole set is empty. Filling a single visible edit
// of the set, memos aside, ends the exemption for all its fields.
bool PatientFormCore::Exempt(const frame::FrameField& field) const {
  const int set = InsuredSetOfField(field.LinkedField);
  return set > 0 && !InsuredSetHasData(set);
}

// ---------------------------------------------------------------------------
// Local checks

bool PatientFormCore::PcnInUse(const std::string& pcn) const {
  // A handle of its own sees what other workstations saved.
  dbaccess::TCBTable lookup;
  // Needs the BY_PCN order, because the Seek below searches by the current tag.
  lookups::OpenLookupTable(lookup, "PATIENT");
  lookup.SetTag("BY_PCN");
  return lookup.Seek(lookups::PadKey(pcn, 20));
}

// Returns the number of errors and puts their texts in messages, separated by line breaks. A PCN
// gives at most one error; a date can be tested against both ends of the allowed range.
int PatientFormCore::CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) {
  if (field.FieldName == "PT_PCN") {
    const std::string pcn = common::Trim(field.Text);
    if (pcn.empty()) {
      messages = "Patient PCN Required";
      fatal = "|0|";
      return 1;
    }
    // The test order spares a lookup: an existing patient whose PCN still equals the loaded one
    // passes at once, since a search would find their own row. A new patient, or a changed number,
    // goes through PcnInUse.
    if ((ExistedAtOpen && pcn == ScatteredPCN) || !PcnInUse(field.Text)) return 0;
    messages = "Patient PCN Must Be Unique";
    fatal = "|0|";
    return 1;
  }
  if (!field.Date) return 0;
  const platform::delphi::TDateTime date = dbaccess::DateFromDisplay(field.Text);
  if (date == 0) return 0;  // empty, or a date that cannot be read
  const int i = frame_->IndexOf(field.Control);
  // A field with no control gets tag 0, so the ban on future dates applies to it.
  const std::uint32_t tag = i >= 0 ? ControlOf(i).Tag : 0;
  int errors = 0;
  const auto add = [&](const std::string& text) {
    if (!messages.empty()) messages += "\r\n";
    messages += text;
    ++errors;
  };
  if (!SkipDateVersusTodayCheck && (tag & kFutureDateAllowed) == 0 && date > platform::delphi::Date())
    add("Future Dates Not Allowed");
  // January 1, 1880 itself passes and December 31, 1879 is refused. July 4, 1776 is let through as
  // a special value despite being older.
  if (!SkipAncientDateCheck && date < platform::delphi::EncodeDate(1880, 1, 1) &&
      date != platform::delphi::EncodeDate(1776, 7, 4)) {
    const int set = InsuredSetOfField(field.LinkedField);
    // Chooses the most specific message. For "PT_PRI_DOB" the part after seven characters is
    // "DOB", giving the insured's text; the size test keeps substr from being asked for a position
    // past the end of a short name.
    if (field.FieldName == "PT_DOB")
      add("Patient Birth Date Prior To 1/1/1880 Not Allowed");
    else if (set > 0 && field.FieldName.size() > 7 && field.FieldName.substr(7) == "DOB")
      add(std::string(InsuredSetByNumber(set)->BirthWord) + " Insured Birth Date Prior To 1/1/1880 Not Allowed");
    else
      add("Dates Prior To 1/1/1880 Not Allowed");
  }
  return errors;
}

std::int64_t PatientFormCore::ErrorWeight(const frame::FrameField& field) const { return field.ParentWeight; }

// ---------------------------------------------------------------------------
// Changes and exits

void PatientFormCore::Changed(const frame::FrameField& field) {
  // Sorts a change into one of three kinds: a payer ID, a patient detail that insured sets may
  // copy, or a provider ID. Nothing is looked up yet; that waits until the edit is left.
  const int i = frame_->IndexOf(field.Control);
  if (i < 0) return;
  const PatientControl& c = ControlOf(i);
  const int set = SetOfControl(i);
  if (set > 0 && c.Name == std::string("CB") + InsuredSetByNumber(set)->Word + "PayerID") {
    // Compared with the baseline, so typing the old payer ID back withdraws the change.
    PayerIDChanged[static_cast<std::size_t>(set - 1)] =
        common::Trim(field.Text) != LastPayerID[static_cast<std::size_t>(set - 1)];
    return;
  }
  const std::vector<std::string>& info = PatientInfoEdits();
  if (std::find(info.begin(), info.end(), c.Name) != info.end()) {
    PatientInfoChanged = true;
    return;
  }
  // While the form closes, the provider record numbers must not be reset by late changes.
  if (frame_->Closing) return;
  const std::string seq = c.Name == "PrimaryProviderID" ? "PrimaryProviderRecSeq"
                          : c.Name == "BillProviderID"  ? "BillProviderRecSeq"
                          : c.Name == "RendProviderID"  ? "RendProviderRecSeq"
                                                        : "";
  if (seq.empty()) return;
  // The record number belongs to the previous ID. Setting it to 0 makes the exit handler search by
  // the ID just typed rather than by the old record.
  Put(seq, "0");
  ProviderIDChanged = true;
}

// Runs the handler for the edit being left. Only the payer and provider ID handlers can return
// false, which asks for a lookup on the edit; toButton tells some of them that the user is heading
// for a button.
bool PatientFormCore::BeforeExit(int index, bool toButton) {
  const PatientControl& c = ControlOf(index);
  const int set = SetOfControl(index);
  if (set > 0) {
    const std::string word = InsuredSetByNumber(set)->Word;
    if (c.Name == "CB" + word + "PayerID") return PayerIDExit(set, toButton);
    if (c.Name == "CB" + word + "LOB") LobExit(set);
    if (c.Name == "CBPat" + word + "RelIns") RelationshipExit(set);
    if (c.Name == "CBPat" + word + "Address") SameAddressExit(c.Name);
    return true;
  }
  if (c.Name == "LegalAddress") SameAddressExit(c.Name);
  if (c.Name == "PrimaryProviderID") return PrimaryProviderIDExit();
  if (c.Name == "BillProviderID") return BillProviderIDExit(toButton);
  if (c.Name == "RendProviderID") return RendProviderIDExit();
  PatientInfoExit(c.Name);
  return true;
}

// Fetches the payer for a changed ID and fills the set from it. An unchanged or empty ID is left
// alone.
bool PatientFormCore::PayerIDExit(int set, bool toButton) {
  const InsuredSet& s = *InsuredSetByNumber(set);
  const std::size_t i = static_cast<std::size_t>(set - 1);
  const std::string edit = std::string("CB") + s.Word + "PayerID";
  const std::string id = Trimmed(edit);
  if (!PayerIDChanged[i] || Payer.Found || id.empty()) return true;
  const InsuredSet* onShow = SetOfPage(CurrentPage);
  // A main set serves professional payers too unless its level is separate, judged by the page on
  // show. With a level not separate the main set asks for both kinds; once separate, the main set
  // asks for institutional and the alternate for professional.
  const bool professional = s.Alternate || (onShow && !onShow->Alternate &&
                                            !Separate[static_cast<std::size_t>(onShow->Level)]);
  TPayerSelection found;
  const bool result = RetrievePayer(id, "", !s.Alternate, professional, found);
  if (result && found.Found) {
    Payer = found;
  } else if (result && NonUniqueForcedLookup && !toButton) {
    // The flag stays set, so the next exit tries again. When the user is heading for a button the
    // typed ID is accepted below instead.
    return false;  // the payer list opens on the edit
  } else {
    // Strips the seven letters of "PayerID": "CBPriPayerID" leaves "CBPri", from which the
    // neighbouring edits are named.
    const std::string stem = edit.substr(0, edit.size() - 7);
    Payer = TPayerSelection();
    Payer.PayerID = Text(edit);
    // For an ID beginning with 99999 the typed name and LOB are carried over, because
    // FillPayerFromSelection would otherwise overwrite them with those of the fresh selection.
    if (id.rfind("99999", 0) == 0) {
      Payer.Description = Text(stem + "Payer");
      Payer.LOB = Text(stem + "LOB");
    }
  }
  FillPayerFromSelection(set);
  return true;
}

// Writes the held payer into one set. Group name, group number and claim office are cleared, as
// they belonged to the previous payer.
void PatientFormCore::FillPayerFromSelection(int set) {
  const InsuredSet& s = *InsuredSetByNumber(set);
  const std::string w = s.Word;
  Put("CB" + w + "PayerID", Payer.PayerID);
  // The name is cut to 60 characters.
  Put("CB" + w + "Payer", Payer.Description.substr(0, 60));
  Put("CB" + w + "LOB", Payer.LOB);
  Put("CB" + w + "GroupName", "");
  Put("CB" + w + "GroupNum", "");
  Put("CB" + w + "ClaimOffice", "");
  FocusRequest = "CB" + w + "Payer";
  // The ID just written becomes the baseline, so leaving the edit again does not repeat the fetch.
  PayerIDChanged[static_cast<std::size_t>(set - 1)] = false;
  LastPayerID[static_cast<std::size_t>(set - 1)] = common::Trim(Payer.PayerID);
}

// Opens the payer list for one set and returns true when a payer was chosen. Refused when the form
// may not update.
bool PatientFormCore::PayerLookup(int set, bool byName) {
  if (!frame_->CanUpdate || !frame_->UpdateAllowed()) return false;
  const InsuredSet& s = *InsuredSetByNumber(set);
  const std::string w = s.Word;
  const InsuredSet* onShow = SetOfPage(CurrentPage);
  TPayerSelectionOptions o;
  o.Institutional = !s.Alternate;
  o.Professional = s.Alternate || (onShow && !onShow->Alternate && !Separate[static_cast<std::size_t>(onShow->Level)]);
  // When one set has to serve both kinds of claims, the list is restricted to payers marked for
  // both.
  o.BothOnly = o.Institutional && o.Professional;
  o.SortOrder = byName ? 0 : 1;
  o.StartPayerID = Text("CB" + w + "PayerID");
  o.StartLOB = Text("CB" + w + "LOB");
  TPayerSelection chosen;
  if (SelectPatientPayer(o, chosen)) {
    Payer = chosen;
    FillPayerFromSelection(set);
    frame_->StartEdit();
    return true;
  }
  // After a cancelled list the ID as it stands is taken as the baseline, so leaving the edit does
  // not bring up the same lookup again.
  PayerIDChanged[static_cast<std::size_t>(set - 1)] = false;
  LastPayerID[static_cast<std::size_t>(set - 1)] = Trimmed("CB" + w + "PayerID");
  return false;
}

// Cuts a three-character code starting with "BC" to those two letters: "BCA" becomes "BC", while a
// four-character code stays. The InhibitBluesTruncation setting turns this off.
void PatientFormCore::LobExit(int set) {
  const std::string edit = std::string("CB") + InsuredSetByNumber(set)->Word + "LOB";
  const std::string lob = Trimmed(edit);
  if (lob.size() == 3 && lob.compare(0, 2, "BC") == 0 && !InhibitBluesTruncation) Put(edit, "BC");
}

// Notes the relationship on entry so that RelationshipExit can tell a change to "18" from a value
// that was there already.
void PatientFormCore::RelationshipEnter(int set) {
  LastRelationship[static_cast<std::size_t>(set - 1)] =
      Text(std::string("CBPat") + InsuredSetByNumber(set)->Word + "RelIns");
}

// Code "18" means the patient is the insured. The patient's details are copied only when the code
// changes to "18" from something else, so passing through the edit later does not overwrite the
// insured fields.
void PatientFormCore::RelationshipExit(int set) {
  const std::string w = InsuredSetByNumber(set)->Word;
  const std::size_t i = static_cast<std::size_t>(set - 1);
  const bool self = Trimmed("CBPat" + w + "RelIns") == "18";
  const bool wasSelf = common::Trim(LastRelationship[i]) == "18";
  // Updated before the early return, so the next exit compares with the current code whichever way
  // this one ends.
  LastRelationship[i] = Text("CBPat" + w + "RelIns");
  if (!self || wasSelf) return;
  for (const SelfCopy& copy : SelfCopies()) Put("CBPat" + w + copy.InsuredSuffix, Text(copy.PatientEdit));
}

// Carries a changed patient detail into each insured set whose relationship is "18", alternates
// included even when their page is hidden. This keeps those copies in step after RelationshipExit
// made them.
void PatientFormCore::PatientInfoExit(const std::string& controlName) {
  const std::vector<std::string>& info = PatientInfoEdits();
  if (!PatientInfoChanged || std::find(info.begin(), info.end(), controlName) == info.end()) return;
  for (const SelfCopy& copy : SelfCopies()) {
    if (controlName != copy.PatientEdit) continue;
    for (const InsuredSet& s : InsuredSets())
      if (Trimmed(std::string("CBPat") + s.Word + "RelIns") == "18")
        Put(std::string("CBPat") + s.Word + copy.InsuredSuffix, Text(controlName));
  }
  PatientInfoChanged = false;
}

// Replaces the word "SAME" in an address line with the patient's address, city, state, zip,
// country and phone. The match is exact apart from surrounding blanks, so lower case is not
// recognised.
void PatientFormCore::SameAddressExit(const std::string& controlName) {
  if (Trimmed(controlName) != "SAME") return;
  const bool legal = controlName == "LegalAddress";
  // "CBPatPriAddress" without its last seven letters is "CBPatPri", so the city goes to
  // "CBPatPriCity".
  const std::string stem = legal ? "Legal" : controlName.substr(0, controlName.size() - 7);  // without "Address"
  Put(controlName, Text("CBAddress"));
  const char* parts[][2] = {{"CBAddress2", "Address2"}, {"CBCity", "City"},       {"CBState", "State"},
                            {"CBZip", "Zip"},           {"CBCountry", "Country"}, {"CBPhone", "Phone"}};
  for (const auto& p : parts) Put(stem + p[1], Text(p[0]));
}

// ---------------------------------------------------------------------------
// Providers

const InsuredSet& PatientFormCore::ProfessionalPrimary() const {
  // Professional claims use the alternate primary set when the first level is separate, otherwise
  // the main one.
  return InsuredSets()[Separate[0] ? 1 : 0];
}

// Resolves a typed provider ID to a record, using the primary LOB and payer. Returning false asks
// for the provider list.
bool PatientFormCore::PrimaryProviderIDExit() {
  if (!ProviderIDChanged) return true;
  const std::string id = Trimmed("PrimaryProviderID");
  const std::int32_t seq = Number("PrimaryProviderRecSeq");
  if (id.empty()) {
    if (seq != 0) Put("PrimaryProviderRecSeq", "0");
  } else {
    const std::string lob = Trimmed("CBPriLOB");
    bool notUnique = false;
    // With neither an LOB nor a record number there is nothing to narrow the search, so it is not
    // tried and the ID counts as ambiguous.
    if (lob.empty() && seq == 0) {
      notUnique = true;
    } else {
      TProviderSelection p;
      if (!RetrieveProviderUB92(seq, id, lob, Trimmed("CBPriPayerID"), false, p)) {
        // A failed retrieval drops the record number but keeps the ID as typed.
        if (seq != 0) Put("PrimaryProviderRecSeq", "0");
      } else if (p.Found) {
        Put("PrimaryProviderRecSeq", std::to_string(p.RecSeq));
        Put("PrimaryProviderID", p.ProviderID);
      } else {
        notUnique = true;
      }
    }
    if (notUnique && NonUniqueForcedLookup) {
      // The flag is cleared even though a lookup is requested, so a second exit passes unless the
      // ID is typed again.
      ProviderIDChanged = false;
      return false;
    }
  }
  ProviderIDChanged = false;
  return true;
}

bool PatientFormCore::BillProviderIDExit(bool toButton) {
  if (!ProviderIDChanged) return true;
  const InsuredSet& prof = ProfessionalPrimary();
  const std::string lob = Trimmed(std::string("CB") + prof.Word + "LOB");
  const std::string payer = Trimmed(std::string("CB") + prof.Word + "PayerID");
  const std::string id = Trimmed("BillProviderID");
  // Drops the billing record and the rendering provider that depends on it. The billing ID itself
  // is not touched, so a typed ID without a match stays visible.
  const auto emptyFour = [&] {
    Put("BillProviderRecSeq", "0");
    Put("BillProviderType", "");
    Put("RendProviderRecSeq", "0");
    Put("RendProviderID", "");
  };
  if (id.empty()) {
    emptyFour();
  } else {
    bool found = false, lookupNow = false;
    TProvider1500Selection p;
    if (lob.empty()) {
      lookupNow = true;
    } else {
      TProvider1500RetrievalOptions o;
      o.RecSeq = Number("BillProviderRecSeq");
      o.LOB = lob;
      o.ProviderID = Text("BillProviderID");
      o.PayerID = payer;
      bool r = RetrieveProvider1500(o, p);
      // A first search with the payer ID may fail because the provider is not tied to that payer;
      // the second one drops it.
      if (!r && !payer.empty()) {
        o.PayerID.clear();
        o.MatchPayer = true;  // the rows without a payer
        r = RetrieveProvider1500(o, p);
      }
      // A provider of type "I" is not accepted for billing, even when the ID matches.
      found = r && p.Found && p.ProviderType != "I";
      // The list is offered when the search itself worked but gave nothing usable. A failed search
      // goes straight to clearing the fields.
      lookupNow = r && !found;
    }
    if (found) {
      Put("BillProviderRecSeq", std::to_string(p.RecSeq));
      Put("BillProviderType", p.ProviderType);
      Put("BillProviderID", p.ProviderID);
      // The rendering provider was chosen for the former billing provider, so it must be picked
      // again.
      Put("RendProviderRecSeq", "0");
      Put("RendProviderID", "");
    } else if (lookupNow && NonUniqueForcedLookup && !toButton) {
      return false;
    } else {
      emptyFour();
    }
  }
  ProviderIDChanged = false;
  return true;
}

bool PatientFormCore::RendProviderIDExit() {
  if (!ProviderIDChanged) return true;
  const std::int32_t billSeq = Number("BillProviderRecSeq");
  // A rendering provider is resolved only under a billing provider of type "G" with a record
  // number. In other cases the typed text is left and just the flag is cleared.
  if (billSeq != 0 && Trimmed("BillProviderType") == "G" && !Trimmed("RendProviderID").empty()) {
    TProvider1500RetrievalOptions g;
    g.RecSeq = billSeq;
    TProvider1500Selection group;
    bool done = false;
    // The group is read again from its record, because its LOB, payer and group number are needed
    // to match the individual and are not kept on the form.
    if (RetrieveProvider1500(g, group) && group.Found && group.ProviderType == "G") {
      TProvider1500RetrievalOptions o;
      o.RecSeq = Number("RendProviderRecSeq");
      o.LOB = group.LOB;
      o.ProviderType = "I";
      o.ProviderID = Text("RendProviderID");
      o.PayerID = group.PayerID;
      o.MatchPayer = true;
      o.GroupNumber = group.GroupNumber;
      TProvider1500Selection p;
      const bool r = RetrieveProvider1500(o, p);
      if (r && p.Found && p.ProviderType == "I") {
        Put("RendProviderRecSeq", std::to_string(p.RecSeq));
        Put("RendProviderID", p.ProviderID);
        done = true;
      } else if (r && NonUniqueForcedLookup) {
        return false;
      }
    }
    // Without a match the typed ID stays, but its record number is set to 0 so it points to no
    // record.
    if (!done) Put("RendProviderRecSeq", "0");
  }
  ProviderIDChanged = false;
  return true;
}

// Opens the list that fits the provider edit and stores the choice. Returns true only if a record
// was picked; a record number below 1 means nothing was chosen.
bool PatientFormCore::ProviderLookup(const std::string& controlName) {
  if (!frame_->CanUpdate || !frame_->UpdateAllowed()) return false;
  std::int32_t chosen = -1;
  if (controlName == "PrimaryProviderID") {
    TProviderSelectionOptions o;
    o.ReturnKind = 1;
    o.SortOrder = 1;
    o.ShowSortPanel = true;
    o.StartRecSeq = Number("PrimaryProviderRecSeq");
    o.StartKey = Trimmed("PrimaryProviderID");
    const std::string lob = Trimmed("CBPriLOB");
    const std::string payer = Trimmed("CBPriPayerID");
    // Each optional condition ends in ".AND.", which the P_ASSIGNED condition below completes, so
    // the expression is whole with both, one or none. Rows with a blank payer pass the payer
    // condition too.
    if (!lob.empty()) o.FilterExpression += "(P_ID_LOB=" + dbaccess::QuoteExprText(lob) + ").AND.";
    if (!payer.empty())
      o.FilterExpression += "(P_ID_PAYER=" + dbaccess::QuoteExprText(payer) + ".OR.P_ID_PAYER='').AND.";
    o.FilterExpression += "(P_ASSIGNED<>'N')";
    chosen = PickPatientProviderUB92(o);
    if (chosen >= 1) {
      Put("PrimaryProviderRecSeq", std::to_string(chosen));
      TProviderSelection p;
      // The list returns just a record number, so the ID to display is read back from the record.
      if (RetrieveProviderUB92(chosen, "", "", "", false, p) && p.Found) Put("PrimaryProviderID", p.ProviderID);
    }
  } else if (controlName == "BillProviderID") {
    TProvider1500SelectionOptions o;
    o.ReturnKind = 1;
    o.SortOrder = 1;
    o.ShowSortPanel = true;
    o.SelectMode = true;
    o.RoleBill = "Y";
    o.LOB = Trimmed(std::string("CB") + ProfessionalPrimary().Word + "LOB");
    o.StartRecSeq = Number("BillProviderRecSeq");
    o.StartText = Trimmed("BillProviderID");
    chosen = PickPatientProvider1500(o);
    if (chosen >= 1) {
      Put("BillProviderRecSeq", std::to_string(chosen));
      TProvider1500RetrievalOptions r;
      r.RecSeq = chosen;
      TProvider1500Selection p;
      if (RetrieveProvider1500(r, p) && p.Found) {
        Put("BillProviderID", p.ProviderID);
        Put("BillProviderType", p.ProviderType);
      }
      // Done even if the record could not be read back, since any earlier rendering provider
      // belonged to another choice.
      Put("RendProviderRecSeq", "0");
      Put("RendProviderID", "");
    }
  } else if (controlName == "RendProviderID") {
    TProvider1500RetrievalOptions g;
    g.RecSeq = Number("BillProviderRecSeq");
    TProvider1500Selection group;
    // Record number 0 means no billing provider is set, so no retrieval is tried.
    const bool read = g.RecSeq != 0 && RetrieveProvider1500(g, group) && group.Found;
    if (read && group.ProviderType == "S") {
      platform::currentInteraction().message(
          "You have selected a \"solo\" type Billing Provider. The Rendering Provider ID is not used when billing "
          "claims for a solo provider.",
          platform::MessageKind::error);
      return false;
    }
    if (!read || group.ProviderType != "G") {
      platform::currentInteraction().message(
          "You must select a valid \"group\" type Billing Provider before selecting the Rendering Provider.",
          platform::MessageKind::error);
      return false;
    }
    TProvider1500SelectionOptions o;
    o.ReturnKind = 1;
    o.SortOrder = 1;
    o.ShowSortPanel = true;
    o.SelectMode = true;
    o.ProviderType = "I";
    // LOB, payer and group number come from the billing group, limiting the list to individuals
    // that RendProviderIDExit would also accept.
    o.LOB = group.LOB;
    o.PayerID = group.PayerID;
    o.GroupNumber = group.GroupNumber;
    o.FilterExpression = "(P_ROLEREND<>'N')";
    o.StartRecSeq = Number("RendProviderRecSeq");
    o.StartText = Text("RendProviderID");
    chosen = PickPatientProvider1500(o);
    if (chosen >= 1) {
      Put("RendProviderRecSeq", std::to_string(chosen));
      TProvider1500RetrievalOptions r;
      r.RecSeq = chosen;
      TProvider1500Selection p;
      if (RetrieveProvider1500(r, p) && p.Found) Put("RendProviderID", p.ProviderID);
    }
  } else {
    return false;
  }
  // Cleared after a cancel as well, so leaving the edit does not start another search for the same
  // ID.
  ProviderIDChanged = false;
  if (chosen < 1) return false;
  frame_->StartEdit();
  return true;
}

// ---------------------------------------------------------------------------
// Clear buttons, pages

void PatientFormCore::ClearInsurer(int set) {
  // LookupBusy keeps a second call out while the question is on screen. The Reset object releases
  // it on each way out, including a refusal.
  if (frame_->LookupBusy) return;
  frame_->LookupBusy = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{frame_->LookupBusy};
  const InsuredSet& s = *InsuredSetByNumber(set);
  const std::string caption = s.Alternate ? s.Caption : MainPageCaption(s.Level);
  if (platform::currentInteraction().confirm("Ready to clear all " + caption + " fields?",
                                             platform::MessageKind::confirmation,
                                             platform::Button::ok | platform::Button::cancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return;
  {
    frame::UpdateFormCore::Loading loading(*frame_);
    for (std::size_t i = 0; i < frame_->Fields.size(); ++i) {
      const PatientControl& c = *controls_[i];
      // Hidden controls of the set keep their values, in line with InsuredSetHasData, which does
      // not look at them either.
      if (!c.Visible || SetOfPage(c.Parent) != &s) continue;
      frame_->Fields[i].Text.clear();
      frame_->StoreField(static_cast<int>(i));
    }
  }
  frame_->StartEdit();
  if (frame_->TextsChanged) frame_->TextsChanged();
}

// Finds the page, and for insured sets the sub-page, that must be shown to reach a field. An index
// out of range returns an untouched ErrorPage.
ErrorPage PatientFormCore::ShowErrorPage(int fieldIndex) const {
  ErrorPage out;
  if (fieldIndex < 0 || fieldIndex >= static_cast<int>(controls_.size())) return out;
  const std::string& parent = ControlOf(fieldIndex).Parent;
  if (const InsuredSet* s = SetOfPage(parent)) {
    out.Page = s->Page;
    out.SubPages = s->SubPages;
    // A control placed on the tab itself, not on a sub-page, is shown with the insured sub-page.
    out.SubPage = parent == s->EmployerPage ? s->EmployerPage : s->InsuredPage;
    return out;
  }
  for (const char* g : kExtendedGroups)
    if (parent == g) out.Page = "tabExtended";
  if (out.Page.empty()) out.Page = "tabGeneral";
  return out;
}

// Returns false when the current page belongs to no insured set, since other pages have no such
// sub-pages.
bool PatientFormCore::ShowSubPage(bool employer) {
  const InsuredSet* s = SetOfPage(CurrentPage);
  if (!s) return false;
  SubPage[static_cast<std::size_t>(s->Number - 1)] = employer ? 1 : 0;
  FocusRequest = std::string("CBPat") + s->Word + (employer ? "EmpName" : "RelIns");
  return true;
}

void PatientFormCore::StepPage(int delta) {
  const std::vector<std::string> pages = VisiblePages();
  const auto it = std::find(pages.begin(), pages.end(), CurrentPage);
  const int at = it == pages.end() ? 0 : static_cast<int>(it - pages.begin());
  // Stops at either end without wrapping: with five pages and the last one on show, a step of 1
  // gives clamp(5, 0, 4) = 4. A current page missing from the list counts as the first.
  const int to = std::clamp(at + delta, 0, static_cast<int>(pages.size()) - 1);
  CurrentPage = pages[static_cast<std::size_t>(to)];
  FocusRequest = FirstFieldOf(CurrentPage);
}

std::string PatientFormCore::FirstFieldOf(const std::string& page) const {
  // Focus must not go to a disabled edit, so the provider ID stands in when the legal
  // representative group is off.
  if (page == "tabExtended") return LegalRepEnabled ? "LegalLastName" : "PrimaryProviderID";
  if (const InsuredSet* s = SetOfPage(page)) return std::string("CB") + s->Word + "PayerID";
  return "CBLastName";
}

}  // namespace reference::parties::patients
