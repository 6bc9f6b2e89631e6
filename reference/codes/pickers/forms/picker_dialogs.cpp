/*
 * Shows modal lists from which the user picks a code. Each selection routine empties its result,
 * fills the dialog's work set, binds it to the grid with ShowList, and reads the current row after
 * the dialog is accepted, while the dialog still holds the set. The revenue code dialog adds
 * filter options: its controls change the list through filter_, which works on that same set, and
 * After then brings the grid and the Select button in line. The routines run their dialogs through
 * Exec, so a function given to SetPickerExec replaces the modal loop for them.
 */
#include "reference/codes/pickers/forms/picker_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "dbaccess/cb_values.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/codes/assignments/forms/data_grid.h"
#include "reference/codes/frame/code_up_dialog.h"
#include "reference/codes/lookups/code_lookups.h"

namespace reference::codes::pickers {

using assignments::DataGrid;
using assignments::GridColumnSpec;
using assignments::MakeButton;

namespace {
// An empty function, the initial state, means that the dialog runs its own modal loop; setting an
// empty one brings that back.
std::function<int(CodePickerDialog&)>& PickerExec() {
  static std::function<int(CodePickerDialog&)> exec;
  return exec;
}
int Exec(CodePickerDialog& d) { return PickerExec() ? PickerExec()(d) : d.exec(); }

// Accepted alone is not enough to read the field, as a replacement for the modal loop may return
// it with no row current. Cancelling and having no row both give an empty string.
std::string Chosen(CodePickerDialog& d, const char* field) {
  return Exec(d) == QDialog::Accepted && d.HasRow() ? dbaccess::TrimBlanks(d.Work().Set().FieldAsString(field))
                                                    : std::string();
}
}  // namespace

void SetPickerExec(std::function<int(CodePickerDialog&)> exec) { PickerExec() = std::move(exec); }

CodePickerDialog::CodePickerDialog(const char* name, const char* caption, bool withNotice, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QString::fromLatin1(caption));
  Grid = new DataGrid(this, "DynaGrid");
  BtnSelect = MakeButton(this, "BtnSelect", "&Select");
  BtnCancel = MakeButton(this, "BtnCancel", "&Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  if (withNotice) {
    lblNotice = new QLabel(platform::fromAnsi(core::core().settings.CopyrightAHA_UB04), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    layout->addWidget(lblNotice);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSelect);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  frame::ScaleMinimumSize(*this, 360, 300);
  platform::KeepTextsWhole(this);
  // The size is set after the minimum is settled: the window opens at 480 by 400, or larger where
  // the minimum asks for it.
  resize(std::max(minimumWidth(), 480), std::max(minimumHeight(), 400));
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { BtnSelectClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  Grid->OnActivate = [this] { BtnSelectClick(); };
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) {
    // Declared outside the guarded call, so it stays false if KeyDown does not return normally,
    // and the key then takes its usual course.
    bool consumed = false;
    platform::guarded([&] { consumed = KeyDown(e); });
    return consumed;
  });
}

// The grid is a child widget, deleted by the base class only after this class's members are gone.
// Unbinding it here keeps it from pointing at a work set that no longer exists.
CodePickerDialog::~CodePickerDialog() { Grid->Bind(nullptr, {}); }

// The work set must be built before this call, since the grid binds to it and Select is enabled
// only if it has a current row.
void CodePickerDialog::ShowList(const std::vector<GridColumnSpec>& columns) {
  Grid->Bind(&work_.Set(), columns);
  Grid->Sync();
  BtnSelect->setEnabled(HasRow());
}

bool CodePickerDialog::HasRow() { return work_.IsOpen() && work_.Set().IsValidRecord(); }

// Also reached by activating a grid row. Without a current row the dialog closes as rejected, so
// the caller sees a cancel.
void CodePickerDialog::BtnSelectClick() { done(HasRow() ? QDialog::Accepted : QDialog::Rejected); }

void CodePickerDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Only the first activation moves the focus to the grid; coming back from another window leaves
  // it where the user had it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstActivation_) {
    firstActivation_ = false;
    BtnSelect->setEnabled(HasRow());
    Grid->setFocus();
  }
}

bool CodePickerDialog::TabDown() {
  // Tab steps down only within the rows on screen, short of the last two.
  const int index = Grid->VisibleIndexOfCurrent();
  // With ten rows on screen Tab steps on from indexes 0 to 7. At 8 the result is false, the key is
  // not consumed and Tab can move the focus out of the grid.
  return index >= 0 && index < Grid->VisibleRowCount() - 2 && Grid->MoveRow(1);
}

bool CodePickerDialog::KeyDown(QKeyEvent& e) {
  if (focusWidget() != Grid) return false;
  const bool shift = e.modifiers() & Qt::ShiftModifier;
  if (e.key() == Qt::Key_Tab && !shift) return TabDown();
  // Qt usually reports Shift+Tab as Key_Backtab; the second test covers a plain Tab key with the
  // modifier set.
  if (e.key() == Qt::Key_Backtab || (e.key() == Qt::Key_Tab && shift)) return Grid->MoveRow(-1);
  return false;
}

