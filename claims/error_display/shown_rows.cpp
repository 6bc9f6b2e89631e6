/*
 * Works out which control on screen shows an error entry. ShowingControl finds the control's spec,
 * RuleFor picks the first rule whose container, frame and Tag group fit, and that rule's tests
 * compare the entry's row numbers with the rows the form reports as shown. The form's state comes
 * in through optional callbacks, with a fallback where one is unset.
 */
#include "claims/error_display/shown_rows.h"

#include "claims/framework/error_presenter.h"
#include "claims/framework/row_group.h"
#include "core/forms/control_tag.h"

namespace claims::error_display {

std::string PayerCasGroup(int payer) { return "PayerCas" + std::to_string(payer); }
std::string PayerMoaGroup(int payer) { return "PayerMoa" + std::to_string(payer); }
std::string RefIdGroup(std::string_view type) { return "RefId:" + std::string(type); }

int RowOf(const edits::TEditValidationRecord& entry, EntryRow which) {
  switch (which) {
    case EntryRow::A:
      return entry.RowKeyA;
    case EntryRow::B:
      return entry.RowKeyB;
    case EntryRow::C:
      return entry.RowKeyC;
  }
  return 0;
}

namespace {

bool Matches(const ShownRule& rule, const ShownContext& context, const framework::ControlSpec& spec, int frame,
             int group) {
  if (!rule.parent.empty() && rule.parent != (context.containerOf ? context.containerOf(spec) : spec.parent))
    return false;
  if (rule.frame != kAnyFrame && rule.frame != frame) return false;
  // A frame not seen yet matches no rule, not even one for kAnyFrame, so its controls end up
  // showing themselves under their own names.
  if (frame != framework::kFormFrame && context.frameSeen && !context.frameSeen(frame)) return false;
  if (rule.groupLow != framework::kAnyGroup && (group < rule.groupLow || group > rule.groupHigh)) return false;
  return true;
}

int Ask(const std::function<int(std::string_view)>& f, std::string_view group, int none) {
  return f ? f(group) : none;
}

}  // namespace

const ShownRule* RuleFor(const std::vector<ShownRule>& rules, const ShownContext& context,
                         const framework::ControlSpec& spec) {
  const int frame = context.frameOf ? context.frameOf(spec) : framework::kFormFrame;
  const int group = core::forms::GetControlTagValue(spec.tag, core::forms::tsGroup);
  for (const ShownRule& rule : rules)
    if (Matches(rule, context, spec, frame, group)) return &rule;
  return nullptr;
}

std::string ShowingControl(const std::vector<ShownRule>& rules, const ShownContext& context,
                           const edits::TEditValidationRecord& entry, std::string_view control) {
  const framework::ControlSpec* spec = context.table ? context.table->find(control) : nullptr;
  if (!spec) return std::string(control);
  const ShownRule* rule = RuleFor(rules, context, *spec);
  if (!rule) return std::string(control);
  std::string shown(control);
  for (const RowTest& test : rule->tests) {
    const int row = RowOf(entry, test.row);
    if (test.kind == RowTest::IsCurrent) {
      if (row != Ask(context.rows.current, test.group, framework::kNoCurrentRow)) return {};
      continue;
    }
    const int first = Ask(context.rows.first, test.group, 0);
    // The window is half open: with first 3 and count 4, rows 3 to 6 are on the page, while row 7
    // gives the empty name.
    if (row < first || row >= first + test.count) return {};
    if (test.copy) {
      // The name carries over from test to test, so a later copying test starts from the name an
      // earlier one produced, not from the entry's control.
      shown = framework::PagedRowControl(shown, row, first, test.count);
      if (!context.table->find(shown)) return {};
    }
  }
  return shown;
}

}  // namespace claims::error_display
