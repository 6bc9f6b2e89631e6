// The advanced selection of the two document lists (plans of care and
// medical attachments) without widgets: each dialog's controls as data, the
// values they hold, the checks on OK and the filter parts the values make.
// Both dialogs run on these tables; only their layouts differ.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"

namespace claims::operations::list::advanced {
class AdvancedFilterLookups;
}

namespace attachments::advanced {

using platform::delphi::TDateTime;

enum class SelectionDialog { PlanOfCare, MedicalAttachment };

// The lookup kind an edit's tag carries (bits 10-15).
enum class LookupKind { None = 0, PatientByPcn = 1, PatientByName = 2, Payer = 3, InstitutionalProvider = 4,
                        TypeOfBill = 5 };

enum class FieldKind { Text, Date };

// How a set value becomes a filter part.
enum class PartKind {
  Equal,        // FIELD=literal
  EqualParen,   // (FIELD=literal)
  NameFrom,     // SUBSTR(FIELD,1,n)>=literal
  NameThru,     // SUBSTR(FIELD,1,n)<=literal
  DateFrom,     // DTOS(FIELD)>='yyyymmdd'
  DateThru,     // DTOS(FIELD)<='yyyymmdd'
  TextFrom,     // FIELD>=literal
  TextThru,     // FIELD<=literal
  NumberFrom,   // FIELD>=n, no quotes
  NumberThru,   // FIELD<=n
  TypeOfBill,   // two characters: SUBSTR(FIELD,1,2)=literal, else FIELD=literal
};

struct ControlPart {
  std::string_view control;  // component name
  std::string_view field;    // the table field it filters on
  PartKind part;
};

// One line of a dialog: its label, the from (or only) control and the thru
// control of a range.
struct SelectionRow {
  std::string_view label;
  ControlPart from;
  std::optional<ControlPart> thru;
  FieldKind kind;
  int maxLength;  // 0 for dates
  LookupKind lookup;
};

struct SelectionLayout {
  std::string_view objectName;  // TfrmPocAdvSelect, TfrmMedicalAttachAdvSelect
  std::string_view caption;
  std::string_view groupCaption;
  int helpTopic;
  std::vector<SelectionRow> rows;  // in the order the list builds its expression
};

const SelectionLayout& Layout(SelectionDialog dialog);

// The label that stands between a range's two controls.
inline constexpr std::string_view kRangeLabel = "to";
inline constexpr std::string_view kInvertCaption = "Invert filter logic (creates an \"all except\" filter)";
inline constexpr std::string_view kTobNote = "(specify either 2 or 3 position)";

// What a dialog holds: texts by control name as typed, dates by control name
// (0 = not set), and the invert box.
struct SelectionValues {
  std::map<std::string, std::string, std::less<>> texts;
  std::map<std::string, TDateTime, std::less<>> dates;
  bool invert = false;

  std::string Text(std::string_view control) const;
  TDateTime Date(std::string_view control) const;
  void SetText(std::string_view control, std::string text);
  void SetDate(std::string_view control, TDateTime date);
  void Clear();  // every value and the invert box
};

// True when any text or date is set; the invert box alone does not count.
bool FilterActive(SelectionDialog dialog, const SelectionValues& values);

// One part per set value, in the dialog's order. Typed text goes in as one
// literal each, whatever quotes it holds.
std::vector<std::string> ExpressionParts(SelectionDialog dialog, const SelectionValues& values);

// The lists' joining: the base alone, base ".AND." parts, or inverted
// "(" base ").AND.(.NOT.(" parts "))" so that inverting never loses the base.
std::string JoinFilter(std::string_view base, const std::vector<std::string>& parts, bool invert);

// For the thru control of a date range, the from control whose date an
// empty thru date takes on entry.
std::optional<std::string_view> ThruDateSource(SelectionDialog dialog, std::string_view thruControl);

struct SelectionRefusal {
  std::string message;
  std::string focus;  // control name
};

// The checks on OK, over the texts of the controls. The attachment dialog
// checks its serials (rewritten as six digits when they pass), then its
// batches. Neither dialog lets a date through that does not read.
std::optional<SelectionRefusal> CheckOnOk(SelectionDialog dialog,
                                          std::map<std::string, std::string, std::less<>>& texts);

// The lookup kind of a control; None for one without a lookup or unknown.
LookupKind LookupKindOf(SelectionDialog dialog, std::string_view control);

// The field lookups of both dialogs over their values: the patient by PCN
// or by name, the institutional payer, the institutional provider and the
// type of bill, each through the reference subsystems' selection dialogs.
class SelectionLookup {
 public:
  explicit SelectionLookup(claims::operations::list::advanced::AdvancedFilterLookups& lookups)
      : lookups_(lookups) {}

  // The lookup of the control's kind; true when a value was chosen (and
  // written into values). A second lookup while one runs does nothing.
  bool Run(SelectionDialog dialog, std::string_view control, SelectionValues& values);

 private:
  claims::operations::list::advanced::AdvancedFilterLookups& lookups_;
  bool running_ = false;
};

}  // namespace attachments::advanced
