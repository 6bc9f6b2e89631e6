/*
 * Shows the roster lines' pages and passes what happens in them to RosterLines, naming each
 * control by its table name. Edits report being entered, left, typed in and keyed, buttons report
 * clicks, and the page control reports the page shown. In return RosterLines calls back for
 * patient and ICD code selection, the diagnosis menu and a repaint of the tabs. The logic works
 * through the view, so the view is built first, and the signals are connected once both exist.
 */
#include "roster/qt/roster_line_grid.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/lookup_menu.h"
#include "claims/framework/qt/page_control.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/gui/form_controls.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "roster/lines/roster_line_controls.h"

namespace rosterbilling::qt {

namespace fwq = claims::framework::qt;

RosterLineGrid::RosterLineGrid(RosterLineHost& host, dbaccess::TCBTable& lines, const RosterLibrary* library,
                               RosterSettings settings, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("RosterLineGrid"));
  const claims::framework::ControlTable& table = RosterLineGridControls();
  fwq::BuiltForm built =
      fwq::BuildFormWidgets(*this, table, {RosterPrefixes(), "BSROSTER", fwq::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<fwq::QtFormView>(*this, std::move(built));
  focus_ = std::make_unique<fwq::FormFocus>(*this);
  const core::Core& c = core::core();
  lines_ = std::make_unique<RosterLines>(*view_, host, lines, library, settings, c.folders.DataDir,
                                         c.folders.InstallDir);
  lines_->options = RosterLineOptionsOfProgram();
  // This is the address of the program-wide list, not a copy, so the list must stay in place as
  // long as the grid lives.
  lines_->icdRules = &core::globalLists().Master1500IcdVersionControlList;
  lines_->lookups.selectPatient = [](const TPatientSelectionOptions& options, TPatientSelection& patient) {
    return reference::parties::SelectPatient(false, options, patient);
  };
  lines_->lookups.selectIcdCode = [](const TICDSelectionOptions& options, std::uint8_t& version, std::string& code) {
    reference::codes::SelectICDCode(options, version, code);
  };
  lines_->showDiagnosisMenu = [this](const std::vector<std::string>& items) { popupDiagnosisMenu(items); };

  for (const claims::framework::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    // The lambdas below run long after this loop, so each keeps its own copy of the name.
    const std::string name = spec.name;
    if (claims::framework::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { lines_->ControlEnter(name); }, [this, name] { lines_->ControlExit(name); });
      // textEdited fires for the user's typing but not for setText, so values written by code do
      // not come back as changes. The change is reported before any move. When Key returns true it
      // has dealt with the Tab itself, and focusNextChild would move a second time.
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name, e] {
          lines_->ControlChange(name);
          // A full edit moves on as Tab does, line keys and relationship jump included.
          if (core::gui::ShouldAutoTab(e) && !lines_->Key(name, {claims::framework::vkTab, claims::framework::ssNone}))
            focusNextChild();
        });
      w->installEventFilter(this);
      // A right click on the diagnosis edit acts as F2 does, in place of the line edit's own
      // context menu.
      if (name == "DiagCode") {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, name](const QPoint&) {
          lines_->Key(name, {claims::framework::vkF2, claims::framework::ssNone});
        });
      }
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      // Without focus of their own, the buttons leave the focus in the edit being worked on when
      // they are clicked.
      b->setFocusPolicy(Qt::NoFocus);
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] { lines_->ButtonClick(name); });
    }
  }
  if (auto* pages = dynamic_cast<fwq::PageControl*>(view_->widget(kLinePages))) {
    pages->setDrawTab([this](std::string_view page) -> std::string {
      return page == kInsuredPage ? lines_->InsuredPageCaption() : std::string();
    });
    lines_->insuredCaptionChanged = [pages] { pages->repaintTabs(); };
    // The index is -1 when no page is current; widget() then returns null and nothing is reported.
    connect(pages, &QTabWidget::currentChanged, this, [this, pages](int index) {
      if (QWidget* page = pages->widget(index)) lines_->PageShown(page->objectName().toStdString());
    });
  }
  // The rows keep their height; the pages take the rest below them.
  for (const char* page : {kPatientPage, kInsuredPage})
    if (QWidget* w = view_->widget(page))
      if (auto* grid = qobject_cast<QGridLayout*>(w->layout())) grid->setRowStretch(grid->rowCount(), 1);
  // The showDiagnosisMenu callback set above uses this menu, so it must not be called before this
  // point.
  diagnosisMenu_ = new QMenu(this);
  diagnosisMenu_->setObjectName(QStringLiteral("PopupMenuDiagnosis"));
}

RosterLineGrid::~RosterLineGrid() = default;

claims::framework::FormView& RosterLineGrid::view() { return *view_; }

QWidget* RosterLineGrid::control(std::string_view name) const { return view_->widget(name); }

// Sees a key before the edit does. Returning true keeps a key that RosterLines has used from the
// edit; others go on as usual.
bool RosterLineGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (w && lines_->Key(w->objectName().toStdString(), fwq::FormKeyOf(*key))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void RosterLineGrid::popupDiagnosisMenu(const std::vector<std::string>& items) {
  // Clearing deletes the actions of the last call along with their connections, so an old item
  // cannot be chosen twice.
  diagnosisMenu_->clear();
  for (const std::string& item : items) {
    QAction* a = diagnosisMenu_->addAction(QString::fromStdString(item));
    connect(a, &QAction::triggered, this, [this, item] { lines_->ChooseDiagnosis(item); });
  }
  fwq::PopupLookupMenu(*diagnosisMenu_, view_->widget("DiagCode"));
}

}  // namespace rosterbilling::qt
