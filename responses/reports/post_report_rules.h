// What the claim status response post report prints of a posting table,
// without Qt: the heading texts, the filter of each mode, the column texts
// of one row and the two counters.
#pragma once

#include <string>

namespace dbaccess {
class TCBTable;
}

namespace responses::reports {

// 0 posted responses only, 1 skipped responses only, 2 all.
enum class PostReportMode { posted = 0, skipped = 1, all = 2 };

// The table filter of a mode ("" for all).
std::string PostReportFilter(PostReportMode mode);
// The line under the heading.
std::string PostReportFilterLine(PostReportMode mode);
// "MM/DD/CCYY" of a CCYYMMDD text and "HH:MM" of an HHMM text, piece by
// piece as given (short texts give what they have).
std::string PostReportCreatedDate(const std::string& ccyymmdd);
std::string PostReportCreatedTime(const std::string& hhmm);

// One row of the posting table as the report shows it.
struct PostReportRow {
  std::string number, posted, patient, serviceDates, charges, typeOfBill, trace, status, error;
  bool isPosted = false;
};
PostReportRow ReadPostReportRow(dbaccess::TCBTable& table);

// Status sets 1, 2 and 3 as category/status/entity, a set after the first
// only when its category is not empty, joined by "-".
std::string PostReportStatusText(const std::string& set1, const std::string& category2, const std::string& set2,
                                 const std::string& category3, const std::string& set3);

struct PostReportCounters {
  int posted = 0, skipped = 0;
  void Count(const PostReportRow& row) { ++(row.isPosted ? posted : skipped); }
};

}  // namespace responses::reports
