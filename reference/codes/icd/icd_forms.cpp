/*
 * Puts Qt widgets around ICDList: a list window with ICD-9 and ICD-10 tabs and a mapping button,
 * an edit dialog with a POA check, and routines that run the window modally. User actions go from
 * the widgets to list_, which drives the shared controller; the controller's OnViewChanged then
 * brings the tabs and the button back in line with that state. A select routine clears its
 * outputs, prepares the window, opens the list, runs it and reads the result before a guard closes
 * the list.
 */
#include "reference/codes/icd/icd_forms.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "reference/codes/icd/gem_chooser_form.h"

namespace reference::codes {

// ---- the edit dialog ----

TfrmICD9Edit::TfrmICD9Edit(const frame::CodeMember& member, bool diagnosis, QWidget* parent)
    : frame::CodeUpDialog(member, parent), diagnosis_(diagnosis) {
  // Control(i) and DialogFields[i] must run in ICDField order. A control that is not a TCBEdit
  // fails the cast and gets no linked field.
  for (int i = 0; i < kIcdFieldCount; ++i)
    if (auto* edit = dynamic_cast<dbaccess::TCBEdit*>(Control(i))) edit->LinkedField = member.DialogFields[i].Field;
  QWidget* poa = Control(kIcdPoa);
  // The POA label is known only by its buddy; if no label has that buddy the pointer stays null,
  // hence the checks below.
  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == poa) lblExemptPOA = label;
  if (lblExemptPOA) lblExemptPOA->setObjectName(QStringLiteral("lblExemptPOA"));
  poa->setVisible(diagnosis);
  if (lblExemptPOA) lblExemptPOA->setVisible(diagnosis);
  // The lookup lists: a right click on a data edit shows its list; an item
  // puts its text up to the first blank into the edit, while it may change.
  core::gui::AttachLookupLists(
      this, "frmICD9Edit", "cdbOrb", core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
      [](QWidget* control, QMenu* menu, const QPoint& at) {
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus) return;
        control->setFocus();
        // Focus is tested again because setFocus need not succeed; the menu must not open over an
        // edit that did not get it.
        if (control->hasFocus() && menu) menu->popup(at);
      },
      [this](QWidget* control, const std::string& caption) {
        // With the OK button hidden no entry could be accepted, so the item is ignored.
        if (!BtnOK->isVisible()) return;
        control->setFocus();
        std::string text = dbaccess::TrimBlanks(caption);
        // "Y  Yes" gives "Y"; without a blank, find returns npos and the whole text stays.
        // Trimming comes first because a leading blank would leave an empty string.
        text = text.substr(0, text.find(' '));
        core::gui::SetEditTextFromItem(control, text);
      });
}

// Only an accepting close is checked, so Cancel gets through with bad entries. Returning without
// the base call keeps the dialog open; when the frame's check already finds a problem, the POA
// check is skipped and the base class's done takes over.
void TfrmICD9Edit::done(int result) {
  if (result == QDialog::Accepted) {
    frame::EditRequest entries;
    Store(entries);
    // The frame's checks first; the POA indicator is the last one.
    if (!frame::CheckEntries(Member(), entries.Values)) {
      if (const auto problem = CheckPoa(entries.Values, diagnosis_)) {
        platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
        Control(kIcdPoa)->setFocus();
        return;
      }
    }
  }
  frame::CodeUpDialog::done(result);
}

void TfrmICD9Edit::showEvent(QShowEvent* event) {
  frame::CodeUpDialog::showEvent(event);
  auto* code = static_cast<QLineEdit*>(Control(kIcdCode));
  if (code->isReadOnly()) {
    auto* desc = static_cast<QLineEdit*>(Control(kIcdDesc));
    // The zero timer waits until the show event is through, so the focus set here comes last.
    // Passing desc as the context drops the call if the edit is destroyed first.
    QTimer::singleShot(0, desc, [desc] {
      desc->setFocus();
      desc->setCursorPosition(0);
    });
  }
}

