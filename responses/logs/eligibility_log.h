// The eligibility benefit response log without its widgets: the work table
// of the 271 archive, the buttons, the view of a whole file, delete and
// refresh.
#pragma once

#include "responses/logs/response_log.h"

namespace responses::logs {

inline constexpr const char* kEligibilityLockedText =
    "Another user is currently accessing the ANSI-271 eligibility benefit response archive. Please perform this "
    "archive operation at a later time.";

struct EligibilityLogButtons {
  bool View = false, Delete = false;
  bool operator==(const EligibilityLogButtons&) const = default;
};

class EligibilityLogController : public ResponseLogBase {
 public:
  EligibilityLogController(const LogServices& services, bool institutional, ResponseLogView& view);

  void Create();
  // The silent report manager run, the load and the fill.
  void Load();
  void Fill();
  LogWorkTable& Table() { return table_; }
  EligibilityLogButtons Buttons();
  void ViewReport();
  // The requests that name the file keep their link: the request list finds
  // the file gone when it is next asked for.
  void Delete();
  void Refresh();
  void GridEnter();

 private:
  LogWorkTable table_;
};

}  // namespace responses::logs