// ---- revenue codes ----

TfrmRevCodeSelect::TfrmRevCodeSelect(QWidget* parent)
    : CodePickerDialog("frmRevCodeSelect", "Revenue Code Selection", true, parent), filter_(Work()) {
  grpFilter = new QGroupBox(QStringLiteral(" List Filter Options "), this);
  grpFilter->setObjectName(QStringLiteral("grpFilter"));
  auto* g = new QGridLayout(grpFilter);
  rbShowAllCodes = new QRadioButton(QStringLiteral("Show all codes for selected LOB/TOB (no filter applied)"), grpFilter);
  rbShowAllCodes->setObjectName(QStringLiteral("rbShowAllCodes"));
  rbShowAllCodes->setChecked(true);
  rbShowStartingCodes = new QRadioButton(QStringLiteral("Filter list to include codes starting with"), grpFilter);
  rbShowStartingCodes->setObjectName(QStringLiteral("rbShowStartingCodes"));
  rbShowContainingDesc = new QRadioButton(QStringLiteral("Filter list to include descriptions containing"), grpFilter);
  rbShowContainingDesc->setObjectName(QStringLiteral("rbShowContainingDesc"));
  txtCode = assignments::UpperCaseEdit(grpFilter, "txtCode", 4);
  txtCode->setEnabled(false);
  txtDescriptAll = assignments::UpperCaseEdit(grpFilter, "txtDescriptAll", 40);
  txtDescriptAll->setEnabled(false);
  BtnApplySearch = MakeButton(grpFilter, "BtnApplySearch", "&Apply");
  BtnApplySearch->setEnabled(false);
  g->addWidget(rbShowAllCodes, 0, 0, 1, 3);
  g->addWidget(rbShowStartingCodes, 1, 0);
  g->addWidget(txtCode, 1, 1);
  g->addWidget(rbShowContainingDesc, 2, 0);
  g->addWidget(txtDescriptAll, 2, 1);
  g->addWidget(BtnApplySearch, 2, 2);
  // Index 1 is the place just below the grid, above the notice. The cast relies on the base
  // constructor having installed a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, grpFilter);
  BtnSelect->setDefault(false);
  // QRadioButton emits clicked on user action but not on setChecked, so Choose can check a button
  // without being called again.
  connect(rbShowAllCodes, &QRadioButton::clicked, this, platform::guardedAction([this] { Choose(RevenueFilter::ShowAll); }));
  connect(rbShowStartingCodes, &QRadioButton::clicked, this,
          platform::guardedAction([this] { Choose(RevenueFilter::StartingCodes); }));
  connect(rbShowContainingDesc, &QRadioButton::clicked, this,
          platform::guardedAction([this] { Choose(RevenueFilter::ContainingDesc); }));
  // textChanged also follows changes made by code: KeyDown relies on this when it inserts a typed
  // character, and Choose has to block it when it clears the box.
  connect(txtCode, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& text) {
            filter_.CodeTextChanged(platform::toAnsi(text));
            After();
          }));
  connect(BtnApplySearch, &QPushButton::clicked, this, platform::guardedAction([this] { ApplyContaining(); }));
}

// Needed after each change made through filter_, which may leave another row current, or none.
void TfrmRevCodeSelect::After() {
  Grid->Sync();
  BtnSelect->setEnabled(HasRow());
}

void TfrmRevCodeSelect::Choose(RevenueFilter option) {
  filter_.Choose(option);
  // Clearing the box would otherwise send an empty text to CodeTextChanged right after the option
  // was chosen. The block ends with this method, so later typing filters as usual.
  const QSignalBlocker block(txtCode);
  txtCode->clear();
  txtDescriptAll->clear();
  txtCode->setEnabled(option == RevenueFilter::StartingCodes);
  txtDescriptAll->setEnabled(option == RevenueFilter::ContainingDesc);
  BtnApplySearch->setEnabled(option == RevenueFilter::ContainingDesc);
  (option == RevenueFilter::ShowAll ? rbShowAllCodes
   : option == RevenueFilter::StartingCodes ? rbShowStartingCodes
                                            : rbShowContainingDesc)
      ->setChecked(true);
  After();
  // The focus moves last because a disabled edit cannot take it; the edits were enabled above.
  if (option == RevenueFilter::StartingCodes)
    txtCode->setFocus();
  else if (option == RevenueFilter::ContainingDesc)
    txtDescriptAll->setFocus();
  else
    Grid->setFocus();
}

