/*
 * Turns the current record of a posting table into the strings one report row shows, and a mode
 * into a table filter and a heading line. ReadPostReportRow reads the record the cursor stands on
 * and never moves it, so the caller positions the table first. The date, time and status helpers
 * work on plain strings and need no table.
 */
#include "responses/reports/post_report_rules.h"

#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/number_text.h"

namespace responses::reports {

namespace {
// substr throws when the start lies beyond the end, so a start at or past the end gives ""
// instead.
std::string piece(const std::string& text, std::size_t from, std::size_t count) {
  return from < text.size() ? text.substr(from, count) : std::string();
}

std::string statusSet(dbaccess::TCBTable& t, const std::string& category, const std::string& status,
                      const std::string& entity) {
  return common::Trim(t.FieldAsString(category)) + "/" + common::Trim(t.FieldAsString(status)) + "/" +
         common::Trim(t.FieldAsString(entity));
}
}  // namespace

std::string PostReportFilter(PostReportMode mode) {
  switch (mode) {
    case PostReportMode::posted: return "POSTED";
    // A logical expression the table evaluates per record, true where POSTED is false.
    case PostReportMode::skipped: return ".NOT.POSTED";
    default: return "";
  }
}

std::string PostReportFilterLine(PostReportMode mode) {
  switch (mode) {
    case PostReportMode::posted: return "[Report Includes Only Posted Responses]";
    case PostReportMode::skipped: return "[Report Includes Only Skipped Responses]";
    default: return "[Report Includes All Posted and Skipped Responses]";
  }
}

std::string PostReportCreatedDate(const std::string& d) {
  // "20240604" gives "06/04/2024"; an empty text still gives the two slashes.
  return piece(d, 4, 2) + "/" + piece(d, 6, 2) + "/" + piece(d, 0, 4);
}

std::string PostReportCreatedTime(const std::string& t) { return piece(t, 0, 2) + ":" + piece(t, 2, 2); }

std::string PostReportStatusText(const std::string& set1, const std::string& category2, const std::string& set2,
                                 const std::string& category3, const std::string& set3) {
  std::string text = set1;
  // The category decides, not the set: a set built from blank fields is still "//", never empty.
  // With category2 "" and category3 "A7" the result is like "F1/65/PR-A7/21/41".
  if (!category2.empty()) text += "-" + set2;
  if (!category3.empty()) text += "-" + set3;
  return text;
}

PostReportRow ReadPostReportRow(dbaccess::TCBTable& t) {
  PostReportRow r;
  const auto text = [&t](const char* field) {
    const std::string value = t.FieldAsString(field);
    return std::string(common::TrimRightView(value));
  };
  r.number = common::Trim(t.FieldAsString("R_RESPNUM"));
  r.isPosted = t.FieldAsBoolean("POSTED");
  r.posted = r.isPosted ? "YES" : "NO";
  r.patient = text("R_PATNAME");
  r.serviceDates = text("R_SERVDT");
  // The part after the semicolon formats negatives: 1234.5 gives "$1,234.50", -1234.5 gives
  // "($1,234.50)".
  r.charges = platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", t.FieldAsFloat("R_TOTCHG"));
  r.typeOfBill = text("R_TOB");
  r.trace = text("R_TRACENO");
  r.status = PostReportStatusText(statusSet(t, "R_CATGRY1", "R_STATCD1", "R_ENTITY1"),
                                  common::Trim(t.FieldAsString("R_CATGRY2")),
                                  statusSet(t, "R_CATGRY2", "R_STATCD2", "R_ENTITY2"),
                                  common::Trim(t.FieldAsString("R_CATGRY3")),
                                  statusSet(t, "R_CATGRY3", "R_STATCD3", "R_ENTITY3"));
  r.error = text("ERRTEXT");
  return r;
}

}  // namespace responses::reports
