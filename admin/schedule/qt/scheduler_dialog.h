// TfrmScheduler, "Claim Activity Scheduling": six pages over the schedule,
// wired to SchedulerLogic, which holds the values and decides the states.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>
#include <memory>

#include "admin/schedule/scheduler_logic.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace core {
class Core;
}

namespace admin::qt {

// The controls of one claim type's three pages; the professional ones carry
// the same names with "1500" appended.
struct SchedulerPageControls {
  QWidget* tabImport = nullptr;
  QWidget* tabProcess = nullptr;
  QWidget* tabTransmit = nullptr;

  QRadioButton* rbNoImportSchedule = nullptr;
  QRadioButton* rbManualImportSchedule = nullptr;
  QRadioButton* rbAutoImportSchedule = nullptr;
  QTimeEdit* edtCITime = nullptr;
  QRadioButton* rbCIOnly = nullptr;
  QRadioButton* rbCIandCP = nullptr;
  QPushButton* BtnInitiateImport = nullptr;
  QLabel* lblImportMapListbox = nullptr;
  QListWidget* ImportMapListbox = nullptr;
  QLabel* lblImportInProgress = nullptr;

  QRadioButton* rbNoProcessSchedule = nullptr;
  QRadioButton* rbManualProcessSchedule = nullptr;
  QRadioButton* rbAutoProcessSchedule = nullptr;
  QTimeEdit* edtCPTime = nullptr;
  QCheckBox* chkProcessErrors = nullptr;
  QLabel* lblProcessLobListbox = nullptr;
  QListWidget* ProcessLobListbox = nullptr;
  QPushButton* BtnInitiateProcess = nullptr;
  QLabel* lblProcessInProgress = nullptr;

  QRadioButton* rbNoTransmitSchedule = nullptr;
  QRadioButton* rbManualTransmitSchedule = nullptr;
  QRadioButton* rbAutoTransmitSchedule = nullptr;
  QTimeEdit* edtCTTime = nullptr;
  QComboBox* cbTransmitFunction = nullptr;
  QPushButton* BtnInitiateTransmit = nullptr;
  QLabel* lblTransmitInProgress = nullptr;
};

class TfrmScheduler : public QDialog {
 public:
  TfrmScheduler(ScheduleState& live, SchedulerSources sources, QWidget* parent = nullptr);
  ~TfrmScheduler() override;

  QTabWidget* PageControl = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QLabel* ImageCheckOn = nullptr;
  QLabel* ImageCheckOff = nullptr;
  QLabel* ImageCheckOnGray = nullptr;

  SchedulerPageControls& controls(bool institutional) { return pages_[institutional ? 0 : 1]; }
  SchedulerLogic& logic() { return *logic_; }
  // The tab page of an activity.
  QWidget* page(int activity);

  void EnableControlStatesOnly();
  // Applying after OK.
  void Apply(TDateTime today, TDateTime now);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildPages(bool institutional);
  void load(bool institutional);
  // Widgets to the logic's values, and back with the states.
  void pull(bool institutional);
  void push(bool institutional);
  void FormActivate();
  void listClicked(bool institutional, bool lobs, int row);

  std::unique_ptr<SchedulerLogic> logic_;
  std::array<SchedulerPageControls, 2> pages_;
  QPixmap pictureOn_, pictureOff_, pictureOnGray_;
  bool syncing_ = false;
  bool activated_ = false;
};

// The scheduling command's dialog over the live schedule: created, loaded,
// shown modally, applied on OK (also into core's settings, which the runs
// read) and freed. True after OK.
bool ShowSchedulerDialog(ScheduleState& live, core::Core& core, QWidget* parent = nullptr);

}  // namespace admin::qt
