/*
 * Carries out the actions of the matching strings window on the rows last read into entries_, with
 * the highlighted row kept as an index in Selected. Changes go to the table through the
 * matching_strings functions, after which the list is read again, so an index from before a change
 * has to be found or clamped anew. AllStrings decides both what is read and which actions apply.
 * The list is empty until Fill or SetMode has run.
 */
#include "reference/parties/payers/printmorph_controller.h"

#include <algorithm>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "platform/interaction/interaction.h"

namespace reference::parties::payers {

namespace {

// Any answer other than OK counts as a refusal.
bool Ok(std::string_view question) {
  return platform::currentInteraction().confirm(question, platform::MessageKind::confirmation,
                                                platform::Button::ok | platform::Button::cancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

}  // namespace

PrintmorphController::PrintmorphController(PayerKey payer, std::string description, bool canUpdate)
    : payer_(std::move(payer)), description_(std::move(description)), canUpdate_(canUpdate) {}

// Usages other than U and H, such as B or blank, give no caption.
std::string PrintmorphController::UsageCaption() const {
  if (payer_.Usage == "U") return "(Institutional use only)";
  if (payer_.Usage == "H") return "(Professional use only)";
  return "";
}

void PrintmorphController::Fill() {
  entries_ = ReadEntries(AllStrings ? nullptr : &payer_);
  if (AllStrings)  // the string order of the tag
    std::stable_sort(entries_.begin(), entries_.end(), [](const MatchEntry& a, const MatchEntry& b) {
      // Both texts are brought to exactly 40 characters, so "CITY" and "CITY " compare equal and
      // the stable sort leaves them in the order read.
      std::string x = a.Text, y = b.Text;
      x.resize(40, ' '), y.resize(40, ' ');
      return x < y;
    });
  // An index still in range is kept even if another row now stands there; callers that need a
  // particular row set Selected after this.
  if (Selected >= static_cast<int>(entries_.size())) Selected = -1;
}

void PrintmorphController::SetMode(bool allStrings) {
  AllStrings = allStrings;
  // The index belongs to the list being replaced.
  Selected = -1;
  Fill();
}

// In all-strings mode the row may be another payer's, so the whole key, usage included, has to
// match.
bool PrintmorphController::OwnEntrySelected() const {
  return Selected >= 0 && Selected < static_cast<int>(entries_.size()) &&
         entries_[static_cast<std::size_t>(Selected)].Key == payer_;
}

PrintmorphButtons PrintmorphController::Buttons() const {
  PrintmorphButtons b;
  b.New = canUpdate_;
  b.Edit = b.Delete = canUpdate_ && OwnEntrySelected();
  b.TestMatch = AllStrings;
  b.Copy = canUpdate_ && !AllStrings && !entries_.empty();
  std::string clip;
  try {
    if (ReadClipboard) clip = ReadClipboard();
  } catch (...) {
    clip.clear();  // an unreadable clipboard holds no list
  }
  // A clipboard text shorter than the marker, or an empty one, compares unequal and leaves Paste
  // off.
  b.Paste = canUpdate_ && !AllStrings && clip.compare(0, kMatchListMarker.size(), kMatchListMarker) == 0;
  return b;
}

int PrintmorphController::IndexOf(const MatchEntry& entry) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Key == entry.Key && entries_[i].Text == entry.Text) return static_cast<int>(i);
  return -1;
}

void PrintmorphController::New() { NewOrEdit(false); }
void PrintmorphController::Edit() {
  if (OwnEntrySelected()) NewOrEdit(true);
}

void PrintmorphController::NewOrEdit(bool editing) {
  if (!canUpdate_ || !Prompt) return;
  const std::string old = editing ? entries_[static_cast<std::size_t>(Selected)].Text : "";
  std::string text = old;
  if (!Prompt("Payer Printmorph Matching", editing ? "Change matching string:" : "Enter new matching string:", text))
    return;
  auto& ui = platform::currentInteraction();
  // Trimming serves this test only; the string is stored with its blanks as typed.
  if (common::Trim(text).empty()) {
    ui.message("Blank Printmorph matching strings are not allowed.", platform::MessageKind::error);
    return;
  }
  // This has to come before the IndexOf check, which would find the unchanged string itself and
  // warn.
  if (editing && text == old) return;
  const MatchEntry entry{payer_, text};
  if (IndexOf(entry) >= 0) {
    ui.message("The specified matching string already exists.", platform::MessageKind::warning);
    return;
  }
  // Looked up before the write, since afterwards the search could find the string just stored. A
  // hit does not stop the write, it only leads to the warning below.
  const std::optional<PayerKey> duplicate = FindString(text);
  if (editing)
    ChangeString(payer_, old, text);
  else
    AddString(payer_, text);
  Fill();
  // Reading again can move the entry, so it is found by key and text.
  Selected = IndexOf(entry);
  if (duplicate)
    ui.message("You have just created a matching string that duplicates an existing string for \"Payer ID = " +
                   duplicate->ID + "\" and \"Payer LOB = " + duplicate->LOB +
                   "\". Duplicate matching strings are acceptable for non-competing LOBs (e.g., \"MCA\" and \"MCB\"), "
                   "but will lead to unpredictable matching results in all other scenarios.",
               platform::MessageKind::warning);
}

void PrintmorphController::Delete() {
  if (!canUpdate_ || !OwnEntrySelected()) return;
  if (!Ok("Ready to delete the selected matching string?")) return;
  const MatchEntry entry = entries_[static_cast<std::size_t>(Selected)];
  DeleteString(entry.Key, entry.Text);
  const int at = Selected;
  Fill();
  // The row that moves up is selected, or the new last one: deleting index 2 of 3 selects 1, and
  // deleting the sole row gives -1.
  Selected = at < static_cast<int>(entries_.size()) ? at : static_cast<int>(entries_.size()) - 1;
}

void PrintmorphController::Copy() {
  if (WriteClipboard) WriteClipboard(ClipboardText(entries_));
}

void PrintmorphController::Paste() {
  if (!Buttons().Paste) return;
  const std::string clip = ReadClipboard();
  if (!Ok("Ready to overwrite the current Printmorph matching strings list?")) return;
  ReplaceStrings(payer_, PastedStrings(clip));
  Fill();
}

void PrintmorphController::TestMatch() {
  if (!AllStrings || !Prompt) return;
  // A cancelled or empty prompt therefore leaves no row highlighted.
  Selected = -1;
  std::string text = LastTestDescription;
  if (!Prompt("Payer Printmorph Test Match", "Enter payer description:", text) || text.empty()) return;
  LastTestDescription = text;
  std::vector<std::string> lobs;
  if (Institutional)
    common::GetInstitutionalLobCodes(lobs);
  else
    common::GetProfessionalLobCodes(lobs, true);
  for (std::string& l : lobs) l = common::Trim(l);
  // The result is an index into entries_, so it serves directly as the selection, with -1 for no
  // match.
  Selected = payers::TestMatch(entries_, text, Institutional, lobs);
  if (Selected < 0)
    platform::currentInteraction().message(
        "The specified payer description does not match any of the Payer Printmorph Matching Strings.",
        platform::MessageKind::warning);
}

void PrintmorphController::ShiftClose() {
  // Deleting other payers' strings needs the right to change them.
  if (!canUpdate_) return;
  if (!Ok("Ready to perform cleanup on Printmorph matching strings?")) return;
  CleanupOrphanStrings();
}

}  // namespace reference::parties::payers
