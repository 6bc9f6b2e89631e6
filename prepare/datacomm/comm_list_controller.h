// The data-communication set-up list without its widgets: the claim type
// shown, the default rows, the button rules, and New, Copy, View/Update and
// Delete with their uniqueness checks, record locks and messages. The record
// dialog is reached through CommEditDialog, so a test drives whole flows.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/delphi/date_time.h"
#include "prepare/datacomm/comm_record.h"

namespace common {
class SiteCredentials;
}
namespace core {
class Core;
}
namespace dbaccess {
class TwwCBTSet;
}

namespace prepare::datacomm {

// What the dialog shows and hands back.
struct CommEditRequest {
  CommDialogValues Values;
  bool Institutional = true;
  bool KeyReadOnly = false;  // a default row: LOB and payer fixed
  bool ReadOnly = false;     // without the update right: only Close
  std::string AuditUser;
  platform::delphi::TDateTime AuditAdded = 0, AuditChanged = 0;
};

class CommEditDialog {
 public:
  virtual ~CommEditDialog() = default;
  // Shows the dialog modally; true when it closed with OK (its close checks
  // passed), with the entries in request.Values.
  virtual bool Execute(CommEditRequest& request) = 0;
};

struct CommButtons {
  bool New = false, Update = false, Copy = false, Delete = false;
  std::string UpdateCaption;  // "&View/Update" or "&View"
};

inline constexpr const char* kCommLockLabel = "Data Comm";

class CommListController {
 public:
  CommListController(core::Core& core, CommEditDialog& dialog);
  ~CommListController();
  CommListController(const CommListController&) = delete;
  CommListController& operator=(const CommListController&) = delete;

  // Called after the rows or the view changed: the grid re-reads and shows
  // the dataset's row; the buttons are set again.
  std::function<void()> OnViewChanged;

  // FormCreate: opens the table, adds the default rows that are missing and
  // shows the institutional rows.
  void OpenList();
  void CloseList();
  // The first activation sets the buttons; true when this was it.
  bool Activate();
  bool FirstActivation() const { return firstActivation_; }

  // The rows of one claim type ('U' or '1'), the default row first.
  void SetClaimType(char type);
  char ClaimType() const { return type_; }

  dbaccess::TwwCBTSet& DataSet() { return *dataSet_; }
  bool HasRow();
  bool OnDefaultRow();
  bool MayUpdate() const;
  CommButtons Buttons();
  bool Busy() const { return busy_; }

  void New();
  void Copy();
  void ViewUpdate();
  void Delete();
  // Double-click or Enter in the grid: View/Update when it is enabled.
  void GridEnter();

 private:
  void Changed();
  void AddMissingDefaultRows();
  bool KeyOnFile(const std::string& key);
  void RunNew(bool copy);
  CommEditRequest BlankRequest() const;
  bool LoadRow(CommEditRequest& request);

  core::Core& core_;
  CommEditDialog& dialog_;
  std::unique_ptr<dbaccess::TwwCBTSet> dataSet_;
  std::unique_ptr<common::SiteCredentials> site_;
  char type_ = kInstitutionalType;
  bool firstActivation_ = true;
  bool busy_ = false;
};

}  // namespace prepare::datacomm
