// The patient list report: the filter dialog TfrmPatientReportFilter, the
// report TrepPatientList over the PATIENT rows, and the run that joins them
// with the shared preview window.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "platform/reports/report.h"
#include "reference/parties/patients/report/patient_list_filter.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dbaccess {
class TCBTable;
}
namespace core::gui {
class TFrmReportPreview;
}

namespace reference::parties::patients {

// The modal results of the dialog's buttons.
inline constexpr int kPatientListPreview = 1;
inline constexpr int kPatientListCancel = 2;
inline constexpr int kPatientListPrint = 6;

class TfrmPatientReportFilter : public QDialog {
 public:
  explicit TfrmPatientReportFilter(QWidget* parent = nullptr);

  QGroupBox* grpFilter;
  QLineEdit* FromLName;
  QLineEdit* ThruLName;
  QLineEdit* PCN;
  QLineEdit* PrimaryPayerID;
  QRadioButton* rbActiveYes;
  QRadioButton* rbActiveNo;
  QRadioButton* rbActiveDisregard;
  QRadioButton* rbSortPatientPCN;
  QRadioButton* rbSortPatientName;
  QPushButton* BtnPreview;
  QPushButton* BtnPrint;
  QPushButton* BtnCancel;
  QPushButton* BtnPrinter;

  bool Activating = true;
  bool Prefilling = false;

  PatientListRequest Request() const;
  void ThruLNameEnter();
  void AutoTabAtMaxLength(QLineEdit* edit);

 protected:
  void showEvent(QShowEvent* event) override;
};

// The rows of the table's current order and filter, for the report.
class PatientRowsSource : public platform::reports::DataSource {
 public:
  explicit PatientRowsSource(dbaccess::TCBTable& table) : table_(table) {}
  std::function<void()> OnFirst;  // every generation starts here
  bool first() override;
  bool next() override;
  std::string fieldText(std::string_view field) const override;

 private:
  dbaccess::TCBTable& table_;
};

class TrepPatientList {
 public:
  TrepPatientList(dbaccess::TCBTable& patientTableSet, const std::string& criteria, const std::string& payerID);

  platform::reports::Report Report;
  std::string Criteria, PayerID, ReportTitle;
  int DetailCount = 0;

  void ReportBeforePrint();
  std::string CriteriaText() const { return FilterCriteriaLine(Criteria); }

 private:
  PatientRowsSource source_;
};

// Test seams of the run; empty members do the real thing.
struct PatientListReportHooks {
  std::function<int(QDialog&)> Exec;                  // the filter dialog's modal loop
  std::function<bool(bool showError)> CheckPrinter;   // CheckDefaultPrinter
  std::function<void(core::gui::TFrmReportPreview&)> Previewing;  // the preview shown, before its loop
  std::function<bool(platform::reports::Report&)> Print;
};
PatientListReportHooks& patientListReportHooks();

// The hub's "&Patient List": the dialog, then the preview or the print.
void RunPatientListReport(QWidget* parent = nullptr);

}  // namespace reference::parties::patients
