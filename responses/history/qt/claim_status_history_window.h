// The claim status history window of one claim and its response details
// window.
#pragma once

#include <QDialog>

#include <memory>
#include <vector>

#include "responses/history/history_controller.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QIdentityProxyModel;

namespace dbaccess::gridmodel {
class TCBGridModel;
}

namespace responses::history::qt {

class TfrmClaimStatusDetails : public QDialog {
 public:
  explicit TfrmClaimStatusDetails(const DetailsView& view, QWidget* parent = nullptr);

  QTabWidget* PageControl = nullptr;
  QPushButton* BtnClose = nullptr;
  // The set values of the active page.
  QLabel *LblStatusDate = nullptr, *LblSubmittedCharges = nullptr, *LblPayment = nullptr, *LblCheckDate = nullptr,
         *LblCheckNumber = nullptr;
  std::vector<QPlainTextEdit*> CategoryMemos, StatusMemos, EntityMemos;

  void PageChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  DetailsView view_;
  std::vector<int> pageSets_;
  bool firstActivation_ = true;
};

class TfrmClaimStatusHistory : public QDialog {
 public:
  TfrmClaimStatusHistory(core::Core& core, bool institutional, const TClaimStatusHistoryInfo& info,
                         QWidget* parent = nullptr);
  ~TfrmClaimStatusHistory() override;

  HistoryController& Controller() { return *controller_; }

  QTableView* HistoryGrid = nullptr;
  QPushButton *BtnView = nullptr, *BtnDelete = nullptr, *BtnPrint = nullptr, *BtnClose = nullptr;

  void UpdateHistoryButtons();
  void BtnViewClick();
  void BtnDeleteClick();
  void BtnPrintClick();
  // Closing is refused while the history prints.
  void reject() override;

  // Tests answer the details window here instead of showing it.
  static std::function<void(TfrmClaimStatusDetails&)>& DetailsShown();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ViewChanged();
  void RowChosen(int row);
  void NormalCursor();

  std::unique_ptr<HistoryController> controller_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  QIdentityProxyModel* proxy_ = nullptr;
  bool syncing_ = false;
  bool waitCursor_ = false;
};

// Shows the window modally and fills the out fields; true when it was shown.
bool ShowClaimStatusHistory(core::Core& core, bool institutional, TClaimStatusHistoryInfo& info);

}  // namespace responses::history::qt
