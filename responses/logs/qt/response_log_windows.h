// The acknowledgment file log (TfrmAnsi997Archive) and the claim status
// response and acknowledgment log (TfrmAnsi277Archive): a grid over the
// controllers' work tables, the buttons and the popup menu.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

#include "responses/logs/response_log.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace dbaccess::gridmodel {
class TCBGridModel;
}
namespace platform {
class FormEvents;
}

namespace responses::logs::qt {

// One grid column: a field, its title, its width in characters.
struct LogColumn {
  const char* field;
  const char* title;
  int width;
  bool centred = false;
};
const std::vector<LogColumn>& Ack997Columns();
const std::vector<LogColumn>& Ack824Columns();
const std::vector<LogColumn>& Status277Columns();

class LogColumnsModel;

// The grid, the view calls and the keys every log window shares.
class TfrmResponseLog : public QDialog, public ResponseLogView {
 public:
  explicit TfrmResponseLog(QWidget* parent = nullptr);
  ~TfrmResponseLog() override;

  QTableView* DynaGrid = nullptr;
  QMenu* PopupMenu = nullptr;
  QPushButton* BtnClose = nullptr;

  bool CheckDefaultPrinter() override;
  void RestorePreviewGeometry() override;
  void SavePreviewGeometry() override;
  void ShowResponseReport(const ResponseReportRequest& request) override;
  bool ShowPostReport(bool institutional, const std::string& archiveName, const std::string& date,
                      const std::string& time, int mode) override;
  void RowsChanged() override;
  void done(int result) override;

 protected:
  virtual ResponseLogBase& Base() = 0;
  virtual void UpdateButtons() = 0;
  virtual void GridEnter() = 0;
  // The grid shows this table with these columns (nullptr: nothing).
  void ShowTable(LogWorkTable* table, const std::vector<LogColumn>& columns);
  QPushButton* Button(const char* name, const char* caption);
  QAction* MenuItem(const char* name, const char* caption);
  void LayOut(const std::vector<QPushButton*>& buttons, QWidget* above = nullptr);
  void FocusGrid();
  // Runs run, guarded, from the button and from the menu command.
  void ConnectCommand(QPushButton* button, QAction* item, const std::function<void()>& run);
  // View, Delete (the grid focused after it) and Refresh of the window's
  // controller, each from its button and its menu command.
  template <class Controller>
  void ConnectLogCommands(const std::unique_ptr<Controller>& controller, QPushButton* view, QAction* viewItem,
                          QPushButton* del, QAction* deleteItem, QPushButton* refresh, QAction* refreshItem) {
    ConnectCommand(view, viewItem, [&controller] { controller->ViewReport(); });
    ConnectCommand(del, deleteItem, [this, &controller] {
      controller->Delete();
      FocusGrid();
    });
    ConnectCommand(refresh, refreshItem, [&controller] { controller->Refresh(); });
  }
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The POSTED column's text.
  std::function<std::string(const std::string& file, std::int32_t responses)> postedText;

 private:
  void RowChosen(int row);

  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  LogColumnsModel* proxy_ = nullptr;
  LogWorkTable* table_ = nullptr;
  const std::vector<LogColumn>* columns_ = nullptr;
  platform::FormEvents* events_ = nullptr;
  bool syncing_ = false;
};

class TfrmAnsi997Archive : public TfrmResponseLog {
 public:
  TfrmAnsi997Archive(const LogServices& services, bool institutional, QWidget* parent = nullptr);
  ~TfrmAnsi997Archive() override;
  AckLogController& Controller() { return *controller_; }

  QWidget* PanelSelection = nullptr;
  QLabel* LabelSelection = nullptr;
  QRadioButton *rbAckTypeAnsi997 = nullptr, *rbAckTypeAnsi824 = nullptr;
  QPushButton *BtnViewReport = nullptr, *BtnDelete = nullptr, *BtnRefresh = nullptr;
  QAction *ViewReport1 = nullptr, *DeleteReport1 = nullptr, *RefreshLog1 = nullptr;

  void SelectReportTypeClick();
  void UpdateButtons() override;

 protected:
  ResponseLogBase& Base() override { return *controller_; }
  void GridEnter() override { controller_->GridEnter(); }

 private:
  std::unique_ptr<AckLogController> controller_;
};

class TfrmAnsi277Archive : public TfrmResponseLog {
 public:
  TfrmAnsi277Archive(const LogServices& services, bool institutional, QWidget* parent = nullptr);
  ~TfrmAnsi277Archive() override;
  StatusLogController& Controller() { return *controller_; }

  QPushButton *BtnViewResponseReport = nullptr, *BtnDelete = nullptr, *BtnRefresh = nullptr, *BtnPost = nullptr;
  QAction *ViewResponseReport1 = nullptr, *PostReportAll1 = nullptr, *PostReportPosted1 = nullptr,
          *PostReportSkipped1 = nullptr, *DeleteEntry1 = nullptr, *RefreshLog1 = nullptr;

  void UpdateButtons() override;

 protected:
  ResponseLogBase& Base() override { return *controller_; }
  void GridEnter() override { controller_->GridEnter(); }

 private:
  std::unique_ptr<StatusLogController> controller_;
};

// The windows' own openings, with the lock and the loads; services as the
// process has them unless given.
void ShowAnsi997AcknowledgmentLog(const LogServices& services, core::UserAccessControl& access, bool institutional);
void ShowClaimStatusResponseLog(const LogServices& services, core::UserAccessControl& access, bool institutional);
// Tests answer the modal window here instead of running it.
std::function<void(TfrmResponseLog&)>& LogWindowShown();
// Runs the window modally, or hands it to LogWindowShown.
void RunModal(TfrmResponseLog& window);
// Runs load under the hourglass.
void LoadUnderHourglass(const std::function<void()>& load);

// Opens a log window under its operation lock: made, its entries loaded,
// then run modally.
template <class Window>
void ShowLogWindow(const LogServices& services, core::UserAccessControl& access, bool institutional, int lockType,
                   const char* lockedText) {
  RunUnderOperationLock(access, lockType, lockedText, [&] {
    Window window(services, institutional);
    LoadUnderHourglass([&] { window.Controller().Load(); });
    RunModal(window);
  });
}

}  // namespace responses::logs::qt
