// The medical attachment list without its window: the location, status and
// type choices, the query they and the advanced values make, the sort
// orders by location, which commands are offered with which captions, and
// the hold or release a command means.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "attachments/advanced/advanced_selection.h"
#include "attachments/document_list/document_list.h"

namespace attachments::medical::list {

using document_list::TSelectionListInfo;

inline constexpr std::string_view kAllChoice = "<< All >>";

// cbLocation; the first two characters are the location.
const std::vector<std::string_view>& LocationChoices();
// cbStatus while the location is lc ("CL" or "TR"); the first three
// characters are the status.
const std::vector<std::string_view>& StatusChoices(std::string_view location);
// cbAttType.
const std::vector<std::string_view>& TypeChoices();

// What the three combo boxes show.
struct MedListChoices {
  std::string location = "CL -- to be transmitted";
  std::string status = std::string(kAllChoice);
  std::string type = std::string(kAllChoice);

  std::string Location() const { return location.substr(0, 2); }
  bool StatusFiltered() const { return status != kAllChoice; }
  bool TypeFiltered() const { return type != kAllChoice; }
};

// Location, number, status and type; the advanced parts after them, the
// invert applying to those only.
std::string MedListBaseExpression(const MedListChoices& choices);
std::string MedListFilterExpression(const MedListChoices& choices, const advanced::SelectionValues& filter);

enum class MedListSort { PatientName, EntryDate, ServiceDate, Pcn, TransmitDate };

// The sort offered only for transmitted attachments.
inline bool SortOffered(MedListSort sort, std::string_view location) {
  return sort != MedListSort::TransmitDate || location == "TR";
}
// The sort that stays checked after a change of location.
MedListSort SortAfterLocation(MedListSort sort, std::string_view location);

// The sort expression by location and the header tag whose key it is; each
// location's tags hold only its own attachments, so that the list walks
// none of the other's.
std::string_view MedListSortExpression(MedListSort sort, std::string_view location);
std::string_view MedListSortTag(MedListSort sort, std::string_view location);

using MedListRights = document_list::ListRights;

// The current row as the commands see it (none: number 0).
struct MedListRow {
  long number = 0;
  std::string location, status, type;
};

// The menu caption: "View/Update Selected Attachment" or "View Selected Attachment".
struct MedListActionStates : document_list::ListActionStates {
  bool hold = false, reactivate = false, holdChecked = false, reactivateChecked = false;
  std::string holdCaption;         // "Hold Selected Attachment" or "Release Selected Attachment"
  std::string holdCheckedCaption;  // "Hold All Checked Attachments" or "Release All Checked Attachments"
};

MedListActionStates ComputeMedListActions(const MedListRow& row, const MedListRights& rights,
                                          const std::vector<TSelectionListInfo>& checked, bool filtersActive);

// Whether the row opens for change: the Modify right and location "CL".
inline bool MedListMayModify(const MedListRights& rights, std::string_view location) {
  return rights.modify && location == "CL";
}

// The status a hold command sets: "HLD" unless the deciding status is
// already "HLD", then "UNP".
std::string_view HoldTargetStatus(std::string_view decidingStatus);

// The Batch column: blank when 0.
std::string MedListBatchText(std::string_view stored);

// The type code of the type selection dialog's choice (0 .. 3).
std::string_view TypeOfChoice(int attachType);

}  // namespace attachments::medical::list
