/*
 * Builds the claim generation dialog from its control table and ties it to RosterGeneration, which
 * decides what each button does. The widgets come first, then the view over them, then the logic
 * that works through that view, and last the button clicks. The logic's processMessages callback
 * moves the bar and lets Qt handle events, so a close request can arrive in the middle of a run;
 * closeEvent and reject both ask the logic before they let the dialog go.
 */
#include "roster/qt/roster_generation_window.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/qt_form_view.h"
#include "roster/qt/roster_claim_report.h"

namespace rosterbilling::qt {

namespace fw = claims::framework;
namespace fwq = claims::framework::qt;

TfrmClaimRosterGenerate1500::TfrmClaimRosterGenerate1500(roster::TRosterClaimsRequest& request, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(kGenerationFormName));
  setWindowTitle(QString::fromLatin1(kGenerationCaption));
  setProperty("HelpContext", kGenerationHelpContext);
  const fw::ControlTable& table = RosterGenerationControls();
  view_ = std::make_unique<fwq::QtFormView>(*this, fwq::BuildFormWidgets(*this, table, {}));
  bar_ = new QProgressBar;
  bar_->setObjectName(QString::fromLatin1(kRosterProgressBar));
  // A range of 0 to 0 makes Qt draw a busy bar until processMessages sets a real maximum.
  bar_->setRange(0, 0);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  if (QWidget* panel = view_->widget("pnlProgress")) qobject_cast<QGridLayout*>(panel->layout())->addWidget(bar_, 0, 0);
  // The totals carry their caption in a frame.
  if (QWidget* totals = view_->widget("grpTotals")) {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    int row = 0, column = 0, rows = 1, columns = 1;
    // The cell and its spans must be read before the totals leave the layout, so that the frame
    // can take over the same place.
    grid->getItemPosition(grid->indexOf(totals), &row, &column, &rows, &columns);
    auto* box = new QGroupBox(QString::fromStdString(table.find("grpTotals")->caption));
    box->setObjectName(QStringLiteral("grpTotalsBox"));
    grid->removeWidget(totals);
    (new QVBoxLayout(box))->addWidget(totals);
    grid->addWidget(box, row, column, rows, columns);
  }
  logic_ = std::make_unique<RosterGeneration>(*view_, request);
  // The request is captured by reference and must outlive the dialog. The report takes a rejects
  // flag, the opposite of results, hence the negation.
  logic_->showReport = [&request](bool results) { ShowRosterClaimReport(request.RosterNumber, !results); };
  logic_->processMessages = [this] {
    const RosterGenerationProgress& p = logic_->progress();
    // A maximum of 0 would turn the bar busy again, so it is at least 1. QProgressBar ignores a
    // value outside its range, so the position is capped: position 3 with maximum 0 shows as 1 of
    // 1.
    bar_->setMaximum(std::max(p.maximum, 1));
    bar_->setValue(std::min(p.position, std::max(p.maximum, 1)));
    QApplication::processEvents();
  };
  const std::pair<const char*, std::function<void()>> clicks[] = {
      {kBtnGenerate, [this] { logic_->GenerateClick(); }},
      {kBtnGenerationClose,
       [this] {
         if (logic_->CloseClick()) accept();
       }},
      {kBtnViewResults, [this] { logic_->ViewClick(true); }},
      {kBtnViewErrors, [this] { logic_->ViewClick(false); }},
  };
  for (const auto& [name, click] : clicks)
    if (auto* b = qobject_cast<QPushButton*>(view_->widget(name))) {
      // Push buttons in a QDialog are auto-default, and Enter would press one of them.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, click);
    }
  resize(460, 260);
}

TfrmClaimRosterGenerate1500::~TfrmClaimRosterGenerate1500() = default;

fw::FormView& TfrmClaimRosterGenerate1500::view() { return *view_; }

QWidget* TfrmClaimRosterGenerate1500::control(std::string_view name) const {
  if (name == kRosterProgressBar) return bar_;
  return view_->widget(name);
}

// The close box: refused while a run or a report is going on; otherwise the
// dialog ends without the OK of BtnClose.
void TfrmClaimRosterGenerate1500::closeEvent(QCloseEvent* event) {
  if (!logic_->CanClose() || logic_->running()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape comes here without passing closeEvent, so the same condition has to be tested again.
void TfrmClaimRosterGenerate1500::reject() {
  if (logic_->CanClose() && !logic_->running()) QDialog::reject();
}

}  // namespace rosterbilling::qt
