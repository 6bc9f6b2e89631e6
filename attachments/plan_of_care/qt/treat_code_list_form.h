// "Plan of Care Treatment Codes": the modal treatment code picker of the
// plan of care's frequency lines.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "attachments/plan_of_care/treat_code_list.h"

class QPushButton;
class QTableView;

namespace dbaccess {
class TwwCBTSet;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace attachments::plan_of_care {

class TfrmTreatCodeList : public QDialog {
 public:
  explicit TfrmTreatCodeList(QWidget* parent = nullptr);
  ~TfrmTreatCodeList() override;

  // Opens the list for the options (before exec).
  void Prepare(const TPocTreatCodeSelectOptions& options);
  // The chosen code after exec, and the dataset closed.
  std::string Finish(int result);

  QTableView* TreatCodeGrid = nullptr;
  QPushButton* BtnSelect = nullptr;
  QPushButton* BtnClose = nullptr;
  std::unique_ptr<dbaccess::TwwCBTSet> TreatCodeTableSet;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> TreatCodeTableSource;
  TreatCodeSelection& Selection() { return *selection_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void FormShow();
  void FormActivate();
  void BtnSelectClick();
  void ShowCurrentRow();

  std::unique_ptr<TreatCodeSelection> selection_;
  bool syncing_ = false;
};

// Code is empty unless the user chose a row; then its HHCODE.
void SelectPocTreatmentCode(const TPocTreatCodeSelectOptions& Options, std::string& Code);

}  // namespace attachments::plan_of_care
