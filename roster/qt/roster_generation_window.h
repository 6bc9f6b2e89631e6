// TfrmClaimRosterGenerate1500: the roster claim generation dialog's window,
// built from its control table, with the progress bar the callback moves;
// RosterGeneration does the work.
#pragma once

#include <QDialog>
#include <memory>

#include "roster/generation/roster_generation.h"

class QProgressBar;

namespace claims::framework::qt {
class QtFormView;
}

namespace rosterbilling::qt {

class TfrmClaimRosterGenerate1500 : public QDialog {
 public:
  explicit TfrmClaimRosterGenerate1500(roster::TRosterClaimsRequest& request, QWidget* parent = nullptr);
  ~TfrmClaimRosterGenerate1500() override;

  RosterGeneration& logic() { return *logic_; }
  claims::framework::FormView& view();
  QWidget* control(std::string_view name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  std::unique_ptr<claims::framework::qt::QtFormView> view_;
  std::unique_ptr<RosterGeneration> logic_;
  QProgressBar* bar_ = nullptr;
};

}  // namespace rosterbilling::qt
