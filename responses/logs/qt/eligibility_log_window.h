// The eligibility benefit response log (TfrmAnsi271Archive): a grid over
// the 271 archive's work table, the buttons and the popup menu.
#pragma once

#include <memory>

#include "responses/logs/eligibility_log.h"
#include "responses/logs/qt/response_log_windows.h"

namespace responses::logs::qt {

const std::vector<LogColumn>& Eligibility271Columns();

class TfrmAnsi271Archive : public TfrmResponseLog {
 public:
  TfrmAnsi271Archive(const LogServices& services, bool institutional, QWidget* parent = nullptr);
  ~TfrmAnsi271Archive() override;
  EligibilityLogController& Controller() { return *controller_; }

  QPushButton *BtnViewResponseReport = nullptr, *BtnDelete = nullptr, *BtnRefresh = nullptr;
  QAction *ViewResponseReport1 = nullptr, *DeleteEntry1 = nullptr, *RefreshLog1 = nullptr;

  void UpdateButtons() override;

 protected:
  ResponseLogBase& Base() override { return *controller_; }
  void GridEnter() override { controller_->GridEnter(); }

 private:
  std::unique_ptr<EligibilityLogController> controller_;
};

void ShowEligibilityResponseLog(const LogServices& services, core::UserAccessControl& access, bool institutional);

}  // namespace responses::logs::qt
