/*
 * Moves attachment values between the claim lines in memory, the form's controls and the stored
 * rows. The constructor sorts the value controls by kind, and ShowLineAttachments follows those
 * lists from memory to the controls and, when asked for or pending, on to the rows. LineAttOnExit
 * goes the other way, from a control into the current line and then to the store. FillNumber looks
 * up a certification number among the claim's providers, unless the change handlers have marked
 * the number as typed. Program changes run under a LoadScope, which keeps the handlers from taking
 * them for the user's.
 */
#include "claims/professional/attachments/attachment_values.h"

#include <cmath>

#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"
#include "claims/professional/dmeframe/dme_frame.h"
#include "claims/professional/dmeframe/dme_frame_controls.h"
#include "common/text_util.h"

namespace claims::professional::attachments {

using framework::ControlClass;
using framework::ControlEvent;
using framework::ControlSpec;
using framework::LoadScope;

namespace {

std::string Trimmed(std::string_view s) { return common::Trim(s); }
bool WholeNumberField(std::string_view f) { return f == "A_EPOPATWT" || f == "A_DOSAGE"; }

}  // namespace

std::string AttachmentMemoryValue(const ControlSpec& c, std::string_view text) {
  switch (c.cls) {
    case ControlClass::Memo:
      return std::string(text);
    case ControlClass::DateEdit:
      return lines::ViewDateToStored(text);
    case ControlClass::NumEdit: {
      const std::string t = Trimmed(text);
      // A blank stays blank and does not become a zero.
      if (t.empty()) return {};
      const double n = lines::ReadNumber(t);
      // The fraction is cut off, not rounded: 72.9 is kept as 72.
      if (WholeNumberField(c.linkedField)) return std::to_string(static_cast<long>(std::trunc(n)));
      // A control that sets no decimals is formatted with one.
      return lines::FormatNumber(n, c.decimals > 0 ? c.decimals : 1);
    }
    default:
      return Trimmed(text);
  }
}

// The lists hold pointers into the table, so the table must outlive this object and keep its
// controls in place. Only data controls with a linked field are taken, because that field is the
// key to the value in a line's page. A kind without a scroll box keeps an empty list.
AttachmentValues::AttachmentValues(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                                   const core::Settings& settings, AttachmentTriggerEvaluation& triggers)
    : form_(form), table_(table), settings_(settings), triggers_(triggers) {
  for (const AttachmentKind& k : AttachmentKinds()) {
    if (k.scrollBox.empty()) continue;
    auto& list = controls_[static_cast<std::size_t>(FlagSlot(k.kind))];
    for (const ControlSpec& c : table_.controls())
      if (c.parent == k.scrollBox && framework::IsDataClass(c.cls) && !c.linkedField.empty()) list.push_back(&c);
  }
}

// A kind outside kFirstKind to kLastKind gets a shared empty list, so a caller can loop over the
// result without a test.
const std::vector<const ControlSpec*>& AttachmentValues::ControlsOf(int kind) const {
  static const std::vector<const ControlSpec*> none;
  if (kind < kFirstKind || kind > kLastKind) return none;
  return controls_[static_cast<std::size_t>(FlagSlot(kind))];
}

// Lines count from 0, and an index outside the claim gives null. The pointer leads into the
// claim's own lines, so do not keep it while lines are added or removed.
document::LineRecord* AttachmentValues::Line(int line) {
  auto& lines = form_.copy().lines;
  return line >= 0 && line < static_cast<int>(lines.size()) ? &lines[static_cast<std::size_t>(line)] : nullptr;
}

// Memos go in untrimmed, as AttachmentMemoryValue keeps them, and dates are turned from the stored
// form into the shown one. Numbers are shown as stored, without being formatted again.
void AttachmentValues::ShowValue(const ControlSpec& c, const std::string& stored) {
  const std::string s = Trimmed(stored);
  if (c.cls == ControlClass::Memo) {
    form_.view.setValue(c.name, stored);
  } else if (c.cls == ControlClass::DateEdit) {
    form_.view.setValue(c.name, lines::StoredDateToView(s));
  } else {
    form_.view.setValue(c.name, s);
  }
}

void AttachmentValues::Store(std::string_view control) {
  if (form_.hooks.storeControlValue) form_.hooks.storeControlValue(control, true);
}

void AttachmentValues::ShowLineAttachments(int line, bool storeAll) {
  document::LineRecord* l = Line(line);
  if (!l) return;
  // Held to the end of the method, so that filling the certification numbers here does not set
  // cliaTyped or mammographyTyped.
  LoadScope loading(form_.load());
  std::vector<std::string> shown;
  for (const AttachmentKind& k : AttachmentKinds()) {
    if (k.valuesPage < 0) continue;
    if (Trimmed(l->pageFlags[static_cast<std::size_t>(FlagSlot(k.kind))]).empty()) continue;
    const document::FieldValues& values = l->pages[static_cast<std::size_t>(k.valuesPage)];
    for (const ControlSpec* c : ControlsOf(k.kind)) {
      ShowValue(*c, values.Get(c->linkedField));
      // The names are collected and stored only after all values and the DME frame are in place.
      shown.push_back(c->name);
    }
  }
  if (!Trimmed(l->pageFlags[static_cast<std::size_t>(FlagSlot(kCmn))]).empty() &&
      settings_.Enable1500CmnAttachmentSupport) {
    dmeframe::TFrameDmepos* frame = dmeFrame ? dmeFrame() : nullptr;
    if (!frame && createDmeFrame) frame = createDmeFrame();
    if (frame) {
      auto show = [&](std::string_view name) {
        const ControlSpec* c = table_.find(name);
        if (!c) return;
        // The field name ends at the first bracket: FIELD(2) gives FIELD. Without a bracket, find
        // returns npos and the whole name is kept.
        const std::string field = c->linkedField.substr(0, c->linkedField.find('('));
        form_.view.setValue(name, dmeframe::CmnShownValue(*c, field, l->cmn.Get(field)));
        shown.emplace_back(name);
      };
      for (std::string_view name : dmeframe::CmnGeneralControls()) show(name);
      // The line's D_CMNTYPE picks the form whose question pages are filled. With an unknown type
      // only the general controls get values.
      if (const dmeframe::CmnForm* f = dmeframe::FindCmnForm(l->cmn.Get("D_CMNTYPE")))
        for (std::string_view page : f->pages)
          if (const dmeframe::CmnQuestionPage* p = dmeframe::FindCmnQuestionPage(page))
            for (const dmeframe::CmnQuestion& q : p->questions)
              if (q.input != dmeframe::AnswerInput::Shown) show(q.control);
      frame->InitializeCmnFrame(false);
    }
  }
  // A claim that takes no writes keeps its rows as they are, whatever is shown.
  if ((storeAll || l->attachValuesChanged) && form_.gate.Allows(framework::ClaimWrite::ClaimData))
    for (const std::string& c : shown) Store(c);
  l->attachValuesChanged = false;
}

// Replaces all of the kind's values on the target line, blanks included. Page flags, typed marks
// and attachValuesChanged stay as they are, so the copy itself changes memory and writes no row.
void AttachmentValues::CopyLineAttachment(int kind, int fromLine, int toLine) {
  document::LineRecord* from = Line(fromLine);
  document::LineRecord* to = Line(toLine);
  const AttachmentKind* k = FindAttachmentKind(kind);
  if (!from || !to || !k || from == to) return;
  if (kind == kCmn) {
    to->cmn = from->cmn;
  } else if (k->valuesPage >= 0) {
    to->pages[static_cast<std::size_t>(k->valuesPage)] = from->pages[static_cast<std::size_t>(k->valuesPage)];
  }
}

// Any text in the line's L_ATT_NAR rules the claim-level trigger out before the match is tried.
bool AttachmentValues::IsClaimLevelAttachmentTriggered(int kind, int line) const {
  const auto& lines = form_.copy().lines;
  if (line < 0 || line >= static_cast<int>(lines.size())) return false;
  if (!Trimmed(lines[static_cast<std::size_t>(line)].values.Get("L_ATT_NAR")).empty()) return false;
  return triggers_.Match(line, kind, 'C').matched;
}

// Returns true only when a number was found and put in place. A line flagged "L" takes the number
// itself. Otherwise it goes to the first line, if that is flagged "C" and this line sets off the
// claim-level trigger: line index 2 with a blank flag then fills index 0.
bool AttachmentValues::FillNumber(int line, int kind, std::string_view control, std::string_view field) {
  document::LineRecord* l = Line(line);
  if (!l) return false;
  const auto slot = static_cast<std::size_t>(FlagSlot(kind));
  int target = -1;
  if (Trimmed(l->pageFlags[slot]) == "L") {
    target = line;
  } else if (Trimmed(form_.copy().lines[0].pageFlags[slot]) == "C" && IsClaimLevelAttachmentTriggered(kind, line)) {
    target = 0;
  }
  if (target < 0) return false;
  document::LineRecord& t = *Line(target);
  // The mark is read from the line that receives the number, so a typed claim-level number on the
  // first line holds for every line that would fill it.
  if (kind == kCli ? t.cliaTyped : t.mammographyTyped) return false;
  auto retrieve = [&](std::int32_t seq) -> std::string {
    if (seq == 0 || !retrieveProvider) return {};
    lines::TProvider1500RetrievalOptions o;
    o.RecSeq = seq;
    lines::TProvider1500Selection provider;
    if (!retrieveProvider(o, provider)) return {};
    return Trimmed(kind == kCli ? provider.CliaNumber : provider.MammographyNumber);
  };
  auto seqOf = [](std::string_view text) { return static_cast<std::int32_t>(lines::ReadNumber(Trimmed(text))); };
  std::string number;
  // For type "G" the line's own L_RENDSEQ comes first, then the form's PinProvRecSeq. The billing
  // provider below is the last resort here and the only source for other types. A sequence of 0, a
  // failed read or a blank number moves on to the next.
  if (Trimmed(form_.view.value("BillProviderType")) == "G") {
    number = retrieve(seqOf(l->values.Get("L_RENDSEQ")));
    if (number.empty()) number = retrieve(seqOf(form_.view.value("PinProvRecSeq")));
  }
  if (number.empty()) number = retrieve(seqOf(form_.view.value("BillProviderRecSeq")));
  if (number.empty()) return false;
  const AttachmentKind* k = FindAttachmentKind(kind);
  // Without this the setValue below would count as typing, and the next automatic fill would leave
  // the number alone.
  LoadScope loading(form_.load());
  form_.view.setValue(control, number);
  t.pages[static_cast<std::size_t>(k->valuesPage)].Set(field, number);
  document::ProfessionalDocument& doc = form_.document;
  if (target == doc.currentLine || target == line) {
    Store(control);
  } else {
    // A claim-level number belongs to the first line's row.
    const int current = doc.currentLine;
    // The store works on the document's current row, so the document is moved to the target line
    // first: new current line, row memories dropped, binding rebuilt, then the record positioned.
    // If positioning fails nothing is stored.
    doc.currentLine = target;
    doc.InvalidateRowMemories();
    doc.binding = {};
    doc.binding.tableCode = document::row_kind::kLine;
    doc.binding.hasRow = true;
    doc.binding.rowIndex = target;
    if (doc.PositionLinkedRecord(false)) Store(control);
    // The same steps lead back, so that later stores reach the user's line again. With no current
    // line (below 0) there is no record to position.
    doc.currentLine = current;
    doc.InvalidateRowMemories();
    doc.binding = {};
    doc.binding.tableCode = document::row_kind::kLine;
    doc.binding.hasRow = true;
    doc.binding.rowIndex = current;
    if (current >= 0) doc.PositionLinkedRecord(false);
  }
  if (doc.startClaimEdit) doc.startClaimEdit();
  return true;
}

void AttachmentValues::AutoFillCertificationNumbers(int line) {
  if (!settings_.Enable1500ProviderFieldAutoFill) return;
  FillNumber(line, kCli, "AttCliCertificationNo", "A_CLIAIDNO");
  FillNumber(line, kMam, "AttMamCertificationNo", "A_MAMCERT");
}

// The line's memory is updated before the store or the fieldExit hook runs. A line without data,
// or a form without that hook, goes straight to Store.
void AttachmentValues::LineAttOnExit(std::string_view control) {
  if (form_.loading()) return;
  document::LineRecord* l = Line(form_.document.currentLine);
  if (!l) return;
  const ControlSpec* c = table_.find(control);
  if (!c) return;
  for (const AttachmentKind& k : AttachmentKinds()) {
    if (c->parent != k.scrollBox || k.valuesPage < 0) continue;
    // The conversion runs before Set is called, so a text that cannot be converted leaves the old
    // value in memory.
    try {
      l->pages[static_cast<std::size_t>(k.valuesPage)].Set(c->linkedField,
                                                           AttachmentMemoryValue(*c, form_.view.value(control)));
    } catch (const std::exception&) {
      // The control keeps its text; the store and its edits say what is wrong.
    }
  }
  if (document::LineHasData(*l) && form_.hooks.fieldExit)
    form_.hooks.fieldExit(control);
  else
    Store(control);
}

// Marks the number as the user's own, unless the form is loading or the header is being shown. The
// controlChanged hook runs in either case.
void AttachmentValues::AttCliCertificationNoChange(std::string_view control) {
  if (!form_.loading() && !(scattering && scattering()))
    if (document::LineRecord* l = Line(form_.document.currentLine)) l->cliaTyped = true;
  if (form_.hooks.controlChanged) form_.hooks.controlChanged(control);
}

void AttachmentValues::AttMamCertificationNoChange(std::string_view control) {
  if (!form_.loading() && !(scattering && scattering()))
    if (document::LineRecord* l = Line(form_.document.currentLine)) l->mammographyTyped = true;
  if (form_.hooks.controlChanged) form_.hooks.controlChanged(control);
}

// The handlers capture this object, so it must live as long as the binder can call them.
void AttachmentValues::Register(framework::HandlerBinder& binder) {
  for (const auto& list : controls_)
    for (const ControlSpec* c : list)
      binder.Take(c->name, ControlEvent::Exit, [this](std::string_view control) { LineAttOnExit(control); });
  binder.Attach("AttCliCertificationNo", ControlEvent::Change,
                [this](std::string_view c) { AttCliCertificationNoChange(c); });
  binder.Attach("AttMamCertificationNo", ControlEvent::Change,
                [this](std::string_view c) { AttMamCertificationNoChange(c); });
}

}  // namespace claims::professional::attachments
