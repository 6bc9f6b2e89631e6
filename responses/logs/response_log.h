// The response log windows without their widgets: the private work table
// that lists one kind's archive, the busy and re-entry flags, deletion and
// refresh, shared by the acknowledgment, claim status and eligibility logs;
// and what the report display of a response text needs to know.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "responses/archives/response_archive.h"

namespace core {
class Core;
class UserAccessControl;
}
namespace dbaccess {
class TwwCBTSet;
}

namespace responses::logs {

// The report text of a response file and the header values the report shows.
struct ResponseReportRequest {
  ResponseKind kind = ResponseKind::Ack997;
  bool institutional = true;
  std::string reportFile;  // full path of the text
  std::string fileDateTime;  // "" keeps the report's default (now)
  std::string serialNumber;  // "" keeps "<< Unknown >>"
  bool hasResponses = false, hasAcknowledgments = false;  // 277 only
};

// The title text after the product name.
std::string ResponseReportTitle(const ResponseReportRequest& request);
// "mm/dd/yyyy hh:mm:00" of a row's "yyyymmdd" and "hhmm", piece by piece.
std::string ResponseFileDateTime(const std::string& yyyymmdd, const std::string& hhmm);

// What the window does for the controllers.
class ResponseLogView {
 public:
  virtual ~ResponseLogView() = default;
  // Rows went or came, or the current row moved: the grid reads again and
  // the buttons follow.
  virtual void RowsChanged() = 0;
  virtual bool CheckDefaultPrinter() = 0;  // shows its message when it fails
  virtual void RestorePreviewGeometry() = 0;
  virtual void SavePreviewGeometry() = 0;
  virtual void ShowResponseReport(const ResponseReportRequest& request) = 0;
  // The post report of a posted 277 file; false when nothing was shown.
  virtual bool ShowPostReport(bool institutional, const std::string& archiveName, const std::string& date,
                              const std::string& time, int mode) = 0;
};

// One field of a work table: C character, N numeric without decimals.
struct LogField {
  const char* name;
  char type;
  int width;
};

// A work table in the private folder, under a free "dyna" name, ordered by
// tag BY_DATTIM; removed from disk with the object.
class LogWorkTable {
 public:
  LogWorkTable(const char* name, std::vector<LogField> fields);
  ~LogWorkTable();
  LogWorkTable(const LogWorkTable&) = delete;
  LogWorkTable& operator=(const LogWorkTable&) = delete;

  dbaccess::TwwCBTSet& Set() { return *set_; }
  void Create();
  void Remove();
  bool IsOpen() const;
  bool HasRow();
  std::string Text(const char* field);
  std::int32_t Number(const char* field);
  std::string FileName() const { return fileName_; }
  // Every row out, then one row a valid listing line; ends on the last row.
  // fill writes the kind's fields of one line.
  void Fill(ResponseArchive& archive, const std::function<void(dbaccess::TwwCBTSet&, const ListingEntry&)>& fill);
  void DeleteCurrent();

 private:
  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  std::vector<LogField> fields_;
  std::string fileName_;
};

// "mm/dd/yyyy" of a stored "yyyymmdd" and "hh:mm" of a stored "hhmm";
// a value of another length shows empty.
std::string LogDateText(const std::string& stored);
std::string LogTimeText(const std::string& stored);

// The date, time and file of a listing line, as every work table keeps them.
void FillCommonFields(dbaccess::TwwCBTSet& set, const ListingEntry& entry);

// What the controllers use of the world; tests stand in for parts of it.
struct LogServices {
  core::Core* core = nullptr;
  platform::UserInteraction* interaction = nullptr;
  const ArchiveServices* archive = nullptr;
  // The report manager run before a load (program setting, skip when the
  // mailbox is empty); default core::RunSilentReportArchive.
  std::function<void(const std::string& program, bool checkMailbox, bool institutional)> runSilentReportArchive;
  // The posting of one 277 file, interactive; default PostClaimStatusResponseFile.
  std::function<bool(bool institutional, const std::string& archiveName)> post;
};
// The process's state, interaction and services.
LogServices DefaultLogServices();

// The flags and the common steps of every log window.
class ResponseLogBase {
 public:
  ResponseLogBase(const LogServices& services, bool institutional, ResponseLogView& view);
  virtual ~ResponseLogBase() = default;
  ResponseLogBase(const ResponseLogBase&) = delete;
  ResponseLogBase& operator=(const ResponseLogBase&) = delete;

