// The claim status response post report forms on the report layer:
// TrepResponsePostUB92 and TrepResponsePost1500 over the detail copy of a
// posting table, and the preview in the order the 277 log window uses.
#pragma once

#include <memory>
#include <string>

#include "dbaccess/cb_table.h"
#include "platform/reports/report.h"
#include "responses/reports/post_report_rules.h"

namespace responses::reports::qt {

// The rows of the table (its filter applied), each read once as it becomes current.
class PostRowsSource : public platform::reports::DataSource {
 public:
  explicit PostRowsSource(dbaccess::TCBTable& table) : table_(table) {}
  std::function<void()> OnFirst;
  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;
  const PostReportRow& Row() const { return row_; }

 private:
  bool read();
  dbaccess::TCBTable& table_;
  PostReportRow row_;
};

class TrepResponsePost {
 public:
  explicit TrepResponsePost(bool institutional);
  virtual ~TrepResponsePost() = default;
  TrepResponsePost(const TrepResponsePost&) = delete;
  TrepResponsePost& operator=(const TrepResponsePost&) = delete;

  const bool Institutional;
  // The form's dataset; the caller names its database and table.
  dbaccess::TCBTable ProcessTableSet;
  platform::reports::Report Report;

  std::string ResponseCreateDate = "<< UNKNOWN >>";
  std::string ResponseCreateTime;
  std::string ResponseFileName = "<< UNKNOWN >>";
  PostReportMode ResponseFilterMode = PostReportMode::all;

  // Title, heading values and counters; every layout starts with it.
  void ReportBeforePrint();
  PostReportCounters Counters;
  std::string ReportTitle;

 private:
  void build();
  PostRowsSource source_;
};

class TrepResponsePostUB92 : public TrepResponsePost {
 public:
  TrepResponsePostUB92() : TrepResponsePost(true) {}
};
class TrepResponsePost1500 : public TrepResponsePost {
 public:
  TrepResponsePost1500() : TrepResponsePost(false) {}
};

// Opens the table on the database with the mode's filter and the heading
// values set; throws when the table does not open.
std::unique_ptr<TrepResponsePost> OpenResponsePostReport(bool institutional, const std::string& database,
                                                         const std::string& table, PostReportMode mode,
                                                         const std::string& createDate, const std::string& createTime,
                                                         const std::string& fileName);

// The post report of one archived 277 file: the default printer checked,
// the detail copy put into the private folder, previewed, and the copy
// deleted afterwards. False when there was nothing to show.
bool PreviewClaimStatusPostReport(bool institutional, const std::string& archiveName, const std::string& createDate,
                                  const std::string& createTime, PostReportMode mode);

}  // namespace responses::reports::qt
