// The treatment code picker's rules without its window: the discipline
// scope over HHTRTMT (tag BY_DISCODE), the start position from the code
// typed in the field, when Select may be used, and the chosen code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dbaccess {
class TCBTableSet;
}

namespace attachments::plan_of_care {

inline constexpr int kTreatCodeHelpContext = 74;

struct TPocTreatCodeSelectOptions {
  std::string Discipline;
  std::string Code;  // the code typed in the field: where the list starts
};

// "%-2s" + "%-3s" when both are given, else empty.
std::string TreatCodeStartKey(std::string_view discipline, std::string_view code);
// The rows of one discipline: "%-2s" + three blanks to "%-2s" + "ZZZ".
std::string TreatCodeScopeLow(std::string_view discipline);
std::string TreatCodeScopeHigh(std::string_view discipline);

class TreatCodeSelection {
 public:
  explicit TreatCodeSelection(dbaccess::TCBTableSet& set) : set_(set) {}

  // Opens the dataset on its tag, scoped to the discipline when there is
  // one, and stands on the start key (soft seek) or the first row; Select
  // is judged once here.
  void Open(const TPocTreatCodeSelectOptions& options);
  // The window's first activation judges Select once more; moves in the
  // grid do not.
  void FirstActivation();
  bool SelectEnabled() const { return selectEnabled_; }
  // Onto the row of a physical record number (the grid's choice), also from
  // the dataset's end.
  void MoveTo(std::int32_t recNo);
  // Whether a choice closes the window: the dataset stands on a valid row.
  bool CanChoose() const;
  // HHCODE of the current row (trailing blanks removed) after an OK with a
  // valid row, else empty.
  std::string Result(bool accepted) const;
  void Close();
  bool activated() const { return activated_; }

 private:
  bool onValidRow() const;

  dbaccess::TCBTableSet& set_;
  bool selectEnabled_ = false;
  bool activated_ = false;
};

}  // namespace attachments::plan_of_care
