/*
 * Turns the list's choices and rows into plain values for the window: filter text, sort text with
 * its tag, and the enabled state and captions of the commands. The functions keep no state between
 * calls; the choice lists are constants built on first use. Location runs through much of it,
 * since it decides the statuses on offer, the tags and which commands apply. Conditions and sort
 * keys are xBase expressions held as text, so their field names must match the table's.
 */
#include "attachments/medical/list/med_list_state.h"

#include "common/text_util.h"

namespace attachments::medical::list {

const std::vector<std::string_view>& LocationChoices() {
  static const std::vector<std::string_view> v{"CL -- to be transmitted", "TR -- transmitted"};
  return v;
}

// Only the exact text "TR" gets the short list and other text gets the one for "CL", so pass the
// two-letter code, not the whole combo text.
const std::vector<std::string_view>& StatusChoices(std::string_view location) {
  static const std::vector<std::string_view> cl{kAllChoice,          "CLN -- clean/ready", "ERF -- has fatal errors",
                                                "ERR -- has errors", "HLD -- held",        "UNP -- unprocessed"};
  static const std::vector<std::string_view> tr{kAllChoice, "CLN -- clean/ready", "ERR -- has errors"};
  return location == "TR" ? tr : cl;
}

const std::vector<std::string_view>& TypeChoices() {
  static const std::vector<std::string_view> v{kAllChoice, "700", "701", "AMB", "ESR"};
  return v;
}

std::string MedListBaseExpression(const MedListChoices& c) {
  std::string e = "(M_LOCATION='" + c.Location() + "').AND.(M_MEDNUM>0)";
  // The first three characters are the stored code: "HLD -- held" adds .AND.(M_STATUS='HLD'). Type
  // choices are bare codes, so the next line uses them whole. With both on All, just the location
  // and number conditions remain.
  if (c.StatusFiltered()) e += ".AND.(M_STATUS='" + c.status.substr(0, 3) + "')";
  if (c.TypeFiltered()) e += ".AND.M_TYPE='" + c.type + "'";
  return e;
}

std::string MedListFilterExpression(const MedListChoices& choices, const advanced::SelectionValues& filter) {
  return advanced::JoinFilter(
      MedListBaseExpression(choices),
      advanced::ExpressionParts(advanced::SelectionDialog::MedicalAttachment, filter), filter.invert);
}

MedListSort SortAfterLocation(MedListSort sort, std::string_view location) {
  return SortOffered(sort, location) ? sort : MedListSort::PatientName;
}

// DTOS writes a date as YYYYMMDD, so it still sorts by date when joined to text. For names and
// PCNs the last part settles ties by transmit date under "TR" and by entry date otherwise. Change
// an expression here only together with the key of its tag in MedListSortTag.
std::string_view MedListSortExpression(MedListSort sort, std::string_view location) {
  const bool tr = location == "TR";
  switch (sort) {
    case MedListSort::PatientName:
      return tr ? "M_PTLNAME+M_PTFNAME+M_PCNSEQ+DTOS(M_XMITDT)" : "M_PTLNAME+M_PTFNAME+M_PCNSEQ+DTOS(M_ADDDT)";
    case MedListSort::Pcn: return tr ? "M_PCN+M_PCNSEQ+DTOS(M_XMITDT)" : "M_PCN+M_PCNSEQ+DTOS(M_ADDDT)";
    case MedListSort::EntryDate: return "DTOS(M_ADDDT)+M_PTLNAME+M_PTFNAME+M_PCNSEQ";
    case MedListSort::ServiceDate: return "DTOS(M_SRVFRDT)+M_PTLNAME+M_PTFNAME+M_PCNSEQ";
    case MedListSort::TransmitDate: return "DTOS(M_XMITDT)+M_PTLNAME+M_PTFNAME+M_PCNSEQ";
  }
  return {};
}

std::string_view MedListSortTag(MedListSort sort, std::string_view location) {
  const bool tr = location == "TR";
  switch (sort) {
    case MedListSort::PatientName: return tr ? "AL_NAMETR" : "AL_NAME";
    case MedListSort::Pcn: return tr ? "AL_PCNTR" : "AL_PCN";
    case MedListSort::EntryDate: return tr ? "AL_ENTRYTR" : "AL_ENTRY";
    case MedListSort::ServiceDate: return tr ? "AL_SERVTR" : "AL_SERV";
    // Needs no second tag, as SortOffered allows this sort for "TR" alone.
    case MedListSort::TransmitDate: return "AL_XMITTR";
  }
  return {};
}

MedListActionStates ComputeMedListActions(const MedListRow& row, const MedListRights& rights,
                                          const std::vector<TSelectionListInfo>& checked, bool filtersActive) {
  MedListActionStates s;
  const bool hasRow = row.number > 0;
  s.create = rights.enter;
  s.viewUpdate = hasRow;
  s.copy = hasRow && rights.enter;
  s.del = hasRow && rights.del;
  s.hold = hasRow && rights.modify && row.location == "CL";
  s.reactivate = hasRow && row.location == "TR";
  s.checkAll = hasRow;
  const bool anyChecked = !checked.empty();
  s.deleteChecked = anyChecked && rights.del;
  // Starting from anyChecked keeps an empty list from counting as all of something. One new status
  // serves the whole batch, so a mix is not offered: CL/HLD with CL/ERR leaves noneHeld and
  // allHeld both false, and holdChecked off.
  bool allCl = anyChecked, allTr = anyChecked, noneHeld = true, allHeld = anyChecked;
  for (const TSelectionListInfo& e : checked) {
    allCl = allCl && e.location == "CL";
    allTr = allTr && e.location == "TR";
    const bool held = e.status == "HLD";
    noneHeld = noneHeld && !held;
    allHeld = allHeld && held;
  }
  s.holdChecked = anyChecked && rights.modify && allCl && (noneHeld || allHeld);
  s.reactivateChecked = allTr;
  s.clearFilters = filtersActive;
  const bool update = hasRow && MedListMayModify(rights, row.location);
  s.buttonCaption = update ? "&View/Update" : "&View";
  s.menuCaption = update ? "View/Update Selected Attachment" : "View Selected Attachment";
  s.holdCaption = row.status == "HLD" ? "Release Selected Attachment" : "Hold Selected Attachment";
  s.holdCheckedCaption = anyChecked && allHeld ? "Release All Checked Attachments" : "Hold All Checked Attachments";
  return s;
}

std::string_view HoldTargetStatus(std::string_view decidingStatus) { return decidingStatus == "HLD" ? "UNP" : "HLD"; }

std::string MedListBatchText(std::string_view stored) {
  // Zeros alone count as no batch: "000" gives blank, while "0012" keeps its leading zeros.
  const std::string_view t = common::TrimView(stored);
  return t.empty() || t.find_first_not_of('0') == std::string_view::npos ? std::string() : std::string(t);
}

std::string_view TypeOfChoice(int attachType) {
  switch (attachType) {
    case 1: return "701";
    case 2: return "AMB";
    case 3: return "ESR";
    default: return "700";
  }
}

}  // namespace attachments::medical::list
