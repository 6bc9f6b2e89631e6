#include "attachments/plan_of_care/list/poc_list_state.h"

#include "platform/delphi/format_date_time.h"

namespace attachments::plan_of_care::list {

std::string_view PocListSortExpression(PocListSort sort) {
  switch (sort) {
    case PocListSort::PatientName: return "T_PTLNAME+T_PTFNAME+T_PCNSEQ+DTOS(T_ADDDT)";
    case PocListSort::Pcn: return "T_PCN+T_PCNSEQ+DTOS(T_ADDDT)";
    case PocListSort::EntryDate: return "DTOS(T_ADDDT)+T_PTLNAME+T_PTFNAME+T_PCNSEQ";
    case PocListSort::SocDate: return "DTOS(T_SOC)+T_PTLNAME+T_PTFNAME+T_PCNSEQ";
  }
  return {};
}

std::string_view PocListSortTag(PocListSort sort) {
  switch (sort) {
    case PocListSort::PatientName: return "PL_NAME";
    case PocListSort::Pcn: return "PL_PCN";
    case PocListSort::EntryDate: return "PL_ENTRY";
    case PocListSort::SocDate: return "PL_SOC";
  }
  return {};
}

std::string PocListFilterExpression(const advanced::SelectionValues& filter) {
  return advanced::JoinFilter(kPocListBase, advanced::ExpressionParts(advanced::SelectionDialog::PlanOfCare, filter),
                              filter.invert);
}

advanced::SelectionValues PocListFilterOfPcn(std::string_view pcn) {
  advanced::SelectionValues v;
  if (!pcn.empty()) v.SetText("CSelPatientPCN", std::string(pcn));
  return v;
}

bool PocQueryHandover::ShouldHandOver(const std::string& expression, bool force) {
  if (handed_ && !force && expression == last_) return false;
  last_ = expression;
  handed_ = true;
  return true;
}

bool PocCheckedSet::Toggle(long number) {
  const std::string key = std::to_string(number);
  if (set_.erase(key)) return false;
  set_.insert(key);
  return true;
}

std::vector<long> PocCheckedSet::Numbers() const {
  std::vector<long> out;
  out.reserve(set_.size());
  for (const std::string& s : set_) out.push_back(std::stol(s));
  return out;
}

PocListActionStates ComputePocListActions(bool hasRow, bool readOnly, const PocListRights& rights, int checkedCount,
                                          bool filterActive) {
  PocListActionStates s;
  s.create = !readOnly && rights.enter;
  s.viewUpdate = hasRow;
  s.copy = hasRow && !readOnly && rights.enter;
  s.del = hasRow && !readOnly && rights.del;
  s.print = hasRow;
  s.checkAll = hasRow;
  s.deleteChecked = checkedCount > 0 && !readOnly && rights.del;
  s.printChecked = checkedCount > 0;
  s.clearFilters = filterActive;
  const bool update = hasRow && PocListMayModify(readOnly, rights);
  s.buttonCaption = update ? "&View/Update" : "&View";
  s.menuCaption = update ? "View/Update Selected Plan of Care" : "View Selected Plan of Care";
  return s;
}

bool PocQuickSaveWanted(bool shiftDown, bool mayModify, std::string_view status) {
  return shiftDown && mayModify && (status == "UNP" || status == "ERR" || status == "ERF");
}

int ScreenPlaceSteps(int visibleRows, int screenIndex) {
  const int steps = visibleRows - screenIndex - 2;
  return steps > 0 ? steps : 0;
}

int CheckAllRestoreSteps(int visibleRows, int screenIndex) {
  const int half = visibleRows / 2 - 1;
  if (screenIndex < half) return ScreenPlaceSteps(visibleRows, screenIndex);
  if (screenIndex > half) return -screenIndex;
  return 0;
}

RequeryFallback ChooseRequeryFallback(bool wasFirst, bool wasLast) {
  if (wasFirst) return RequeryFallback::FirstRow;
  if (wasLast) return RequeryFallback::LastRow;
  return RequeryFallback::RememberedRecord;
}

std::string PocListDateText(double date) {
  return date == 0 ? std::string() : platform::delphi::FormatDateTime("mm/dd/yyyy", date);
}

std::string PocListHas486Text(bool has486) { return has486 ? "Yes" : "No"; }

}  // namespace attachments::plan_of_care::list
