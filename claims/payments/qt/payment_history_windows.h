// The payment history windows of both claim kinds: one window over a grid of
// the claim's payments, a summary group and four buttons, with each kind's
// columns, summary captions and details dialog; and the details dialogs.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/payments/institutional_payment_history.h"
#include "claims/payments/professional_payment_history.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dbaccess {
class TCBDateEdit;
class TCBEdit;
class TCBMemo;
class TCBNumEdit;
}  // namespace dbaccess

namespace claims::payments {

inline constexpr int kInstitutionalPaymentHelpContext = 89;
inline constexpr int kProfessionalPaymentHelpContext = 22;

class TfrmPaymentHistoryWindow : public QDialog {
 public:
  QTableWidget* PaymentGrid;
  QGroupBox* gbSummary;
  std::vector<QLabel*> SummaryValues;
  QPushButton* BtnNew;
  QPushButton* BtnUpdate;
  QPushButton* BtnDelete;
  QPushButton* BtnClose;
  int HelpContext;

  // The current grid row (-1 when none).
  int CurrentRow() const;

 protected:
  TfrmPaymentHistoryWindow(int helpContext, const std::vector<const char*>& columns,
                           const std::vector<const char*>& summaryCaptions, QWidget* parent);
  // The grid, summary and buttons filled again; the current row kept where it can be.
  void Show(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& summary,
            const HistoryButtons& buttons, int keepRow);
  virtual void NewOrUpdate(bool isNew) = 0;
  virtual void DeleteCurrent() = 0;
  // Asks before remove(row); the window reloaded either way.
  void DeleteConfirmed(const std::function<bool(int, std::string&)>& remove, const std::function<void(int)>& reload);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Run(const std::function<void()>& command);
  bool running_ = false;
};

// ---- Institutional ----

class TfrmClaimPaymentDetails : public QDialog {
 public:
  explicit TfrmClaimPaymentDetails(QWidget* parent = nullptr);
  void Load(const InstitutionalPayment& payment, const std::vector<std::string>& payers, bool readOnly, bool isNew);
  // The entries into payment; false with the reason when one cannot be stored.
  bool Store(InstitutionalPayment& payment, std::string& problem) const;

  dbaccess::TCBDateEdit* cbdPaidDate;
  dbaccess::TCBNumEdit* cbnPaidAmount;
  dbaccess::TCBNumEdit* cbnDeductible;
  dbaccess::TCBNumEdit* cbnCoinsurance;
  dbaccess::TCBNumEdit* cbnContractual;
  dbaccess::TCBNumEdit* cbnNonCovered;
  dbaccess::TCBNumEdit* cbnDisallowed;
  dbaccess::TCBEdit* cbeICNDCN;
  QComboBox* cbPayerDesc;
  dbaccess::TCBMemo* MemoComments;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  int HelpContext = kInstitutionalPaymentHelpContext;

 protected:
  void done(int result) override;

 private:
  bool loading_ = false;
  InstitutionalPayment loaded_;
};

class TfrmClaimPaymentHistory : public TfrmPaymentHistoryWindow {
 public:
  TfrmClaimPaymentHistory(InstitutionalPaymentHistory& history, QWidget* parent = nullptr);
  void Reload(int keepRow = 0);

 protected:
  void NewOrUpdate(bool isNew) override;
  void DeleteCurrent() override;

 private:
  InstitutionalPaymentHistory& history_;
};

// ---- Professional ----

class TfrmClaimPayment1500Details : public QDialog {
 public:
  TfrmClaimPayment1500Details(ProfessionalPaymentDetails& details, const std::vector<std::string>& payers,
                              QWidget* parent = nullptr);
  // The header entries into the payment; false with the reason when one cannot be stored.
  bool StoreHeader(std::string& problem);

  dbaccess::TCBDateEdit* cbdPaidDate;
  dbaccess::TCBNumEdit* cbnPaidAmount;
  QComboBox* cbPayerDesc;
  dbaccess::TCBMemo* MemoComments;
  QLabel* lblLines;
  QTableWidget* LinePaymentGrid;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  int HelpContext = kProfessionalPaymentHelpContext;
  // OK's writes; false keeps the dialog open (the reason already shown).
  std::function<bool()> OnAccept;

  static constexpr int kFirstEditableColumn = 5;

 protected:
  void done(int result) override;

 private:
  void FillLines();
  void CellChanged(int row, int column);
  ProfessionalPaymentDetails& details_;
  bool loading_ = true;
};

class TfrmClaimPaymentHistory1500 : public TfrmPaymentHistoryWindow {
 public:
  TfrmClaimPaymentHistory1500(ProfessionalPaymentHistory& history, QWidget* parent = nullptr);
  void Reload(int keepRow = 0);

 protected:
  void NewOrUpdate(bool isNew) override;
  void DeleteCurrent() override;

 private:
  ProfessionalPaymentHistory& history_;
};

// Test stand-in for the modal loops of the windows and dialogs; empty: exec().
void SetPaymentWindowExec(std::function<int(QDialog&)> exec);
int ExecPaymentWindow(QDialog& dialog);

}  // namespace claims::payments
