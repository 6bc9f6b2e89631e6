// The roster line grid: the patient page of five rows of sixteen edits with
// its row labels and paging buttons, and the insured page whose tab names the
// current line. Built from its control table; the lines' logic is
// RosterLines, the form around it a RosterLineHost.
#pragma once

#include <QWidget>
#include <memory>

#include "roster/lines/roster_lines.h"

class QMenu;

namespace claims::framework::qt {
class QtFormView;
class FormFocus;
}  // namespace claims::framework::qt

namespace rosterbilling::qt {

class RosterLineGrid : public QWidget {
 public:
  RosterLineGrid(RosterLineHost& host, dbaccess::TCBTable& lines, const RosterLibrary* library,
                 RosterSettings settings, QWidget* parent = nullptr);
  ~RosterLineGrid() override;

  RosterLines& lines() { return *lines_; }
  claims::framework::FormView& view();
  QWidget* control(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void popupDiagnosisMenu(const std::vector<std::string>& items);

  std::unique_ptr<claims::framework::qt::QtFormView> view_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  std::unique_ptr<RosterLines> lines_;
  QMenu* diagnosisMenu_ = nullptr;
};

}  // namespace rosterbilling::qt