  bool Institutional() const { return institutional_; }
  // A report is being built: the window must not close.
  bool Busy() const { return busy_; }
  bool CanClose() const { return !busy_; }
  // The first activation only: true when this was it.
  bool Activate();

 protected:
  ResponseArchive Archive(ResponseKind kind) const;
  // Asks, then deletes the archived files (read-only cleared first), the
  // row, and tells the view.
  void DeleteRow(LogWorkTable& table, const std::string& question, const std::vector<std::string>& files);
  // The silent report manager run when `run` is on.
  void RunReportManager(bool run, bool checkMailbox);

  LogServices services_;
  core::Core& core_;
  platform::UserInteraction& ui_;
  bool institutional_;
  ResponseLogView& view_;
  bool busy_ = false;
  bool running_ = false;
  bool firstActivation_ = true;
};

// The error box of a lock another workstation holds.
inline constexpr const char* kAckArchiveLockedText =
    "Another user is currently accessing the acknowledgment file archive. Please perform this archive operation at "
    "a later time.";
inline constexpr const char* kClaimStatusLockedText =
    "Another user is currently accessing the ANSI-277 claim status response and acknowledgment archive. Please "
    "perform this archive operation at a later time.";

// Takes the operation lock (warning when bypassed); on refusal shows
// lockedText and returns false without running show. The lock is given
// back however show ends.
bool RunUnderOperationLock(core::UserAccessControl& access, int lockType, const char* lockedText,
                           const std::function<void()>& show);

// ---------------------------------------------------------------------------
// The acknowledgment file log (997/999 and 824).

struct AckLogButtons {
  bool View = false, Delete = false;
  bool operator==(const AckLogButtons&) const = default;
};

class AckLogController : public ResponseLogBase {
 public:
  AckLogController(const LogServices& services, bool institutional, ResponseLogView& view);

  // FormCreate: the tables of the enabled kinds, the checked kind.
  void Create();
  // The silent report manager runs, loads and fills of the enabled kinds.
  void Load();

  bool Ack997Enabled() const { return enabled997_; }
  bool Ack824Enabled() const { return enabled824_; }
  bool PanelVisible() const { return enabled997_ && enabled824_; }
  bool Ack997Selected() const { return selected997_; }
  // The radio buttons: the grid shows that kind's table.
  void SelectReportType(bool ansi997);
  // The table the grid shows, or nullptr.
  LogWorkTable* Current();
  LogWorkTable& Table997() { return table997_; }
  LogWorkTable& Table824() { return table824_; }

  AckLogButtons Buttons();
  void ViewReport();
  void Delete();
  void Refresh();
  // Double click or Enter: the view when it is enabled.
  void GridEnter();

  void Fill(bool ansi997);

 private:
  LogWorkTable table997_, table824_;
  bool enabled997_ = false, enabled824_ = false, selected997_ = true;
};

// ---------------------------------------------------------------------------
// The claim status response and acknowledgment log (277).

struct StatusLogButtons {
  bool View = false, Delete = false, Post = false, PostItems = false;
  std::string ViewCaption = "&View Response Report", ViewItem = "View Claim Status Response Report",
              DeleteItem = "Delete Selected Claim Status Response Entry";
  std::string PostCaption = "View &Post Report", PostItem = "View Claim Status Response Post Report";
  bool FilteredItemsVisible = true;
  bool operator==(const StatusLogButtons&) const = default;
};

// Which post item was used.
enum class PostChoice { button, all, posted, skipped };

class StatusLogController : public ResponseLogBase {
 public:
  StatusLogController(const LogServices& services, bool institutional, ResponseLogView& view);

  // The caption (without the claim type word), the refresh item and the
  // columns the settings hide.
  std::string Caption() const;
  std::string RefreshItem() const;
  bool ResponsesColumnVisible() const;
  bool AcksColumnVisible() const;

  void Create();
  void Load();
  void Fill();

  LogWorkTable& Table() { return table_; }
  // The "Posted?" text of the current row.
  std::string PostedText();
  std::string PostedText(const std::string& archiveName, std::int32_t responses) const;
  StatusLogButtons Buttons();
  void ViewReport();
  void Post(PostChoice choice);
  void Delete();
  void Refresh();
  void GridEnter();

 private:
  std::string DetailPath(const std::string& archiveName) const;
  bool AutoPost() const;
  LogWorkTable table_;
};

}  // namespace responses::logs
