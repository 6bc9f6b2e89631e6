/*
 * Holds the list's decisions as functions of their arguments, with no window or table involved.
 * The window turns its sort choice and filter values into query expressions here, and passes its
 * row, rights and check count through ComputePocListActions to learn what to enable.
 */
#include "attachments/plan_of_care/list/poc_list_state.h"

namespace attachments::plan_of_care::list {

// DTOS turns a date into yyyymmdd text, so 5 March 2024 becomes 20240305 and joined character keys
// still sort by date. A change here needs the matching tag in PocListSortTag changed too.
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
  // An empty pcn leaves the values unset, so the list opens unfiltered.
  advanced::SelectionValues v;
  if (!pcn.empty()) v.SetText("CSelPatientPCN", std::string(pcn));
  return v;
}

PocListActionStates ComputePocListActions(bool hasRow, bool readOnly, const PocListRights& rights, int checkedCount,
                                          bool filterActive) {
  PocListActionStates s;
  s.create = !readOnly && rights.enter;
  // Viewing needs no right, just a row: a read-only list with a row enables view and print,
  // disables copy and delete, and captions the button &View.
  s.viewUpdate = hasRow;
  s.copy = hasRow && !readOnly && rights.enter;
  s.del = hasRow && !readOnly && rights.del;
  s.print = hasRow;
  s.checkAll = hasRow;
  // Depends on the check marks, not on the current row.
  s.deleteChecked = checkedCount > 0 && !readOnly && rights.del;
  s.printChecked = checkedCount > 0;
  s.clearFilters = filterActive;
  const bool update = hasRow && PocListMayModify(readOnly, rights);
  s.buttonCaption = update ? "&View/Update" : "&View";
  s.menuCaption = update ? "View/Update Selected Plan of Care" : "View Selected Plan of Care";
  return s;
}

bool PocQuickSaveWanted(bool shiftDown, bool mayModify, std::string_view status) {
  return shiftDown && mayModify && document_list::QuickSaveStatus(status);
}

std::string PocListDateText(double date) { return document_list::ListDateText(date); }

std::string PocListHas486Text(bool has486) { return has486 ? "Yes" : "No"; }

}  // namespace attachments::plan_of_care::list
