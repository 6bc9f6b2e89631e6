// TfrmUB92XmitLog and Tfrm1500XmitLog, the transmission log windows: the
// grid of logged runs, newest current, and the buttons and context menu
// over TransmitLogController.
#pragma once

#include <QDialog>

#include <memory>

#include "prepare/log/transmit_log_controller.h"

// Pointers and references are all this header makes of these types, so forward declarations do;
// code that touches the widgets includes the Qt headers itself.
class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QIdentityProxyModel;

namespace dbaccess::gridmodel {
class TCBGridModel;
}
namespace platform {
class FormEvents;
}

namespace prepare::log {

class TfrmXmitLog : public QDialog {
 public:
  TfrmXmitLog(core::Core& core, bool institutional, TransmitLogMode mode, QWidget* parent = nullptr);
  // Defined out of line because model_ points to a type that is incomplete here, and unique_ptr
  // needs the full type to delete it.
  ~TfrmXmitLog() override;

  // The window owns the controller, so the reference is good only while the window lives.
  TransmitLogController& Controller() { return *controller_; }

  QTableView* DynaGrid;
  QPushButton* BtnClose;
  QPushButton* BtnViewDetails;
  QPushButton* BtnReactivate;
  QPushButton* BtnDelete;
  QPushButton* BtnViewErrors;
  QPushButton* BtnSelect;
  QMenu* PopupMenu;
  QAction* ViewDetails1;
  QAction* ViewErrors1;
  QAction* Reactivate1;
  QAction* Delete1;

  void BtnViewDetailsClick(bool errors);
  void BtnDeleteClick();
  void BtnReactivateClick();
  void DynaGridDblClick();
  void UpdateLogButtons();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ViewChanged();
  void RowChosen(int row);
  void FormActivate();
  bool KeyDown(QKeyEvent& event);

  // Members go in reverse order, so model_ is destroyed before controller_. Both go before the
  // QDialog base deletes its child widgets, so no child may reach for them while it is being
  // destroyed.
  std::unique_ptr<TransmitLogController> controller_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  QIdentityProxyModel* proxy_ = nullptr;
  platform::FormEvents* events_ = nullptr;
  bool syncing_ = false;
};

// Differs from Tfrm1500XmitLog only in passing true for institutional.
class TfrmUB92XmitLog : public TfrmXmitLog {
 public:
  explicit TfrmUB92XmitLog(core::Core& core, TransmitLogMode mode, QWidget* parent = nullptr)
      : TfrmXmitLog(core, true, mode, parent) {}
};

class Tfrm1500XmitLog : public TfrmXmitLog {
 public:
  explicit Tfrm1500XmitLog(core::Core& core, TransmitLogMode mode, QWidget* parent = nullptr)
      : TfrmXmitLog(core, false, mode, parent) {}
};

}  // namespace prepare::log