// ---- the list window ----

TfrmICD9::TfrmICD9(QWidget* parent)
    : frame::CodeListWindow(IcdMember, core::core(), parent), list_(IcdMember, ICDSettingsOf(core::core())) {
  // Must come before anything that asks list_ about the current row or type, since its controller
  // pointer is null until then.
  list_.Attach(Controller());
  Chooser = [](const TICDGEMSelectionOptions& o, TICDGEMSelectionResults& r) { return SelectGEMEquivalentCodes(o, r); };

  tabIcdSelector = new QTabBar(this);
  tabIcdSelector->setObjectName(QStringLiteral("tabIcdSelector"));
  tabIcdSelector->addTab(QStringLiteral("   ICD-9   "));
  tabIcdSelector->addTab(QStringLiteral("   ICD-10   "));
  pnlIcdTypeSeparator = new QFrame(this);
  pnlIcdTypeSeparator->setObjectName(QStringLiteral("pnlIcdTypeSeparator"));
  static_cast<QFrame*>(pnlIcdTypeSeparator)->setFrameShape(QFrame::HLine);
  // The base layout must be a vertical box, as the cast is unchecked; inserting at 0 and 1 puts
  // the tabs and separator above the base widgets.
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->insertWidget(0, tabIcdSelector);
  column->insertWidget(1, pnlIcdTypeSeparator);
  tabIcdSelector->setVisible(list_.TabsVisible());
  pnlIcdTypeSeparator->setVisible(list_.TabsVisible());
  setWindowTitle(platform::fromAnsi(list_.Caption));
  // Connected after the tabs are added, because the first addTab emits currentChanged and would
  // open the list during construction.
  connect(tabIcdSelector, &QTabBar::currentChanged, this, platform::guardedSlot([this](int index) { TabChanged(index); }));

  // The type buttons reset the filter as well.
  for (QRadioButton* r : TypeButtons) {
    // Drops every earlier clicked handler of the button; otherwise the old one would run beside
    // the new one.
    QObject::disconnect(r, &QRadioButton::clicked, nullptr, nullptr);
    const char letter = r == TypeButtons.front() ? '1' : '2';
    connect(r, &QRadioButton::clicked, this, platform::guardedAction([this, letter] {
              list_.ChangeCodeType(letter);
              Grid->setFocus();
            }));
  }

  BtnGEMSelect = new QPushButton(QStringLiteral("&GEM"), this);
  BtnGEMSelect->setObjectName(QStringLiteral("BtnGEMSelect"));
  BtnGEMSelect->setAutoDefault(false);
  BtnGEMSelect->hide();
  // The button row is expected as the last item of the column; if it is not a horizontal layout,
  // the button is simply not placed in one.
  if (auto* buttons = qobject_cast<QHBoxLayout*>(column->itemAt(column->count() - 1)->layout()))
    buttons->insertWidget(3, BtnGEMSelect);
  connect(BtnGEMSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnGEMSelectClick(); }));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  SelectICD10GEMCodes = PopupMenu1->addAction(QStringLiteral("Select ICD-10 GEM Equivalent Code(s)"));
  SelectICD10GEMCodes->setObjectName(QStringLiteral("SelectICD10GEMCodes"));
  connect(SelectICD10GEMCodes, &QAction::triggered, this, platform::guardedAction([this] { BtnGEMSelectClick(); }));
  connect(Grid, &QWidget::customContextMenuRequested, this, platform::guardedSlot([this](const QPoint& at) {
            if (BtnGEMSelect->isVisible()) PopupMenu1->popup(Grid->viewport()->mapToGlobal(at));
          }));

  // The earlier handler is kept and called first, so the base refresh still happens before the ICD
  // buttons are set.
  auto shown = Controller().OnViewChanged;
  Controller().OnViewChanged = [this, shown] {
    if (shown) shown();
    SetIcdButtons();
  };
}

