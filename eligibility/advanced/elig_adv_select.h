// What the advanced request list filter dialog does, without its widgets:
// its controls as data, the values handed in and back, Clear, the thru-date
// pre-fill and the patient and payer lookups. It checks nothing.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "claims/operations/list/advanced/advanced_filter_lookups.h"
#include "eligibility/list/elig_list_filter.h"

namespace eligibility::advanced {

using list::EligListAdvancedValues;
using list::TDateTime;

enum class AdvControlKind { Edit, DateEdit, CheckBox };

struct AdvControlSpec {
  const char* name;
  AdvControlKind kind;
  int maxLength;       // 0: none
  std::uint32_t tag;   // the lookup kind in bits 10-15
  const char* label;   // the caption before it; "to" for a range's thru edit
};

inline constexpr const char* kAdvSelectCaption = "Advanced Eligibility Request List Filter Criteria";
inline constexpr const char* kAdvSelectGroup =
    " Enter Filter Criteria  (press <F2> for lookup on most fields) ";
inline constexpr const char* kInvertCaption =
    "Invert filter logic (creates an \"all except\" filter)";

// In tab order.
std::span<const AdvControlSpec> EligAdvSelectControls();
// 1 patient by PCN, 2 patient by name, 3 payer, 0 none.
int LookupKindOf(std::string_view control);

class EligAdvSelectForm {
 public:
  EligAdvSelectForm(bool institutional, claims::operations::list::advanced::AdvancedFilterLookups& lookups);

  void Load(const EligListAdvancedValues& values);
  EligListAdvancedValues Read() const;
  void Clear();

  std::string& Text(std::string_view control) { return texts_[std::string(control)]; }
  TDateTime& Date(std::string_view control) { return dates_[std::string(control)]; }
  bool invert = false;

  // Entering a thru date: an empty one takes its from date; true when it did
  // (the widget selects the text, without auto-tab).
  bool EnterThruDate(std::string_view control);
  // The lookup of the control's kind; true when a value was chosen. A
  // second lookup while one runs is ignored.
  bool Lookup(std::string_view control);

 private:
  bool institutional_;
  claims::operations::list::advanced::AdvancedFilterLookups& lookups_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, TDateTime> dates_;
  bool lookupRunning_ = false;
};

}  // namespace eligibility::advanced
