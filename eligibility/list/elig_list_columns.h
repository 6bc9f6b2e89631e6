// The request list grid's columns and the texts of its calculated cells.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eligibility::list {

enum class EligColumnText { Check, Reply, Plain, Date, InfoSource };

struct EligColumn {
  const char* field;  // the dataset field the cell reads
  const char* title;
  int width;          // characters; 0: as the title
  EligColumnText text;
};

// In order; the information source's name fields follow, never shown.
std::span<const EligColumn> EligListColumns();
inline constexpr int kReplyColumn = 1;
// The fields the grid model reads: the columns', then E_ISORGNM,
// E_ISLNAME, E_ISFNAME.
std::span<const char* const> EligListGridFields();

std::string ReplyText(std::string_view responseName);
// ID, then " - " and the organisation, or the person "LAST, FIRST".
std::string InfoSourceText(std::string_view id, std::string_view org, std::string_view last, std::string_view first);
// A stored date "yyyymmdd" as "mm/dd/yyyy"; blank when empty.
std::string DateCellText(std::string_view raw);

}  // namespace eligibility::list