// Both callbacks reach into this object or list_, which are gone before the base part is
// destroyed, so they are unhooked here.
TfrmICD9::~TfrmICD9() {
  Controller().OnViewChanged = nullptr;
  Controller().ContainingDataBase = nullptr;
}

void TfrmICD9::SetIcdButtons() {
  {
    // Without the blocker setCurrentIndex would emit currentChanged and start TabChanged in the
    // middle of a view change.
    const QSignalBlocker block(tabIcdSelector);
    tabIcdSelector->setCurrentIndex(list_.TabIndex());
  }
  const bool gem = list_.GEMButtonVisible();
  BtnGEMSelect->setVisible(gem);
  // Only the custom policy makes the grid emit the signal that opens PopupMenu1.
  Grid->setContextMenuPolicy(gem ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TfrmICD9::PrepareSelect(const TICDSelectionOptions& Options) {
  frame::CodeListWindow::PrepareSelect(false, Options.StartCode);
  list_.PrepareSelect(Options);
  if (PanelCodeType) PanelCodeType->setVisible(list_.PanelCodeTypeVisible);
  // setChecked does not emit clicked, so this moves the button without running ChangeCodeType;
  // list_.PrepareSelect has already preset the type.
  if (Options.CodeType == 1 && TypeButtons.size() > 1) TypeButtons[1]->setChecked(true);
  setWindowTitle(platform::fromAnsi(list_.Caption));
}

void TfrmICD9::OpenList(bool icd9) { list_.OpenList(icd9); }

void TfrmICD9::TabChanged(int index) {
  list_.ChangeTab(index);
  Grid->setFocus();
}

void TfrmICD9::BtnGEMSelectClick() {
  // A false answer leaves the list open for another choice; otherwise the codes wait in
  // list_.Results for SelectResult.
  if (list_.MappingChoice(Chooser)) done(QDialog::Accepted);
}

bool TfrmICD9::Execute(frame::EditRequest& request) {
  // The qualified call shows the base dialog; an unqualified one would come back to this override
  // without end.
  return list_.ExecuteEdit([this](frame::EditRequest& r) { return frame::CodeListWindow::Execute(r); }, request);
}

std::unique_ptr<frame::CodeUpDialog> TfrmICD9::MakeEditDialog() {
  return std::make_unique<TfrmICD9Edit>(IcdMember, list_.DiagnosisType(), this);
}

// ---- the routines ----

namespace {

// Closes the list on normal return and on an exception alike. Declared after the window, it is
// destroyed first; errors are swallowed because a throw from a destructor ends the program.
struct ListCloser {
  TfrmICD9& w;
  ~ListCloser() {
    try {
      w.Controller().CloseList();
    } catch (...) {
    }
  }
};

}  // namespace

void MaintainICDCodes() {
  TfrmICD9 window;
  window.PrepareMaintenance();
  ListCloser closer{window};
  window.OpenList(true);
  frame::ExecListWindow(window);
}

void SelectICDCodeWithGEM(const TICDSelectionOptions& Options, std::uint8_t& Version, TICDGEMSelectionResults& GEM,
                          std::string& Code) {
  ClearSelectOutputs(Version, GEM, Code);
  TfrmICD9 window;
  window.PrepareSelect(Options);
  ListCloser closer{window};
  // Any version other than 1 asks for ICD-10, which ICDList turns back to ICD-9 when ICD-10
  // support is off.
  window.OpenList(Options.Version == 1);
  const bool ok = frame::ExecListWindow(window) == QDialog::Accepted;
  // Read while the list is still open, since the selected row comes from the controller and the
  // closer runs only at scope end.
  window.List().SelectResult(ok, Version, GEM, Code);
}

void SelectICDCode(const TICDSelectionOptions& Options, std::uint8_t& Version, std::string& Code) {
  TICDGEMSelectionResults discarded;
  // With combinations off a mapping choice yields a single code, which SelectResult also puts into
  // Code, so the mapping record can be dropped.
  SelectICDCodeWithGEM(SelectOptionsWithoutCombination(Options), Version, discarded, Code);
}

}  // namespace reference::codes