void TfrmRevCodeSelect::ApplyContaining() {
  // A call that arrives while the filter is still being applied returns at once. Reset clears the
  // flag on leaving, also when the filter throws; otherwise Apply would stay dead.
  if (applying_) return;
  applying_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{applying_};
  filter_.ApplyContaining(platform::toAnsi(txtDescriptAll->text()));
  After();
  // With the focus on the grid, the next Enter selects a row instead of applying the text again.
  Grid->setFocus();
}

bool TfrmRevCodeSelect::KeyDown(QKeyEvent& e) {
  QWidget* focus = focusWidget();
  const int key = e.key();
  const Qt::KeyboardModifiers mods = e.modifiers();
  if (focus == Grid) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return BtnSelectClick(), true;
    if (key == Qt::Key_F3) {
      // Any filter is dropped first, which also clears the edits and radio buttons, so the new
      // order applies to the full list.
      if (filter_.Option() != RevenueFilter::ShowAll) Choose(RevenueFilter::ShowAll);
      filter_.SwitchOrder();
      After();
      return true;
    }
    const bool typed = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (typed && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
      // In code order a typed character starts a filter: Choose empties and enables txtCode, then
      // the insert triggers textChanged and narrows the list. Typing 3 thus lists the codes
      // starting with 3. In the other order the key is swallowed without effect.
      if (filter_.ByCode()) {
        Choose(RevenueFilter::StartingCodes);
        txtCode->insert(e.text().toUpper());
      }
      return true;  // the key never reaches the grid
    }
    return CodePickerDialog::KeyDown(e);
  }
  if (focus == txtCode) {
    switch (key) {
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End: case Qt::Key_Home: case Qt::Key_Up:
      case Qt::Key_Down: {
        Grid->setFocus();
        // The grid gets its own copy of the key, so the list scrolls at once, and returning true
        // keeps the edit from acting on the original. sendEvent returns after delivery, so a local
        // event object is enough.
        QKeyEvent copy(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(Grid, &copy);
        return true;
      }
      case Qt::Key_Return: case Qt::Key_Enter: return BtnSelectClick(), true;
      case Qt::Key_Tab:
        // With no text typed, Tab keeps its normal meaning. Otherwise it goes to the grid and
        // tries one step down, and the key counts as used even if there is no row to step to.
        if (txtCode->text().isEmpty()) return false;
        Grid->setFocus();
        TabDown();
        return true;
      default: return false;
    }
  }
  if (focus == txtDescriptAll && (key == Qt::Key_Return || key == Qt::Key_Enter)) return ApplyContaining(), true;
  return false;
}

// ---- the routines ----

bool SelectRevenueCode(TRevCodeSelectionOptions Options, TRevCodeSelection& RevCode) {
  RevCode = {};
  TfrmRevCodeSelect d;
  BuildRevenueCodeList(d.Work(), Options);
  d.ShowList({{"REV_CODE", "Code", 6, nullptr}, {"REV_DESC", "Description", 40, nullptr}, {"REV_CHGS", "REV_CHGS", 10, nullptr}});
  // No HasRow test is needed, as the fill itself leaves Found false without a valid row.
  if (Exec(d) == QDialog::Accepted) codes::FillRevenueCodeSelection(d.Work().Set(), RevCode);
  return RevCode.Found;
}

void SelectModifier(const TModifierSelectionOptions& Options, std::string& Modifier) {
  Modifier.clear();
  CodePickerDialog d("frmModSelect", "HCPCS Modifier Selection", false);
  d.BtnSelect->setDefault(true);
  BuildModifierList(d.Work(), Options);
  d.ShowList({{"MOD_MOD", "Mod", 5, nullptr}, {"MOD_DESC", "Description", 28, nullptr}});
  Modifier = Chosen(d, "MOD_MOD");
}

void SelectCode(const TCodeSelectionOptions& Options, std::string& Code) {
  Code.clear();
  CodePickerDialog d("frmCodeSelect", "Codes Selection", true);
  // Replaces the general caption given to the constructor with the one for the code type asked
  // for.
  d.setWindowTitle(platform::fromAnsi(CodeSelectionCaption(Options.CodeType)));
  d.BtnSelect->setDefault(true);
  BuildCodeList(d.Work(), Options);
  d.ShowList({{"CODE", "Code", 5, nullptr}, {"DESCRIPT", "Description", 60, nullptr}});
  Code = Chosen(d, "CODE");
}

void SelectPOSCode(const TPosSelectionOptions& Options, std::string& Code) {
  Code.clear();
  CodePickerDialog d("frmPosSelect", "Place of Service (POS) Selection", false);
  d.BtnSelect->setDefault(true);
  BuildPosList(d.Work(), Options);
  d.ShowList({{"POS_CODE", "Code", 5, nullptr}, {"POS_DESC", "Description", 50, nullptr}});
  // An empty Code means cancelled or nothing to choose; the caller cannot tell the two apart.
  Code = Chosen(d, "POS_CODE");
}

}  // namespace reference::codes::pickers
