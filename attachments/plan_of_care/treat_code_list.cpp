#include "attachments/plan_of_care/treat_code_list.h"

#include "common/text_util.h"
#include "dbaccess/datasets/cb_tableset.h"

namespace attachments::plan_of_care {

std::string TreatCodeStartKey(std::string_view discipline, std::string_view code) {
  const std::string_view d = common::TrimView(discipline);
  if (d.empty() || code.empty()) return "";
  return common::PadToWidth(d, 2) + common::PadToWidth(code, 3);
}

std::string TreatCodeScopeLow(std::string_view discipline) {
  return common::PadToWidth(common::TrimView(discipline), 2) + "   ";
}

std::string TreatCodeScopeHigh(std::string_view discipline) {
  return common::PadToWidth(common::TrimView(discipline), 2) + "ZZZ";
}

void TreatCodeSelection::Open(const TPocTreatCodeSelectOptions& options) {
  const std::string discipline = common::Trim(options.Discipline);
  const std::string start = TreatCodeStartKey(discipline, options.Code);
  activated_ = false;
  set_.Open();
  set_.SetTag("BY_DISCODE");
  if (!discipline.empty()) set_.SetScope(TreatCodeScopeLow(discipline), TreatCodeScopeHigh(discipline));
  set_.GoTop();
  if (!start.empty()) set_.SoftSeek(start);
  selectEnabled_ = onValidRow();
}

void TreatCodeSelection::FirstActivation() {
  if (activated_) return;
  activated_ = true;
  selectEnabled_ = onValidRow();
}

// A soft seek past the last code leaves the dataset at its end (on its
// last row, with the end flag): that is no row to choose.
bool TreatCodeSelection::onValidRow() const { return set_.IsFileOpen() && !set_.Eof() && set_.IsValidRecord(); }

void TreatCodeSelection::MoveTo(std::int32_t recNo) {
  if (recNo <= 0 || !set_.IsFileOpen()) return;
  // At its end the dataset still holds its last row, and a move onto that
  // row would leave it at the end.
  if (set_.Eof()) set_.GoTop();
  set_.GoToRecNo(recNo);
}

bool TreatCodeSelection::CanChoose() const { return onValidRow(); }

std::string TreatCodeSelection::Result(bool accepted) const {
  if (!accepted || !onValidRow()) return "";
  return std::string(common::TrimRightView(set_.FieldAsStringRaw("HHCODE")));
}

void TreatCodeSelection::Close() {
  if (set_.Active()) set_.Close();
}

}  // namespace attachments::plan_of_care
